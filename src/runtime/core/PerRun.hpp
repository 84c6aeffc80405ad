// PerRun: the one way to hold state that belongs to a run of the app (one rt::Runtime).
//
// A process normally has one Runtime, but tests and headless sessions make a fresh one for each
// case, and nothing of one run (values, listeners of objects long gone, timers, open files, a
// sending thread) may leak into the next. So every singleton of the runtime, the library and the
// app is reached through perRun<T>() and never kept in a plain static:
//
//   EventController& EventController::getInstance() { return rt::perRun<EventController>(); }
//
// - perRun<T>() makes a fresh T (its default constructor, which may be private when the class
//   befriends rt::PerRunAccess) on the first use in each run and hands back the same object for
//   the rest of the run. The previous run's T is destroyed then, so a T starts from its initial
//   values and no class writes resets by hand.
// - Without a current runtime (after the last one ended) the last run's T is handed back; when
//   there was none, one is made.
// - A T that holds what must not outlive its runtime (a thread, a file, the runtime's objects)
//   says `static constexpr bool ENDS_WITH_RUNTIME = true;`: it is then destroyed with its runtime
//   (and T's destructor must not call back into the runtime). Such a T is only reached while a
//   runtime exists.
// - A T with a member onTurn() has it called on every turn of the loop, on the app thread, while
//   it is the current one.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace rt {

// What perRun asks of the current runtime, behind functions of PerRun.cpp, so that this header
// (read by every class with per-run state) does not pull in Runtime.hpp.
namespace perrun_detail {
bool runtimeLive();                             // Runtime::exists()
uint64_t currentRunId();                        // the current runtime's runId()
void addTurnHook(std::function<void()> hook);   // on the current runtime
}   // namespace perrun_detail

// Befriended by classes whose constructor is private, so that only perRun makes them.
struct PerRunAccess {
  template <class T>
  static std::shared_ptr<T> make() {
    return std::shared_ptr<T>(new T());
  }
};

template <class T>
T& perRun() {
  constexpr bool endsWithRuntime = requires { requires T::ENDS_WITH_RUNTIME; };
  struct Slot {
    std::shared_ptr<T> strong;   // state that lasts until the next run's first use
    std::weak_ptr<T> weak;       // state that ends with its runtime (the runtime's hook owns it)
    uint64_t run = 0;
  };
  static Slot* const slot = new Slot();   // never destroyed: it may be reached while the process exits
  const bool live = perrun_detail::runtimeLive();
  std::shared_ptr<T> current = endsWithRuntime ? slot->weak.lock() : slot->strong;
  if (current && (!live || slot->run == perrun_detail::currentRunId())) return *current;

  slot->strong.reset();   // the previous run's object goes before the new one is made
  current = PerRunAccess::make<T>();
  slot->run = live ? perrun_detail::currentRunId() : 0;
  if constexpr (endsWithRuntime) {
    slot->weak = current;
    perrun_detail::addTurnHook([current] {
      if constexpr (requires { current->onTurn(); }) current->onTurn();
    });
  } else {
    slot->strong = current;
    if constexpr (requires { current->onTurn(); }) {
      if (live) {
        std::weak_ptr<T> weak = current;
        perrun_detail::addTurnHook([weak] {
          if (std::shared_ptr<T> p = weak.lock()) p->onTurn();
        });
      }
    }
  }
  return *current;
}

}   // namespace rt
