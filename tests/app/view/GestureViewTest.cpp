// The gesture layer in the running app: where regions overlap, the high five's slap, swipes in
// every direction, the keyboard shortcuts and the house visit with its counter. Taps given in
// design units go straight to onTap; the rest goes through the runtime's input path.
#include "app/view/GestureView.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../scenarios/GardenScene.hpp"
#include "app/model/AppSettings.hpp"
#include "lib/controls/keyboard/KeyCode.hpp"

namespace {

using G = GADGEL;
using Ids = std::vector<uint32_t>;

const Ids CHEST = {G::POKE, G::DANCE_BODYPOP, G::DANCE_MONKEY, G::DANCE_NIGHTFEVER, G::DANCE_ROBOT,
                   G::WAVE_LEFT, G::WAVE_RIGHT, G::HIGHFIVE_LEFT, G::HIGHFIVE_RIGHT};

bool contains(const Ids& ids, uint32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

std::vector<std::string> labelsOf(const std::vector<nlohmann::json>& events) {
  std::vector<std::string> out;
  out.reserve(events.size());
  for (const auto& e : events) out.push_back(e.value("label", ""));
  return out;
}

// ---- overlapping regions and the two halves of the head

TEST(GestureView, WhereRegionsOverlapEveryRegionReportsAndTheLastTestedDecides) {
  GardenScene s(768, 1136, 3);
  ASSERT_TRUE(s.playable());
  const double cx = s.cx();
  struct Case {
    const char* name;
    double x, y;
    std::vector<std::string> labels;   // "Touch Gadgel" events, in order
    Ids picksFrom;                     // the list that decides
    Ids loser;                         // a list that must not be the one picked from
  };
  const Case cases[] = {
      {"chest and left shoulder", cx - 147.5, 540, {"Chest Tap", "Shoulder Tap Left"}, {G::SHOULDER_BUDGE_LEFT, G::DANCE_MONKEY}, CHEST},
      {"chest and right shoulder", cx + 147.5, 540, {"Chest Tap", "Shoulder Tap Right"}, {G::SHOULDER_BUDGE_RIGHT, G::DANCE_MONKEY}, CHEST},
      {"left hand and chest", cx - 142.5, 870, {"Hand Tap Left", "Chest Tap"}, CHEST, {G::WAVE_LEFT, G::DANCE_NIGHTFEVER, G::HIGHFIVE_LEFT}},
      {"right hand and chest", cx + 142.5, 870, {"Hand Tap Right", "Chest Tap"}, CHEST, {G::WAVE_RIGHT, G::DANCE_ROBOT, G::HIGHFIVE_RIGHT}},
      {"left half of the head", cx - 0.5, 300, {"Head Tap"}, {G::HEADPOKE_CENTER, G::HEADPOKE_LEFT, G::HEADSPIN_LEFT}, {G::HEADPOKE_CENTER, G::HEADPOKE_RIGHT, G::HEADSPIN_RIGHT}},
      {"right half of the head, on its edge", cx, 300, {"Head Tap"}, {G::HEADPOKE_CENTER, G::HEADPOKE_RIGHT, G::HEADSPIN_RIGHT}, {G::HEADPOKE_CENTER, G::HEADPOKE_LEFT, G::HEADSPIN_LEFT}},
      {"between head and chest", cx, 432, {}, {}, {}},
      {"below the chest", cx, 1100, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ids picks;
    for (int i = 0; i < 10; ++i) {
      ASSERT_TRUE(s.settle());
      s.clearRecords();
      const int64_t counted = s.ratingEvents();
      s.gestures().onTap(c.x, c.y);
      const auto events = s.eventsSinceClear();
      ASSERT_EQ(labelsOf(events), c.labels);
      for (const auto& e : events) EXPECT_EQ(e["action"], "Touch Gadgel");
      EXPECT_EQ(s.ratingEvents(), counted + static_cast<int64_t>(c.labels.size())) << "one count per region";
      for (const auto& r : s.requests) picks.push_back(r.id);
      EXPECT_EQ(s.gestures().interactionsEnabled, c.labels.empty()) << "a request disables input";
    }
    if (c.picksFrom.empty()) {
      EXPECT_TRUE(picks.empty());
      continue;
    }
    ASSERT_EQ(picks.size(), 10u);
    for (uint32_t p : picks) EXPECT_TRUE(contains(c.picksFrom, p)) << "picked " << p;
    EXPECT_TRUE(std::any_of(picks.begin(), picks.end(), [&](uint32_t p) { return !contains(c.loser, p); }))
        << "every pick also fits the list that should have lost";
  }
}

// ---- the high five

TEST(GestureView, TheFirstTapAfterAHighFiveIsTheSlapWhenAndWhereverItComes) {
  GardenScene s(768, 1136, 4);
  ASSERT_TRUE(s.playable());
  ASSERT_TRUE(s.settle());
  int slaps = 0;
  EventController::getInstance().highFiveSignal.add([&] { ++slaps; });
  EventController::getInstance().playGADGELAnimation.dispatch(G::HIGHFIVE_LEFT);
  ASSERT_TRUE(s.gestures().highFivePending());
  s.clearRecords();

  // A swipe is no answer: it does what it always does and the high five still waits.
  s.swipe(s.cx(), 775, 0, -1);
  EXPECT_EQ(labelsOf(s.eventsSinceClear()), std::vector<std::string>{"Yay"});
  EXPECT_TRUE(s.gestures().highFivePending());
  EXPECT_EQ(slaps, 0);

  // Long after the high five is over, with input disabled, a tap in no region is still the slap.
  s.runtime.advance(15000);
  s.gestures().disableInteractions();
  const int64_t counted = s.ratingEvents();
  const size_t requests = s.requests.size();
  s.tap(s.device().left() + 5, 1120);
  EXPECT_EQ(slaps, 1);
  EXPECT_FALSE(s.gestures().highFivePending());
  // Only once: the next tap on the chest meets the disabled layer and does nothing.
  s.tap(s.cx(), 775);
  EXPECT_EQ(slaps, 1);
  EXPECT_EQ(labelsOf(s.eventsSinceClear()), std::vector<std::string>{"Yay"});
  EXPECT_EQ(s.ratingEvents(), counted);
  EXPECT_EQ(s.requests.size(), requests);
}

// ---- swipes

TEST(GestureView, SwipesInEveryDirectionSendTheirEventAndRequestAndCountNothing) {
  GardenScene s(384, 512, 8);
  ASSERT_TRUE(s.playable());
  const double cx = s.cx();
  struct Case {
    const char* name;
    double x, y;   // where the stroke begins, in design units
    int dx, dy;
    const char* label;
    uint32_t request;
    bool keepsInput;   // head spins and cheers leave input and the HUD alone
  };
  const Case cases[] = {
      {"left on the head", cx - 100, 300, -1, 0, "Headspin", G::HEADSPIN_LEFT, true},
      {"right on the head", cx + 100, 300, 1, 0, "Headspin", G::HEADSPIN_RIGHT, true},
      {"up", cx, 775, 0, -1, "Yay", G::YAY, true},
      {"right off the head", cx, 775, 1, 0, "Visit House", G::EXIT, false},
      {"down", cx, 775, 0, 1, "Power Down", G::POWER_DOWN, false},
  };
  const int64_t counted = s.ratingEvents();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(s.settle());
    s.clearRecords();
    s.swipe(c.x, c.y, c.dx, c.dy);
    const auto events = s.eventsSinceClear();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["category"], "Gadgel Interaction");
    EXPECT_EQ(events[0]["action"], "Swipe Gesture");
    EXPECT_EQ(events[0]["label"], c.label);
    ASSERT_FALSE(s.requests.empty());
    EXPECT_EQ(s.requests[0].id, c.request);
    EXPECT_EQ(s.gestures().interactionsEnabled, c.keepsInput);
    EXPECT_EQ(s.hud().isEnabled(), c.keepsInput);
  }
  EXPECT_EQ(s.ratingEvents(), counted) << "swipes count no rating-prompt events";
  EXPECT_TRUE(s.gestures().isPoweredDown);
}

TEST(GestureView, LeftSwipesOffTheHeadDanceAndTwoInARowDiffer) {
  GardenScene s(768, 1136, 9);
  ASSERT_TRUE(s.playable());
  const std::map<std::string, uint32_t> dances = {{"Play Body Pop Dance", G::DANCE_BODYPOP},
                                                  {"Play Monkey Dance", G::DANCE_MONKEY},
                                                  {"Play Nigth Fever Dance", G::DANCE_NIGHTFEVER},
                                                  {"Play Robot Dance", G::DANCE_ROBOT}};
  std::vector<uint32_t> danced;
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(s.settle(30000));
    s.clearRecords();
    s.swipe(s.cx(), 775, -1, 0);
    const auto events = s.eventsSinceClear();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["action"], "Swipe Gesture");
    ASSERT_EQ(dances.count(events[0]["label"]), 1u) << events[0]["label"];
    ASSERT_EQ(s.requests.size(), 1u);
    EXPECT_EQ(s.requests[0].id, dances.at(events[0]["label"])) << "the event names the dance requested";
    EXPECT_FALSE(s.gestures().interactionsEnabled);
    EXPECT_FALSE(s.hud().isEnabled());
    danced.push_back(s.requests[0].id);
  }
  for (size_t i = 1; i < danced.size(); ++i) EXPECT_NE(danced[i], danced[i - 1]) << "dance " << i;
  EXPECT_GE(std::set<uint32_t>(danced.begin(), danced.end()).size(), 3u);
  // The dance's end gives input and the HUD back.
  ASSERT_TRUE(s.settle(30000));
  EXPECT_TRUE(s.hud().isEnabled());

  // Horizontal wins over vertical: a stroke reported both right and down visits the house.
  s.clearRecords();
  s.gestures().onSwipe(1, 1, s.cx(), 775);
  EXPECT_EQ(labelsOf(s.eventsSinceClear()), std::vector<std::string>{"Visit House"});
  EXPECT_FALSE(s.gestures().isPoweredDown);
}

