// The atlas pages' pixels: only their sizes read at load and the pixels decoded when asked for,
// the same on every load; dropped once the renderer holds them as textures, and read again for a second renderer, which then draws the
// same picture. Hit testing keeps working on the coverage masks after the pixels are gone.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/art/AssetLibrary.hpp"
#include "runtime/backend/VideoContext.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Paths.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/core/Threads.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/render/Renderer.hpp"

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

// The first frame decodes the pages it may need side by side (or one by one without threads),
// draws the same picture either way, and keeps no pixels: not of the pages it uploaded, nor of
// a page whose only bitmap lies off the screen.
TEST(AtlasPages, TheFirstFramesPagesDecodeTogetherAndLeaveNoPixelsBehind) {
  rt::setLogQuiet(true);
  auto firstFrame = [](bool threads, std::vector<uint8_t>& px, uint64_t& decodes) {
    rt::setWorkerThreads(threads);
    rt::Runtime runtime;
    std::string error;
    ASSERT_TRUE(runtime.assets().load(rt::assetDirectory() / "art", 1, &error)) << error;
    std::vector<std::shared_ptr<const rt::PieceDef>> pieces = {
        runtime.assets().piece("intro_flower_coral"), runtime.assets().piece("garden_sun"), runtime.assets().piece("garden_moon")};
    for (const auto& p : pieces) ASSERT_TRUE(p);
    ASSERT_TRUE(pieces[0]->page != pieces[1]->page && pieces[1]->page != pieces[2]->page && pieces[0]->page != pieces[2]->page);
    for (size_t i = 0; i < pieces.size(); ++i) {
      auto b = std::make_shared<rt::Bitmap>(pieces[i]);
      b->x = i == 2 ? 5000 : 40 + 40 * static_cast<double>(i);   // the moon lies far off the screen
      b->y = 60;
      runtime.stage().addChild(b);
    }
    rt::VideoContext video(120, 120, true, "test");
    ASSERT_TRUE(video.ok()) << video.error();
    video.renderer().draw(runtime.stage(), runtime.assets());
    ASSERT_TRUE(video.renderer().readPixels(px));
    for (size_t i = 0; i < runtime.assets().pages().size(); ++i)
      EXPECT_TRUE(runtime.assets().pages()[i].rgba.empty()) << "page " << i << " kept its pixels";
    decodes = runtime.assets().pageDecodes();
    runtime.stage().removeChildren();
  };
  std::vector<uint8_t> together, oneByOne;
  uint64_t decodesTogether = 0, decodesOneByOne = 0;
  firstFrame(true, together, decodesTogether);
  firstFrame(false, oneByOne, decodesOneByOne);
  rt::setWorkerThreads(true);
  EXPECT_EQ(decodesTogether, 3u);
  EXPECT_EQ(decodesOneByOne, 3u);
  EXPECT_TRUE(together == oneByOne);
}

// A page no frame draws from gives its texture back after a while and is read again when a piece
// on it shows again, with the same picture; a page drawn from on every frame stays.
TEST(AtlasPages, ATextureNothingDrawsFromIsGivenBackAndComesBackWhenNeeded) {
  rt::setLogQuiet(true);
  rt::Runtime runtime;
  std::string error;
  ASSERT_TRUE(runtime.assets().load(rt::assetDirectory() / "art", 1, &error)) << error;
  auto flowerPiece = runtime.assets().piece("intro_flower_coral");
  auto sunPiece = runtime.assets().piece("garden_sun");
  ASSERT_TRUE(flowerPiece && sunPiece);
  ASSERT_NE(flowerPiece->page, sunPiece->page) << "the intro's and the garden's art share a page";
  auto flower = std::make_shared<rt::Bitmap>(flowerPiece);
  auto sun = std::make_shared<rt::Bitmap>(sunPiece);
  flower->x = flower->y = 60;
  sun->x = sun->y = 20;
  runtime.stage().addChild(sun);
  runtime.stage().addChild(flower);
  rt::VideoContext video(120, 120, true, "test");
  ASSERT_TRUE(video.ok()) << video.error();
  auto draws = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      sun->rotation += 1;   // something changes on every frame
      video.renderer().draw(runtime.stage(), runtime.assets());
    }
  };
  const uint64_t idle = rt::Renderer::PAGE_IDLE_DRAWS + rt::Renderer::PAGE_CHECK_DRAWS;
  draws(1);
  EXPECT_EQ(runtime.assets().pageDecodes(), 2u);
  std::vector<uint8_t> before, after;
  sun->visible = false;
  video.renderer().draw(runtime.stage(), runtime.assets());
  ASSERT_TRUE(video.renderer().readPixels(before));
  sun->visible = true;

  flower->visible = false;
  draws(idle / 2);
  flower->visible = true;
  draws(1);
  EXPECT_EQ(runtime.assets().pageDecodes(), 2u) << "a page dropped before it was idle long enough";
  flower->visible = false;
  draws(idle);
  flower->visible = true;
  draws(1);
  EXPECT_EQ(runtime.assets().pageDecodes(), 3u) << "the flower's page was not given back, or the sun's was";
  sun->visible = false;
  video.renderer().draw(runtime.stage(), runtime.assets());
  ASSERT_TRUE(video.renderer().readPixels(after));
  EXPECT_TRUE(before == after);
  runtime.stage().removeChildren();
}

