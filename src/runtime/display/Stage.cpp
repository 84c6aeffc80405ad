#include "runtime/display/Stage.hpp"

#include <cmath>
#include <functional>

namespace rt {

Stage::Stage() { name = "stage"; }

void Stage::advanceClips() {
  std::vector<std::weak_ptr<DisplayObject>> playing;
  std::function<void(DisplayObject*)> collect = [&](DisplayObject* o) {
    if (o->isPlayingTimeline()) playing.push_back(o->weak_from_this());
    if (auto* c = dynamic_cast<Container*>(o))
      for (const auto& child : c->children()) collect(child.get());
  };
  collect(this);
  for (auto& w : playing) {
    auto o = w.lock();
    // A clip removed or stopped by an earlier clip's frame script does not advance.
    if (o && o->isPlayingTimeline() && o->stage() == this) o->advanceFrame();
  }
}

namespace {

// The deepest hit object under the point, honouring visibility, mouseEnabled and mouseChildren.
DisplayObject* hitIn(DisplayObject* o, const Matrix& parentM, double sx, double sy) {
  if (!o->visible) return nullptr;
  const Matrix m = parentM * o->localMatrix();
  // Scaled to nothing: it covers no point (its inverse would map every point onto its origin).
  if (std::abs(m.a * m.d - m.b * m.c) < 1e-12) return nullptr;
  if (auto* c = dynamic_cast<Container*>(o)) {
    if (c->clipRect) {
      const Point p = m.inverted().apply(sx, sy);
      if (!c->clipRect->contains(p.x, p.y)) return nullptr;   // cut away: neither drawn nor hit
    }
    const auto& kids = c->children();
    for (size_t i = kids.size(); i-- > 0;) {
      DisplayObject* t = hitIn(kids[i].get(), m, sx, sy);
      if (!t) continue;
      if (!c->mouseChildren) return c->mouseEnabled ? c : nullptr;
      return t;
    }
    if (o->mouseEnabled) {
      const Point p = m.inverted().apply(sx, sy);
      if (o->hitShape(p.x, p.y)) return o;
    }
    return nullptr;
  }
  if (!o->mouseEnabled) return nullptr;
  const Point p = m.inverted().apply(sx, sy);
  return o->hitShape(p.x, p.y) ? o : nullptr;
}

}   // namespace

DisplayObject* Stage::hitTarget(double sx, double sy) {
  DisplayObject* t = hitIn(this, Matrix{}, sx, sy);
  if (t == this) return nullptr;
  if (t && t->isAnonymousArt()) {
    // An unnamed art piece is never the target: its nearest named ancestor is (or its clip).
    DisplayObject* named = t->parent();
    while (named && named->name.empty() && named != this) named = named->parent();
    t = (named && named != this) ? named : t->parent();
  }
  return t == this ? nullptr : t;   // an unnamed piece placed on the stage itself: no target
}

}   // namespace rt
