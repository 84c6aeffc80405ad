// CountUp: a counting timer from `from` up to `to`, one tick per tick length.
//
// On each tick `time` = from + counted ms, rounded to the nearest multiple of the tick length;
// at or above `to` it completes (see ITimer). With `to` = CONTINUOUS (4294967295) it is
// continuous and never completes; TimeInterval is built on such a timer.
//
//   CountUp clock(0, CountUp::CONTINUOUS, 16);
//   clock.tick.add([](ITimer& t) { ... });   // every 16 ms until stopped
//   clock.start();
#pragma once
#include <cstdint>

#include "lib/timing/CountingTimer.hpp"

class CountUp : public CountingTimer {
 public:
  static constexpr uint32_t CONTINUOUS = 4294967295u;

  explicit CountUp(uint32_t from = 0, uint32_t to = 1000, uint32_t tickLength = 1000, uint32_t id = 0)
      : CountingTimer(from, to, tickLength, id) {}

  bool continuous() const { return to() == CONTINUOUS; }

 protected:
  int64_t countAfter(uint32_t counted) const override { return static_cast<int64_t>(from()) + counted; }
  bool reached(int64_t time) const override { return !continuous() && time >= static_cast<int64_t>(to()); }
};
