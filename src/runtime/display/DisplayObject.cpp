#include "runtime/display/DisplayObject.hpp"

#include <algorithm>

#include "runtime/core/PerRun.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/Stage.hpp"

namespace rt {

namespace {

// Input listener ids, unique within a run.
struct ListenerIds {
  uint64_t next = 1;
};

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
    if (!o->visible) return false;
    if (!o->_parent) return dynamic_cast<Stage*>(o) != nullptr;
  }
  return false;
}

Matrix DisplayObject::globalMatrix() const {
  Matrix m = localMatrix();
  for (const DisplayObject* p = _parent; p; p = p->_parent) m = p->localMatrix() * m;
  return m;
}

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
  const uint64_t id = perRun<ListenerIds>().next++;
  _listeners.push_back({id, type, std::move(fn)});
  return id;
}

void DisplayObject::removeListener(uint64_t id) {
  _listeners.erase(std::remove_if(_listeners.begin(), _listeners.end(), [id](const auto& l) { return l.id == id; }),
                   _listeners.end());
}

void DisplayObject::removeAllListeners() { _listeners.clear(); }

bool DisplayObject::hasListeners(InputType type) const {
  return std::any_of(_listeners.begin(), _listeners.end(), [type](const auto& l) { return l.type == type; });
}

void DisplayObject::dispatchInput(InputEvent& e) {
  // Work on a copy: listeners may add or remove listeners while they run.
  std::vector<InputListener> copy;
  for (const auto& l : _listeners)
    if (l.type == e.type) copy.push_back(l);
  auto self = shared_from_this();   // keep this object alive while its listeners run
  for (const auto& l : copy) {
    const bool stillThere =
        std::any_of(_listeners.begin(), _listeners.end(), [&](const auto& cur) { return cur.id == l.id; });
    if (!stillThere) continue;
    e.currentTarget = this;
    l.fn(e);
  }
}

}   // namespace rt
