#include "lib/utils/RunEpoch.hpp"

#include <gtest/gtest.h>

#include "runtime/core/Runtime.hpp"

namespace {

TEST(RunEpoch, EachRuntimeIsANewEpochAndTheNumberStaysWithoutOne) {
  uint64_t first = 0;
  {
    rt::Runtime runtime;
    first = RunEpoch::current();
    EXPECT_GT(first, 0u);
    EXPECT_EQ(RunEpoch::current(), first);   // stable within a run
    runtime.advance(100);                    // its turn hook does nothing visible
    EXPECT_EQ(RunEpoch::current(), first);
  }
  EXPECT_EQ(RunEpoch::current(), first);
  rt::Runtime next;
  EXPECT_EQ(RunEpoch::current(), first + 1);
}

}  // namespace
