// The garden as a whole: the start sequence on the clock, every tap region answering a real tap
// on several screen shapes, the robot's sleep and wake-up with the scenery's night and day, and
// the clouds' wrap-around. The app runs with its real artwork on a bare runtime (GardenScene).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GardenScene.hpp"
#include "app/model/AppSettings.hpp"
#include "lib/controls/keyboard/KeyCode.hpp"
#include "runtime/art/AssetLibrary.hpp"

namespace {

using G = GADGEL;

// The clock time (ms) at which the runtime runs frame n: frames fall at n x 1000 / 60, rounded up.
uint32_t frameTime(uint32_t n) { return (n * 1000 + 59) / 60; }

std::vector<std::string> labelsOf(const std::vector<nlohmann::json>& events) {
  std::vector<std::string> out;
  out.reserve(events.size());
  for (const auto& e : events) out.push_back(e.value("label", ""));
  return out;
}

// ---- the start sequence

TEST(GardenStart, IntroEntranceGreetingAndListeningFollowTheClock) {
  GardenScene s(768, 1136);

  // The intro stands for 2 s and one frame, whatever the robot does.
  s.runtime.advance(2016);
  EXPECT_TRUE(s.intro().visible);
  EXPECT_TRUE(s.intro().graphics());
  EXPECT_FALSE(s.background().visible);
  EXPECT_TRUE(s.playsOf("sfx_ambience").empty());
  s.runtime.advance(1);   // frame 121
  ASSERT_EQ(s.runtime.now(), frameTime(121));
  EXPECT_FALSE(s.intro().visible);
  EXPECT_FALSE(s.intro().graphics()) << "the intro's artwork is removed";
  EXPECT_TRUE(s.background().visible);
  EXPECT_TRUE(s.stage().visible);

  // The ambience starts at the intro's end, before the robot is asked to enter.
  ASSERT_EQ(s.playsOf("sfx_ambience"), std::vector<uint32_t>{frameTime(121)});
  ASSERT_EQ(s.requestsOf(G::ENTER), std::vector<uint32_t>{frameTime(121)});
  const auto ambience = std::find_if(s.sounds.begin(), s.sounds.end(), [](auto& x) { return x.key == "sfx_ambience"; });
  EXPECT_LT(ambience->seq, s.requests.front().seq);
  EXPECT_EQ(s.requests.front().id, G::ENTER);
  EXPECT_FALSE(s.gestures().visible);
  EXPECT_FALSE(s.hud().visible);
  EXPECT_TRUE(s.voice().isLiveRecording());
  EXPECT_TRUE(s.voice().isMicMuted()) << "the microphone stays muted through the entrance";

  // The greeting wave begins on the frame at which the entrance clip reaches its last frame.
  ASSERT_EQ(s.robot().activeAnim(), G::ENTER);
  const uint32_t enterFrames = s.robot().activeClip()->totalFrames();
  ASSERT_TRUE(s.advanceUntil([&] { return !s.requestsOf(G::WAVE_LEFT).empty(); }, 20000));
  const uint32_t wave = s.requestsOf(G::WAVE_LEFT).front();
  EXPECT_EQ(wave, frameTime(121 + enterFrames - 1));
  ASSERT_FALSE(s.animEnds.empty());
  EXPECT_EQ(s.animEnds.front(), wave);

  // The gesture layer, the HUD and listening come 4800 ms after the wave began, not earlier.
  s.runtime.advance(wave + 4799 - s.runtime.now());
  EXPECT_FALSE(s.gestures().visible);
  EXPECT_FALSE(s.hud().visible);
  s.runtime.advance(1);
  EXPECT_TRUE(s.gestures().visible);
  EXPECT_TRUE(s.hud().visible);
  EXPECT_TRUE(s.gestures().interactionsEnabled);
  EXPECT_TRUE(s.voice().isLiveRecording());
  EXPECT_FALSE(s.voice().isMicMuted());

  // Much later, after idling and a house visit: still one "App Loaded" and one ambience start.
  s.runtime.advance(15000);
  s.key(KeyCode::ARROW_LEFT);
  s.runtime.advance(12000);
  ASSERT_FALSE(s.requestsOf(G::EXIT).empty()) << "the visit ran";
  std::vector<nlohmann::json> views;
  for (auto& h : s.hits())
    if (h["kind"] == "screenview") views.push_back(h);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0]["screen"], "App Loaded");
  EXPECT_EQ(views[0]["t"], frameTime(121));
  EXPECT_EQ(s.playsOf("sfx_ambience").size(), 1u);
}

