/*
 * Runs a function once after a delay by pairing it with a count-down timer in the run's registry.
 * addCall files both under a fresh id and starts the timer, whose completion leads by that id to
 * fire. fire runs the function and then drops the entry.
 */
#include "lib/timing/TimeOut.hpp"

#include <memory>

#include "lib/timing/CallRegistry.hpp"
#include "lib/timing/CountDown.hpp"

namespace {
using Registry = CallRegistry<CountDown, TimeOutId>;
}   // namespace

uint32_t TimeOut::toMilliseconds(double ms) {
  // Written as a negated test so that NaN, for which ms > 0 is false, also gives 0.
  if (!(ms > 0)) return 0;
  if (ms >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(ms);
}

TimeOutId TimeOut::addCall(double delayMs, std::function<void()> call) {
  Registry& reg = Registry::current();
  const TimeOutId id = reg.nextId();
  const uint32_t delay = toMilliseconds(delayMs);
  auto timer = std::make_unique<CountDown>(delay, 0, delay, id.value());
  timer->complete.addOnce([id](ITimer&) { fire(id); });
  reg.insert(id, std::move(timer), std::move(call)).start();
  return id;
}

void TimeOut::fire(TimeOutId id) {
  Registry::Entry* entry = Registry::current().find(id);
  if (!entry) return;
  // Hold the call here: it may remove its own entry (or all of them) while it runs.
  const std::shared_ptr<std::function<void()>> call = entry->call;
  // Clearing it first makes pending(id) false while the call runs, though the entry stays until
  // remove.
  entry->call.reset();
  if (call && *call) (*call)();
  remove(id);
}

void TimeOut::remove(TimeOutId id) { Registry::current().remove(id); }

void TimeOut::removeAll() {
  Registry::current().removeAll([](CountDown& timer) { timer.stop(); });
}

bool TimeOut::pending(TimeOutId id) {
  const Registry::Entry* entry = Registry::current().find(id);
  return entry && entry->call != nullptr;
}

size_t TimeOut::pendingCount() {
  size_t n = 0;
  for (const auto& [id, entry] : Registry::current().entries) n += entry.call != nullptr;
  return n;
}
