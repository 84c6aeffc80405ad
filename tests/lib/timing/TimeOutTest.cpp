/*
 * Schedules calls through the static functions of TimeOut, moves the clock with Runtime::advance
 * and checks which calls ran, at what time and in what order. Pending calls and the id count
 * belong to the current Runtime, so a Runtime has to exist before add is used, and a new one
 * starts both afresh. Callbacks mostly capture locals by reference, so those locals must outlive
 * the advance that runs them.
 */
#include "lib/timing/TimeOut.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/timing/TimeInterval.hpp"
#include "runtime/core/Runtime.hpp"

namespace {

class TimeOutTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the clock starts at 0 and ids at 1; the
  // literal ids and times below rely on that.
  rt::Runtime runtime;
};

TEST_F(TimeOutTest, IdsCountFromOneAndAreNeverReused) {
  EXPECT_EQ(TimeOut::add(100, [] {}).value(), 1u);
  EXPECT_EQ(TimeOut::add(100, [] {}).value(), 2u);
  TimeOut::remove(TimeOutId(2));
  TimeOut::removeAll();
  EXPECT_EQ(TimeOut::add(100, [] {}).value(), 3u);
  // Runs call 3, so the next id shows that a finished call's id is not given out again either.
  runtime.advance(200);
  EXPECT_EQ(TimeOut::add(100, [] {}).value(), 4u);
  // TimeInterval keeps its own count.
  EXPECT_EQ(TimeInterval::add(100, [] {}).value(), 1u);
}

TEST_F(TimeOutTest, CallComesOnceOneDelayAfterAdd) {
  std::vector<uint32_t> at;
  runtime.advance(40);
  TimeOut::add(1500, [&] { at.push_back(runtime.now()); });
  // Stops at 40 + 1499 = 1539, one millisecond before the call is due at 1540.
  runtime.advance(1499);
  EXPECT_TRUE(at.empty());
  runtime.advance(1);
  EXPECT_EQ(at, std::vector<uint32_t>{1540});
  runtime.advance(10000);
  EXPECT_EQ(at.size(), 1u);
  EXPECT_EQ(TimeOut::pendingCount(), 0u);
}

TEST_F(TimeOutTest, FractionOfTheDelayIsCutOff) {
  struct Case {
    double delay;
    uint32_t expectedAt;
  };
  // 16.999 tells cutting from rounding, which would give 17. Delays of 0 and -5 still wait one
  // millisecond.
  const Case cases[] = {{1000 / 60.0, 16}, {16.999, 16}, {250.5, 250}, {0, 1}, {-5, 1}};
  for (const Case& c : cases) {
    // The clock runs on from case to case, so each time is measured from its own start.
    const uint32_t t0 = runtime.now();
    std::optional<uint32_t> at;
    TimeOut::add(c.delay, [&] { at = runtime.now() - t0; });
    runtime.advance(1000);
    EXPECT_EQ(at, c.expectedAt) << "delay " << c.delay;
  }
}

void record(std::vector<std::string>* out, int n, const std::string& s, double d, const char* c) {
  out->push_back(std::to_string(n) + "|" + s + "|" + std::to_string(d) + "|" + c);
}

TEST_F(TimeOutTest, ArgumentsReachTheFunctionUnchangedAndInOrder) {
  std::vector<std::string> out;
  std::string text = "hello";
  TimeOut::add(10, &record, &out, 42, text, 2.5, "tail");
  text = "changed after add";   // arguments are taken when add is called
  int byRef = 0;
  // std::ref hands over byRef itself, so the write is seen here; a plain argument is copied, as
  // text was.
  TimeOut::add(
      10, [](int& target, int value) { target = value; }, std::ref(byRef), 7);
  int noArgs = 0;
  TimeOut::add(10, [&] { ++noArgs; });

  runtime.advance(10);
  EXPECT_EQ(out, std::vector<std::string>{"42|hello|2.500000|tail"});
  EXPECT_EQ(byRef, 7);
  EXPECT_EQ(noArgs, 1);
}

