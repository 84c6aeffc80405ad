// The garden scene's artwork against what the background view and the gesture layer rely on: the scenery's
// day and night stops, each prop's rest frames, "click" label and return to rest, the bird's and the house
// visit's clips, children that code moves, and props sitting under their tap regions on every screen shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/art/AssetLibrary.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Clip.hpp"
#include "runtime/display/Stage.hpp"

namespace {

constexpr double SCENERY_WIDTH = 852;

class BackgroundGraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(runtime.assets().load(GADGEL_BUILD_DIR "/assets/art", 1, &error)) << error;
    scenery = runtime.assets().createSymbol("BackgroundGraphics");
    ASSERT_NE(scenery, nullptr);
    runtime.stage().addChild(scenery);
  }

  rt::ClipPtr clip(const std::string& name) {
    auto c = scenery->getChild<rt::Clip>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  rt::Runtime runtime;
  rt::ClipPtr scenery;
};

TEST_F(BackgroundGraphicsTest, NightfallAndDaybreakStopByThemselves) {
  runtime.advanceFrames(10);
  EXPECT_EQ(scenery->currentFrame(), 1u);
  EXPECT_FALSE(scenery->isPlaying());

  scenery->gotoAndPlay(2);
  runtime.advanceFrames(120);
  EXPECT_FALSE(scenery->isPlaying());
  EXPECT_LT(scenery->currentFrame(), 52u) << "the night must hold until the day is called";

  scenery->gotoAndPlay(52);
  runtime.advanceFrames(400);
  EXPECT_FALSE(scenery->isPlaying());
  EXPECT_EQ(scenery->currentFrame(), scenery->totalFrames());

  // Waking in the middle of nightfall starts the day from 52 all the same.
  scenery->gotoAndPlay(2);
  runtime.advanceFrames(20);
  scenery->gotoAndPlay(52);
  runtime.advanceFrames(400);
  EXPECT_EQ(scenery->currentFrame(), scenery->totalFrames());
}

struct PropCase {
  const char* clip;
  uint32_t takesTapWhileBelow;   // the prop reacts to a tap while its frame is below this
};

TEST_F(BackgroundGraphicsTest, PropsRestWhereTapsAreTakenAndComeBackAfterTheirReaction) {
  const PropCase cases[] = {
      {"house_mc", 42}, {"mushroom1_mc", 62}, {"mushroom2_mc", 68}, {"flower1_mc", 81}, {"flower2_mc", 81}};
  for (const PropCase& c : cases) {
    SCOPED_TRACE(c.clip);
    auto prop = clip(c.clip);
    ASSERT_NE(prop, nullptr);
    // At rest, over several seconds, the prop stays on frames that take a tap.
    for (int i = 0; i < 200; ++i) {
      runtime.advanceFrames(1);
      ASSERT_LT(prop->currentFrame(), c.takesTapWhileBelow) << "at rest, frame " << prop->currentFrame();
    }
    const uint32_t click = prop->frameOfLabel("click");
    ASSERT_GE(click, c.takesTapWhileBelow) << "a tap on the reaction's first frame would restart it";
    prop->gotoAndPlay("click");
    // The reaction ignores taps until it has returned to rest by itself.
    uint32_t frames = 0;
    while (prop->currentFrame() >= c.takesTapWhileBelow && frames < 600) {
      runtime.advanceFrames(1);
      ++frames;
    }
    EXPECT_LT(frames, 600u) << "the reaction never comes back to rest";
    EXPECT_GT(frames, 20u) << "the reaction is too short to be seen";
  }
}

TEST_F(BackgroundGraphicsTest, BirdFliesFromItsStoppedFirstFrameAndReturnsThere) {
  auto bird = clip("birdGadgel_mc");
  ASSERT_NE(bird, nullptr);
  runtime.advanceFrames(5);
  EXPECT_EQ(bird->currentFrame(), 1u);
  EXPECT_FALSE(bird->isPlaying());
  EXPECT_EQ(bird->numChildren(), 0u) << "the resting bird is out of sight: it shows only when it flies in";

  bird->gotoAndPlay(1);
  runtime.advanceFrames(30);
  EXPECT_GT(bird->numChildren(), 0u);
  runtime.advanceFrames(600);
  EXPECT_EQ(bird->currentFrame(), 1u);
  EXPECT_FALSE(bird->isPlaying());
}

