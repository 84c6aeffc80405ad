#include "runtime/input/InputRouter.hpp"

#include <cmath>
#include <vector>

#include "runtime/display/Stage.hpp"

namespace rt {

InputRouter::InputRouter(Stage& stage, std::function<uint64_t()> clock) : _stage(stage), _clock(std::move(clock)) {}

void InputRouter::bubble(DisplayObject* target, InputEvent e) {
  e.target = target ? target : &_stage;
  // The path is fixed before any listener runs, so listeners that rebuild the tree do not
  // change who hears this event.
  std::vector<std::shared_ptr<DisplayObject>> path;
  for (DisplayObject* o = e.target; o; o = o->parent()) path.push_back(o->shared_from_this());
  for (auto& o : path) {
    o->dispatchInput(e);
    if (e.stopped) break;
  }
}

void InputRouter::pointerDown(double x, double y) {
  if (_down) cancelStroke();   // a second down without an up: the first stroke is over
  _down = true;
  _swiped = false;
  _claimed = false;
  _startX = _lastX = x;
  _startY = _lastY = y;
  _startMs = _clock();
  DisplayObject* t = _stage.hitTarget(x, y);
  _pressHadTarget = t != nullptr;
  _pressTarget = t ? t->weak_from_this() : std::weak_ptr<DisplayObject>();
  InputEvent e;
  e.type = InputType::Press;
  e.stageX = x;
  e.stageY = y;
  bubble(t, e);
}

DisplayObject* InputRouter::strokeOwner(double x, double y, bool& outside) {
  DisplayObject* under = _stage.hitTarget(x, y);
  auto pressed = _pressTarget.lock();
  if (_pressHadTarget && pressed && pressed->onStage()) {
    bool over = false;
    for (DisplayObject* o = under; o; o = o->parent())
      if (o == pressed.get()) over = true;
    outside = !over;
    return pressed.get();
  }
  // The stroke began on nothing (the stage owns it), or its object has gone: whatever is under
  // the pointer hears it.
  outside = _pressHadTarget ? true : under != nullptr;
  return under;
}

void InputRouter::maybeSwipe(double x, double y) {
  if (_swiped || _claimed) return;
  const double dx = x - _startX, dy = y - _startY;
  if (std::hypot(dx, dy) < SWIPE_MIN_UNITS * _unit) return;
  if (_clock() - _startMs > SWIPE_MAX_MS) return;
  _swiped = true;
  InputEvent e;
  e.type = InputType::Swipe;
  e.stageX = _startX;
  e.stageY = _startY;
  if (std::abs(dx) >= std::abs(dy))
    e.directionX = dx > 0 ? 1 : -1;
  else
    e.directionY = dy > 0 ? 1 : -1;
  auto t = _pressTarget.lock();
  if (_pressHadTarget && !t) return;   // the object where the stroke began is gone
  bubble(t.get(), e);
}

void InputRouter::pointerMove(double x, double y) {
  if (!_down) return;   // a mouse hovering without its button: a finger that is not down
  _lastX = x;
  _lastY = y;
  InputEvent e;
  e.type = InputType::Move;
  e.stageX = x;
  e.stageY = y;
  if (_claimed) {
    auto owner = _pressTarget.lock();
    if (owner) bubble(owner.get(), e);
    return;
  }
  DisplayObject* t = strokeOwner(x, y, e.outside);
  bubble(t, e);
  // A listener of the move may have claimed the stroke: then it is no swipe.
  if (_down) maybeSwipe(x, y);
}

void InputRouter::pointerUp(double x, double y) {
  if (!_down) return;
  _lastX = x;
  _lastY = y;
  if (_claimed) {
    _down = false;
    InputEvent e;
    e.type = InputType::Release;
    e.stageX = x;
    e.stageY = y;
    if (auto owner = _pressTarget.lock()) bubble(owner.get(), e);
    return;
  }
  maybeSwipe(x, y);
  _down = false;
  InputEvent e;
  e.type = InputType::Release;
  e.stageX = x;
  e.stageY = y;
  DisplayObject* t = strokeOwner(x, y, e.outside);
  bubble(t, e);
  if (_swiped) return;
  if (std::hypot(x - _startX, y - _startY) > TAP_SLOP_UNITS * _unit) return;
  // Down and up on the same object, or both on nothing (the stage hears that tap).
  DisplayObject* under = _stage.hitTarget(x, y);
  auto pressed = _pressTarget.lock();
  if (_pressHadTarget ? (!pressed || pressed.get() != under) : under != nullptr) return;
  InputEvent tap;
  tap.type = InputType::Tap;
  tap.stageX = x;
  tap.stageY = y;
  bubble(under, tap);
}

void InputRouter::cancelledRelease(DisplayObject* to) {
  InputEvent e;
  e.type = InputType::Release;
  e.stageX = _lastX;
  e.stageY = _lastY;
  e.cancelled = true;
  e.outside = true;
  bubble(to, e);
}

void InputRouter::cancelStroke() {
  if (!_down) return;
  _down = false;
  auto owner = _pressTarget.lock();
  if (_pressHadTarget && !owner) return;   // nobody left to tell
  cancelledRelease(owner.get());
}

bool InputRouter::claimStroke(DisplayObject* owner) {
  if (!_down || !owner) return false;
  auto self = owner->shared_from_this();
  if (_claimed && _pressTarget.lock().get() == owner) return true;
  // The object that had the stroke hears that it ended without a tap.
  auto previous = _pressTarget.lock();
  _claimed = true;
  _pressHadTarget = true;
  _pressTarget = self;
  if (previous.get() != owner) cancelledRelease(previous.get());
  return true;
}

void InputRouter::wheel(double x, double y, int steps) {
  if (steps == 0) return;
  InputEvent e;
  e.type = InputType::Wheel;
  e.stageX = x;
  e.stageY = y;
  e.wheelSteps = steps;
  bubble(_stage.hitTarget(x, y), e);
}

void InputRouter::keyUp(uint32_t keyCode) {
  InputEvent e;
  e.type = InputType::KeyUp;
  e.keyCode = keyCode;
  bubble(nullptr, e);
}

}   // namespace rt
