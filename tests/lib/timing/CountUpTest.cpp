/*
 * Runs count-up timers on a clock moved by runtime.advance, checking the reported times, the
 * single completion at the end value, the endless mode, and a stop followed by a new start.
 */
#include "lib/timing/CountUp.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/core/Runtime.hpp"

namespace {

class CountUpTest : public ::testing::Test {
 protected:
  rt::Runtime runtime;
};

TEST_F(CountUpTest, CountsUpToTheEndThenCompletesOnceAndStops) {
  CountUp timer(0, 3000, 1000);
  std::vector<int32_t> times;
  int completes = 0;
  timer.tick.add([&](ITimer& t) { times.push_back(t.time()); });
  timer.complete.add([&](ITimer&) { ++completes; });
  EXPECT_EQ(timer.time(), 0);
  EXPECT_FALSE(timer.continuous());

  timer.start();
  // Advancing far past 3000 ms would expose ticks or completions after the end.
  runtime.advance(10000);
  EXPECT_EQ(times, (std::vector<int32_t>{1000, 2000, 3000}));
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(timer.running());
}

TEST_F(CountUpTest, StartValueCountsAndRoundingCanReachTheEndEarly) {
  // 500 + 1000 = 1500 rounds up to 2000, which is the end: the first tick completes.
  CountUp timer(500, 2000, 1000);
  std::vector<int32_t> times;
  int completes = 0;
  timer.tick.add([&](ITimer& t) { times.push_back(t.time()); });
  timer.complete.add([&](ITimer&) { ++completes; });
  timer.start();
  runtime.advance(5000);
  EXPECT_EQ(times, std::vector<int32_t>{2000});
  EXPECT_EQ(completes, 1);
}

TEST_F(CountUpTest, ContinuousTimerTicksEveryTickLengthAndNeverCompletes) {
  // Passing CONTINUOUS as the end value selects the endless mode. It is the largest 32-bit
  // unsigned number, so it cannot be used as an ordinary end.
  CountUp timer(0, CountUp::CONTINUOUS, 16);
  EXPECT_TRUE(timer.continuous());
  EXPECT_EQ(CountUp::CONTINUOUS, 4294967295u);
  std::vector<uint32_t> at;
  int completes = 0;
  timer.tick.add([&](ITimer&) { at.push_back(runtime.now()); });
  timer.complete.add([&](ITimer&) { ++completes; });
  timer.start();
  runtime.advance(100000);
  // 100000 / 16 is exactly 6250, so the last tick falls on the final millisecond of the advance
  // and has to be included.
  ASSERT_EQ(at.size(), 100000u / 16);
  EXPECT_EQ(at.front(), 16u);
  EXPECT_EQ(at.back(), 16u * (100000 / 16));
  EXPECT_EQ(timer.time(), static_cast<int32_t>(16 * (100000 / 16)));
  EXPECT_EQ(completes, 0);
  EXPECT_TRUE(timer.running());
}

TEST_F(CountUpTest, StoppedTimerStartedAgainCarriesOnWithoutCountingThePause) {
  CountUp timer(0, 10000, 1000);
  timer.start();
  runtime.advance(3000);
  timer.stop();
  runtime.advance(7000);
  EXPECT_EQ(timer.time(), 3000);
  timer.start();
  runtime.advance(1000);
  // 3000 + 1000 = 4000. Had the 7000 ms pause counted, the timer would already have reached its
  // end of 10000.
  EXPECT_EQ(timer.time(), 4000);
}

}   // namespace
