// Shape: filled rectangles, rounded rectangles and circles drawn by code.
// A shape is hit wherever one of its fills covers the point, whatever its alpha: a layer filled
// at alpha 0.001 still takes every tap.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/display/DisplayObject.hpp"

namespace rt {

struct Color {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  static Color rgb(uint32_t hex, double alpha = 1.0) {
    return {static_cast<uint8_t>(hex >> 16), static_cast<uint8_t>(hex >> 8), static_cast<uint8_t>(hex),
            static_cast<uint8_t>(alpha <= 0 ? 0 : alpha >= 1 ? 255
                                                             : alpha * 255.0 + 0.5)};
  }
};

class Shape : public DisplayObject {
 public:
  enum class Kind { Rect,
                    RoundRect,
                    Circle };
  struct Fill {
    Kind kind;
    Rect rect;       // for circles: the bounding square
    double radius;   // corner radius (RoundRect) or circle radius
    Color color;
    double fillAlpha;   // the fill's own opacity, kept exact (a Color byte would round 0.001 to 0)
  };

  void fillRect(double x, double y, double w, double h, uint32_t rgb, double fillAlpha = 1.0);
  void fillRoundRect(double x, double y, double w, double h, double radius, uint32_t rgb, double fillAlpha = 1.0);
  void fillCircle(double cx, double cy, double radius, uint32_t rgb, double fillAlpha = 1.0);
  void clear() { _fills.clear(); }
  const std::vector<Fill>& fills() const { return _fills; }

  Rect localBounds() const override;
  bool hitShape(double localX, double localY) const override;

 private:
  std::vector<Fill> _fills;
};

using ShapePtr = std::shared_ptr<Shape>;

}   // namespace rt
