/*
 * Tests repeating calls against a runtime clock that moves only when a test advances it, so the
 * expected call times are exact. Intervals are started with a period and a callback, and stopped
 * by id or all together, also from inside a callback. One-shot timeouts appear alongside to show
 * that the two kinds keep separate ids and separate sweeps.
 */
#include "lib/timing/TimeInterval.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/timing/TimeOut.hpp"
#include "runtime/core/Runtime.hpp"

namespace {

class TimeIntervalTest : public ::testing::Test {
 protected:
  rt::Runtime runtime;
};

TEST_F(TimeIntervalTest, SixtiethOfASecondRunsEverySixteenMilliseconds) {
  std::vector<uint32_t> at;
  TimeInterval::add(1000 / 60.0, [&] { at.push_back(runtime.now()); });
  runtime.advance(100);
  // The period of 16.67 ms loses its fraction: calls come at multiples of 16, not at 16, 33, 50.
  EXPECT_EQ(at, (std::vector<uint32_t>{16, 32, 48, 64, 80, 96}));
}

TEST_F(TimeIntervalTest, EveryCallGetsTheSameArgumentsUntilRemoved) {
  std::vector<std::string> calls;
  const IntervalId id = TimeInterval::add(
      100, [&](const std::string& s, int n) { calls.push_back(s + std::to_string(n)); }, std::string("block"), 3);
  // 250 ms covers the calls at 100 and 200; the third, due at 300, is removed first.
  runtime.advance(250);
  EXPECT_TRUE(TimeInterval::running(id));
  TimeInterval::remove(id);
  TimeInterval::remove(id);               // twice: nothing
  TimeInterval::remove(IntervalId(77));   // never given out: nothing
  runtime.advance(1000);
  EXPECT_EQ(calls, (std::vector<std::string>{"block3", "block3"}));
  EXPECT_FALSE(TimeInterval::running(id));
}

TEST_F(TimeIntervalTest, IdsCountFromOneIndependentlyOfTimeOut) {
  EXPECT_EQ(TimeOut::add(10, [] {}).value(), 1u);
  EXPECT_EQ(TimeOut::add(10, [] {}).value(), 2u);
  EXPECT_EQ(TimeInterval::add(10, [] {}).value(), 1u);
  TimeInterval::remove(IntervalId(1));
  // The id of a removed interval is not handed out again, so the next is 2.
  EXPECT_EQ(TimeInterval::add(10, [] {}).value(), 2u);
  // Interval ids and one-shot ids are separate: removing interval 3 leaves one-shot 3 alone.
  int oneShot = 0;
  EXPECT_EQ(TimeOut::add(10, [&] { ++oneShot; }).value(), 3u);
  TimeInterval::remove(IntervalId(3));
  runtime.advance(10);
  EXPECT_EQ(oneShot, 1);
}

TEST_F(TimeIntervalTest, CallMayRemoveItsOwnInterval) {
  int calls = 0;
  // Declared before the callback, which captures it by reference and reads it on the third call,
  // long after the assignment.
  IntervalId id;
  id = TimeInterval::add(10, [&] {
    if (++calls == 3) TimeInterval::remove(id);
  });
  runtime.advance(1000);
  EXPECT_EQ(calls, 3);
}

TEST_F(TimeIntervalTest, RemoveAllStopsEveryRepeatingCall) {
  int a = 0, b = 0;
  TimeInterval::add(10, [&] { ++a; });
  TimeInterval::add(25, [&] {
    ++b;
    TimeInterval::removeAll();
  });
  runtime.advance(1000);
  EXPECT_EQ(a, 2);   // at 10 and 20; the sweep at 25 stops it
  EXPECT_EQ(b, 1);
  EXPECT_EQ(TimeInterval::runningCount(), 0u);
}

TEST_F(TimeIntervalTest, RemoveAllOfTimeOutLeavesIntervalsRunning) {
  int ticks = 0;
  TimeInterval::add(10, [&] { ++ticks; });
  TimeOut::removeAll();
  runtime.advance(100);
  // The sweep of one-shots runs before any tick, and all ten ticks up to 100 ms still come.
  EXPECT_EQ(ticks, 10);
}

}   // namespace
