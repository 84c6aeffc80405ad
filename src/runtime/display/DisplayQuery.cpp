#include "runtime/display/DisplayQuery.hpp"

#include <cmath>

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

// Whether the visible drawing of `o` placed by `m` covers the stage point, its own clips honoured
// (whatever may lie over it does not matter here).
bool drawnAt(const DisplayObject& o, const Matrix& m, double sx, double sy) {
  if (!o.visible) return false;
  if (std::abs(m.a * m.d - m.b * m.c) < 1e-12) return false;
  const Point p = m.inverted().apply(sx, sy);
  if (const auto* c = dynamic_cast<const Container*>(&o)) {
    if (c->clipRect && !c->clipRect->contains(p.x, p.y)) return false;
    for (const auto& child : c->children())
      if (drawnAt(*child, m * child->localMatrix(), sx, sy)) return true;
  }
  return o.hitShape(p.x, p.y);
}

}   // namespace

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

Point aimPoint(DisplayObject& o) {
  const Rect r = onScreenBounds(o);
  const Point centre{r.x + r.width / 2, r.y + r.height / 2};
  const Matrix m = o.globalMatrix();
  if (r.empty() || drawnAt(o, m, centre.x, centre.y)) return centre;
  // A gap in the middle: the nearest drawn point of a grid over the on-screen part, each cell's
  // centre tried (fine enough for anything a finger can hit: 48 cells a side).
  constexpr int CELLS = 48;
  Point best = centre;
  double bestDistance = -1;
  for (int i = 0; i < CELLS; ++i)
    for (int j = 0; j < CELLS; ++j) {
      const Point p{r.x + (i + 0.5) * r.width / CELLS, r.y + (j + 0.5) * r.height / CELLS};
      const double d = std::hypot(p.x - centre.x, p.y - centre.y);
      if ((bestDistance < 0 || d < bestDistance) && drawnAt(o, m, p.x, p.y)) {
        best = p;
        bestDistance = d;
      }
    }
  return best;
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

}   // namespace rt
