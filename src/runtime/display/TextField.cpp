#include "runtime/display/TextField.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/render/Font.hpp"

namespace rt {

namespace {
constexpr double DEFAULT_FLOOR = 0.6;   // of the size: smaller than this a child's label is too hard to read
constexpr double STEP = 0.94;           // each fitting step makes the text this much smaller
}   // namespace

const TextField::Fitted& TextField::fitted() const {
  const double key[5] = {size, boxWidth, boxHeight, minSize, middle ? 1.0 : 0.0};
  if (_fitText == text && std::equal(std::begin(key), std::end(key), std::begin(_fitKey))) return _fit;
  _fitText = text;
  std::copy(std::begin(key), std::end(key), std::begin(_fitKey));

  const Font& f = Font::app();
  const double floor = minSize > 0 ? std::min(minSize, size) : size * DEFAULT_FLOOR;
  auto fitsAt = [&](double s, const std::vector<TextLine>& lines) {
    if (boxWidth > 0)
      for (const TextLine& l : lines)
        if (l.width > boxWidth + 1e-6) return false;
    return boxHeight <= 0 || f.lineHeight(s) * static_cast<double>(lines.size()) <= boxHeight + 1e-6;
  };
  double s = size;
  std::vector<TextLine> lines = f.layout(text, s, boxWidth);
  bool ok = fitsAt(s, lines);
  // Only a box makes the text smaller; without one it is as wide as it is.
  while (!ok && (boxWidth > 0 || boxHeight > 0) && s > floor) {
    s = std::max(floor, s * STEP);
    lines = f.layout(text, s, boxWidth);
    ok = fitsAt(s, lines);
  }
  _fit.size = s;
  _fit.fits = ok;
  const double h = f.lineHeight(s) * static_cast<double>(lines.size());
  _fit.top = middle && boxHeight > 0 ? (boxHeight - h) / 2 : 0;
  _fit.lines = std::move(lines);
  return _fit;
}

Rect TextField::localBounds() const {
  const Fitted& fit = fitted();
  const Font& f = Font::app();
  double w = boxWidth;
  if (w <= 0)
    for (const auto& l : fit.lines) w = std::max(w, l.width);
  const double h = f.lineHeight(fit.size) * static_cast<double>(fit.lines.size());
  // Without a box, centred and right-aligned text hang around the origin.
  double x0 = 0;
  if (boxWidth <= 0) x0 = align == Align::Center ? -w / 2 : align == Align::Right ? -w
                                                                                  : 0;
  // An outline reaches half its width beyond the letters.
  const double r = outlineWidth > 0 ? outlineWidth / 2 * fit.size / size : 0;
  return {x0 - r, fit.top - r, w + 2 * r, h + 2 * r};
}

bool TextField::hitShape(double lx, double ly) const {
  // Each line where its letters are, so that a label's box never takes a tap meant for a neighbour.
  const Fitted& fit = fitted();
  Rect box = localBounds();
  const double r = outlineWidth > 0 ? outlineWidth / 2 * fit.size / size : 0;
  box = {box.x + r, box.y + r, box.width - 2 * r, box.height - 2 * r};
  const double lh = Font::app().lineHeight(fit.size);
  for (size_t i = 0; i < fit.lines.size(); ++i) {
    const double lw = fit.lines[i].width;
    double lx0 = box.x;
    if (align == Align::Center) lx0 += (box.width - lw) / 2;
    if (align == Align::Right) lx0 += box.width - lw;
    if (Rect{lx0, fit.top + lh * static_cast<double>(i), lw, lh}.contains(lx, ly)) return true;
  }
  return false;
}

}   // namespace rt
