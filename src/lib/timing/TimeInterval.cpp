#include "lib/timing/TimeInterval.hpp"

#include <map>
#include <memory>
#include <vector>

#include "lib/timing/CountUp.hpp"
#include "lib/timing/TimeOut.hpp"
#include "lib/utils/RunEpoch.hpp"

namespace {

struct Entry {
  std::unique_ptr<CountUp> timer;
  std::shared_ptr<std::function<void()>> call;
};

struct State {
  uint64_t epoch = 0;
  uint32_t counter = 0;
  std::map<uint32_t, Entry> entries;
};

State& state() {
  static State* const s = new State();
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

uint32_t TimeInterval::addCall(double intervalMs, std::function<void()> call) {
  State& st = state();
  const uint32_t id = ++st.counter;
  const uint32_t interval = TimeOut::toMilliseconds(intervalMs);
  auto timer = std::make_unique<CountUp>(0, CountUp::CONTINUOUS, interval, id);
  timer->tick.add([id](ITimer&) { fire(id); });
  // A continuous timer never completes; should `to` be changed so that it does, the entry goes.
  timer->complete.addOnce([id](ITimer&) { remove(id); });
  CountUp& started = *timer;
  st.entries.emplace(id, Entry{std::move(timer), std::make_shared<std::function<void()>>(std::move(call))});
  started.start();
  return id;
}

void TimeInterval::fire(uint32_t id) {
  State& st = state();
  auto it = st.entries.find(id);
  if (it == st.entries.end()) return;
  // Hold the call here: it may remove its own interval while it runs.
  const std::shared_ptr<std::function<void()>> call = it->second.call;
  if (call && *call) (*call)();
}

void TimeInterval::remove(uint32_t id) {
  State& st = state();
  auto it = st.entries.find(id);
  if (it == st.entries.end()) return;
  it->second.timer->stop();
  st.entries.erase(it);
}

void TimeInterval::removeAll() {
  State& st = state();
  std::map<uint32_t, Entry> old;
  old.swap(st.entries);
  for (auto& [id, entry] : old) entry.timer->reset();
}

bool TimeInterval::running(uint32_t id) { return state().entries.count(id) != 0; }

size_t TimeInterval::runningCount() { return state().entries.size(); }
