/*
 * Records fills as plain data and answers bounds and hit queries from that list; each fill's rect
 * serves both as its bounds and as the quick reject before the exact curve test.
 */
#include "runtime/display/Shape.hpp"

#include <algorithm>
#include <cmath>

namespace rt {

void Shape::fillRect(double x0, double y0, double w, double h, uint32_t rgb, double fillAlpha) {
  _fills.push_back({Kind::Rect, {x0, y0, w, h}, 0, Color::rgb(rgb, fillAlpha), fillAlpha});
}

void Shape::fillRoundRect(double x0, double y0, double w, double h, double radius, uint32_t rgb, double fillAlpha) {
  // A radius beyond half the shorter side is cut down so the corners do not overlap: 100 by 40
  // with radius 30 gets 20.
  radius = std::clamp(radius, 0.0, std::min(w, h) / 2);
  _fills.push_back({Kind::RoundRect, {x0, y0, w, h}, radius, Color::rgb(rgb, fillAlpha), fillAlpha});
}

void Shape::fillCircle(double cx, double cy, double radius, uint32_t rgb, double fillAlpha) {
  _fills.push_back({Kind::Circle, {cx - radius, cy - radius, 2 * radius, 2 * radius}, radius, Color::rgb(rgb, fillAlpha), fillAlpha});
}

Rect Shape::localBounds() const {
  Rect r;
  for (const Fill& f : _fills) r = r.unite(f.rect);
  return r;
}

bool Shape::hitShape(double px, double py) const {
  for (const Fill& f : _fills) {
    if (!f.rect.contains(px, py)) continue;
    switch (f.kind) {
      case Kind::Rect:
        return true;
      case Kind::Circle: {
        const double cx = f.rect.x + f.radius, cy = f.rect.y + f.radius;
        if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= f.radius * f.radius) return true;
        break;
      }
      case Kind::RoundRect: {
        // Outside the corner squares the rectangle is full; inside one, test its quarter circle.
        const double r = f.radius;
        // Clamping gives the nearest point of the rectangle inset by r. For a 100 by 40 fill at
        // the origin with r 20, (2, 2) clamps to (20, 20): 648 exceeds 400, a miss.
        const double ix = std::clamp(px, f.rect.x + r, f.rect.x + f.rect.width - r);
        const double iy = std::clamp(py, f.rect.y + r, f.rect.y + f.rect.height - r);
        if ((px - ix) * (px - ix) + (py - iy) * (py - iy) <= r * r) return true;
        break;
      }
    }
  }
  return false;
}

}   // namespace rt
