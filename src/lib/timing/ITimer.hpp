// ITimer: the interface of the counting timers (CountDown, CountUp).
//
// A counting timer runs on the runtime's repeating timer: once per tick length it recomputes
// `time` from the millisecond clock, rounds it to the nearest multiple of the tick length
// (halves up) and dispatches `tick`; when `time` reaches `to` it is set to exactly `to`, `tick`
// and then `complete` are dispatched and the timer stops itself. `init` is dispatched by
// every start(). Each signal passes the timer itself.
//
//   CountDown countdown(3000, 0, 1000);
//   countdown.tick.add([](ITimer& t) { show(t.time()); });   // 2000, 1000, 0
//   countdown.start();
#pragma once
#include <cstdint>

#include "lib/signals/Signal.hpp"

class ITimer {
 public:
  virtual ~ITimer() = default;

  virtual void start() = 0;   // starts counting, or carries on after stop(); no effect while running
  virtual void stop() = 0;    // pauses; time spent stopped does not count
  virtual void reset() = 0;   // stops and goes back to `from`, forgetting any pause

  virtual int32_t time() const = 0;   // the count at the last tick (`from` before the first)
  virtual uint32_t from() const = 0;
  virtual void setFrom(uint32_t value) = 0;
  virtual uint32_t to() const = 0;
  virtual void setTo(uint32_t value) = 0;
  virtual uint32_t id() const = 0;
  virtual void setId(uint32_t value) = 0;

  Signal<ITimer&> init;
  Signal<ITimer&> tick;
  Signal<ITimer&> complete;
};