TEST_F(TimeOutTest, MemberFunctionWithItsObject) {
  struct Counter {
    int total = 0;
    void addUp(int a, int b) { total += a + b; }
  } counter;
  TimeOut::add(5, &Counter::addUp, &counter, 2, 3);
  runtime.advance(5);
  EXPECT_EQ(counter.total, 5);
}

TEST_F(TimeOutTest, RemoveCancelsOnlyThatCallAndIsHarmlessWhenRepeated) {
  std::vector<int> calls;
  const TimeOutId a = TimeOut::add(100, [&] { calls.push_back(1); });
  const TimeOutId b = TimeOut::add(100, [&] { calls.push_back(2); });
  const TimeOutId c = TimeOut::add(50, [&] { calls.push_back(3); });
  TimeOut::remove(a);
  TimeOut::remove(a);                // twice
  TimeOut::remove(TimeOutId(999));   // never given out
  EXPECT_FALSE(TimeOut::pending(a));
  EXPECT_TRUE(TimeOut::pending(b));
  // At 60 only the call due at 50 has run; the one left runs at 100, hence the order 3, 2.
  runtime.advance(60);
  TimeOut::remove(c);   // already called
  runtime.advance(100);
  EXPECT_EQ(calls, (std::vector<int>{3, 2}));
}

TEST_F(TimeOutTest, RemoveAllCancelsEveryPendingCallAndKeepsTheCounter) {
  int calls = 0;
  for (int i = 0; i < 5; ++i) TimeOut::add(100 + 100 * i, [&] { ++calls; });
  runtime.advance(150);
  EXPECT_EQ(calls, 1);
  TimeOut::removeAll();
  EXPECT_EQ(TimeOut::pendingCount(), 0u);
  runtime.advance(1000);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(TimeOut::add(10, [] {}).value(), 6u);
}

TEST_F(TimeOutTest, CallMayAddRemoveOrRemoveAll) {
  std::vector<std::string> calls;
  // Declared before the first callback, which captures it by reference and reads it only at 100,
  // after the id has been assigned below.
  TimeOutId other;
  TimeOut::add(100, [&] {
    calls.push_back("first");
    TimeOut::remove(other);
    TimeOut::add(100, [&] { calls.push_back("added by first"); });
  });
  other = TimeOut::add(150, [&] { calls.push_back("removed"); });
  TimeOut::add(300, [&] {
    calls.push_back("sweeper");
    TimeOut::removeAll();   // also takes the running call's own entry: harmless
  });
  // Calls due at the same millisecond run in the order added, so the sweeper comes first and
  // cancels this one.
  TimeOut::add(300, [&] { calls.push_back("swept, though due at the same ms"); });
  TimeOut::add(400, [&] { calls.push_back("swept"); });

  runtime.advance(1000);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "added by first", "sweeper"}));
  EXPECT_EQ(TimeOut::pendingCount(), 0u);
}

TEST_F(TimeOutTest, CallIsNotPendingWhileItRuns) {
  // Starts true so that the final check also fails if the callback never runs.
  bool pendingDuringCall = true;
  TimeOutId id;
  id = TimeOut::add(10, [&] {
    pendingDuringCall = TimeOut::pending(id);
    TimeOut::remove(id);   // removing the running call changes nothing
  });
  runtime.advance(100);
  EXPECT_FALSE(pendingDuringCall);
}

TEST(TimeOutRuns, NewRuntimeStartsFromIdOneAndDropsTheOldRunsCalls) {
  int oldCalls = 0;
  {
    // Ends with three calls still pending; oldCalls lives outside this scope, so a call that
    // survived would be counted.
    rt::Runtime first;
    TimeOut::add(100, [&] { ++oldCalls; });
    TimeOut::add(100, [&] { ++oldCalls; });
    TimeInterval::add(100, [&] { ++oldCalls; });
  }
  rt::Runtime second;
  EXPECT_EQ(TimeOut::pendingCount(), 0u);
  EXPECT_EQ(TimeInterval::runningCount(), 0u);
  EXPECT_EQ(TimeOut::add(100, [] {}).value(), 1u);
  EXPECT_EQ(TimeInterval::add(100, [] {}).value(), 1u);
  second.advance(1000);
  TimeOut::removeAll();
  TimeInterval::removeAll();
  EXPECT_EQ(oldCalls, 0);
}

}   // namespace
