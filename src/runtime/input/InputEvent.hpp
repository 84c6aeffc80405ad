// InputEvent: what a press, release, tap, swipe or key release carries to its listeners.
// Pointer events go to the target under the pointer and bubble up through its ancestors;
// `currentTarget` is the object whose listener runs, `target` the object that was hit.
#pragma once
#include <cstdint>

namespace rt {

class DisplayObject;

enum class InputType { Press, Release, Tap, Swipe, KeyUp };

struct InputEvent {
  InputType type = InputType::Tap;
  double stageX = 0;               // the point in stage (screen pixel) coordinates
  double stageY = 0;
  DisplayObject* target = nullptr;         // the object hit (nearest named ancestor of an art piece)
  DisplayObject* currentTarget = nullptr;  // the object whose listener is running
  int directionX = 0;              // swipes: -1, 0 or +1 (dominant axis only)
  int directionY = 0;
  uint32_t keyCode = 0;            // key releases: the app's key codes (arrows 37..40, letters 65..90)
  mutable bool stopped = false;    // a listener may stop the bubbling

  void stopPropagation() const { stopped = true; }
};

}  // namespace rt
