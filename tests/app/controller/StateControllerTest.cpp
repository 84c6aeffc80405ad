/*
 * Pins down the shared state string: its five constant values, one instance per run that accepts
 * unlisted text, and a return to ready under each new rt::Runtime, which the tests create before
 * calling getInstance.
 */
#include "app/controller/StateController.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "runtime/core/Runtime.hpp"

namespace {

static_assert(!std::is_default_constructible_v<StateController>, "reached only through getInstance");
// A copy would carry its own currentState, so a change made through it would not reach the shared
// one.
static_assert(!std::is_copy_constructible_v<StateController>);

TEST(StateController, StatesHaveTheirValues) {
  EXPECT_STREQ(StateController::STATE_READY, "state_ready");
  EXPECT_STREQ(StateController::STATE_ANIMATING, "state_animating");
  EXPECT_STREQ(StateController::STATE_DISABLED, "state_disabled");
  EXPECT_STREQ(StateController::STATE_RECORDING_USER_AUDIO, "state_recording_user_audio");
  EXPECT_STREQ(StateController::STATE_PLAYING_USER_AUDIO, "state_playing_user_audio");
}

TEST(StateController, OneSharedStateThatStartsReadyAndTakesAnyValue) {
  rt::Runtime runtime;
  StateController& state = StateController::getInstance();
  EXPECT_EQ(&state, &StateController::getInstance());
  EXPECT_EQ(state.currentState, StateController::STATE_READY);

  state.currentState = StateController::STATE_DISABLED;
  EXPECT_EQ(StateController::getInstance().currentState, "state_disabled");
  // This text matches none of the five constants, which shows that assignment does not check the
  // value.
  state.currentState = "anything at all";
  EXPECT_EQ(StateController::getInstance().currentState, "anything at all");
}

TEST(StateController, EveryRunStartsReady) {
  {
    // The inner block destroys this runtime before the second is built, so the two never overlap.
    rt::Runtime first;
    // Leaves a value other than ready behind, otherwise the last check would pass even if state
    // carried over between runs.
    StateController::getInstance().currentState = StateController::STATE_ANIMATING;
    EXPECT_EQ(StateController::getInstance().currentState, StateController::STATE_ANIMATING);
  }
  rt::Runtime second;
  EXPECT_EQ(StateController::getInstance().currentState, StateController::STATE_READY);
}

}   // namespace
