// InputRouter: turns pointer strokes, wheel steps and key releases into the app's input events.
//
// A pointer down gives a press at the object under the pointer; that object owns the stroke (it
// captures the pointer): every move while the finger is down and the release go to it, bubbling
// up through its ancestors, even when the pointer is outside it or outside the window (`outside`
// tells). When the pressed object has left the stage, the moves and the release go to the object
// under the pointer instead. A release the app never sees still ends the stroke: cancelStroke()
// (the window backend calls it when the pointer leaves the window with the button up or the
// window loses focus; the runtime calls it when the app goes to the background) sends a release
// marked `cancelled` and no tap.
//
// A stroke that covers at least SWIPE_MIN_UNITS design units within SWIPE_MAX_MS of its start is a
// swipe (direction -1, 0 or +1 on the dominant axis only), sent to the object where the stroke
// began; it fires as soon as the distance is reached. A stroke that is not a swipe, moved at most
// TAP_SLOP_UNITS and ends on the object it began on is a tap. claimStroke(owner) lets an object
// take the stroke over (a scroller that recognises a drag): the pressed object hears a cancelled
// release, the moves and the release go to the owner from then on, and the stroke becomes no tap
// and no swipe for anyone. Pointer events bubble from the target up through its ancestors to the
// stage (with no target, the stage alone hears them); wheel steps go to the object under the
// pointer; key releases go to the stage. Thresholds are in design units: setUnitScale tells how
// many pixels one is.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "runtime/input/InputEvent.hpp"

namespace rt {

class Stage;
class DisplayObject;

class InputRouter {
 public:
  static constexpr double SWIPE_MIN_UNITS = 60;
  static constexpr uint32_t SWIPE_MAX_MS = 400;
  static constexpr double TAP_SLOP_UNITS = 20;

  InputRouter(Stage& stage, std::function<uint64_t()> clock);

  void setUnitScale(double pixelsPerUnit) { _unit = pixelsPerUnit > 0 ? pixelsPerUnit : 1; }
  double unitScale() const { return _unit; }
  void pointerDown(double x, double y);
  void pointerMove(double x, double y);
  void pointerUp(double x, double y);
  void wheel(double x, double y, int steps);
  void keyUp(uint32_t keyCode);

  // Ends the current stroke, if any, with a cancelled release at the last point and no tap.
  void cancelStroke();
  // Hands the current stroke to `owner` (see above). False when no stroke is under way.
  bool claimStroke(DisplayObject* owner);
  bool strokeActive() const { return _down; }
  bool strokeClaimed() const { return _down && _claimed; }
  double lastX() const { return _lastX; }
  double lastY() const { return _lastY; }

  // Sends an event to `target` and then to each ancestor (the stage when target is null).
  void bubble(DisplayObject* target, InputEvent e);

 private:
  void maybeSwipe(double x, double y);
  // Tells `to` (the stage when null) that the stroke ended for it without a tap: a release at the
  // last point, cancelled and outside.
  void cancelledRelease(DisplayObject* to);
  // The object that hears the moves and the release of the stroke (null: the stage).
  DisplayObject* strokeOwner(double x, double y, bool& outside);
  Stage& _stage;
  std::function<uint64_t()> _clock;
  double _unit = 1;
  bool _down = false;
  bool _swiped = false;
  bool _claimed = false;
  double _startX = 0, _startY = 0;
  double _lastX = 0, _lastY = 0;
  uint64_t _startMs = 0;
  std::weak_ptr<DisplayObject> _pressTarget;
  bool _pressHadTarget = false;
};

}   // namespace rt
