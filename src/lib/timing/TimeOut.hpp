// TimeOut: class-level one-shot delayed calls; never instantiated.
//
// add(delay, fn, args...) calls fn(args...) once, one delay (whole milliseconds; a fraction is
// cut off) after the call to add, on the runtime's timer events. The arguments are copied when
// add is called and reach fn unchanged and in order (wrap one in std::ref to pass a reference).
// Ids count 1, 2, 3, ... from the start of the run and are never reused; remove and removeAll
// cancel pending calls, and cancelling an unknown, cancelled or spent id does nothing.
// A call may itself add or remove calls, removeAll included. A new run (a new rt::Runtime)
// starts with no pending calls and ids from 1 again. TimeInterval keeps its own ids, of a kind of
// their own (IntervalId), so that neither can be cancelled with the other's.
//
//   TimeOut::add(1500, [](const char* key) { SoundManager::play(key); }, "sfx_boing");
//   TimeOutId id = TimeOut::add(1000 / 60.0, &Robot::blink, robot);   // after 16 ms
//   TimeOut::remove(id);
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "lib/timing/TimerIds.hpp"

class TimeOut {
 public:
  TimeOut() = delete;

  // Schedules one call of fn with args after delayMs; returns its id.
  template <typename F, typename... A>
  static TimeOutId add(double delayMs, F&& fn, A&&... args);
  static void remove(TimeOutId id);
  static void removeAll();   // cancels every pending call of the app

  static bool pending(TimeOutId id);   // whether the call of this id is still to come
  static size_t pendingCount();

  // A delay as whole milliseconds: the fraction cut off; negative or NaN gives 0, huge values saturate.
  static uint32_t toMilliseconds(double ms);

 private:
  static TimeOutId addCall(double delayMs, std::function<void()> call);
  static void fire(TimeOutId id);
};

template <typename F, typename... A>
TimeOutId TimeOut::add(double delayMs, F&& fn, A&&... args) {
  static_assert(std::is_invocable_v<std::decay_t<F>&, std::unwrap_ref_decay_t<A>&...>,
                "TimeOut::add: the function cannot be called with these arguments");
  return addCall(delayMs, [f = std::forward<F>(fn), stored = std::make_tuple(std::forward<A>(args)...)]() mutable {
    std::apply(f, stored);
  });
}
