// PerRun: the one object of a platform service for the current runtime.
//
// The native extensions (browser, share, rating prompt, analytics) keep state for the whole run
// of the app. perRunInstance<T>() makes a T on first use within a runtime and hands back the same
// object until that runtime ends; the runtime's turn hook holds it, so it is destroyed together
// with the runtime and nothing of one run (listeners, open files, a sending thread) leaks into
// the next. Every turn of the loop calls T::onTurn() on the app thread.
//
//   struct MyService { void onTurn() {} };
//   MyService& s = rt::perRunInstance<MyService>();
//
// T's destructor runs while the runtime tears itself down: it must not call back into the runtime.
#pragma once
#include <cstdint>
#include <memory>

#include "runtime/core/Runtime.hpp"

namespace rt {

template <class T>
T& perRunInstance() {
  static std::weak_ptr<T> slot;
  static uint64_t slotRun = 0;
  Runtime& runtime = Runtime::get();
  std::shared_ptr<T> p = slot.lock();
  if (!p || slotRun != runtime.runId()) {
    p = std::make_shared<T>();
    slot = p;
    slotRun = runtime.runId();
    runtime.addTurnHook([p] { p->onTurn(); });
  }
  return *p;
}

}  // namespace rt
