// The opaque core of a raster holds only fully opaque texels, stays inside its raster, and is
// empty when the raster's centre is not opaque or the raster is too small to be worth it. The
// ink bounds of a raster hold every texel with any coverage and no transparent row or column at
// their sides.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/art/AssetLibrary.hpp"
#include "runtime/render/OpaqueCore.hpp"

namespace {

// A 40 x 30 page, transparent, with a raster at (4, 2) of 30 x 24 filled opaque but for its
// corners (a rounded shape), and one texel whose alpha the case sets.
rt::Image page(uint8_t oddAlpha, int oddX, int oddY, bool centreClear = false) {
  rt::Image img;
  img.width = 40;
  img.height = 30;
  img.rgba.assign(40 * 30 * 4, 0);
  auto set = [&](int x, int y, uint8_t a) { img.rgba[(static_cast<size_t>(y) * 40 + static_cast<size_t>(x)) * 4 + 3] = a; };
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 30; ++x) {
      const int dx = x < 6 ? 6 - x : (x > 23 ? x - 23 : 0), dy = y < 6 ? 6 - y : (y > 17 ? y - 17 : 0);
      if (dx * dx + dy * dy <= 36) set(4 + x, 2 + y, 255);
    }
  set(4 + oddX, 2 + oddY, oddAlpha);
  if (centreClear) set(4 + 15, 2 + 12, 0);
  return img;
}

bool allOpaque(const rt::Image& img, const SDL_Rect& core) {
  for (int y = core.y; y < core.y + core.h; ++y)
    for (int x = core.x; x < core.x + core.w; ++x)
      if (img.rgba[(static_cast<size_t>(2 + y) * 40 + static_cast<size_t>(4 + x)) * 4 + 3] != 255) return false;
  return true;
}

TEST(OpaqueCore, HoldsOnlyOpaqueTexelsOfItsRaster) {
  struct Case {
    const char* what;
    uint8_t oddAlpha;
    int oddX, oddY;
    bool centreClear;
    bool empty;
  };
  const std::vector<Case> cases = {
      {"a rounded shape", 255, 0, 0, false, false},
      {"a nearly opaque texel inside", 254, 20, 8, false, false},
      {"a clear texel near the edge", 0, 27, 12, false, false},
      {"a clear centre", 255, 0, 0, true, true},
  };
  for (const Case& c : cases) {
    const rt::Image img = page(c.oddAlpha, c.oddX, c.oddY, c.centreClear);
    const SDL_Rect core = rt::opaqueCore(img, 4, 2, 30, 24);
    if (c.empty) {
      EXPECT_EQ(core.w, 0) << c.what;
      continue;
    }
    ASSERT_GT(core.w * core.h, 0) << c.what;
    EXPECT_GE(core.x, 0) << c.what;
    EXPECT_GE(core.y, 0) << c.what;
    EXPECT_LE(core.x + core.w, 30) << c.what;
    EXPECT_LE(core.y + core.h, 24) << c.what;
    EXPECT_TRUE(allOpaque(img, core)) << c.what;
    EXPECT_GE(core.w * core.h, 100) << c.what << ": too small to be of use";
  }
  // Too small a raster, or one that does not lie in its page, has none.
  const rt::Image img = page(255, 0, 0);
  EXPECT_EQ(rt::opaqueCore(img, 4, 2, 10, 24, 16).w, 0);
  EXPECT_EQ(rt::opaqueCore(img, 20, 2, 30, 24).w, 0);
}

TEST(OpaqueCore, InkBoundsHoldEveryCoveredTexelAndNoClearSide) {
  // A raster larger than its ink: the shape with a clear margin of 4 left, 2 above, 6 right and 4
  // below, and one faint texel beyond it; a wholly clear raster; one outside its page.
  rt::Image img = page(0, 0, 0);
  SDL_Rect ink = rt::inkBounds(img, 0, 0, 40, 30);
  EXPECT_TRUE((ink.x == 4 && ink.y == 2 && ink.w == 30 && ink.h == 24)) << ink.x << "," << ink.y << " " << ink.w << "x" << ink.h;
  img.rgba[(static_cast<size_t>(28) * 40 + 37) * 4 + 3] = 3;
  ink = rt::inkBounds(img, 0, 0, 40, 30);
  EXPECT_TRUE((ink.x == 4 && ink.y == 2 && ink.w == 34 && ink.h == 27)) << ink.x << "," << ink.y << " " << ink.w << "x" << ink.h;
  EXPECT_EQ(rt::inkBounds(img, 0, 26, 4, 4).w, 0) << "a clear raster";
  ink = rt::inkBounds(img, 20, 2, 30, 24);
  EXPECT_TRUE((ink.x == 0 && ink.y == 0 && ink.w == 30 && ink.h == 24)) << "a raster outside its page is drawn whole";
}

}   // namespace
