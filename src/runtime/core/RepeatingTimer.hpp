// RepeatingTimer: the platform's repeating timer on the app's millisecond clock.
//
// A timer fires its listener once per elapsed delay while it runs; when several timers are
// due in one loop turn they fire in due-time order (ties: the one started first). A repeat
// count of 0 repeats forever; otherwise the timer stops by itself after that many firings.
// A timer runs on the runtime current when it was started; when that runtime ends it stops.
//
//   rt::RepeatingTimer t(16);
//   t.setListener([] { ... });
//   t.start();
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace rt {

class TimerScheduler;

class RepeatingTimer {
 public:
  explicit RepeatingTimer(uint32_t delayMs, uint32_t repeatCount = 0);
  ~RepeatingTimer();
  RepeatingTimer(const RepeatingTimer&) = delete;
  RepeatingTimer& operator=(const RepeatingTimer&) = delete;

  void start();   // starts counting a full delay from now; no effect if running
  void stop();    // stops; the count is kept
  void reset();   // stops and sets the count to 0
  bool running() const { return _running; }
  uint32_t currentCount() const { return _count; }
  uint32_t delay() const { return _delay; }
  void setDelay(uint32_t delayMs);   // takes effect from the next firing
  uint32_t repeatCount() const { return _repeatCount; }

  void setListener(std::function<void()> onTimer) { _onTimer = std::move(onTimer); }
  void setCompleteListener(std::function<void()> onComplete) { _onComplete = std::move(onComplete); }

 private:
  friend class TimerScheduler;
  uint32_t _delay;
  uint32_t _repeatCount;
  uint32_t _count = 0;
  bool _running = false;
  uint64_t _due = 0;     // absolute due time in ms (64-bit: no wrap inside the scheduler)
  uint64_t _order = 0;   // start order, breaks ties between equal due times
  std::function<void()> _onTimer;
  std::function<void()> _onComplete;
  TimerScheduler* _scheduler;
};

// The runtime's list of running timers. The event loop calls fireDue once a turn.
class TimerScheduler {
 public:
  TimerScheduler() = default;
  ~TimerScheduler();
  TimerScheduler(const TimerScheduler&) = delete;
  TimerScheduler& operator=(const TimerScheduler&) = delete;
  // Fires every timer due at or before `now`, once per elapsed delay, in due-time order.
  // The clock callback lets the loop show each firing's own due time on the clock.
  void fireDue(uint64_t now, const std::function<void(uint64_t)>& setClock);
  // The earliest due time of a running timer, or UINT64_MAX.
  uint64_t nextDue() const;
  uint64_t now() const { return _now; }
  void setNow(uint64_t now) { _now = now; }
  size_t runningCount() const;

 private:
  friend class RepeatingTimer;
  void add(RepeatingTimer* t);
  void remove(RepeatingTimer* t);
  std::vector<RepeatingTimer*> _timers;
  uint64_t _now = 0;
  uint64_t _nextOrder = 0;
};

}   // namespace rt
