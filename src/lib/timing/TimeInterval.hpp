// TimeInterval: class-level repeating calls; never instantiated.
//
// add(interval, fn, args...) calls fn(args...) once per interval (whole milliseconds; a
// fraction is cut off, so 1000 / 60.0 runs every 16 ms) until removed. The arguments are
// copied when add is called and passed unchanged, in order, to every call. Ids count 1, 2,
// 3, ... from the start of the run, independently of TimeOut's, and are never reused. A call
// may remove its own interval or any other. A new run (a new rt::Runtime) starts with none.
//
//   IntervalId id = TimeInterval::add(1000 / 60.0, [this] { convertNextBlock(); });
//   TimeInterval::remove(id);
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "lib/timing/TimerIds.hpp"

class TimeInterval {
 public:
  TimeInterval() = delete;

  // Calls fn with args once every intervalMs until removed; returns its id.
  template <typename F, typename... A>
  static IntervalId add(double intervalMs, F&& fn, A&&... args);
  static void remove(IntervalId id);
  static void removeAll();   // stops every repeating call

  static bool running(IntervalId id);   // whether this id still repeats
  static size_t runningCount();

 private:
  static IntervalId addCall(double intervalMs, std::function<void()> call);
  static void fire(IntervalId id);
};

template <typename F, typename... A>
IntervalId TimeInterval::add(double intervalMs, F&& fn, A&&... args) {
  static_assert(std::is_invocable_v<std::decay_t<F>&, std::unwrap_ref_decay_t<A>&...>,
                "TimeInterval::add: the function cannot be called with these arguments");
  return addCall(intervalMs, [f = std::forward<F>(fn), stored = std::make_tuple(std::forward<A>(args)...)]() mutable {
    std::apply(f, stored);
  });
}
