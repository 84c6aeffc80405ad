// Drawing only what changed gives the picture a full redraw gives, pixel for pixel: the garden
// as it plays, and a small scene put through moves, clips, order changes, fades and removals.
// A frame that changes nothing draws nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Main.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "runtime/art/AssetLibrary.hpp"
#include "runtime/backend/VideoContext.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Paths.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/input/InputRouter.hpp"
#include "support/TempDir.hpp"

namespace {

// The same stage drawn by two renderers: one draws only what changed, one always everything.
struct TwoRenderers {
  rt::VideoContext incremental, full;
  TwoRenderers(int w, int h) : incremental(w, h, true, "test"), full(w, h, true, "test") {
    full.renderer().setIncremental(false);
  }
  bool ok() const { return incremental.ok() && full.ok(); }
  // Draws both and counts the pixels that differ; `changed` is what the incremental one said.
  size_t drawAndCompare(rt::Runtime& runtime, bool* changed = nullptr) {
    const bool c = incremental.renderer().draw(runtime.stage(), runtime.assets());
    if (changed) *changed = c;
    full.renderer().draw(runtime.stage(), runtime.assets());
    std::vector<uint8_t> a, b;
    EXPECT_TRUE(incremental.renderer().readPixels(a));
    EXPECT_TRUE(full.renderer().readPixels(b));
    if (a.size() != b.size()) return SIZE_MAX;
    size_t differ = 0;
    for (size_t i = 0; i < a.size(); i += 4)
      differ += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] || a[i + 3] != b[i + 3];
    return differ;
  }
};

TEST(IncrementalDraw, SceneChangesRedrawExactlyAndAStillFrameDrawsNothing) {
  rt::setLogQuiet(true);
  rt::Runtime runtime;
  std::string error;
  ASSERT_TRUE(runtime.assets().load(rt::assetDirectory() / "art", 1, &error)) << error;
  TwoRenderers r(200, 160);
  ASSERT_TRUE(r.ok());
  auto piece = runtime.assets().piece("intro_flower_coral");
  ASSERT_TRUE(piece);
  auto back = std::make_shared<rt::Shape>();
  back->fillRect(0, 0, 200, 160, 0x88CCEE);
  auto a = std::make_shared<rt::Bitmap>(piece);
  auto b = std::make_shared<rt::Bitmap>(piece);
  auto panel = std::make_shared<rt::Container>();
  auto inner = std::make_shared<rt::Bitmap>(piece);
  a->x = 50;
  a->y = 80;
  b->x = 70;
  b->y = 90;
  panel->x = 100;
  panel->y = 20;
  panel->clipRect = rt::Rect{0, 0, 80, 60};
  inner->x = 30;
  inner->y = 50;
  panel->addChild(inner);
  runtime.stage().addChild(back);
  runtime.stage().addChild(a);
  runtime.stage().addChild(b);
  runtime.stage().addChild(panel);

  struct Step {
    const char* what;
    std::function<void()> change;
    bool changes;   // whether the screen changes
  };
  const std::vector<Step> steps = {
      {"first frame", [] {}, true},
      {"nothing", [] {}, false},
      {"a moves", [&] { a->x += 7; }, true},
      {"a turns and shrinks", [&] { a->rotation = 30; a->scaleX = a->scaleY = 0.6; }, true},
      {"b fades", [&] { b->alpha = 0.4; }, true},
      {"a goes above b", [&] { runtime.stage().setChildIndex(a.get(), 2); }, true},
      {"the clipped child scrolls", [&] { inner->y -= 25; }, true},
      {"the clip rectangle grows", [&] { panel->clipRect = rt::Rect{0, 0, 95, 120}; }, true},
      {"the panel moves partly off screen", [&] { panel->x = 150; }, true},
      {"a piece wholly off screen", [&] { b->x = 400; }, true},
      {"it moves again off screen", [&] { b->x = 500; }, false},
      {"b hidden", [&] { b->visible = false; }, false},
      {"the background's colour", [&] { back->clear(); back->fillRect(0, 0, 200, 160, 0xEECC88); }, true},
      {"a removed", [&] { runtime.stage().removeChild(a.get()); }, true},
      {"nothing again", [] {}, false},
  };
  for (const Step& s : steps) {
    s.change();
    bool changed = false;
    EXPECT_EQ(r.drawAndCompare(runtime, &changed), 0u) << s.what;
    EXPECT_EQ(changed, s.changes) << s.what;
  }
  runtime.stage().removeChildren();
}

