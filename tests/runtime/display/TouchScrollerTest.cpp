// The touch scroller on the app clock: taps pass through, drags claim the stroke, flicks carry on
// and slow down, the ends spring back, the bar shows while moving, the wheel and reset.
#include "runtime/display/TouchScroller.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Runtime.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/input/InputRouter.hpp"

namespace {

// A panel at stage (100, 100) holding a pane 200 wide and 1000 tall: a button at its top
// (item_btn, 0..200 x 0..60) over a tall card. The window is the panel's (0, 0, 200, 300), so
// the pane scrolls 700 units. Everything the stage hears is kept as "type@target".
class TouchScrollerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel = std::make_shared<rt::Container>();
    panel->name = "panel";
    panel->x = 100;
    panel->y = 100;
    runtime.stage().addChild(panel);
    below = std::make_shared<rt::Shape>();
    below->name = "below";
    below->fillRect(0, 0, 768, 1136, 0x00FF00, 0.001);
    runtime.stage().addChildAt(below, 0);
    pane = std::make_shared<rt::Container>();
    pane->name = "pane";
    pane->x = 7;   // where the art put it; the scroller places it by its content area
    pane->y = 9;
    auto card = std::make_shared<rt::Shape>();
    card->name = "card";
    card->fillRect(0, 0, 200, 1000, 0xFFFFFF);
    pane->addChild(card);
    auto item = std::make_shared<rt::Shape>();
    item->name = "item_btn";
    item->fillRect(0, 0, 200, 60, 0xFF0000);
    pane->addChild(item);
    panel->addChild(std::make_shared<rt::Container>());   // something before the pane
    panel->addChild(pane);
    scroller = std::make_unique<rt::TouchScroller>(pane, rt::Rect{0, 0, 200, 300}, rt::Rect{0, 0, 200, 1000});
    scroller->start();
    for (auto type : {rt::InputType::Tap, rt::InputType::Swipe})
      runtime.stage().addListener(type, [this, type](const rt::InputEvent& e) {
        heard.push_back(std::string(type == rt::InputType::Tap ? "tap" : "swipe") + "@" + e.target->name);
      });
  }

  rt::InputRouter& input() { return runtime.input(); }
  // A finger stroke at stage x 200 from y0 to y1 in `steps` moves, one a frame.
  void drag(double y0, double y1, int steps, bool holdBeforeLift = false) {
    input().pointerDown(200, y0);
    for (int i = 1; i <= steps; ++i) {
      runtime.advanceFrames(1);
      input().pointerMove(200, y0 + (y1 - y0) * i / steps);
    }
    if (holdBeforeLift) runtime.advance(200);
    input().pointerUp(200, y1);
  }

  rt::Runtime runtime;
  std::shared_ptr<rt::Container> panel, pane;
  std::shared_ptr<rt::Shape> below;
  std::unique_ptr<rt::TouchScroller> scroller;
  std::vector<std::string> heard;
};

TEST_F(TouchScrollerTest, StartWrapsThePaneInAClippedWindowAndRemovePutsItBack) {
  auto viewport = scroller->viewport();
  ASSERT_NE(viewport, nullptr);
  EXPECT_EQ(pane->parent(), viewport.get());
  EXPECT_EQ(panel->getChildIndex(viewport.get()), 1);
  EXPECT_EQ(pane->x, 0);   // the content area's top-left on the window's
  EXPECT_EQ(pane->y, 0);
  EXPECT_EQ(runtime.stage().findByName("item_btn")->name, "item_btn");   // still found by name
  // The card runs on below the window, but there it is neither hit...
  EXPECT_EQ(runtime.stage().hitTarget(200, 350)->name, "card");
  EXPECT_EQ(runtime.stage().hitTarget(200, 450)->name, "below");
  scroller->remove();
  EXPECT_EQ(pane->parent(), panel.get());
  EXPECT_EQ(panel->getChildIndex(pane.get()), 1);
  EXPECT_EQ(pane->x, 7);
  EXPECT_EQ(pane->y, 9);
  EXPECT_EQ(runtime.stage().findByName(rt::TouchScroller::VIEWPORT_NAME), nullptr);
}

TEST_F(TouchScrollerTest, ATapOrASmallSlipOnAButtonInTheContentIsStillItsTap) {
  input().pointerDown(200, 130);
  input().pointerUp(200, 130);
  drag(130, 136, 3);   // under the drag threshold
  EXPECT_EQ(heard, (std::vector<std::string>{"tap@item_btn", "tap@item_btn"}));
  EXPECT_EQ(scroller->offset(), 0);
}

TEST_F(TouchScrollerTest, ADragMovesTheContentWithTheFingerAndIsNoTapAndNoSwipe) {
  // 200 px up in 100 ms would be a swipe, and it ends on the button where it began.
  input().pointerDown(200, 130);
  input().pointerMove(200, 118);   // past the threshold: from here the content follows
  input().pointerMove(200, 18);
  EXPECT_TRUE(scroller->dragging());
  EXPECT_DOUBLE_EQ(scroller->offset(), 100);
  EXPECT_DOUBLE_EQ(pane->y, -100);
  input().pointerMove(200, 130);
  input().pointerUp(200, 130);
  EXPECT_TRUE(heard.empty()) << heard.front();
}