// ---- every region, tapped at its centre through the real input path, on several screens

struct Screen {
  int w, h;
};
void PrintTo(const Screen& sc, std::ostream* os) { *os << sc.w << "x" << sc.h; }

class GardenRegions : public ::testing::TestWithParam<Screen> {};

TEST_P(GardenRegions, EachRegionAnswersATapAtItsCentreWithItsEvent) {
  GardenScene s(GetParam().w, GetParam().h, 11);
  ASSERT_TRUE(s.playable());
  const double cx = s.cx(), t = s.t(), right = s.device().right();
  const std::vector<uint32_t> chest = {G::POKE, G::DANCE_BODYPOP, G::DANCE_MONKEY, G::DANCE_NIGHTFEVER,
                                       G::DANCE_ROBOT, G::WAVE_LEFT, G::WAVE_RIGHT, G::HIGHFIVE_LEFT,
                                       G::HIGHFIVE_RIGHT};
  struct Region {
    const char* action;
    const char* label;
    double x, y, w, h;               // the region in design units
    std::vector<uint32_t> allowed;   // what the tap may ask of the robot (empty: nothing)
    const char* sound;               // the prop's sound, if any
  };
  // The sun comes last: it puts the robot to sleep.
  const std::vector<Region> regions = {
      {"Touch Gadgel", "Head Tap", cx - 175, 215, 175, 200, {G::HEADPOKE_CENTER, G::HEADPOKE_LEFT, G::HEADSPIN_LEFT}, ""},
      {"Touch Gadgel", "Head Tap", cx, 215, 175, 200, {G::HEADPOKE_CENTER, G::HEADPOKE_RIGHT, G::HEADSPIN_RIGHT}, ""},
      {"Touch Gadgel", "Hand Tap Left", cx - 245, 760, 110, 220, {G::WAVE_LEFT, G::DANCE_NIGHTFEVER, G::HIGHFIVE_LEFT}, ""},
      {"Touch Gadgel", "Hand Tap Right", cx + 135, 760, 110, 220, {G::WAVE_RIGHT, G::DANCE_ROBOT, G::HIGHFIVE_RIGHT}, ""},
      {"Touch Gadgel", "Chest Tap", cx - 150, 450, 300, 650, chest, ""},
      {"Touch Gadgel", "Shoulder Tap Left", cx - 265, 450, 120, 180, {G::SHOULDER_BUDGE_LEFT, G::DANCE_MONKEY}, ""},
      {"Touch Gadgel", "Shoulder Tap Right", cx + 145, 450, 120, 180, {G::SHOULDER_BUDGE_RIGHT, G::DANCE_MONKEY}, ""},
      {"Background Touch", "House", right - 180, t + 230, 180, 250, {}, "sfx_puff"},
      {"Background Touch", "Left Mushroom", cx - 354, t + 720, 166, 170, {}, "sfx_boing"},
      {"Background Touch", "Right Mushroom", cx + 231, t + 675, 96, 114, {}, "sfx_boing"},
      {"Background Touch", "Left Flower", cx + 187, t + 793, 140, 146, {}, "sfx_boing"},
      {"Background Touch", "Right Flower", cx - 310, t + 623, 64, 70, {}, "sfx_boing"},
      {"Background Touch", "Trees", cx - 426, t + 375, 225, 164, {G::BIRD}, ""},
      {"Background Touch", "Sun/Moon", cx - 290, t + 50, 118, 118, {G::POWER_DOWN}, "sfx_hibernate"},
  };
  int64_t counted = s.ratingEvents();
  const int64_t before = counted;
  for (const Region& r : regions) {
    SCOPED_TRACE(std::string(r.label) + " at x " + std::to_string(r.x));
    ASSERT_TRUE(s.settle());
    const double px = r.x + r.w / 2, py = r.y + r.h / 2;
    ASSERT_TRUE(s.onScreen(px, py));
    s.clearRecords();
    s.tap(px, py);
    const auto events = s.eventsSinceClear();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["category"], "Gadgel Interaction");
    EXPECT_EQ(events[0]["action"], r.action);
    EXPECT_EQ(events[0]["label"], r.label);
    EXPECT_EQ(s.ratingEvents(), ++counted);
    if (r.allowed.empty()) {
      EXPECT_TRUE(s.requests.empty());
    } else {
      ASSERT_EQ(s.requests.size(), 1u);
      EXPECT_NE(std::find(r.allowed.begin(), r.allowed.end(), s.requests[0].id), r.allowed.end())
          << "asked for " << s.requests[0].id;
    }
    if (*r.sound) {
      EXPECT_EQ(s.playsOf(r.sound).size(), 1u);
    }
  }
  // The rating prompt keeps its count on disk as well.
  std::ifstream in(s.dir / rt::RatePrompt::FILE_NAME);
  const nlohmann::json file = nlohmann::json::parse(in);
  EXPECT_EQ(file["significantEvents"], before + static_cast<int64_t>(regions.size()));
}

