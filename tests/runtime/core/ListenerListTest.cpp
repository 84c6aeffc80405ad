// The one listener list: what it adds to the rules the app's Signal tests cover (topics, id
// series, moving), and the places built on it keeping those rules (the runtime's frame
// listeners and turn hooks, input listeners).
#include "runtime/core/ListenerList.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Runtime.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/input/InputRouter.hpp"

namespace {

TEST(ListenerList, ATopicsDispatchCallsOnlyItsListenersAndAPlainDispatchCallsAll) {
  rt::ListenerList<int> list;
  std::vector<std::string> heard;
  list.add([&](int v) { heard.push_back("a" + std::to_string(v)); }, {nullptr, 1});
  list.add([&](int v) { heard.push_back("b" + std::to_string(v)); }, {nullptr, 2});
  list.add([&](int v) { heard.push_back("c" + std::to_string(v)); }, {nullptr, 1});
  list.dispatchTopic(1, 7);
  EXPECT_EQ(heard, (std::vector<std::string>{"a7", "c7"}));
  heard.clear();
  list.dispatchTopic(3, 7);
  EXPECT_TRUE(heard.empty());
  list.dispatch(8);
  EXPECT_EQ(heard, (std::vector<std::string>{"a8", "b8", "c8"}));
  EXPECT_TRUE(list.hasTopic(2));
  EXPECT_FALSE(list.hasTopic(3));
}

TEST(ListenerList, IdsOfSeparateSeriesNeverMeet) {
  rt::ListenerList<> odd{1, 2}, even{2, 2};
  std::vector<uint64_t> ids;
  for (int i = 0; i < 3; ++i) {
    ids.push_back(odd.add([] {}));
    ids.push_back(even.add([] {}));
  }
  EXPECT_EQ(ids, (std::vector<uint64_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(even.remove(ids[0])) << "an odd list's id removes nothing from the even one";
  EXPECT_EQ(even.size(), 3u);
}

TEST(ListenerList, MovingHandsTheListenersOverAndStopsADispatchUnderWay) {
  rt::ListenerList<> a, b;
  int heardA = 0, heardMoved = 0;
  a.add([&] { ++heardA; });
  b.add([&] {
    ++heardMoved;
    a = std::move(b);   // the list being dispatched is emptied under the dispatch
  });
  b.add([&] { ++heardMoved; });
  b.dispatch();
  EXPECT_EQ(heardMoved, 1) << "the moved-away list's dispatch stops";
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(a.size(), 2u);
  a.dispatch();   // a's own first listener is gone; b's two run from a now
  EXPECT_EQ(heardA, 0);
}

// A removal during a dispatch holds everywhere the list is used: what was removed before its turn
// is not called, whatever the place.
TEST(ListenerList, APlaceBuiltOnItSkipsWhatWasRemovedBeforeItsTurn) {
  rt::Runtime runtime;
  std::vector<std::string> heard;

  rt::ListenerId second = 0;
  runtime.addTurnHook([&] {
    if (!second) return;   // the first turn only
    heard.push_back("hook 1");
    runtime.removeTurnHook(second);
    second = 0;
  });
  second = runtime.addTurnHook([&] { heard.push_back("hook 2"); });
  rt::ListenerId frameSecond = 0;
  runtime.addFrameListener([&] {
    if (!frameSecond) return;   // the first frame only
    heard.push_back("frame 1");
    runtime.removeFrameListener(frameSecond);
    frameSecond = 0;
  });
  frameSecond = runtime.addFrameListener([&] { heard.push_back("frame 2"); });
  runtime.advance(17);

  auto box = std::make_shared<rt::Shape>();
  box->fillRect(0, 0, 100, 100, 0x7BC74D, 1);
  runtime.stage().addChild(box);
  uint64_t tapSecond = 0;
  box->addListener(rt::InputType::Tap, [&](const rt::InputEvent&) {
    heard.push_back("tap 1");
    box->removeListener(tapSecond);
  });
  tapSecond = box->addListener(rt::InputType::Tap, [&](const rt::InputEvent&) { heard.push_back("tap 2"); });
  box->addListener(rt::InputType::Press, [&](const rt::InputEvent&) { heard.push_back("press"); });
  runtime.input().pointerDown(50, 50);
  runtime.input().pointerUp(50, 50);

  EXPECT_EQ(heard, (std::vector<std::string>{"hook 1", "frame 1", "press", "tap 1"}));
  EXPECT_TRUE(box->hasListeners(rt::InputType::Press));
  EXPECT_FALSE(box->hasListeners(rt::InputType::Swipe));
}

TEST(ListenerList, AFrameListenersIdNeverRemovesATurnHook) {
  rt::Runtime runtime;
  int hooks = 0, frames = 0;
  const rt::ListenerId frame = runtime.addFrameListener([&] { ++frames; });
  const rt::ListenerId hook = runtime.addTurnHook([&] { ++hooks; });
  runtime.removeTurnHook(frame);
  runtime.removeFrameListener(hook);
  runtime.advance(17);
  EXPECT_GT(hooks, 0);
  EXPECT_GT(frames, 0);
}

}   // namespace
