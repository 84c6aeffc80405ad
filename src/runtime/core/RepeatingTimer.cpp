#include "runtime/core/RepeatingTimer.hpp"

#include <algorithm>
#include <cassert>
#include <limits>

#include "runtime/core/Runtime.hpp"

namespace rt {

RepeatingTimer::RepeatingTimer(uint32_t delayMs, uint32_t repeatCount)
    : _delay(delayMs), _repeatCount(repeatCount), _scheduler(nullptr) {}

RepeatingTimer::~RepeatingTimer() {
  if (_running && _scheduler) _scheduler->remove(this);
}

void RepeatingTimer::start() {
  if (_running) return;
  // The scheduler is the current runtime's, taken at each start: a timer may outlive a runtime.
  _scheduler = &Runtime::get().timers();
  if (_repeatCount != 0 && _count >= _repeatCount) _count = 0;
  _running = true;
  _due = _scheduler->now() + std::max<uint32_t>(_delay, 1);
  _order = _scheduler->_nextOrder++;
  _scheduler->add(this);
}

void RepeatingTimer::stop() {
  if (!_running) return;
  _running = false;
  if (_scheduler) _scheduler->remove(this);
}

void RepeatingTimer::reset() {
  stop();
  _count = 0;
}

void RepeatingTimer::setDelay(uint32_t delayMs) { _delay = delayMs; }

TimerScheduler::~TimerScheduler() {
  // Timers still running when the runtime ends simply stop.
  for (RepeatingTimer* t : _timers) {
    t->_running = false;
    t->_scheduler = nullptr;
  }
}

void TimerScheduler::add(RepeatingTimer* t) { _timers.push_back(t); }

void TimerScheduler::remove(RepeatingTimer* t) {
  auto it = std::find(_timers.begin(), _timers.end(), t);
  if (it != _timers.end()) _timers.erase(it);
}

size_t TimerScheduler::runningCount() const { return _timers.size(); }

uint64_t TimerScheduler::nextDue() const {
  uint64_t best = std::numeric_limits<uint64_t>::max();
  for (const RepeatingTimer* t : _timers) best = std::min(best, t->_due);
  return best;
}

void TimerScheduler::fireDue(uint64_t now, const std::function<void(uint64_t)>& setClock) {
  // Pick the earliest due timer each time: listeners may start, stop or destroy timers.
  for (;;) {
    RepeatingTimer* next = nullptr;
    for (RepeatingTimer* t : _timers) {
      if (t->_due > now) continue;
      if (!next || t->_due < next->_due || (t->_due == next->_due && t->_order < next->_order)) next = t;
    }
    if (!next) break;
    _now = next->_due;
    if (setClock) setClock(_now);
    next->_count++;
    next->_due += std::max<uint32_t>(next->_delay, 1);
    next->_order = _nextOrder++;
    const bool done = next->_repeatCount != 0 && next->_count >= next->_repeatCount;
    if (done) next->stop();
    // Copy the callbacks: the listener may destroy the timer.
    auto onTimer = next->_onTimer;
    auto onComplete = done ? next->_onComplete : std::function<void()>();
    if (onTimer) onTimer();
    if (onComplete) onComplete();
  }
  _now = now;
}

}   // namespace rt
