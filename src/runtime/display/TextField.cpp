/*
 * Lays the text out afresh on each bounds or hit query, so both follow the current text, size and
 * box width.
 */
#include "runtime/display/TextField.hpp"

#include <algorithm>

#include "runtime/render/Font.hpp"

namespace rt {

Rect TextField::localBounds() const {
  const Font& f = Font::app();
  const auto lines = f.layout(text, size, boxWidth);
  double w = boxWidth;
  if (w <= 0)
    for (const auto& l : lines) w = std::max(w, l.width);
  const double h = f.lineHeight(size) * static_cast<double>(lines.size());
  // Without a box, centred and right-aligned text hang around the origin.
  double x0 = 0;
  // A widest line of 80 spans -40 to 40 when centred and -80 to 0 when right-aligned; with a box,
  // x0 stays 0.
  if (boxWidth <= 0) x0 = align == Align::Center ? -w / 2 : align == Align::Right ? -w
                                                                                  : 0;
  return {x0, 0, w, h};
}

bool TextField::hitShape(double lx, double ly) const { return localBounds().contains(lx, ly); }

}   // namespace rt
