// Geometry: the small value types of the display tree: points, rectangles and 2D affine matrices.
// A Matrix maps local coordinates to parent coordinates: (x', y') = (a x + c y + tx, b x + d y + ty).
#pragma once
#include <algorithm>
#include <cmath>
#include <limits>

namespace rt {

struct Point {
  double x = 0;
  double y = 0;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  bool empty() const { return width <= 0 || height <= 0; }
  bool contains(double px, double py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  // The overlap of two rectangles (empty, at zero size, when they do not meet).
  Rect intersect(const Rect& o) const {
    const double x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const double x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
  }
  // The smallest rectangle that holds both; an empty rectangle counts as nothing.
  Rect unite(const Rect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    const double x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    const double x1 = std::max(x + width, o.x + o.width), y1 = std::max(y + height, o.y + o.height);
    return {x0, y0, x1 - x0, y1 - y0};
  }
};

struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  // The transform of a display object: scale, then rotate (degrees, clockwise on screen), then translate.
  static Matrix fromTransform(double x, double y, double scaleX, double scaleY, double rotationDeg) {
    const double r = rotationDeg * 3.14159265358979323846 / 180.0;
    const double cs = std::cos(r), sn = std::sin(r);
    return {cs * scaleX, sn * scaleX, -sn * scaleY, cs * scaleY, x, y};
  }
  // this * o: first o, then this.
  Matrix operator*(const Matrix& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.tx + c * o.ty + tx,
            b * o.tx + d * o.ty + ty};
  }
  Point apply(double x, double y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
  Matrix inverted() const {
    const double det = a * d - b * c;
    if (std::abs(det) < 1e-12) return {0, 0, 0, 0, 0, 0};
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  // Bounds of a local rectangle after this transform.
  Rect mapRect(const Rect& r) const {
    if (r.empty()) return {};
    const Point p[4] = {apply(r.x, r.y), apply(r.x + r.width, r.y), apply(r.x, r.y + r.height),
                        apply(r.x + r.width, r.y + r.height)};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
      x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }
};

}   // namespace rt