// ---- the keyboard shortcuts

TEST(GestureView, ArrowDownSleepsAndArrowLeftVisitsOnlyWhileTheLayerTakesInput) {
  GardenScene s(768, 1136, 6);
  // Before the layer is shown (during the intro, then during the greeting) the keys do nothing.
  for (uint32_t at : {1000u, 6000u}) {
    s.runtime.advance(at - s.runtime.now());
    s.key(KeyCode::ARROW_DOWN);
    s.key(KeyCode::ARROW_LEFT);
    EXPECT_FALSE(AppSettings::getInstance().isPoweredDown) << at;
    EXPECT_TRUE(s.requestsOf(G::EXIT).empty()) << at;
    EXPECT_TRUE(s.requestsOf(G::POWER_DOWN).empty()) << at;
  }
  ASSERT_TRUE(s.playable());
  ASSERT_TRUE(s.settle());

  // While a prop's tap holds input back, the keys do nothing either.
  s.clearRecords();
  s.gestures().onTap(s.cx() - 271, s.t() + 805);   // the first mushroom: input back after 500 ms
  ASSERT_FALSE(s.gestures().interactionsEnabled);
  s.key(KeyCode::ARROW_DOWN);
  s.key(KeyCode::ARROW_LEFT);
  EXPECT_TRUE(s.requests.empty());
  s.runtime.advance(500);
  ASSERT_TRUE(s.gestures().interactionsEnabled);

  // Other keys do nothing; the shortcuts send no events.
  const size_t events = s.eventsSinceClear().size();
  for (uint32_t other : {KeyCode::ARROW_UP, KeyCode::ARROW_RIGHT, KeyCode::SPACE, KeyCode::A}) s.key(other);
  EXPECT_TRUE(s.requests.empty());
  EXPECT_TRUE(s.gestures().interactionsEnabled);

  s.key(KeyCode::ARROW_LEFT);
  EXPECT_EQ(s.requestsOf(G::EXIT), std::vector<uint32_t>{s.runtime.now()});
  EXPECT_FALSE(s.gestures().interactionsEnabled);
  ASSERT_TRUE(s.settle());
  s.key(KeyCode::ARROW_DOWN);
  EXPECT_EQ(s.requestsOf(G::POWER_DOWN), std::vector<uint32_t>{s.runtime.now()});
  EXPECT_TRUE(s.gestures().isPoweredDown);
  EXPECT_EQ(s.eventsSinceClear().size(), events);
}

