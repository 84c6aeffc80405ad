#include "runtime/display/DisplayQuery.hpp"

#include "runtime/display/Stage.hpp"

namespace rt {

namespace {

// The stage box of the visible drawing of `o` placed by `m` (its matrix to the stage).
Rect drawnIn(const DisplayObject& o, const Matrix& m) {
  if (!o.visible) return {};
  const auto* c = dynamic_cast<const Container*>(&o);
  if (!c) return m.mapRect(o.localBounds());
  Rect r;
  for (const auto& child : c->children()) r = r.unite(drawnIn(*child, m * child->localMatrix()));
  if (c->clipRect) r = r.intersect(m.mapRect(*c->clipRect));
  return r;
}

}  // namespace

Rect drawnBounds(const DisplayObject& o) {
  Rect r = drawnIn(o, o.globalMatrix());
  for (const Container* p = o.parent(); p && !r.empty(); p = p->parent()) {
    if (!p->visible) return {};
    if (p->clipRect) r = r.intersect(p->globalMatrix().mapRect(*p->clipRect));
  }
  return r.empty() ? Rect{} : r;
}

Rect onScreenBounds(DisplayObject& o) {
  Stage* stage = o.stage();
  if (!stage) return {};
  const Rect screen{0, 0, static_cast<double>(stage->screenWidth), static_cast<double>(stage->screenHeight)};
  const Rect r = drawnBounds(o).intersect(screen);
  return r.empty() ? Rect{} : r;
}

DisplayObject* topmostVisible(const Container& root, const std::string& name) {
  const auto all = root.findAllByName(name);
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    DisplayObject* o = it->get();
    if (!o->visibleOnStage()) continue;
    if (onScreenBounds(*o).empty()) continue;
    return o;
  }
  return nullptr;
}

int makeControls(const Container& root, std::initializer_list<const char*> names) {
  int n = 0;
  for (const char* name : names)
    for (const auto& o : root.findAllByName(name))
      if (auto* c = dynamic_cast<Container*>(o.get())) {
        c->mouseChildren = false;
        ++n;
      }
  return n;
}

}  // namespace rt
