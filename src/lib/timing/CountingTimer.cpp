/*
 * Works out a count from the runtime's clock instead of adding up ticks, so a late timer event
 * causes no drift. start() sets or shifts the time base, and each event of the repeating timer
 * reaches onTimerEvent(), which asks the subclass for the count and whether it has ended. stop()
 * keeps the base for a later resume; reset() drops the pause so that the next start() sets a new
 * one.
 */
#include "lib/timing/CountingTimer.hpp"

#include <limits>

#include "lib/math/MathUtils.hpp"
#include "runtime/core/Runtime.hpp"

namespace {

int32_t toInt32(double value) {
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

}   // namespace

CountingTimer::CountingTimer(uint32_t from, uint32_t to, uint32_t tickLength, uint32_t id)
    : _time(toInt32(from)), _from(from), _to(to), _tickLength(tickLength), _id(id), _timer(tickLength) {
  _timer.setListener([this] { onTimerEvent(); });
}

CountingTimer::~CountingTimer() { *_alive = false; }

void CountingTimer::start() {
  if (_running) return;
  const uint32_t now = rt::Runtime::get().now();
  if (_paused) {
    // Pauses add up: stopped at 1500 and started again at 4000 adds 2500, which onTimerEvent()
    // takes off the clock.
    _pauseOffset += now - _pauseTime;
    _paused = false;
  } else {
    _startTime = now;
  }
  _running = true;
  _timer.start();
  init.dispatch(*this);
}

void CountingTimer::stop() {
  if (!_running) return;
  _pauseTime = rt::Runtime::get().now();
  _paused = true;
  _running = false;
  _timer.reset();
}

void CountingTimer::reset() {
  _timer.reset();
  _running = false;
  _paused = false;
  _time = toInt32(_from);
  _pauseTime = 0;
  _pauseOffset = 0;
}

void CountingTimer::onTimerEvent() {
  const uint32_t counted = rt::Runtime::get().now() - _startTime - _pauseOffset;
  _time = toInt32(MathUtils::roundToNearest(_tickLength, static_cast<double>(countAfter(counted))));
  const std::shared_ptr<bool> alive = _alive;   // a listener may destroy this timer
  if (!reached(_time)) {
    tick.dispatch(*this);
    return;
  }
  _time = toInt32(_to);
  tick.dispatch(*this);
  // Read through the local copy, since the member is gone once a listener has destroyed the timer.
  if (!*alive) return;
  complete.dispatch(*this);
  if (!*alive) return;
  stop();
}