// Pages let go by a screen that closed for good give their textures back at the next draw that
// does not draw from them; a page let go that is still drawn from stays, and a page let go comes
// back with the same picture when a piece on it shows again.
TEST(AtlasPages, PagesLetGoAreGivenBackAtTheNextDrawThatDoesNotUseThem) {
  rt::setLogQuiet(true);
  rt::Runtime runtime;
  std::string error;
  ASSERT_TRUE(runtime.assets().load(rt::assetDirectory() / "art", 1, &error)) << error;
  auto flowerPiece = runtime.assets().piece("intro_flower_coral");
  auto sunPiece = runtime.assets().piece("garden_sun");
  ASSERT_TRUE(flowerPiece && sunPiece);
  ASSERT_NE(flowerPiece->page, sunPiece->page);
  auto flower = std::make_shared<rt::Bitmap>(flowerPiece);
  auto sun = std::make_shared<rt::Bitmap>(sunPiece);
  flower->x = flower->y = 60;
  sun->x = sun->y = 20;
  runtime.stage().addChild(sun);
  runtime.stage().addChild(flower);
  rt::VideoContext video(120, 120, true, "test");
  ASSERT_TRUE(video.ok()) << video.error();
  auto draw = [&] {
    sun->rotation += 1;   // something changes on every frame
    video.renderer().draw(runtime.stage(), runtime.assets());
  };
  std::vector<uint8_t> before, after;
  draw();
  ASSERT_TRUE(video.renderer().readPixels(before));
  EXPECT_EQ(runtime.assets().pageDecodes(), 2u);

  // Both let go while both are drawn: nothing goes.
  runtime.assets().letGoPages(runtime.stage());
  draw();
  draw();
  EXPECT_EQ(runtime.assets().pageDecodes(), 2u) << "a page given back while a frame drew from it";

  // The flower's screen closes: its page goes at once, the sun's stays.
  runtime.stage().removeChild(flower.get());
  runtime.assets().letGoPages(*flower);
  draw();
  runtime.stage().addChild(flower);
  sun->rotation = 1;   // as in the first frame
  video.renderer().draw(runtime.stage(), runtime.assets());
  EXPECT_EQ(runtime.assets().pageDecodes(), 3u) << "the flower's page was not given back, or the sun's was";
  ASSERT_TRUE(video.renderer().readPixels(after));
  EXPECT_TRUE(before == after);
  runtime.stage().removeChildren();
}

// The glyph texture of a text size that no frame draws goes after a while like a page, and the
// text drawn again after that looks the same.
TEST(AtlasPages, AGlyphTextureNothingDrawsIsGivenBackAndComesBackTheSame) {
  rt::setLogQuiet(true);
  rt::Runtime runtime;
  std::string error;
  ASSERT_TRUE(runtime.assets().load(rt::assetDirectory() / "art", 1, &error)) << error;
  auto sun = std::make_shared<rt::Bitmap>(runtime.assets().piece("garden_sun"));
  sun->x = sun->y = 20;
  auto label = std::make_shared<rt::TextField>();
  label->text = "Hello, Gadgel!";
  label->size = 24;
  label->color = 0xFFFFFF;
  label->x = 4;
  label->y = 60;
  runtime.stage().addChild(sun);
  runtime.stage().addChild(label);
  rt::VideoContext video(160, 120, true, "test");
  ASSERT_TRUE(video.ok()) << video.error();
  rt::Renderer& renderer = video.renderer();
  auto draws = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      sun->rotation += 1;   // something changes on every frame
      renderer.draw(runtime.stage(), runtime.assets());
    }
  };
  auto still = [&](std::vector<uint8_t>& px) {
    sun->visible = false;
    renderer.draw(runtime.stage(), runtime.assets());
    ASSERT_TRUE(renderer.readPixels(px));
    sun->visible = true;
  };
  std::vector<uint8_t> before, after;
  still(before);
  EXPECT_EQ(renderer.glyphAtlases(), 1u);
  size_t lit = 0;
  for (size_t i = 0; i < before.size(); i += 4) lit += before[i] > 128;
  EXPECT_GT(lit, 20u) << "the text was not drawn";
  label->visible = false;
  draws(rt::Renderer::PAGE_IDLE_DRAWS + rt::Renderer::PAGE_CHECK_DRAWS);
  EXPECT_EQ(renderer.glyphAtlases(), 0u) << "the glyphs of text no frame draws were kept";
  label->visible = true;
  still(after);
  EXPECT_EQ(renderer.glyphAtlases(), 1u);
  EXPECT_TRUE(before == after);
  runtime.stage().removeChildren();
}

