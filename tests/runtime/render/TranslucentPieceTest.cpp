// A translucent flat piece scaled over the whole screen (the veil behind the info screens, the
// gate's backdrop) blends with what lies under it evenly, up to the screen's edges, at every art
// density: a small raster scaled twenty-fold must not fade out where its square meets the edge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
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

TEST(TranslucentPiece, AVeilScaledToTheScreenDimsItEvenlyToItsEdges) {
  rt::setLogQuiet(true);
  struct Veil {
    const char* name;
    double opacity;
  };
  // Navy (28, 43, 75) over a sand ground (240, 224, 160).
  for (const Veil& veil : {Veil{"info_veil", 0.4}, Veil{"gate_black", 0.88}})
    for (int density : {1, 2}) {
      rt::Runtime runtime;
      std::string error;
      ASSERT_TRUE(runtime.assets().load(rt::assetDirectory() / "art", density, &error)) << error;
      const int w = 540, h = 960;
      rt::VideoContext video(w, h, true, "test");
      ASSERT_TRUE(video.ok()) << video.error();
      auto piece = runtime.assets().piece(veil.name);
      ASSERT_TRUE(piece) << veil.name;
      auto ground = std::make_shared<rt::Shape>();
      ground->fillRect(0, 0, w, h, 0xF0E0A0);
      // Its square 0..40 laid over the screen, wider than it, as the screens lay it over the
      // design area: the square's top and bottom meet the screen's edges.
      auto b = std::make_shared<rt::Bitmap>(piece);
      b->x = -90;
      b->y = 0;
      b->scaleX = (w + 180) / 40.0;
      b->scaleY = h / 40.0;
      runtime.stage().addChild(ground);
      runtime.stage().addChild(b);
      ASSERT_TRUE(video.renderer().draw(runtime.stage(), runtime.assets()));
      std::vector<uint8_t> rgba;
      ASSERT_TRUE(video.renderer().readPixels(rgba));
      ASSERT_EQ(rgba.size(), static_cast<size_t>(w) * h * 4);
      const int ground3[3] = {240, 224, 160}, navy[3] = {28, 43, 75};
      const std::vector<std::pair<int, int>> points = {{0, 0}, {270, 2}, {539, 6}, {270, 480}, {3, 955}, {270, 959}};
      for (const auto& [x, y] : points) {
        const size_t at = (static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 4;
        for (int k = 0; k < 3; ++k) {
          const double expected = navy[k] * veil.opacity + ground3[k] * (1 - veil.opacity);
          EXPECT_NEAR(rgba[at + static_cast<size_t>(k)], expected, 4)
              << veil.name << " at density " << density << ", pixel " << x << "," << y << ", channel " << k;
        }
      }
    }
}

}   // namespace
