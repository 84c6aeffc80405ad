/*
 * Computes the centred box that holds the whole screen in the output, and inverts that same box to
 * turn a pointer position into screen pixels.
 */
#include "runtime/backend/WindowFit.hpp"

#include <algorithm>
#include <cmath>

namespace rt {

PixelRect fitLetterbox(int screenW, int screenH, int outputW, int outputH) {
  if (screenW <= 0 || screenH <= 0 || outputW <= 0 || outputH <= 0) return {0, 0, std::max(0, outputW), std::max(0, outputH)};
  // The smaller ratio wins, so neither side overflows: 1080x1920 in a 1920x1080 output gives s =
  // 0.5625, w = 608 (607.5 rounded) and x = 656.
  const double s = std::min(static_cast<double>(outputW) / screenW, static_cast<double>(outputH) / screenH);
  const int w = static_cast<int>(std::lround(screenW * s)), h = static_cast<int>(std::lround(screenH * s));
  return {(outputW - w) / 2, (outputH - h) / 2, w, h};
}

void windowToScreen(const WindowGeometry& g, double wx, double wy, double& sx, double& sy) {
  // Points -> output pixels: the ratio is 1 on ordinary displays, 2 on a doubled one.
  const double kx = g.windowW > 0 ? static_cast<double>(g.outputW) / g.windowW : 1.0;
  const double ky = g.windowH > 0 ? static_cast<double>(g.outputH) / g.windowH : 1.0;
  const PixelRect box = fitLetterbox(g.screenW, g.screenH, g.outputW, g.outputH);
  // A box side can be 0 after rounding; max keeps the division defined.
  sx = (wx * kx - box.x) * static_cast<double>(g.screenW) / std::max(1, box.w);
  sy = (wy * ky - box.y) * static_cast<double>(g.screenH) / std::max(1, box.h);
}

}   // namespace rt
