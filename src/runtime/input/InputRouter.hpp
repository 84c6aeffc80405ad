// InputRouter: turns pointer strokes and key releases into the app's input events.
//
// A pointer down gives a press, a pointer up a release, both at the object under the pointer.
// A stroke that covers at least SWIPE_MIN_UNITS design units within SWIPE_MAX_MS of its start is a
// swipe (direction -1, 0 or +1 on the dominant axis only), sent to the object where the stroke
// began; it fires as soon as the distance is reached. A stroke that is not a swipe, moved at most
// TAP_SLOP_UNITS and ends on the object it began on is a tap. Pointer events bubble from the target
// up through its ancestors to the stage (with no target, the stage alone hears them); key releases
// go to the stage. Thresholds are in design units: setUnitScale tells how many pixels one is.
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
  void keyUp(uint32_t keyCode);

  // Sends an event to `target` and then to each ancestor (the stage when target is null).
  void bubble(DisplayObject* target, InputEvent e);

 private:
  void maybeSwipe(double x, double y);
  Stage& _stage;
  std::function<uint64_t()> _clock;
  double _unit = 1;
  bool _down = false;
  bool _swiped = false;
  double _startX = 0, _startY = 0;
  uint64_t _startMs = 0;
  std::weak_ptr<DisplayObject> _pressTarget;
  bool _pressHadTarget = false;
};

}  // namespace rt