TEST_F(TouchScrollerTest, AFlickCarriesOnSlowingDownAndStopsInsideTheEnds) {
  drag(380, 180, 10);   // 200 units up over 10 frames: 20 units a frame
  const double atRelease = scroller->offset();
  EXPECT_NEAR(scroller->velocity(), 20, 1.5);
  double last = atRelease, lastStep = 1e9;
  int frames = 0;
  while (scroller->moving() && frames < 600) {
    runtime.advanceFrames(1);
    const double stepMoved = scroller->offset() - last;
    EXPECT_LE(stepMoved, lastStep + 1e-9) << "frame " << frames;   // never speeds up
    lastStep = stepMoved;
    last = scroller->offset();
    ++frames;
  }
  EXPECT_LT(frames, 600);
  EXPECT_GT(scroller->offset(), atRelease + 200);   // carried on well past the finger
  EXPECT_LE(scroller->offset(), scroller->maxOffset());
  EXPECT_GE(scroller->offset(), 0);
}

TEST_F(TouchScrollerTest, PastAnEndTheContentGivesWayByHalfAndSpringsBack) {
  struct Case {
    const char* what;
    bool scrollToBottomFirst;
    double y0, y1;
    double edge;
  };
  const Case cases[] = {
      {"pulled down at the top", false, 150, 350, 0},
      {"pushed up at the bottom", true, 350, 150, 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scroller->resetToTop();
    if (c.scrollToBottomFirst) {
      input().wheel(200, 200, -100);   // the wheel stops at the end
      EXPECT_EQ(scroller->offset(), 700);
    }
    input().pointerDown(200, c.y0);
    for (int i = 1; i <= 10; ++i) {
      runtime.advanceFrames(1);
      input().pointerMove(200, c.y0 + (c.y1 - c.y0) * i / 10);
    }
    // 200 units of finger past the end, less the first 20-unit move that started the drag, at half.
    EXPECT_NEAR(std::abs(scroller->offset() - c.edge), 90, 1e-9);
    runtime.advance(200);   // held still: no flick
    input().pointerUp(200, c.y1);
    runtime.advanceFrames(60);
    EXPECT_EQ(scroller->offset(), c.edge);
    EXPECT_FALSE(scroller->moving());
  }
}

TEST_F(TouchScrollerTest, TheBarShowsWhileMovingAndFadesOnceStill) {
  EXPECT_EQ(scroller->barAlpha(), 0);
  input().pointerDown(200, 300);
  runtime.advanceFrames(1);
  input().pointerMove(200, 250);
  EXPECT_GT(scroller->barAlpha(), 0);
  auto bar = std::dynamic_pointer_cast<rt::Shape>(runtime.stage().findByName(rt::TouchScroller::BAR_NAME));
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->fills().empty());
  runtime.advance(200);
  input().pointerUp(200, 250);
  runtime.advanceFrames(rt::TouchScroller::BAR_FADE_FRAMES + 1);
  EXPECT_EQ(scroller->barAlpha(), 0);
  EXPECT_TRUE(bar->fills().empty());
  // Content that fits its window has no bar at all.
  rt::TouchScroller small(std::make_shared<rt::Container>(), rt::Rect{0, 0, 100, 100}, rt::Rect{0, 0, 100, 50});
  EXPECT_EQ(small.maxOffset(), 0);
  EXPECT_EQ(small.barAlpha(), 0);
}

TEST_F(TouchScrollerTest, TheWheelScrollsInsideTheWindowOnlyAndResetGoesBackToTheTop) {
  input().wheel(200, 200, -3);   // towards the user: further down the content
  EXPECT_EQ(scroller->offset(), 3 * rt::TouchScroller::WHEEL_STEP_UNITS);
  input().wheel(200, 200, 10);   // up past the top: stops there
  EXPECT_EQ(scroller->offset(), 0);
  input().wheel(200, 500, -3);   // below the window: not its wheel
  EXPECT_EQ(scroller->offset(), 0);
  input().wheel(200, 200, -5);
  scroller->resetToTop();
  EXPECT_EQ(scroller->offset(), 0);
  EXPECT_EQ(pane->y, 0);
  EXPECT_EQ(scroller->barAlpha(), 0);
}

TEST_F(TouchScrollerTest, TheAppGoingAwayMidDragEndsTheDragWithoutAFlick) {
  input().pointerDown(200, 380);
  for (int i = 1; i <= 5; ++i) {
    runtime.advanceFrames(1);
    input().pointerMove(200, 380 - 20.0 * i);
  }
  runtime.notifyActive(false);
  EXPECT_FALSE(scroller->dragging());
  EXPECT_EQ(scroller->velocity(), 0);
  runtime.notifyActive(true);
  EXPECT_TRUE(heard.empty());
}

}   // namespace