// Frames drawn into the window leave the target unused: its texture is given back, and when
// frames go back to the target it is made again and the next frame fills it whole.
TEST(IncrementalDraw, TheTargetIsGivenBackWhileFramesGoIntoTheWindowAndComesBackWhole) {
  rt::setLogQuiet(true);
  rt::Runtime runtime;
  std::string error;
  ASSERT_TRUE(runtime.assets().load(rt::assetDirectory() / "art", 1, &error)) << error;
  TwoRenderers r(200, 160);
  ASSERT_TRUE(r.ok());
  auto flower = std::make_shared<rt::Bitmap>(runtime.assets().piece("intro_flower_coral"));
  flower->x = 60;
  flower->y = 70;
  runtime.stage().addChild(flower);
  rt::Renderer& renderer = r.incremental.renderer();
  EXPECT_EQ(r.drawAndCompare(runtime), 0u);
  renderer.setDrawsIntoWindow(true);
  EXPECT_EQ(renderer.target(), nullptr);
  EXPECT_TRUE(renderer.draw(runtime.stage(), runtime.assets())) << "a frame into the window draws";
  flower->x += 40;
  EXPECT_TRUE(renderer.draw(runtime.stage(), runtime.assets()));
  EXPECT_EQ(renderer.target(), nullptr);
  renderer.setDrawsIntoWindow(false);
  bool changed = false;
  EXPECT_EQ(r.drawAndCompare(runtime, &changed), 0u) << "the new target lacks what moved while it was gone";
  EXPECT_TRUE(changed);
  EXPECT_NE(renderer.target(), nullptr);
  runtime.stage().removeChildren();
}

// The cache under moving pieces: it forms under a piece that keeps moving, follows changes
// below the cut, and the cut rises and falls as what moves changes. Every frame must still be
// the full redraw's picture.
TEST(IncrementalDraw, TheCacheUnderMovingPiecesKeepsThePictureExact) {
  rt::setLogQuiet(true);
  rt::Runtime runtime;
  std::string error;
  ASSERT_TRUE(runtime.assets().load(rt::assetDirectory() / "art", 1, &error)) << error;
  TwoRenderers r(200, 160);
  ASSERT_TRUE(r.ok());
  auto piece = runtime.assets().piece("intro_flower_coral");
  ASSERT_TRUE(piece);
  auto back = std::make_shared<rt::Shape>();
  back->fillRect(0, 0, 200, 160, 0x88CCEE);
  auto hill = std::make_shared<rt::Shape>();
  hill->fillCircle(100, 190, 110, 0x66AA44);
  auto card = std::make_shared<rt::Shape>();
  card->fillRect(0, 0, 90, 70, 0xEEDD99);
  card->x = 10;
  card->y = 40;
  auto flower = std::make_shared<rt::Bitmap>(piece);
  flower->x = 110;   // over the card where the card comes to rest
  flower->y = 110;
  // An opaque piece on top: what it covers is not drawn under it, turned or not.
  auto headPiece = runtime.assets().piece("gadgel_head");
  ASSERT_TRUE(headPiece);
  auto head = std::make_shared<rt::Bitmap>(headPiece);
  head->x = 100;
  head->y = 90;
  head->scaleX = head->scaleY = 0.3;
  for (const auto& o : std::vector<rt::DisplayObjectPtr>{back, hill, card, flower, head}) runtime.stage().addChild(o);
  auto bush = std::make_shared<rt::Shape>();
  bush->fillRect(40, 90, 60, 40, 0x447733);

  struct Step {
    const char* what;
    int frames;
    std::function<void()> change;   // before each of its frames
    int cached;                     // pieces in the cache after it (-1: not checked)
  };
  const std::vector<Step> steps = {
      {"the card slides for a while", 50, [&] { card->x += 0.7; }, 2},
      {"the hill changes under the sliding card", 1, [&] { card->x += 0.7; hill->clear(); hill->fillCircle(100, 185, 110, 0x558833); }, 2},
      {"a bush appears where the cut lies", 1, [&] { card->x += 0.7; runtime.stage().addChildAt(bush, 2); }, -1},
      {"the hill is taken away under the card", 3, [&] { card->x += 0.7; runtime.stage().removeChild(hill.get()); }, -1},
      {"the card stops and the flower turns", 60, [&] { flower->rotation += 3; }, 3},
      {"the card moves under the cache", 1, [&] { card->y += 5; }, -1},
      {"the card slides again", 60, [&] { card->x -= 0.7; }, 2},
      {"everything keeps still", 3, [] {}, -1},
      {"the head turns over the card and the flower", 20, [&] { head->rotation += 4.5; }, -1},
      {"the head is flipped and squashed", 1, [&] { head->scaleX = -0.25; head->scaleY = 0.2; }, -1},
      {"the card slides under the head", 10, [&] { card->x += 0.7; }, -1},
      {"the head fades a little", 1, [&] { head->alpha = 0.9; }, -1},
  };
  for (const Step& s : steps) {
    for (int f = 0; f < s.frames; ++f) {
      s.change();
      ASSERT_EQ(r.drawAndCompare(runtime), 0u) << s.what << ", frame " << f;
    }
    if (s.cached >= 0) {
      EXPECT_EQ(r.incremental.renderer().cachedPieces(), static_cast<size_t>(s.cached)) << s.what;
    }
  }
  runtime.stage().removeChildren();
}

