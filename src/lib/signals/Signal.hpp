// Signal: a typed, ordered list of listeners that a dispatch calls at once; the app's face of the
// runtime's one listener list (rt::ListenerList), with its rules.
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
#include <utility>

#include "runtime/core/ListenerList.hpp"

using SignalListenerId = uint64_t;   // 0 is never given out

template <typename... Args>
class Signal {
 public:
  using Listener = typename rt::ListenerList<Args...>::Listener;

  // Adds a listener at the end of the list; `owner` is an optional key for removeOwner.
  // An empty function is ignored and gets id 0.
  SignalListenerId add(Listener fn, const void* owner = nullptr) { return _list.add(std::move(fn), {owner}); }
  // Adds a listener that is removed just before its first call.
  SignalListenerId addOnce(Listener fn, const void* owner = nullptr) {
    return _list.add(std::move(fn), {owner, rt::ListenerList<Args...>::NO_TOPIC, true});
  }

  // Removes one listener; false when the id is unknown, already removed or a spent one-shot.
  bool remove(SignalListenerId id) { return _list.remove(id); }
  // Removes every listener added with this owner key; returns how many were removed.
  size_t removeOwner(const void* owner) { return _list.removeOwner(owner); }
  void removeAll() { _list.removeAll(); }

  bool has(SignalListenerId id) const { return _list.has(id); }
  size_t numListeners() const { return _list.size(); }

  // Calls every listener present when the dispatch starts (and not removed since), in order.
  void dispatch(Args... args) { _list.dispatch(args...); }

 private:
  rt::ListenerList<Args...> _list;
};
