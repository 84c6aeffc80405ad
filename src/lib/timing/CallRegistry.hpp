// CallRegistry: the run's table of delayed or repeating calls behind TimeOut and TimeInterval.
//
// Each entry pairs the timer that drives a call with the call itself. Ids count 1, 2, 3, ...
// from the start of the run; a new run (a new rt::Runtime) starts an empty table, dropping the
// previous run's entries (their timers stopped when that runtime ended).
//
//   auto& reg = CallRegistry<CountDown>::current();
//   const TimeOutId id = reg.nextId();
//   reg.insert(id, std::make_unique<CountDown>(...), fn);
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "runtime/core/PerRun.hpp"

// Id is the kind of id its calls are known by (TimeOutId, IntervalId).
template <class Timer, class Id>
class CallRegistry {
 public:
  struct Entry {
    std::unique_ptr<Timer> timer;
    std::shared_ptr<std::function<void()>> call;   // emptied once a one-shot call has run
  };

  // The table of the current run (a new run starts an empty one).
  static CallRegistry& current() { return rt::perRun<CallRegistry>(); }

  Id nextId() { return Id(++_counter); }
  Timer& insert(Id id, std::unique_ptr<Timer> timer, std::function<void()> call) {
    Timer& t = *timer;
    entries.emplace(id, Entry{std::move(timer), std::make_shared<std::function<void()>>(std::move(call))});
    return t;
  }
  Entry* find(Id id) {
    auto it = entries.find(id);
    return it == entries.end() ? nullptr : &it->second;
  }
  // Stops the entry's timer and forgets it; an unknown id does nothing.
  void remove(Id id) {
    auto it = entries.find(id);
    if (it == entries.end()) return;
    it->second.timer->stop();
    entries.erase(it);
  }
  // Empties the table before any timer is touched (a timer's stop may run other calls), then
  // hands each entry to `retire`.
  void removeAll(const std::function<void(Timer&)>& retire) {
    std::map<Id, Entry> old;
    old.swap(entries);
    for (auto& [id, entry] : old) retire(*entry.timer);
  }

  std::map<Id, Entry> entries;

 private:
  friend struct rt::PerRunAccess;   // one per run: rt::perRun
  CallRegistry() = default;
  uint32_t _counter = 0;
};
