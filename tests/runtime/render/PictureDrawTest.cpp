// A picture made at run time (a clip's frame) is drawn stretched over its box, and new pixels on
// the same box are drawn again even though nothing else about it changed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runtime/art/AssetLibrary.hpp"
#include "runtime/backend/VideoContext.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Paths.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Picture.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/render/Renderer.hpp"

namespace {

std::vector<uint8_t> solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
    px[i + 3] = 255;
  }
  return px;
}

TEST(PictureDraw, NewPixelsOnTheSameBoxAreDrawnAgain) {
  rt::setLogQuiet(true);
  rt::Runtime runtime;
  std::string error;
  ASSERT_TRUE(runtime.assets().load(rt::assetDirectory() / "art", 1, &error)) << error;
  rt::VideoContext video(64, 48, true, "test");
  ASSERT_TRUE(video.ok()) << video.error();
  auto pic = std::make_shared<rt::Picture>();
  pic->x = 8;
  pic->y = 8;
  pic->setBox(32, 24);   // a 4 x 3 picture stretched 8 times
  pic->setPixels(4, 3, solid(4, 3, 255, 0, 0));
  runtime.stage().addChild(pic);
  auto at = [&](const std::vector<uint8_t>& px, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * 64 + x) * 4;
    return std::vector<int>{px[i], px[i + 1], px[i + 2]};
  };
  std::vector<uint8_t> px;
  ASSERT_TRUE(video.renderer().draw(runtime.stage(), runtime.assets()));
  ASSERT_TRUE(video.renderer().readPixels(px));
  EXPECT_EQ(at(px, 24, 20), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(at(px, 2, 2), (std::vector<int>{0, 0, 0}));     // outside its box
  EXPECT_EQ(at(px, 45, 36), (std::vector<int>{0, 0, 0}));   // just past it
  // The next frame of a clip: the same size and place, other pixels.
  pic->setPixels(4, 3, solid(4, 3, 0, 0, 255));
  ASSERT_TRUE(video.renderer().draw(runtime.stage(), runtime.assets())) << "the new pixels were not drawn";
  ASSERT_TRUE(video.renderer().readPixels(px));
  EXPECT_EQ(at(px, 24, 20), (std::vector<int>{0, 0, 255}));
  // Nothing changed: nothing is drawn. Emptied: it draws nothing.
  EXPECT_FALSE(video.renderer().draw(runtime.stage(), runtime.assets()));
  pic->clearPixels();
  ASSERT_TRUE(video.renderer().draw(runtime.stage(), runtime.assets()));
  ASSERT_TRUE(video.renderer().readPixels(px));
  EXPECT_EQ(at(px, 24, 20), (std::vector<int>{0, 0, 0}));
  rt::setLogQuiet(false);
}

}   // namespace