INSTANTIATE_TEST_SUITE_P(Screens, GardenRegions,
                         ::testing::Values(Screen{768, 1136}, Screen{540, 960}, Screen{384, 512}, Screen{1536, 2048}),
                         [](const auto& p) { return std::to_string(p.param.w) + "x" + std::to_string(p.param.h); });

// ---- sleep and wake-up

struct SleepCase {
  const char* name;
  std::function<void(GardenScene&)> sleep;
  std::vector<std::string> sleepLabels;   // the events the sleeping gesture sends
  int64_t sleepCounts;                    // rating-prompt events it counts
  std::function<void(GardenScene&)> wake;
};
void PrintTo(const SleepCase& c, std::ostream* os) { *os << c.name; }

class GardenSleep : public ::testing::TestWithParam<SleepCase> {};

TEST_P(GardenSleep, SleepsIgnoresInputForTwoSecondsThenTheFirstInputOnlyWakes) {
  const SleepCase& c = GetParam();
  GardenScene s(768, 1136, 5);
  ASSERT_TRUE(s.playable());
  ASSERT_TRUE(s.settle());
  s.clearRecords();
  const int64_t counted = s.ratingEvents();
  const uint32_t slept = s.runtime.now();

  c.sleep(s);
  EXPECT_EQ(labelsOf(s.eventsSinceClear()), c.sleepLabels);
  EXPECT_EQ(s.ratingEvents(), counted + c.sleepCounts);
  EXPECT_TRUE(s.gestures().isPoweredDown);
  EXPECT_TRUE(AppSettings::getInstance().isPoweredDown);
  EXPECT_FALSE(s.gestures().interactionsEnabled);
  EXPECT_EQ(s.requestsOf(G::POWER_DOWN), std::vector<uint32_t>{slept});
  EXPECT_EQ(s.background().scenery()->currentFrame(), 2u) << "night falls from frame 2";
  EXPECT_TRUE(s.voice().isMicMuted());
  EXPECT_FALSE(s.hud().isEnabled());

  // Snoring 1000 ms after falling asleep.
  s.runtime.advance(999);
  EXPECT_TRUE(s.playsOf("sfx_snoring").empty());
  s.runtime.advance(1);
  EXPECT_EQ(s.playsOf("sfx_snoring"), std::vector<uint32_t>{slept + 1000});

  // Up to 2000 ms nothing is taken: not a tap on the chest, not a swipe, not the sleep key.
  s.runtime.advance(slept + 1999 - s.runtime.now());
  const size_t eventsAsleep = s.eventsSinceClear().size();
  const size_t requestsAsleep = s.requests.size();
  s.tap(s.cx(), 775);
  s.swipe(s.cx(), 775, 0, -1);
  s.key(KeyCode::ARROW_DOWN);
  EXPECT_EQ(s.eventsSinceClear().size(), eventsAsleep);
  EXPECT_EQ(s.requests.size(), requestsAsleep);
  EXPECT_TRUE(s.gestures().isPoweredDown);
  s.runtime.advance(1);
  EXPECT_TRUE(s.gestures().interactionsEnabled);
  EXPECT_TRUE(s.gestures().isPoweredDown);

  // The first input then only wakes the robot: no event, no count, no animation of its own.
  s.runtime.advance(500);
  const uint32_t woke = s.runtime.now();
  const int64_t countedAsleep = s.ratingEvents();
  c.wake(s);
  EXPECT_EQ(s.eventsSinceClear().size(), eventsAsleep);
  EXPECT_EQ(s.ratingEvents(), countedAsleep);
  EXPECT_FALSE(s.gestures().isPoweredDown);
  EXPECT_FALSE(AppSettings::getInstance().isPoweredDown);
  EXPECT_EQ(s.background().scenery()->currentFrame(), 52u) << "day returns from frame 52";
  EXPECT_TRUE(s.gestures().interactionsEnabled) << "the HUD's enable takes input again at once";
  EXPECT_TRUE(s.hud().isEnabled());
  EXPECT_FALSE(s.voice().isMicMuted());
  bool snoringStopped = false;
  for (auto& x : s.sounds) snoringStopped |= x.op == "stop" && x.key == "sfx_snoring" && x.t == woke;
  EXPECT_TRUE(snoringStopped);
  EXPECT_EQ(s.requests.size(), requestsAsleep);

  // STILL 300 ms after waking.
  s.runtime.advance(299);
  EXPECT_TRUE(s.requestsOf(G::STILL).empty());
  s.runtime.advance(1);
  EXPECT_EQ(s.requestsOf(G::STILL), std::vector<uint32_t>{woke + 300});

  // Awake: the next tap is an ordinary one again.
  ASSERT_TRUE(s.settle());
  s.tap(s.cx(), 775);
  ASSERT_FALSE(s.eventsSinceClear().empty());
  EXPECT_EQ(s.eventsSinceClear().back()["label"], "Chest Tap");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, GardenSleep,
    ::testing::Values(
        SleepCase{"SunTapThenChestTap", [](GardenScene& s) { s.tap(s.cx() - 231, s.t() + 109); }, {"Sun/Moon"}, 1, [](GardenScene& s) { s.tap(s.cx(), 775); }},
        SleepCase{"DownSwipeThenUpSwipe", [](GardenScene& s) { s.swipe(s.cx(), 775, 0, 1); }, {"Power Down"}, 0, [](GardenScene& s) { s.swipe(s.cx(), 775, 0, -1); }},
        SleepCase{"KeyDownThenHouseTap", [](GardenScene& s) { s.key(KeyCode::ARROW_DOWN); }, {}, 0, [](GardenScene& s) {
                    const uint32_t count = s.gestures().homeClickCount();
                    s.tap(s.device().right() - 90, s.t() + 355);
                    EXPECT_EQ(s.gestures().homeClickCount(), count) << "the waking tap is no house tap"; }}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- clouds

TEST(GardenClouds, ACloudPastTheRightEdgeComesBackOnTheLeftOpaqueAtANewHeight) {
  GardenScene s(540, 960, 21);
  s.runtime.advance(2100);   // the scenery is built at the intro's end
  BackgroundView& bg = s.background();
  ASSERT_EQ(bg.clouds().size(), 3u);
  const double left = s.device().left(), right = s.device().right();
  for (size_t i = 0; i < bg.clouds().size(); ++i) {
    SCOPED_TRACE("cloud " + std::to_string(i + 1));
    rt::DisplayObject& cloud = *bg.clouds()[i];
    std::set<double> heights;
    for (int round = 0; round < 40; ++round) {
      // Between jumps a cloud drifts right at its own speed and never moves vertically.
      const double dir = bg.cloudDirection(i);
      ASSERT_GE(dir, 1.0);
      ASSERT_LT(dir, 2.0);
      const double x0 = cloud.x, y0 = cloud.y;
      s.runtime.advanceFrames(3);
      if (cloud.x > x0) {
        EXPECT_NEAR(cloud.x - x0, 3 * dir * 0.5, 1e-9);
        EXPECT_EQ(cloud.y, y0);
      }
      // Just short of right + 50: the next step takes it past the edge.
      cloud.x = right + 50 - 0.25;
      cloud.alpha = 0.3;
      s.runtime.advanceFrames(1);
      EXPECT_DOUBLE_EQ(cloud.x, left - cloud.width() - 20);
      EXPECT_EQ(cloud.alpha, 1.0);
      EXPECT_GE(cloud.y, -20);
      EXPECT_LE(cloud.y, 179);
      EXPECT_EQ(cloud.y, std::floor(cloud.y)) << "a whole number";
      heights.insert(cloud.y);
    }
    EXPECT_GE(heights.size(), 10u) << "each jump draws a new height";
  }
}

}   // namespace
