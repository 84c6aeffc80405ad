// CountDown: a counting timer from `from` down to `to`, one tick per tick length.
//
// On each tick `time` = from - counted ms, rounded to the nearest multiple of the tick length;
// at or below `to` it completes (see ITimer). TimeOut is built on it with `from` and the tick
// length both equal to the delay, so the first tick, one delay after start(), completes it.
//
//   CountDown countdown(5000, 0, 1000);   // ticks 4000, 3000, 2000, 1000, then 0 and complete
//   countdown.complete.addOnce([](ITimer&) { ... });
//   countdown.start();
#pragma once
#include "lib/timing/CountingTimer.hpp"

class CountDown : public CountingTimer {
 public:
  explicit CountDown(uint32_t from = 1000, uint32_t to = 0, uint32_t tickLength = 1000, uint32_t id = 0)
      : CountingTimer(from, to, tickLength, id) {}

 protected:
  int64_t countAfter(uint32_t counted) const override { return static_cast<int64_t>(from()) - counted; }
  bool reached(int64_t time) const override { return time <= static_cast<int64_t>(to()); }
};
