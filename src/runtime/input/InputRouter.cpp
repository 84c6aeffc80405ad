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
  _down = true;
  _swiped = false;
  _startX = x;
  _startY = y;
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

void InputRouter::maybeSwipe(double x, double y) {
  if (_swiped) return;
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
  if (_down) maybeSwipe(x, y);
}

void InputRouter::pointerUp(double x, double y) {
  if (!_down) return;
  maybeSwipe(x, y);
  _down = false;
  DisplayObject* t = _stage.hitTarget(x, y);
  InputEvent e;
  e.type = InputType::Release;
  e.stageX = x;
  e.stageY = y;
  bubble(t, e);
  if (_swiped) return;
  if (std::hypot(x - _startX, y - _startY) > TAP_SLOP_UNITS * _unit) return;
  // Down and up on the same object, or both on nothing (the stage hears that tap).
  auto pressed = _pressTarget.lock();
  if (_pressHadTarget ? (!pressed || pressed.get() != t) : t != nullptr) return;
  InputEvent tap;
  tap.type = InputType::Tap;
  tap.stageX = x;
  tap.stageY = y;
  bubble(t, tap);
}

void InputRouter::keyUp(uint32_t keyCode) {
  InputEvent e;
  e.type = InputType::KeyUp;
  e.keyCode = keyCode;
  bubble(nullptr, e);
}

}  // namespace rt
