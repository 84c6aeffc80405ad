#include "lib/utils/RunEpoch.hpp"

#include "runtime/core/Runtime.hpp"

uint64_t RunEpoch::current() {
  // Without a current runtime the last one's number stays.
  static uint64_t last = 0;
  if (rt::Runtime::exists()) last = rt::Runtime::get().runId();
  return last;
}
