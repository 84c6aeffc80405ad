/*
 * Both functions scan the alpha bytes of a raster inside a page's RGBA pixels, keep no state and
 * do not call each other. When the pixels cannot be read, each gives the answer that claims least:
 * no opaque area from the first, ink possibly anywhere from the second.
 */
#include "runtime/render/OpaqueCore.hpp"

#include <algorithm>

#include "runtime/art/AssetLibrary.hpp"

namespace rt {

SDL_Rect opaqueCore(const Image& page, int x, int y, int w, int h, int minSide) {
  const SDL_Rect none{0, 0, 0, 0};
  if (w < minSide || h < minSide || x < 0 || y < 0 || x + w > page.width || y + h > page.height) return none;
  // Guards the unchecked indexing below against a pixel buffer shorter than the page's dimensions
  // imply.
  if (page.rgba.size() < static_cast<size_t>(page.width) * static_cast<size_t>(page.height) * 4) return none;
  auto opaque = [&](int tx, int ty) {
    return page.rgba[(static_cast<size_t>(y + ty) * static_cast<size_t>(page.width) + static_cast<size_t>(x + tx)) * 4 + 3] == 255;
  };
  auto rowOpaque = [&](int ty, int x0, int x1) {
    for (int tx = x0; tx < x1; ++tx)
      if (!opaque(tx, ty)) return false;
    return true;
  };
  auto columnOpaque = [&](int tx, int y0, int y1) {
    for (int ty = y0; ty < y1; ++ty)
      if (!opaque(tx, ty)) return false;
    return true;
  };
  // [x0, x1) x [y0, y1) in raster texels, all opaque.
  int x0 = w / 2, x1 = x0 + 1, y0 = h / 2, y1 = y0 + 1;
  if (!opaque(x0, y0)) return none;
  bool left = true, right = true, up = true, down = true;
  // A side that stops never needs retrying: its blocking row or column only lengthens as the
  // others grow, so it still holds the texel that failed. Each test uses the bounds just updated,
  // which keeps the corners opaque too.
  while (left || right || up || down) {
    if (left && x0 > 0 && columnOpaque(x0 - 1, y0, y1))
      --x0;
    else
      left = false;
    if (right && x1 < w && columnOpaque(x1, y0, y1))
      ++x1;
    else
      right = false;
    if (up && y0 > 0 && rowOpaque(y0 - 1, x0, x1))
      --y0;
    else
      up = false;
    if (down && y1 < h && rowOpaque(y1, x0, x1))
      ++y1;
    else
      down = false;
  }
  return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

SDL_Rect inkBounds(const Image& page, int x, int y, int w, int h) {
  const SDL_Rect whole{0, 0, w, h};
  if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > page.width || y + h > page.height) return whole;
  if (page.rgba.size() < static_cast<size_t>(page.width) * static_cast<size_t>(page.height) * 4) return whole;
  int x0 = w, x1 = -1, y0 = h, y1 = -1;
  for (int ty = 0; ty < h; ++ty) {
    const uint8_t* row = page.rgba.data() + (static_cast<size_t>(y + ty) * static_cast<size_t>(page.width) + static_cast<size_t>(x)) * 4;
    int first = -1, last = -1;
    for (int tx = 0; tx < w; ++tx)
      if (row[tx * 4 + 3] != 0) {
        if (first < 0) first = tx;
        last = tx;
      }
    if (first < 0) continue;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last);
    y0 = std::min(y0, ty);
    // Rows are visited downwards, so the latest one with ink is the maximum.
    y1 = ty;
  }
  if (x1 < 0) return SDL_Rect{0, 0, 0, 0};
  // Here x1 and y1 are inclusive, unlike in opaqueCore: ink in columns 3 to 7 gives a width of 5.
  return SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}   // namespace rt
