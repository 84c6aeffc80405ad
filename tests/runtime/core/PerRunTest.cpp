// perRun: one object per run, fresh in each new run, the last one kept without a runtime, and
// the ones that end with their runtime destroyed with it; onTurn on every turn.
#include "runtime/core/PerRun.hpp"

#include <gtest/gtest.h>

#include "runtime/core/Runtime.hpp"

namespace {

int liveServices = 0;

struct RunState {
  int value = 7;   // the initial value every run starts from
  int turns = 0;
  void onTurn() { ++turns; }
};

struct Service {
  static constexpr bool ENDS_WITH_RUNTIME = true;
  Service() { ++liveServices; }
  ~Service() { --liveServices; }
  int value = 1;
};

class Private {
 public:
  static Private& get() { return rt::perRun<Private>(); }
  int n = 0;

 private:
  friend struct rt::PerRunAccess;
  Private() = default;
};

TEST(PerRun, EachRunStartsFreshAndTheLastStaysWithoutARuntime) {
  RunState* first = nullptr;
  {
    rt::Runtime runtime;
    RunState& s = rt::perRun<RunState>();
    first = &s;
    EXPECT_EQ(s.value, 7);
    s.value = 42;
    Private::get().n = 3;
    EXPECT_EQ(&rt::perRun<RunState>(), first);   // the same object for the whole run
    runtime.advanceFrames(3);
    EXPECT_GT(s.turns, 0);   // onTurn runs on the loop's turns
    EXPECT_EQ(Private::get().n, 3);
  }
  EXPECT_EQ(rt::perRun<RunState>().value, 42);   // no runtime: the last run's state
  {
    rt::Runtime next;
    EXPECT_EQ(rt::perRun<RunState>().value, 7);   // a new run: a fresh object, nothing carried over
    EXPECT_EQ(Private::get().n, 0);
  }
}

TEST(PerRun, AServiceThatEndsWithItsRuntimeIsDestroyedWithIt) {
  {
    rt::Runtime runtime;
    rt::perRun<Service>().value = 5;
    EXPECT_EQ(liveServices, 1);
    EXPECT_EQ(rt::perRun<Service>().value, 5);
  }
  EXPECT_EQ(liveServices, 0);
  rt::Runtime next;
  EXPECT_EQ(rt::perRun<Service>().value, 1);
  EXPECT_EQ(liveServices, 1);
}

}   // namespace