// ---- the house

TEST(GestureView, EverySixthHouseTapStartsAVisitOnItsSchedule) {
  GardenScene s(540, 960, 12);
  ASSERT_TRUE(s.playable());
  const double hx = s.device().right() - 90, hy = s.t() + 355;
  for (int visit = 1; visit <= 2; ++visit) {
    SCOPED_TRACE("visit " + std::to_string(visit));
    // Five taps on the house play it; a tap on the chest in between does not reset the count.
    for (int i = 1; i <= 5; ++i) {
      ASSERT_TRUE(s.settle());
      s.clearRecords();
      s.tap(hx, hy);
      EXPECT_EQ(labelsOf(s.eventsSinceClear()), std::vector<std::string>{"House"});
      EXPECT_EQ(s.gestures().homeClickCount(), static_cast<uint32_t>(i));
      if (i == 3) {
        ASSERT_TRUE(s.settle());
        s.tap(s.cx(), 775);
      }
    }
    ASSERT_TRUE(s.settle());
    s.clearRecords();
    const int64_t counted = s.ratingEvents();
    const uint32_t at = s.runtime.now();
    s.tap(hx, hy);   // the sixth
    EXPECT_TRUE(s.eventsSinceClear().empty()) << "the visit sends no event";
    EXPECT_EQ(s.ratingEvents(), counted);
    EXPECT_EQ(s.gestures().homeClickCount(), 0u);
    EXPECT_EQ(s.requestsOf(G::EXIT), std::vector<uint32_t>{at});
    EXPECT_TRUE(s.playsOf("sfx_puff").empty()) << "no house animation";
    EXPECT_FALSE(s.gestures().interactionsEnabled);
    EXPECT_FALSE(s.hud().isEnabled());

    // The robot is seen at its house 2000 ms later, comes back at 7000 ms, input returns at 8000 ms.
    auto home = s.background().scenery()->getChildByName("gadgel1_mc");
    ASSERT_TRUE(home);
    s.runtime.advance(1999);
    EXPECT_TRUE(s.playsOf("sfx_weee").empty());
    s.runtime.advance(1);
    EXPECT_EQ(s.playsOf("sfx_weee"), std::vector<uint32_t>{at + 2000});
    EXPECT_TRUE(home->visible);
    s.runtime.advance(at + 7000 - s.runtime.now());
    EXPECT_EQ(s.requestsOf(G::ENTER), std::vector<uint32_t>{at + 7000});
    s.runtime.advance(999);
    EXPECT_FALSE(s.gestures().interactionsEnabled);
    s.tap(hx, hy);   // taken by nobody while the robot is away
    EXPECT_EQ(s.gestures().homeClickCount(), 0u);
    s.runtime.advance(1);
    EXPECT_TRUE(s.gestures().interactionsEnabled);
    EXPECT_TRUE(s.hud().isEnabled());
    EXPECT_TRUE(s.eventsSinceClear().empty());
  }
}

}   // namespace
