// InputEvent: what a press, move, release, tap, swipe, wheel step or key release carries to its
// listeners. Pointer events go to their target and bubble up through its ancestors;
// `currentTarget` is the object whose listener runs, `target` the object that was hit (for the
// moves and the release of a stroke: the object that took the press, see InputRouter).
#pragma once
#include <cstdint>

namespace rt {

class DisplayObject;

enum class InputType { Press,
                       Release,
                       Tap,
                       Swipe,
                       KeyUp,
                       Move,
                       Wheel };

struct InputEvent {
  InputType type = InputType::Tap;
  double stageX = 0;   // the point in stage (screen pixel) coordinates
  double stageY = 0;
  DisplayObject* target = nullptr;          // the object hit (nearest named ancestor of an art piece)
  DisplayObject* currentTarget = nullptr;   // the object whose listener is running
  int directionX = 0;                       // swipes: -1, 0 or +1 (dominant axis only)
  int directionY = 0;
  uint32_t keyCode = 0;   // key releases: the app's key codes (arrows 37..40, letters 65..90)
  int wheelSteps = 0;     // wheel: notches, positive when the wheel turns away from the user
  // Moves and releases of a stroke: the pointer is not over the object that took the press.
  bool outside = false;
  // Releases: the stroke ended without a finger lifting where the app saw it (the pointer left the
  // window, the app went to the background, or another object claimed the stroke). No tap follows.
  bool cancelled = false;
  mutable bool stopped = false;   // a listener may stop the bubbling

  void stopPropagation() const { stopped = true; }
};

}   // namespace rt