TEST(IncrementalDraw, TheGardenAsItPlaysIsThePictureOfAFullRedraw) {
  rt::setLogQuiet(true);
  testing_support::TempDir storage("incremental");
  TwoRenderers r(540, 960);
  ASSERT_TRUE(r.ok());
  size_t partial = 0, frames = 0, cached = 0;
  {
    rt::Runtime runtime;
    runtime.random().seed(5);
    runtime.setStorageDir(storage.path());
    runtime.stage().screenWidth = 540;
    runtime.stage().screenHeight = 960;
    auto app = std::make_shared<Main>();
    runtime.stage().addChild(app);
    std::string error;
    ASSERT_TRUE(app->start(&error)) << error;
    // The intro's end, the entrance, then the idle garden with its clouds and smoke; a tap
    // on the robot on the way.
    for (uint32_t t = 0; t < 9000; t += 100) {
      runtime.advance(100);
      if (t == 7000) {
        runtime.input().pointerDown(270, 500);
        runtime.input().pointerUp(270, 500);
      }
      ASSERT_EQ(r.drawAndCompare(runtime), 0u) << "at " << runtime.now() << " ms";
    }
    // Frame by frame, as the window draws: the drifting clouds and the smoke change only parts.
    for (int f = 0; f < 60; ++f) {
      runtime.advanceFrames(1);
      bool changed = false;
      ASSERT_EQ(r.drawAndCompare(runtime, &changed), 0u) << "at " << runtime.now() << " ms";
      ++frames;
      if (changed && r.incremental.renderer().lastDrawnPixels() < 540u * 960u) ++partial;
    }
    cached = r.incremental.renderer().cachedPieces();
    runtime.stage().removeChildren();
  }
  EXPECT_GT(partial, frames / 2) << "the garden was redrawn whole nearly every frame";
  EXPECT_GT(cached, 0u) << "nothing under the robot was kept in the cache";
}

