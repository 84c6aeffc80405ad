// Signal: a typed, ordered list of listeners that a dispatch calls at once.
//
// Listeners are called in the order in which they were added, with the dispatch's arguments.
// A listener added with addOnce is removed just before its first call, so it runs at most once
// even if it dispatches the same signal again. add and addOnce return a small id that remove
// takes; a listener may also carry an owner key so that one object can drop all of its
// listeners with removeOwner.
//
// A dispatch works on a copy of the listener list: listeners added during a dispatch wait for
// the next one, and listeners removed during a dispatch (before their turn) are not called.
// A listener may destroy the object that holds the signal; the dispatch then stops quietly.
//
//   Signal<uint32_t> played;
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

using SignalListenerId = uint64_t;   // 0 is never given out

template <typename... Args>
class Signal {
 public:
  using Listener = std::function<void(Args...)>;

  Signal() = default;
  ~Signal() { *_alive = false; }
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  // Adds a listener at the end of the list; `owner` is an optional key for removeOwner.
  // An empty function is ignored and gets id 0.
  SignalListenerId add(Listener fn, const void* owner = nullptr) { return insert(std::move(fn), owner, false); }
  // Adds a listener that is removed just before its first call.
  SignalListenerId addOnce(Listener fn, const void* owner = nullptr) { return insert(std::move(fn), owner, true); }

  // Removes one listener; false when the id is unknown, already removed or a spent one-shot.
  bool remove(SignalListenerId id) {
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

  bool has(SignalListenerId id) const {
    for (const auto& e : _entries)
      if (e->id == id) return true;
    return false;
  }
  size_t numListeners() const { return _entries.size(); }

  // Calls every listener present when the dispatch starts (and not removed since), in order.
  void dispatch(Args... args) {
    if (_entries.empty()) return;
    const std::vector<std::shared_ptr<Entry>> snapshot = _entries;
    const std::shared_ptr<bool> alive = _alive;
    for (const auto& e : snapshot) {
      if (!e->live) continue;
      if (e->once) remove(e->id);
      e->fn(args...);        // the snapshot keeps the entry (and so the callable) alive
      if (!*alive) return;   // a listener destroyed this signal
    }
  }

 private:
  struct Entry {
    SignalListenerId id;
    Listener fn;
    const void* owner;
    bool once;
    bool live = true;
  };

  SignalListenerId insert(Listener fn, const void* owner, bool once) {
    if (!fn) return 0;
    const SignalListenerId id = _nextId++;
    _entries.push_back(std::make_shared<Entry>(Entry{id, std::move(fn), owner, once}));
    return id;
  }

  std::vector<std::shared_ptr<Entry>> _entries;
  SignalListenerId _nextId = 1;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
