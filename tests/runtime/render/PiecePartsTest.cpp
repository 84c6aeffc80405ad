// A piece is drawn in the parts that need drawing: cut to its inked texels, as the transparent
// margin of its raster changes no pixel, and, upright, its opaque core apart and not blended.
// Either way the picture is the one the whole quad gives, at any scale, turn or offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "runtime/art/AssetLibrary.hpp"
#include "runtime/backend/VideoContext.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Paths.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/render/Renderer.hpp"

namespace {

int worstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int worst = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return a.size() == b.size() ? worst : 256;
}

TEST(PieceParts, TheMarginsAreNotDrawnAndChangeNoPixel) {
  rt::setLogQuiet(true);
  for (int density : {1, 2}) {
    rt::Runtime runtime;
    std::string error;
    ASSERT_TRUE(runtime.assets().load(rt::assetDirectory() / "art", density, &error)) << error;
    rt::VideoContext video(160, 120, true, "test");
    ASSERT_TRUE(video.ok()) << video.error();
    // A mouth (a thin stroke on a raster the size of every mouth, so that they swap in place),
    // the robot's chest screen showing bars, its pupils.
    for (const char* name : {"gadgel_mouth_smile", "gadgel_screen_bars1", "gadgel_pupils"}) {
      auto piece = runtime.assets().piece(name);
      ASSERT_TRUE(piece) << name;
      // The same raster under a definition the library does not know: drawn whole.
      auto whole = std::make_shared<rt::PieceDef>(*piece);
      struct Case {
        double x, y, scale, rotation;
      };
      // Shrunk, at its size and enlarged; upright and turned; on and off the pixel grid.
      std::vector<Case> cases;
      for (double scale : {0.73, 1.0, 1.9})
        for (double rotation : {0.0, 33.0})
          for (double offset : {0.0, 0.3, 0.5, 0.85}) cases.push_back({20 + offset, 12 + offset * 0.7, scale, rotation});
      for (const Case& c : cases) {
        std::vector<uint8_t> pictures[2];
        uint64_t painted[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
          auto b = std::make_shared<rt::Bitmap>(k == 0 ? piece : whole);
          b->x = c.x;
          b->y = c.y;
          b->scaleX = b->scaleY = c.scale;
          b->rotation = c.rotation;
          runtime.stage().addChild(b);
          video.renderer().invalidate();
          ASSERT_TRUE(video.renderer().draw(runtime.stage(), runtime.assets()));
          ASSERT_TRUE(video.renderer().readPixels(pictures[k]));
          painted[k] = video.renderer().lastPaintedPixels();
          runtime.stage().removeChildren();
        }
        const int worst = worstDifference(pictures[0], pictures[1]);
        const std::string where = std::string(name) + " at density " + std::to_string(density) + ", scale " +
                                  std::to_string(c.scale) + ", turned " + std::to_string(c.rotation) + ", at " +
                                  std::to_string(c.x);
        EXPECT_LE(worst, 2) << where;   // rounding, which no eye sees
        EXPECT_LT(painted[0], painted[1]) << where << ": the margin was drawn";
      }
    }
  }
}

// The robot's body and head, and the sun, over a coloured ground, upright (so their cores are
// drawn apart), mirrored, and turned (drawn whole), against the same rasters drawn whole.
TEST(PieceParts, AnOpaqueCoreDrawnApartGivesThePictureOfTheWholePiece) {
  rt::setLogQuiet(true);
  for (int density : {1, 2}) {
    rt::Runtime runtime;
    std::string error;
    ASSERT_TRUE(runtime.assets().load(rt::assetDirectory() / "art", density, &error)) << error;
    rt::VideoContext video(240, 240, true, "test");
    ASSERT_TRUE(video.ok()) << video.error();
    auto ground = std::make_shared<rt::Shape>();
    ground->fillRect(0, 0, 240, 240, 0x3A7D44);
    for (const char* name : {"gadgel_body", "gadgel_head", "garden_sun"}) {
      auto piece = runtime.assets().piece(name);
      ASSERT_TRUE(piece) << name;
      auto whole = std::make_shared<rt::PieceDef>(*piece);   // unknown to the renderer: no core
      struct Case {
        double x, y, scaleX, scaleY, rotation;
      };
      const std::vector<Case> cases = {
          {120, 120, 0.3, 0.3, 0},
          {120.4, 119.7, 0.37, 0.33, 0},
          {121.5, 118.25, 0.5, 0.5, 0},
          {119.8, 120.6, -0.4, 0.4, 0},
          {120.3, 120.3, 0.4, -0.35, 0},
          {120.3, 120.1, 0.4, 0.4, 12},
      };
      for (const Case& c : cases) {
        std::vector<uint8_t> pictures[2];
        for (int k = 0; k < 2; ++k) {
          auto b = std::make_shared<rt::Bitmap>(k == 0 ? piece : whole);
          b->x = c.x;
          b->y = c.y;
          b->scaleX = c.scaleX;
          b->scaleY = c.scaleY;
          b->rotation = c.rotation;
          runtime.stage().addChild(ground);
          runtime.stage().addChild(b);
          video.renderer().invalidate();
          ASSERT_TRUE(video.renderer().draw(runtime.stage(), runtime.assets()));
          ASSERT_TRUE(video.renderer().readPixels(pictures[k]));
          runtime.stage().removeChildren();
        }
        EXPECT_LE(worstDifference(pictures[0], pictures[1]), 2)
            << name << " at density " << density << ", scale " << c.scaleX << " x " << c.scaleY << ", turned " << c.rotation
            << ", at " << c.x << "," << c.y;
      }
    }
  }
}

}   // namespace
