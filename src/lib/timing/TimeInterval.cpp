#include "lib/timing/TimeInterval.hpp"

#include <memory>

#include "lib/timing/CallRegistry.hpp"
#include "lib/timing/CountUp.hpp"
#include "lib/timing/TimeOut.hpp"

namespace {
using Registry = CallRegistry<CountUp, IntervalId>;
}   // namespace

IntervalId TimeInterval::addCall(double intervalMs, std::function<void()> call) {
  Registry& reg = Registry::current();
  const IntervalId id = reg.nextId();
  const uint32_t interval = TimeOut::toMilliseconds(intervalMs);
  auto timer = std::make_unique<CountUp>(0, CountUp::CONTINUOUS, interval, id.value());
  timer->tick.add([id](ITimer&) { fire(id); });
  // A continuous timer never completes; should `to` be changed so that it does, the entry goes.
  timer->complete.addOnce([id](ITimer&) { remove(id); });
  reg.insert(id, std::move(timer), std::move(call)).start();
  return id;
}

void TimeInterval::fire(IntervalId id) {
  const Registry::Entry* entry = Registry::current().find(id);
  if (!entry) return;
  // Hold the call here: it may remove its own interval while it runs.
  const std::shared_ptr<std::function<void()>> call = entry->call;
  if (call && *call) (*call)();
}

void TimeInterval::remove(IntervalId id) { Registry::current().remove(id); }

void TimeInterval::removeAll() {
  Registry::current().removeAll([](CountUp& timer) { timer.reset(); });
}

bool TimeInterval::running(IntervalId id) { return Registry::current().entries.count(id) != 0; }

size_t TimeInterval::runningCount() { return Registry::current().entries.size(); }
