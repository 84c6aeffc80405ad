// ButtonClickController: the same feedback for every button: a click sound (coordinated with
// the microphone through SoundAnimationController) and a quick squash of the tapped control.
//
//   ButtonClickController::getInstance().click(event.target);          // sound and squash
//   ButtonClickController::getInstance().click(event.target, false);   // squash only
#pragma once
#include "runtime/display/DisplayObject.hpp"

namespace rt {
struct PerRunAccess;
}

class ButtonClickController {
 public:
  static constexpr double SQUASH_SCALE = 0.7;
  static constexpr uint32_t SQUASH_MS = 100;   // down, and the same again back up

  static ButtonClickController& getInstance();
  ButtonClickController(const ButtonClickController&) = delete;
  ButtonClickController& operator=(const ButtonClickController&) = delete;

  // Plays the click (when `withSound`) and squashes the control to 0.7 and back to 1 over 0.2 s.
  // A control tapped again mid-squash squashes again from its present scale; both end at 1.
  void click(rt::DisplayObject* control, bool withSound = true);

 private:
  friend struct rt::PerRunAccess;   // one per run: rt::perRun
  ButtonClickController() = default;
};