// With slow motion held back (the window's way), every frame shows each bitmap where it is or,
// for one that moved or faded only a little since it was shown, where it was shown, and that
// picture is exactly a full redraw of the stage so placed. Fast moves, a bitmap that has drifted
// more than a pixel from where it shows, and frames after SLOW_HOLD_FRAMES that held something
// back, are drawn as they are.
TEST(IncrementalDraw, SlowMotionHeldBackShowsEachBitmapNowOrWhereItWasShown) {
  rt::setLogQuiet(true);
  rt::Runtime runtime;
  std::string error;
  ASSERT_TRUE(runtime.assets().load(rt::assetDirectory() / "art", 1, &error)) << error;
  TwoRenderers r(200, 160);
  ASSERT_TRUE(r.ok());
  r.incremental.renderer().setHoldsSlowMotion(true);
  ASSERT_EQ(r.incremental.renderer().slowShift(), 1.0f) << "the steps below move by pixels of a small screen";
  auto piece = runtime.assets().piece("intro_flower_coral");
  ASSERT_TRUE(piece);
  auto back = std::make_shared<rt::Shape>();
  back->fillRect(0, 0, 200, 160, 0x88CCEE);
  runtime.stage().addChild(back);
  std::vector<std::shared_ptr<rt::Bitmap>> bitmaps;
  for (double x : {40.0, 100.0, 150.0}) {
    bitmaps.push_back(std::make_shared<rt::Bitmap>(piece));
    bitmaps.back()->x = x;
    bitmaps.back()->y = 80;
    runtime.stage().addChild(bitmaps.back());
  }
  auto& slow = bitmaps[0];
  auto& fast = bitmaps[1];
  auto& fading = bitmaps[2];
  auto added = std::make_shared<rt::Bitmap>(piece);
  added->x = 60;
  added->y = 40;

  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<rt::Bitmap*> held;   // shown where the frame before showed them
  };
  std::vector<Step> steps = {
      {"first frame", [] {}, {}},
      {"a slow and a fast move", [&] { slow->x += 0.4; fast->x += 6; }, {slow.get()}},
      {"again: 0.8 pixels from where it shows", [&] { slow->x += 0.4; fast->x += 6; }, {slow.get()}},
      {"again: 1.2 pixels away, it is drawn", [&] { slow->x += 0.4; fast->x += 6; }, {}},
  };
  // A slow move is held for SLOW_HOLD_FRAMES frames in a row (drifting 0.8 pixels in all), and
  // drawn on the frame after; each bitmap counts its own frames: one that began to drift half-way
  // is still held then.
  const int half = rt::Renderer::SLOW_HOLD_FRAMES / 2;
  const double drift = 0.8 / rt::Renderer::SLOW_HOLD_FRAMES;
  for (int k = 0; k < rt::Renderer::SLOW_HOLD_FRAMES; ++k)
    if (k < half)
      steps.push_back({"a slow move alone, held", [&] { slow->x += drift; }, {slow.get()}});
    else
      steps.push_back({"two slow moves, held", [&] { slow->x += drift; fast->x += drift; }, {slow.get(), fast.get()}});
  const double late = 1.0 - drift * (rt::Renderer::SLOW_HOLD_FRAMES - half) - 0.02;   // the later one's drift stays under a pixel
  const std::vector<Step> after = {
      {"again: after the frames held in a row it is drawn, the later one still held", [&] { slow->x += 0.05; fast->x += late; }, {fast.get()}},
      {"a slow fade and a slow turn", [&] { fading->alpha -= 0.012; slow->rotation += 0.3; }, {fading.get(), slow.get(), fast.get()}},
      {"nothing: what is held stays held", [] {}, {fading.get(), slow.get(), fast.get()}},
      {"a shape drawn anew: the others stay held", [&] { back->clear(); back->fillRect(0, 0, 200, 160, 0x88CCF0); }, {fading.get(), slow.get(), fast.get()}},
      {"moves and a fade too large to hold", [&] { slow->x += 3; fast->x += 3; fading->alpha -= 0.1; }, {}},
      {"a slow move and a bitmap added: the new one is drawn, the slow one held", [&] { slow->y += 0.3; runtime.stage().addChild(added); }, {slow.get()}},
      {"a slow move", [&] { slow->y += 0.5; }, {slow.get()}},
      {"a move of 3 pixels", [&] { slow->y += 3; }, {}},
      {"a fade of 10 levels and a slow move", [&] { fading->alpha -= 0.04; fast->y += 0.3; }, {fast.get()}},
  };
  steps.insert(steps.end(), after.begin(), after.end());
  // Where each bitmap was last shown.
  struct Place {
    double x, y, rotation, alpha;
  };
  auto placeOf = [](const rt::Bitmap& b) { return Place{b.x, b.y, b.rotation, b.alpha}; };
  auto putAt = [](rt::Bitmap& b, const Place& p) {
    b.x = p.x;
    b.y = p.y;
    b.rotation = p.rotation;
    b.alpha = p.alpha;
  };
  std::vector<rt::Bitmap*> all = {slow.get(), fast.get(), fading.get(), added.get()};
  std::vector<Place> shown;
  shown.reserve(all.size());
  for (rt::Bitmap* b : all) shown.push_back(placeOf(*b));
  for (const Step& s : steps) {
    s.change();
    std::vector<uint8_t> held, expected, now;
    r.incremental.renderer().draw(runtime.stage(), runtime.assets());
    ASSERT_TRUE(r.incremental.renderer().readPixels(held));
    EXPECT_EQ(r.incremental.renderer().lastHeldBack(), s.held.size()) << s.what;
    // The stage as this frame should show it, drawn whole.
    r.full.renderer().draw(runtime.stage(), runtime.assets());
    ASSERT_TRUE(r.full.renderer().readPixels(now));
    std::vector<Place> current;
    current.reserve(all.size());
    for (rt::Bitmap* b : all) current.push_back(placeOf(*b));
    for (size_t k = 0; k < all.size(); ++k)
      if (std::find(s.held.begin(), s.held.end(), all[k]) != s.held.end()) putAt(*all[k], shown[k]);
    r.full.renderer().draw(runtime.stage(), runtime.assets());
    ASSERT_TRUE(r.full.renderer().readPixels(expected));
    for (size_t k = 0; k < all.size(); ++k) {
      putAt(*all[k], current[k]);
      if (std::find(s.held.begin(), s.held.end(), all[k]) == s.held.end()) shown[k] = current[k];
    }
    EXPECT_TRUE(held == expected) << s.what << ": not the picture of the stage as placed";
    if (!s.held.empty()) {
      EXPECT_FALSE(held == now) << s.what << ": nothing was held back";
    }
  }
  runtime.stage().removeChildren();
}

