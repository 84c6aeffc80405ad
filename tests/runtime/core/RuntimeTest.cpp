/*
 * Drives the runtime's virtual clock by hand and checks what falls due on it, so nothing here
 * waits for real time. Frame listeners and repeating timers both run inside the advance calls and
 * record a count or the value of now(). Each test creates its runtime before its timers, so the
 * timers are destroyed first.
 */
#include "runtime/core/Runtime.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/RepeatingTimer.hpp"

namespace {

TEST(Runtime, FramesRunExactlySixtyASecond) {
  rt::Runtime runtime;
  int frames = 0;
  runtime.addFrameListener([&] { ++frames; });
  runtime.advance(1000);
  EXPECT_EQ(frames, 60);
  // The count runs on from the first second: 60 frames plus 540 more, with no drift from rounding
  // to whole milliseconds.
  runtime.advance(9000);
  EXPECT_EQ(frames, 600);
  // Frame n is due at ceil(n * 1000 / 60): frame 1 at 17 ms, frame 3 at 50 ms.
  rt::Runtime::get();
}

TEST(Runtime, FrameTimesFollowTheFixedStep) {
  rt::Runtime runtime;
  std::vector<uint32_t> times;
  runtime.addFrameListener([&] { times.push_back(runtime.now()); });
  runtime.advanceFrames(4);
  // Rounded up from 16.67, 33.33, 50 and 66.67 ms, so the steps are 17, 17, 16 and 17.
  EXPECT_EQ(times, (std::vector<uint32_t>{17, 34, 50, 67}));
}

TEST(RepeatingTimer, FiresOncePerElapsedDelayInDueOrder) {
  rt::Runtime runtime;
  std::vector<std::string> order;
  rt::RepeatingTimer a(30), b(20), c(20);
  a.setListener([&] { order.push_back("a@" + std::to_string(runtime.now())); });
  b.setListener([&] { order.push_back("b@" + std::to_string(runtime.now())); });
  c.setListener([&] { order.push_back("c@" + std::to_string(runtime.now())); });
  a.start();
  b.start();
  c.start();
  runtime.advance(60);
  // Equal due times keep the order the timers were started in.
  EXPECT_EQ(order, (std::vector<std::string>{"b@20", "c@20", "a@30", "b@40", "c@40", "a@60", "b@60", "c@60"}));
  EXPECT_EQ(a.currentCount(), 2u);
  EXPECT_EQ(b.currentCount(), 3u);
}

TEST(RepeatingTimer, StopResetAndRepeatCount) {
  rt::Runtime runtime;
  int fired = 0, completed = 0;
  rt::RepeatingTimer t(10, 3);
  t.setListener([&] { ++fired; });
  t.setCompleteListener([&] { ++completed; });
  t.start();
  // Fires at 10 and 20 ms; the 5 ms left over are lost when the timer stops.
  runtime.advance(25);
  EXPECT_EQ(fired, 2);
  t.stop();
  runtime.advance(100);
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(t.currentCount(), 2u);
  t.start();   // counts a full delay from now
  runtime.advance(10);
  // The count of 2 survived the stop, so this firing is the third of 3 and also completes the
  // timer.
  EXPECT_EQ(fired, 3);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t.running());
  t.reset();
  EXPECT_EQ(t.currentCount(), 0u);
}

TEST(RepeatingTimer, ListenerMayDestroyAnotherTimer) {
  rt::Runtime runtime;
  auto victim = std::make_unique<rt::RepeatingTimer>(10);
  int victimFired = 0;
  victim->setListener([&] { ++victimFired; });
  rt::RepeatingTimer killer(10);
  killer.setListener([&] { victim.reset(); });
  // Started first, so at 10 ms the killer runs before the victim, which is due at the same moment
  // and must be dropped. At 20 and 30 ms it resets a pointer that is already empty.
  killer.start();
  victim->start();
  runtime.advance(30);
  EXPECT_EQ(victimFired, 0);
}

}   // namespace