TEST_F(BackgroundGraphicsTest, HouseVisitClipsPlayFromFrameOneAndEndEmptyBeforeTheRobotReturns) {
  // The robot comes back on the stage 5000 ms (300 frames) after its house scene starts; the code never
  // hides these clips again, so by then each must have stopped with nothing showing.
  for (const char* name : {"gadgel1_mc", "gadgel2_mc", "gadgel3_mc"}) {
    SCOPED_TRACE(name);
    auto c = clip(name);
    ASSERT_NE(c, nullptr);
    c->stop();
    c->gotoAndPlay(1);
  }
  runtime.advanceFrames(60);
  size_t showing = 0;
  for (const char* name : {"gadgel1_mc", "gadgel2_mc", "gadgel3_mc"}) showing += clip(name)->numChildren();
  EXPECT_GT(showing, 0u) << "the little robot is on its way";
  runtime.advanceFrames(240);
  for (const char* name : {"gadgel1_mc", "gadgel2_mc", "gadgel3_mc"}) {
    SCOPED_TRACE(name);
    auto c = clip(name);
    EXPECT_FALSE(c->isPlaying());
    EXPECT_EQ(c->numChildren(), 0u);
  }
}

TEST_F(BackgroundGraphicsTest, CodeMovedChildrenKeepTheirPlaceWhileTheSceneryPlays) {
  // The clouds drift by code and the props may be bobbed by code; the scenery's own keys must not pull
  // them back while night falls or day breaks.
  for (const char* name : {"cloud1", "cloud2", "cloud3", "mushroom1_mc", "flower2_mc", "house_mc"}) {
    SCOPED_TRACE(name);
    auto c = clip(name);
    ASSERT_NE(c, nullptr);
    c->x += 123;
    const double x = c->x, y = c->y;
    scenery->gotoAndPlay(2);
    runtime.advanceFrames(30);
    scenery->gotoAndPlay(52);
    runtime.advanceFrames(30);
    EXPECT_EQ(c->x, x);
    EXPECT_EQ(c->y, y);
  }
}

struct ScreenCase {
  int width, height;
};

TEST_F(BackgroundGraphicsTest, EachPropSitsUnderItsTapRegionOnEveryScreenShape) {
  // The screen fitting and the gesture layer's regions, as the app computes them: the scenery is placed at
  // x = left - (852 - visible width) / 2 and y = top / appScale, and the props' regions are measured from
  // the same offset. A tap at the middle of a region must land on the prop's own drawing.
  const ScreenCase screens[] = {{768, 1136}, {540, 960}, {384, 512}, {1536, 2048}, {1080, 1920}};
  for (const ScreenCase& s : screens) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    const double scale = std::max(s.width / 768.0, s.height / 1136.0);
    const double vx = (s.width - 768 * scale) / 2, vy = (s.height - 1136 * scale) / 2;
    const double top = -vy / scale, left = -vx / scale, right = 768 + vx / scale;
    const double cx = left + (right - left) * 0.5, t = top / scale;
    scenery->x = vx + scale * (left - (SCENERY_WIDTH - (right - left)) * 0.5);
    scenery->y = vy + scale * t;
    scenery->scaleX = scenery->scaleY = scale;
    struct Region {
      const char* prop;
      double x, y, w, h;
    };
    const Region regions[] = {
        {"house_mc", right - 180, t + 230, 180, 250},
        {"mushroom1_mc", cx - 354, t + 720, 166, 170},
        {"mushroom2_mc", cx + 231, t + 675, 96, 114},
        {"flower2_mc", cx + 187, t + 793, 140, 146},
        {"flower1_mc", cx - 310, t + 623, 64, 70},
    };
    for (const Region& r : regions) {
      SCOPED_TRACE(r.prop);
      // Only the prop is left visible: the overlays above it (the night tint, fireflies) are shapes too.
      for (size_t i = 0; i < scenery->numChildren(); ++i) {
        auto& child = scenery->getChildAt(i);
        child->visible = child->name == r.prop;
      }
      const double px = vx + scale * (r.x + r.w / 2), py = vy + scale * (r.y + r.h / 2);
      rt::DisplayObject* hit = runtime.stage().hitTarget(px, py);
      while (hit && hit->name.empty()) hit = hit->parent();
      ASSERT_NE(hit, nullptr);
      EXPECT_EQ(hit->name, r.prop);
    }
  }
}

}   // namespace
