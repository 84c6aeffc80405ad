// StateController: the app state, one string that says what the robot is doing.
//
// Anybody may read and write currentState; nobody is told when it changes (readers poll it,
// the robot every frame). The app writes only the five STATE_ constants; it starts, and every
// run starts again, at STATE_READY. Writing a state has no side effect of its own.
//
//   auto& state = StateController::getInstance();
//   if (state.currentState == StateController::STATE_READY) ...
//   state.currentState = StateController::STATE_DISABLED;
#pragma once
#include <cstdint>
#include <string>

namespace rt {
struct PerRunAccess;
}

class StateController {
 public:
  static constexpr const char* STATE_READY = "state_ready";
  static constexpr const char* STATE_ANIMATING = "state_animating";
  static constexpr const char* STATE_DISABLED = "state_disabled";
  static constexpr const char* STATE_RECORDING_USER_AUDIO = "state_recording_user_audio";
  static constexpr const char* STATE_PLAYING_USER_AUDIO = "state_playing_user_audio";

  static StateController& getInstance();

  StateController(const StateController&) = delete;
  StateController& operator=(const StateController&) = delete;

  std::string currentState = STATE_READY;

 private:
  friend struct rt::PerRunAccess;   // one per run: rt::perRun
  StateController() = default;
};
