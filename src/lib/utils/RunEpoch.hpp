// RunEpoch: tells the library's static state when a new run (a new rt::Runtime) has begun.
//
// The class-level utilities (TimeOut, TimeInterval) and the app's holders keep state for the
// whole run. A process normally has one Runtime, but tests build a fresh one for each case:
// state left over from an earlier runtime (its timers, listeners of objects long gone) must
// not leak into the next. Holders compare RunEpoch::current() with the epoch they last saw
// and start over from their initial values when it has changed.
//
// The epoch is 0 before any Runtime has been seen, 1 during the first one, 2 during the next,
// and so on. Without a current Runtime it stays at the last runtime's number.
#pragma once
#include <cstdint>

class RunEpoch {
 public:
  static uint64_t current();

  RunEpoch() = delete;
};
