#include "lib/timing/TimeOut.hpp"

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "lib/timing/CountDown.hpp"
#include "lib/utils/RunEpoch.hpp"

namespace {

struct Entry {
  std::unique_ptr<CountDown> timer;
  std::shared_ptr<std::function<void()>> call;
};

struct State {
  uint64_t epoch = 0;
  uint32_t counter = 0;
  std::map<uint32_t, Entry> entries;
};

// The state of the current run; a new runtime drops the previous run's calls unfired.
State& state() {
  static State* const s = new State();   // never destroyed: no timer outlives the process's last runtime
  const uint64_t epoch = RunEpoch::current();
  if (s->epoch != epoch) {
    // The previous runtime is gone; its timers stopped with it and are simply dropped.
    s->entries.clear();
    s->counter = 0;
    s->epoch = epoch;
  }
  return *s;
}

}  // namespace

uint32_t TimeOut::toMilliseconds(double ms) {
  if (!(ms > 0)) return 0;
  if (ms >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(ms);
}

uint32_t TimeOut::addCall(double delayMs, std::function<void()> call) {
  State& st = state();
  const uint32_t id = ++st.counter;
  const uint32_t delay = toMilliseconds(delayMs);
  auto timer = std::make_unique<CountDown>(delay, 0, delay, id);
  timer->complete.addOnce([id](ITimer&) { fire(id); });
  CountDown& started = *timer;
  st.entries.emplace(id, Entry{std::move(timer), std::make_shared<std::function<void()>>(std::move(call))});
  started.start();
  return id;
}

void TimeOut::fire(uint32_t id) {
  State& st = state();
  auto it = st.entries.find(id);
  if (it == st.entries.end()) return;
  // Hold the call here: it may remove its own entry (or all of them) while it runs.
  const std::shared_ptr<std::function<void()>> call = it->second.call;
  it->second.call.reset();
  if (call && *call) (*call)();
  remove(id);
}

void TimeOut::remove(uint32_t id) {
  State& st = state();
  auto it = st.entries.find(id);
  if (it == st.entries.end()) return;
  it->second.timer->stop();
  st.entries.erase(it);
}

void TimeOut::removeAll() {
  State& st = state();
  std::map<uint32_t, Entry> old;
  old.swap(st.entries);   // the map is empty before any timer goes
  for (auto& [id, entry] : old) entry.timer->stop();
}

bool TimeOut::pending(uint32_t id) {
  const State& st = state();
  auto it = st.entries.find(id);
  return it != st.entries.end() && it->second.call != nullptr;
}

size_t TimeOut::pendingCount() {
  size_t n = 0;
  for (const auto& [id, entry] : state().entries) n += entry.call != nullptr;
  return n;
}
