// The atlas pages' pixels: only their sizes read at load and the pixels decoded when asked for,
// the same on every load; dropped once the renderer holds them as textures, and read again for a second renderer, which then draws the
// same picture. Hit testing keeps working on the coverage masks after the pixels are gone.
#include <gtest/gtest.h>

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

namespace {

TEST(AtlasPages, AreSizedAtLoadAndDecodedAlikeWhenAskedFor) {
  rt::setLogQuiet(true);
  rt::AssetLibrary first, second;
  std::string error;
  ASSERT_TRUE(first.load(rt::assetDirectory() / "art", 2, &error)) << error;
  ASSERT_TRUE(second.load(rt::assetDirectory() / "art", 2, &error)) << error;
  ASSERT_GT(first.pages().size(), 1u);
  ASSERT_EQ(first.pages().size(), second.pages().size());
  for (size_t i = 0; i < first.pages().size(); ++i) {
    EXPECT_TRUE(first.pages()[i].rgba.empty()) << "page " << i << " decoded before it is needed";
    EXPECT_EQ(first.pages()[i].width, second.pages()[i].width) << "page " << i;
    EXPECT_GT(first.pages()[i].width, 0) << "page " << i;
    EXPECT_TRUE(first.pagePixels(i).rgba == second.pagePixels(i).rgba) << "page " << i;
    EXPECT_EQ(first.pages()[i].rgba.size(), static_cast<size_t>(first.pages()[i].width) * first.pages()[i].height * 4);
  }
}

TEST(AtlasPages, AreDroppedAfterUploadAndReadAgainForASecondRenderer) {
  rt::setLogQuiet(true);
  rt::Runtime runtime;
  std::string error;
  ASSERT_TRUE(runtime.assets().load(rt::assetDirectory() / "art", 1, &error)) << error;
  auto piece = runtime.assets().piece("intro_flower_coral");
  ASSERT_TRUE(piece);
  auto flower = std::make_shared<rt::Bitmap>(piece);
  flower->name = "flower";   // an unnamed piece on the stage itself is never a target
  flower->x = 60;
  flower->y = 60;
  runtime.stage().addChild(flower);

  auto drawn = [&](std::vector<uint8_t>& px) {
    rt::VideoContext video(120, 120, true, "test");
    ASSERT_TRUE(video.ok()) << video.error();
    video.renderer().draw(runtime.stage(), runtime.assets());
    ASSERT_TRUE(video.renderer().readPixels(px));
    for (const rt::Image& page : runtime.assets().pages()) {
      EXPECT_TRUE(page.rgba.empty()) << "pixels kept after upload";
      EXPECT_GT(page.width, 0);   // the sizes stay for texture coordinates
    }
  };
  std::vector<uint8_t> first, second;
  drawn(first);
  drawn(second);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_TRUE(first == second);
  size_t lit = 0;
  for (size_t i = 0; i < first.size(); i += 4) lit += first[i] + first[i + 1] + first[i + 2] > 0;
  EXPECT_GT(lit, 100u) << "the flower was not drawn";
  // The masks, not the pixels, answer hit tests: the flower is still hit where it is drawn.
  size_t hits = 0;
  for (int y = 0; y < 120; y += 3)
    for (int x = 0; x < 120; x += 3) hits += runtime.stage().hitTarget(x, y) == flower.get();
  EXPECT_GT(hits, 10u);
  runtime.stage().removeChildren();
}

}   // namespace