// On a larger screen slow motion is held while it stays within a point of the 540 x 960 screen:
// two pixels at 1080 x 1920. What is held is still exactly the stage as it was shown.
TEST(IncrementalDraw, SlowMotionOnALargerScreenIsHeldWithinAPoint) {
  rt::setLogQuiet(true);
  rt::Runtime runtime;
  std::string error;
  ASSERT_TRUE(runtime.assets().load(rt::assetDirectory() / "art", 1, &error)) << error;
  TwoRenderers r(1080, 1920);
  ASSERT_TRUE(r.ok());
  rt::Renderer& renderer = r.incremental.renderer();
  renderer.setHoldsSlowMotion(true);
  ASSERT_EQ(renderer.slowShift(), 2.0f);
  auto piece = runtime.assets().piece("intro_flower_coral");
  ASSERT_TRUE(piece);
  auto back = std::make_shared<rt::Shape>();
  back->fillRect(0, 0, 1080, 1920, 0x88CCEE);
  runtime.stage().addChild(back);
  auto bitmap = std::make_shared<rt::Bitmap>(piece);
  bitmap->x = 400;
  bitmap->y = 900;
  bitmap->scaleX = bitmap->scaleY = 2;
  runtime.stage().addChild(bitmap);
  std::vector<uint8_t> first, shown, reference;
  renderer.draw(runtime.stage(), runtime.assets());
  ASSERT_TRUE(renderer.readPixels(first));
  bitmap->x += 1.6;
  renderer.draw(runtime.stage(), runtime.assets());
  EXPECT_EQ(renderer.lastHeldBack(), 1u) << "a move of 1.6 pixels was drawn at once";
  ASSERT_TRUE(renderer.readPixels(shown));
  EXPECT_TRUE(shown == first) << "what is held is not the picture as it was shown";
  bitmap->x += 0.8;
  EXPECT_EQ(r.drawAndCompare(runtime), 0u) << "2.4 pixels from where it shows, it is not drawn where it is";
  EXPECT_EQ(renderer.lastHeldBack(), 0u);
  runtime.stage().removeChildren();
}

}   // namespace
