// ListenerList: the one list of listeners of the app. The runtime's frame listeners and turn
// hooks, the microphone's block listeners, a display object's input listeners, the rating
// prompt's outcomes and the app's Signal are all one of these.
//
// Listeners are called in the order in which they were added, with the dispatch's arguments.
// add returns an id (never 0) that remove takes; lists whose ids could be mixed up give theirs from
// separate series (the first id and the step between ids), so that one list's id is never
// another's. A listener may carry an owner key, so that one
// object can drop all of its listeners with removeOwner, and a topic, so that one list can serve
// several kinds of event (dispatchTopic calls only that topic's listeners). A listener added
// with once is removed just before its first call, so it runs at most once even if it
// dispatches the same list again.
//
// A dispatch works on the list as it was when the dispatch began: listeners added during it wait
// for the next dispatch, and listeners removed during it (before their turn) are not called. A
// listener may destroy the object that holds the list; the dispatch then stops quietly.
//
//   rt::ListenerList<uint32_t> played;
//   auto id = played.add([](uint32_t code) { ... });
//   played.dispatch(7);
//   played.remove(id);
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace rt {

template <typename... Args>
class ListenerList {
 public:
  using Id = uint64_t;   // 0 is never given out
  using Listener = std::function<void(Args...)>;
  static constexpr uint32_t NO_TOPIC = 0;

  struct Options {
    const void* owner = nullptr;   // a key for removeOwner
    uint32_t topic = NO_TOPIC;     // only dispatchTopic(topic) calls it; dispatch calls every topic
    bool once = false;             // removed just before its first call
  };

  ListenerList() = default;
  // Ids first, first + step, first + 2 step ...
  ListenerList(Id first, Id step) : _nextId(first == 0 ? step : first), _step(step == 0 ? 1 : step) {}
  ~ListenerList() { *_alive = false; }
  ListenerList(const ListenerList&) = delete;
  ListenerList& operator=(const ListenerList&) = delete;
  // Moving hands the listeners over; the list moved from is left empty. A dispatch under way on
  // either list calls none of the listeners it has not reached.
  ListenerList(ListenerList&& other) noexcept { *this = std::move(other); }
  ListenerList& operator=(ListenerList&& other) noexcept {
    if (this == &other) return *this;
    removeAll();
    _entries = std::move(other._entries);
    other._entries.clear();
    _nextId = other._nextId;
    _step = other._step;
    *_alive = false;   // a dispatch of this list under way stops: its listeners are gone
    _alive = std::make_shared<bool>(true);
    *other._alive = false;
    other._alive = std::make_shared<bool>(true);
    return *this;
  }

  // Adds a listener at the end of the list. An empty function is ignored and gets id 0.
  Id add(Listener fn) { return add(std::move(fn), Options{}); }
  Id add(Listener fn, Options options) {
    if (!fn) return 0;
    const Id id = _nextId;
    _nextId += _step;
    _entries.push_back(std::make_shared<Entry>(Entry{id, std::move(fn), options.owner, options.topic, options.once}));
    return id;
  }

  // Removes one listener; false when the id is unknown, already removed or a spent one-shot.
  bool remove(Id id) {
    for (auto it = _entries.begin(); it != _entries.end(); ++it) {
      if ((*it)->id == id) {
        (*it)->live = false;
        _entries.erase(it);
        return true;
      }
    }
    return false;
  }

  // Removes every listener added with this owner key; returns how many were removed.
  size_t removeOwner(const void* owner) {
    if (owner == nullptr) return 0;
    size_t removed = 0;
    for (auto it = _entries.begin(); it != _entries.end();) {
      if ((*it)->owner == owner) {
        (*it)->live = false;
        it = _entries.erase(it);
        ++removed;
      } else {
        ++it;
      }
    }
    return removed;
  }

  void removeAll() {
    for (auto& e : _entries) e->live = false;
    _entries.clear();
  }

  bool has(Id id) const {
    for (const auto& e : _entries)
      if (e->id == id) return true;
    return false;
  }
  bool hasTopic(uint32_t topic) const {
    for (const auto& e : _entries)
      if (e->topic == topic) return true;
    return false;
  }
  bool empty() const { return _entries.empty(); }
  size_t size() const { return _entries.size(); }

  // Calls every listener present when the dispatch starts (and not removed since), in order.
  void dispatch(Args... args) { run(false, NO_TOPIC, args...); }
  // The same, for the listeners of one topic only.
  void dispatchTopic(uint32_t topic, Args... args) { run(true, topic, args...); }

 private:
  struct Entry {
    Id id;
    Listener fn;
    const void* owner;
    uint32_t topic;
    bool once;
    bool live = true;
  };

  void run(bool byTopic, uint32_t topic, Args... args) {
    if (_entries.empty()) return;
    std::vector<std::shared_ptr<Entry>> snapshot;
    snapshot.reserve(_entries.size());
    for (const auto& e : _entries)
      if (!byTopic || e->topic == topic) snapshot.push_back(e);
    const std::shared_ptr<bool> alive = _alive;
    for (const auto& e : snapshot) {
      if (!e->live) continue;
      if (e->once) remove(e->id);
      e->fn(args...);        // the snapshot keeps the entry (and so the callable) alive
      if (!*alive) return;   // a listener destroyed this list
    }
  }

  std::vector<std::shared_ptr<Entry>> _entries;
  Id _nextId = 1;
  Id _step = 1;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}   // namespace rt
