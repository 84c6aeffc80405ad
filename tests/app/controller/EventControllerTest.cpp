/*
 * Checks the signals through which parts of the app notify each other, all held by one shared
 * EventController. Listeners are added to a signal and run when it is dispatched, in the order
 * they were added, with the dispatched value if the signal carries one. The listeners belong to
 * the current rt::Runtime, so a test needs a runtime before it takes the instance, and a new
 * runtime begins with none.
 */
#include "app/controller/EventController.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "runtime/core/Runtime.hpp"

namespace {

// Checked when the test is compiled: code that makes a second controller must not build.
static_assert(!std::is_default_constructible_v<EventController>, "reached only through getInstance");
static_assert(!std::is_copy_constructible_v<EventController>);

class EventControllerTest : public ::testing::Test {
 protected:
  // The runtime must stay above the reference, since members are built in this order and the
  // instance is to be taken within this test's run.
  rt::Runtime runtime;
  EventController& events = EventController::getInstance();
};

TEST_F(EventControllerTest, ArgumentSignalsPassTheirValues) {
  // All five signals write to one list, so a value that reaches the wrong listener, or arrives out
  // of turn, changes the result.
  std::vector<std::string> got;
  events.playGADGELAnimation.add([&](uint32_t code) { got.push_back("anim " + std::to_string(code)); });
  events.powerDownGADGEL.add([&](bool down) { got.push_back(down ? "down" : "up"); });
  events.playGADGELChild.add([&](uint32_t frame) { got.push_back("child " + std::to_string(frame)); });
  events.GADGELChildStop.add([&](uint32_t frame) { got.push_back("stop " + std::to_string(frame)); });

  events.playGADGELAnimation.dispatch(104);
  events.powerDownGADGEL.dispatch(true);
  events.powerDownGADGEL.dispatch(false);
  events.playGADGELChild.dispatch(23);
  events.GADGELChildStop.dispatch(2);
  EXPECT_EQ(got, (std::vector<std::string>{"anim 104", "down", "up", "child 23", "stop 2"}));
}

TEST_F(EventControllerTest, FrameSignalsWithoutAFrameSendTheLargestUnsignedValue) {
  std::vector<uint32_t> frames;
  events.playGADGELChild.add([&](uint32_t f) { frames.push_back(f); });
  events.GADGELChildStop.add([&](uint32_t f) { frames.push_back(f); });
  events.playGADGELChild.dispatch();
  events.GADGELChildStop.dispatch();
  // 4294967295 is 2^32 - 1, so a listener must test for NO_FRAME before it uses the value as a
  // frame number.
  EXPECT_EQ(frames, (std::vector<uint32_t>{4294967295u, 4294967295u}));
  EXPECT_EQ(EventController::NO_FRAME, 4294967295u);
}

TEST_F(EventControllerTest, ArgumentlessSignalsKeepOrderAndOneShots) {
  Signal<>* const plain[] = {&events.GADGELanimFinished, &events.GADGELIntroFinished, &events.playGADGELDance,
                             &events.highFiveSelectedSignal, &events.highFiveSignal};
  for (Signal<>* signal : plain) {
    // The listeners keep a reference to this string, which ends with the loop pass, so a signal
    // must not be dispatched again after its own pass.
    std::string order;
    signal->add([&] { order += "p"; });
    signal->addOnce([&] { order += "o"; });
    signal->add([&] { order += "q"; });
    signal->dispatch();
    signal->dispatch();
    // The first dispatch adds "poq" and the second "pq": the one-shot keeps its place between the
    // others, then is gone.
    EXPECT_EQ(order, "poqpq");
  }
}

TEST_F(EventControllerTest, SignalsAreIndependent) {
  int finished = 0;
  events.GADGELanimFinished.add([&] { ++finished; });
  events.GADGELIntroFinished.dispatch();
  events.highFiveSignal.dispatch();
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(&events, &EventController::getInstance());
}

TEST(EventControllerRuns, ANewRunStartsWithoutTheOldRunsListeners) {
  // Lives outside both runs, so an old listener that survived would be counted here.
  int oldCalls = 0;
  {
    rt::Runtime first;
    EventController::getInstance().GADGELanimFinished.add([&] { ++oldCalls; });
    EventController::getInstance().playGADGELAnimation.add([&](uint32_t) { ++oldCalls; });
  }
  rt::Runtime second;
  EventController& events = EventController::getInstance();
  EXPECT_EQ(events.GADGELanimFinished.numListeners(), 0u);
  events.GADGELanimFinished.dispatch();
  events.playGADGELAnimation.dispatch(1);
  EXPECT_EQ(oldCalls, 0);
}

}   // namespace
