#include "app/controller/ButtonClickController.hpp"

#include "app/controller/SoundAnimationController.hpp"
#include "app/model/SoundTypes.hpp"
#include "runtime/core/PerRun.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/tween/TweenEngine.hpp"

ButtonClickController& ButtonClickController::getInstance() { return rt::perRun<ButtonClickController>(); }

void ButtonClickController::click(rt::DisplayObject* control, bool withSound) {
  if (withSound) SoundAnimationController::getInstance().playSoundMuteRecord(SoundTypes::SFX_UICLICK);
  if (!control) return;
  rt::TweenSpec down;
  down.duration = SQUASH_MS;
  down.to.scaleX = SQUASH_SCALE;
  down.to.scaleY = SQUASH_SCALE;
  rt::TweenSpec up;
  up.duration = SQUASH_MS;
  up.to.scaleX = 1.0;
  up.to.scaleY = 1.0;
  // Not kept: a second tap mid-squash starts another sequence beside the first. The later one
  // sets the scale last each frame and both end at 1, and other tweens of the control go on.
  rt::Runtime::get().tweens().sequence(control->shared_from_this(), {down, up});
}
