// A piece is drawn cut to its inked texels: the transparent margin of its raster costs no
// pixels, and leaving it out changes no pixel of the picture, at any scale, turn or offset.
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
#include "runtime/display/Stage.hpp"
#include "runtime/render/Renderer.hpp"

namespace {

TEST(PieceMargins, AreNotDrawnAndChangeNoPixel) {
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
        int worst = 0;
        for (size_t i = 0; i < pictures[0].size(); ++i) worst = std::max(worst, std::abs(pictures[0][i] - pictures[1][i]));
        const std::string where = std::string(name) + " at density " + std::to_string(density) + ", scale " +
                                  std::to_string(c.scale) + ", turned " + std::to_string(c.rotation) + ", at " +
                                  std::to_string(c.x);
        EXPECT_LE(worst, 2) << where;   // rounding, which no eye sees
        EXPECT_LT(painted[0], painted[1]) << where << ": the margin was drawn";
      }
    }
  }
}

}   // namespace