// A bitmap off the screen whose page has no texture yet (a screen about to slide in) has the page
// decoded ahead, on a worker where threads run, and uploaded by a later draw: the frame it comes
// on the screen decodes nothing. Without threads the page is decoded on that frame instead. Both
// draw the picture of a full redraw, and no pixels stay behind once uploaded.
TEST(AtlasPages, APageOfABitmapOffTheScreenIsDecodedAheadAndUploadedBeforeItShows) {
  rt::setLogQuiet(true);
  for (bool threads : {true, false}) {
    SCOPED_TRACE(threads ? "worker threads" : "no threads");
    rt::setWorkerThreads(threads);
    rt::Runtime runtime;
    std::string error;
    ASSERT_TRUE(runtime.assets().load(rt::assetDirectory() / "art", 1, &error)) << error;
    auto flowerPiece = runtime.assets().piece("intro_flower_coral");
    auto sunPiece = runtime.assets().piece("garden_sun");
    ASSERT_TRUE(flowerPiece && sunPiece);
    ASSERT_NE(flowerPiece->page, sunPiece->page);
    const auto sunPage = static_cast<size_t>(sunPiece->page);
    auto flower = std::make_shared<rt::Bitmap>(flowerPiece);
    flower->x = 40;
    flower->y = 60;
    runtime.stage().addChild(flower);
    rt::VideoContext video(160, 120, true, "test"), full(160, 120, true, "test");
    ASSERT_TRUE(video.ok() && full.ok());
    full.renderer().setIncremental(false);
    rt::Renderer& r = video.renderer();
    r.draw(runtime.stage(), runtime.assets());   // the first frame and its pages
    const uint64_t decodes = runtime.assets().pageDecodes();

    auto sun = std::make_shared<rt::Bitmap>(sunPiece);
    sun->x = 600;   // off the screen, to the right
    sun->y = 60;
    runtime.stage().addChild(sun);
    r.draw(runtime.stage(), runtime.assets());
    if (threads) {
      // The worker decodes while frames go on; a draw after it is done uploads the page.
      for (int k = 0; k < 500 && !runtime.assets().decodedAhead(sunPage); ++k) SDL_Delay(10);
      EXPECT_TRUE(runtime.assets().decodedAhead(sunPage)) << "the page was not decoded ahead";
      sun->x += 1;   // a frame that still draws nothing new: the page is uploaded all the same
      r.draw(runtime.stage(), runtime.assets());
      EXPECT_EQ(runtime.assets().pageDecodes(), decodes + 1);
    } else {
      EXPECT_EQ(runtime.assets().pageDecodes(), decodes) << "a page decoded for a bitmap off the screen";
    }
    EXPECT_TRUE(runtime.assets().pages()[sunPage].rgba.empty()) << "pixels kept";

    sun->x = 100;   // on the screen
    const uint64_t beforeShown = runtime.assets().pageDecodes();
    r.draw(runtime.stage(), runtime.assets());
    EXPECT_EQ(runtime.assets().pageDecodes(), beforeShown + (threads ? 0 : 1));
    EXPECT_TRUE(runtime.assets().pages()[sunPage].rgba.empty()) << "pixels kept";
    std::vector<uint8_t> shown, reference;
    ASSERT_TRUE(r.readPixels(shown));
    full.renderer().draw(runtime.stage(), runtime.assets());
    ASSERT_TRUE(full.renderer().readPixels(reference));
    EXPECT_TRUE(shown == reference) << "not the picture of a full redraw";
    size_t lit = 0;
    for (size_t i = 100 * 4; i < shown.size(); i += 4 * 160) lit += shown[i] + shown[i + 1] + shown[i + 2] > 0;
    EXPECT_GT(lit, 5u) << "the sun was not drawn";
    runtime.stage().removeChildren();
  }
  rt::setWorkerThreads(true);
}

}   // namespace
