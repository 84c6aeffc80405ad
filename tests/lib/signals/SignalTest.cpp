/*
 * Pins down how a signal stores and calls its listeners: in order of adding, permanently or once,
 * with an id for removal and an optional owner for removal in bulk. Several cases change the
 * listener list from inside a dispatch, where additions wait for the next dispatch and removals
 * take effect at once. Listeners mostly capture local counters or call logs by reference, which
 * the tests read after dispatching.
 */
#include "lib/signals/Signal.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(Signal, CallsListenersInOrderOfAddingWithTheDispatchArguments) {
  Signal<int, std::string> signal;
  std::vector<std::string> calls;
  signal.add([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
  signal.addOnce([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
  signal.add([&](int n, const std::string& s) { calls.push_back("c" + std::to_string(n) + s); });

  signal.dispatch(7, "x");
  signal.dispatch(8, "y");

  EXPECT_EQ(calls, (std::vector<std::string>{"a7x", "b7x", "c7x", "a8y", "c8y"}));
}

TEST(Signal, OneShotRunsOnceEvenWhenItDispatchesTheSameSignalAgain) {
  Signal<> signal;
  int calls = 0;
  // The listener must be retired before it is called. If it were retired only afterwards, the
  // nested dispatch would find it again and recurse without end.
  signal.addOnce([&] {
    ++calls;
    signal.dispatch();
  });
  signal.dispatch();
  signal.dispatch();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(signal.numListeners(), 0u);
}

TEST(Signal, RemoveWorksForPermanentAndOneShotListenersAndOnlyOnce) {
  Signal<> signal;
  int permanent = 0, once = 0, kept = 0;
  // Each id is kept because removal goes by id; permanent and one-shot listeners share the same
  // remove call.
  const auto p = signal.add([&] { ++permanent; });
  const auto o = signal.addOnce([&] { ++once; });
  signal.add([&] { ++kept; });

  EXPECT_TRUE(signal.remove(p));
  EXPECT_TRUE(signal.remove(o));
  EXPECT_FALSE(signal.remove(p));       // already removed
  EXPECT_FALSE(signal.remove(12345));   // never given out
  signal.dispatch();

  EXPECT_EQ(permanent, 0);
  EXPECT_EQ(once, 0);
  EXPECT_EQ(kept, 1);
}

TEST(Signal, SpentOneShotCannotBeRemovedAgainAndIdsAreNotReused) {
  Signal<> signal;
  const auto first = signal.addOnce([] {});
  signal.dispatch();
  EXPECT_FALSE(signal.has(first));
  EXPECT_FALSE(signal.remove(first));
  const auto second = signal.add([] {});
  EXPECT_NE(second, first);
  // Zero is kept free as the id that means no listener, which is also what adding an empty
  // function returns.
  EXPECT_NE(second, 0u);
}

TEST(Signal, RemoveOwnerDropsOnlyThatOwnersListeners) {
  Signal<int> signal;
  int mine = 0, theirs = 0;
  // Owners are told apart by address, not by value: both ints are 0, yet they are two keys.
  const int ownerA = 0, ownerB = 0;
  signal.add([&](int) { ++mine; }, &ownerA);
  signal.addOnce([&](int) { ++mine; }, &ownerA);
  signal.add([&](int) { ++theirs; }, &ownerB);
  signal.add([&](int) { ++theirs; });

  EXPECT_EQ(signal.removeOwner(&ownerA), 2u);
  EXPECT_EQ(signal.removeOwner(nullptr), 0u);   // unkeyed listeners are not an owner's
  signal.dispatch(1);
  EXPECT_EQ(mine, 0);
  EXPECT_EQ(theirs, 2);
}

TEST(Signal, ListenerAddedDuringDispatchWaitsForTheNextOne) {
  Signal<> signal;
  std::vector<std::string> calls;
  signal.addOnce([&] {
    calls.push_back("first");
    // The one-shot adds the late listener just once; a permanent one would add another at each
    // dispatch and spoil the second expected log.
    signal.add([&] { calls.push_back("late"); });
  });
  signal.dispatch();
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  signal.dispatch();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST(Signal, ListenerRemovedDuringDispatchBeforeItsTurnIsNotCalled) {
  Signal<> signal;
  std::vector<std::string> calls;
  // The ids are declared ahead of the first listener, which captures them by reference, and are
  // filled in before the dispatch reads them.
  SignalListenerId later = 0, laterOnce = 0;
  signal.add([&] {
    calls.push_back("remover");
    signal.remove(later);
    signal.remove(laterOnce);
  });
  later = signal.add([&] { calls.push_back("later"); });
  laterOnce = signal.addOnce([&] { calls.push_back("laterOnce"); });
  signal.add([&] { calls.push_back("last"); });

  signal.dispatch();
  // Removal of a later listener, permanent or one-shot, skips it in the running dispatch, while
  // the one after them still gets its turn.
  EXPECT_EQ(calls, (std::vector<std::string>{"remover", "last"}));
}

TEST(Signal, RemoveAllDuringDispatchStopsTheRestAndListenerCanRemoveItself) {
  Signal<> signal;
  std::vector<std::string> calls;
  SignalListenerId self = 0;
  self = signal.add([&] {
    calls.push_back("self");
    signal.remove(self);
  });
  signal.add([&] {
    calls.push_back("clearer");
    signal.removeAll();
  });
  signal.add([&] { calls.push_back("never"); });

  signal.dispatch();
  // The second dispatch finds an empty list, so the log does not grow.
  signal.dispatch();
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "clearer"}));
}

TEST(Signal, ListenerMayDestroyTheSignalItIsCalledFrom) {
  auto signal = std::make_unique<Signal<int>>();
  int calls = 0;
  signal->add([&](int) {
    ++calls;
    // This destroys the signal while its dispatch is still on the stack. The dispatch must then
    // neither touch the signal again nor call the second listener, so the count stays at 1.
    signal.reset();
  });
  signal->add([&](int) { ++calls; });
  signal->dispatch(1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(signal, nullptr);
}

TEST(Signal, EmptyFunctionIsIgnored) {
  Signal<> signal;
  EXPECT_EQ(signal.add(nullptr), 0u);
  EXPECT_EQ(signal.numListeners(), 0u);
  signal.dispatch();
}

TEST(Signal, ReferenceArgumentsReachListenersAsTheSameObject) {
  struct Thing {
    int value = 0;
  } thing;
  Signal<Thing&> signal;
  signal.add([](Thing& t) { t.value += 1; });
  signal.add([](Thing& t) { t.value *= 10; });
  signal.dispatch(thing);
  // (0 + 1) * 10 = 10 shows both that the listeners share one object and that they run in order;
  // copies would leave 0.
  EXPECT_EQ(thing.value, 10);
}

}   // namespace
