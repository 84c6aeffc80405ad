/*
 * Runs count-down timers on a clock that moves only through runtime.advance, so each tick and
 * completion has an exact time. A timer is given a start value, an end value and a tick length,
 * and reports through its init, tick and complete signals. The cases cover rounding, stopping and
 * starting again, reset, and a listener that destroys the timer.
 */
#include "lib/timing/CountDown.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "runtime/core/Runtime.hpp"

namespace {

// (clock ms, time) for each tick, plus the clock of each complete.
struct Trace {
  std::vector<std::pair<uint32_t, int32_t>> ticks;
  std::vector<uint32_t> completes;
  int inits = 0;

  // The listeners capture this Trace by address, so it must not be moved or copied elsewhere while
  // the timer can still signal.
  void attach(ITimer& timer) {
    timer.init.add([this](ITimer&) { ++inits; });
    timer.tick.add([this](ITimer& t) { ticks.emplace_back(rt::Runtime::get().now(), t.time()); });
    timer.complete.add([this](ITimer&) { completes.push_back(rt::Runtime::get().now()); });
  }
};

class CountDownTest : public ::testing::Test {
 protected:
  rt::Runtime runtime;
};

TEST_F(CountDownTest, TicksDownToTheEndThenCompletesOnceAndStops) {
  CountDown timer(3000, 0, 1000, 9);
  Trace trace;
  trace.attach(timer);
  EXPECT_EQ(timer.time(), 3000);

  timer.start();
  // The clock runs 7000 ms beyond the end, so a further tick or a second complete would show up in
  // the trace.
  runtime.advance(10000);

  EXPECT_EQ(trace.inits, 1);
  EXPECT_EQ(trace.ticks, (std::vector<std::pair<uint32_t, int32_t>>{{1000, 2000}, {2000, 1000}, {3000, 0}}));
  EXPECT_EQ(trace.completes, std::vector<uint32_t>{3000});
  EXPECT_FALSE(timer.running());
  EXPECT_EQ(timer.id(), 9u);
}

TEST_F(CountDownTest, TimeIsRoundedToTheNearestTickWithHalvesUp) {
  struct Case {
    uint32_t from, to, tick;
    std::vector<std::pair<uint32_t, int32_t>> ticks;   // until complete
  };
  const Case cases[] = {
      // 2500 - 1000 = 1500 -> 2000; 500 -> 1000 (half goes up); -500 -> 0, complete.
      {2500, 0, 1000, {{1000, 2000}, {2000, 1000}, {3000, 0}}},
      // The end need not be 0: 5000 down to 2000 completes when 2000 is reached, at exactly `to`.
      {5000, 2000, 1000, {{1000, 4000}, {2000, 3000}, {3000, 2000}}},
      // A `to` between ticks: 1000 is at or below 1500, so it completes and reads 1500.
      {3000, 1500, 1000, {{1000, 2000}, {2000, 1500}}},
  };
  for (const Case& c : cases) {
    CountDown timer(c.from, c.to, c.tick);
    Trace trace;
    trace.attach(timer);
    // All cases share one runtime and its clock is not set back, so the second case starts at
    // 10000 ms. Tick times are compared relative to this start.
    const uint32_t t0 = runtime.now();
    timer.start();
    runtime.advance(10000);
    std::vector<std::pair<uint32_t, int32_t>> relative;
    for (auto [at, time] : trace.ticks) relative.emplace_back(at - t0, time);
    EXPECT_EQ(relative, c.ticks) << "from " << c.from << " to " << c.to;
    EXPECT_EQ(trace.completes.size(), 1u) << "from " << c.from << " to " << c.to;
  }
}

TEST_F(CountDownTest, StoppedTimerStartedAgainCarriesOnWithoutCountingThePause) {
  CountDown timer(5000, 0, 1000);
  Trace trace;
  trace.attach(timer);
  timer.start();
  runtime.advance(2000);
  timer.stop();
  EXPECT_EQ(timer.time(), 3000);
  runtime.advance(10000);
  EXPECT_EQ(trace.ticks.size(), 2u);   // nothing while stopped

  timer.start();
  // One tick length after the restart the time goes from 3000 to 2000; the 10000 ms pause is not
  // counted.
  runtime.advance(1000);
  EXPECT_EQ(timer.time(), 2000);
  // init is signalled by each start, also when the timer carries on after a stop.
  EXPECT_EQ(trace.inits, 2);
}

TEST_F(CountDownTest, ResetGoesBackToFromAndForgetsThePause) {
  CountDown timer(5000, 0, 1000);
  timer.start();
  runtime.advance(2000);
  timer.stop();
  runtime.advance(500);
  timer.reset();
  EXPECT_EQ(timer.time(), 5000);
  EXPECT_FALSE(timer.running());

  timer.start();
  runtime.advance(1000);
  // The count begins afresh at 5000 - 1000 = 4000. Carrying on from the stop at 3000 would have
  // given 2000.
  EXPECT_EQ(timer.time(), 4000);
}

TEST_F(CountDownTest, CompleteListenerMayDestroyTheTimer) {
  auto timer = std::make_unique<CountDown>(1000, 0, 1000);
  int completes = 0;
  timer->complete.add([&](ITimer&) {
    ++completes;
    // timer is the unique_ptr here, so this destroys the CountDown and does not rewind it. Once
    // complete has been dispatched, the timer's code must not touch its own members.
    timer.reset();
  });
  timer->complete.add([&](ITimer&) { ++completes; });   // never reached: its signal is gone
  timer->start();
  runtime.advance(5000);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(timer, nullptr);
}

TEST_F(CountDownTest, SignalsPassTheTimerItself) {
  CountDown timer(1000, 0, 1000);
  std::vector<const ITimer*> seen;
  timer.init.add([&](ITimer& t) { seen.push_back(&t); });
  timer.tick.add([&](ITimer& t) { seen.push_back(&t); });
  timer.complete.add([&](ITimer& t) { seen.push_back(&t); });
  timer.start();
  runtime.advance(1000);
  // A single tick covers the whole count, so each signal fires once. Comparing addresses shows
  // that listeners get the timer itself and not a copy.
  EXPECT_EQ(seen, (std::vector<const ITimer*>{&timer, &timer, &timer}));
}

}   // namespace
