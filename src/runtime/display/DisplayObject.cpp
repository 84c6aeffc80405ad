#include "runtime/display/DisplayObject.hpp"

#include <algorithm>

#include "runtime/display/Container.hpp"
#include "runtime/display/Stage.hpp"

namespace rt {

namespace {
// An input type as the listener list's topic (one more than its number: none is the no-topic).
uint32_t topicOf(InputType type) { return static_cast<uint32_t>(type) + 1; }
}   // namespace

DisplayObject::DisplayObject() = default;
DisplayObject::~DisplayObject() = default;

Stage* DisplayObject::stage() {
  DisplayObject* o = this;
  while (o->_parent) o = o->_parent;
  return dynamic_cast<Stage*>(o);
}

bool DisplayObject::visibleOnStage() {
  for (DisplayObject* o = this; o; o = o->_parent) {
    // Tested before the root check, so a hidden stage also gives false.
    if (!o->visible) return false;
    if (!o->_parent) return dynamic_cast<Stage*>(o) != nullptr;
  }
  return false;
}

Matrix DisplayObject::globalMatrix() const {
  Matrix m = localMatrix();
  // Each ancestor's matrix goes on the left, so a point passes through this object's own transform
  // first and the root's last.
  for (const DisplayObject* p = _parent; p; p = p->_parent) m = p->localMatrix() * m;
  return m;
}

// Replaces the scale instead of multiplying it: with local bounds 50 wide, setWidth(100) gives
// scaleX 2 whatever it was before. Content without width leaves the scale alone, avoiding a
// division by zero.
void DisplayObject::setWidth(double w) {
  const Rect b = localBounds();
  if (b.width <= 0) return;
  // Exact for unrotated objects, which is how the app sizes things.
  scaleX = w / b.width;
}

void DisplayObject::setHeight(double h) {
  const Rect b = localBounds();
  if (b.height <= 0) return;
  scaleY = h / b.height;
}

bool DisplayObject::hitShape(double, double) const { return false; }

uint64_t DisplayObject::addListener(InputType type, std::function<void(const InputEvent&)> fn) {
  if (!_listeners) _listeners = std::make_unique<ListenerList<const InputEvent&>>();
  return _listeners->add(std::move(fn), {nullptr, topicOf(type)});
}

void DisplayObject::removeListener(uint64_t id) {
  if (_listeners) _listeners->remove(id);
}

void DisplayObject::removeAllListeners() {
  if (_listeners) _listeners->removeAll();
}

bool DisplayObject::hasListeners(InputType type) const { return _listeners && _listeners->hasTopic(topicOf(type)); }

void DisplayObject::dispatchInput(InputEvent& e) {
  if (!_listeners) return;
  auto self = shared_from_this();   // keep this object alive while its listeners run
  e.currentTarget = this;
  _listeners->dispatchTopic(topicOf(e.type), e);
}

}   // namespace rt
