// The info menu and its screens on the whole app: every path through the menu with its screen
// views in order, the state and the HUD at the end; exits taken once even when taps race a slide;
// nothing reaching the garden under any panel; the Credits list's drag, flick, spring and wheel;
// the microphone popup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InfoScene.hpp"
#include "app/model/AppSettings.hpp"
#include "app/model/device/AndroidSettings.hpp"
#include "app/view/CreditsView.hpp"
#include "lib/controls/keyboard/KeyCode.hpp"

namespace {

struct Step {
  const char* control;
  const char* within;   // view key ("" : anywhere)
};

struct Path {
  const char* what;
  std::vector<Step> steps;
  std::vector<std::string> views;   // the screen views after the menu's own
  bool android = true;
};

TEST(InfoMenuPaths, EveryPathSendsItsScreenViewsInOrderAndEndsReadyWithTheHudEnabledOnce) {
  const std::string G = "GADGEL Interaction View";
  const std::vector<Path> paths = {
      {"close from the menu", {{"close_btn", "info"}}, {G}},
      {"How to Play, close", {{"howToPlay_btn", ""}, {"close_btn", "htp"}}, {"How to Play View", G}},
      {"Visit, close", {{"visitGadgel_btn", ""}, {"close_btn", "visitgadgel"}}, {"Visit GADGEL View", G}},
      {"Rate, close", {{"rateApp_btn", ""}, {"close_btn", "rateapp"}}, {"Rate App View", G}},
      {"Credits, close", {{"credits_btn", ""}, {"close_btn", "credits"}}, {"Credits View", G}},
      {"Share (other platforms), close", {{"shareApp_btn", ""}, {"close_btn", "shareapp"}}, {"Share App View", G}, false},
      {"How to Play, back, close", {{"howToPlay_btn", ""}, {"back_mc", "htp"}, {"close_btn", "info"}}, {"How to Play View", G}},
      {"Visit, back, Rate, back, Credits, close",
       {{"visitGadgel_btn", ""}, {"back_mc", "visitgadgel"}, {"rateApp_btn", ""}, {"back_mc", "rateapp"}, {"credits_btn", ""}, {"close_btn", "credits"}},
       {"Visit GADGEL View", "Rate App View", "Credits View", G}},
      {"Share, back, Share again, back, close",
       {{"shareApp_btn", ""}, {"back_mc", "shareapp"}, {"shareApp_btn", ""}, {"back_mc", "shareapp"}, {"close_btn", "info"}},
       {"Share App View", "Share App View", G},
       false},
  };
  for (const Path& p : paths) {
    SCOPED_TRACE(p.what);
    InfoScene s(540, 960);
    ASSERT_TRUE(s.playable());
    AndroidSettings::getInstance().isAndroid = p.android;
    s.openMenu();
    EXPECT_TRUE(AppSettings::getInstance().isPoweredDown);
    s.hudEnables = 0;
    for (size_t i = 0; i < p.steps.size(); ++i) {
      const Step& step = p.steps[i];
      s.tapName(step.control, step.within);
      // Until the very end, the robot stays put: no enabling of the HUD, no ready state.
      if (i + 1 < p.steps.size()) {
        EXPECT_EQ(s.hudEnables, 0) << step.control;
        EXPECT_EQ(s.state(), StateController::STATE_DISABLED);
      }
      s.runtime.advance(InfoScene::SETTLE_MS);
    }
    std::vector<std::string> expected = {"Main Menu View"};
    expected.insert(expected.end(), p.views.begin(), p.views.end());
    EXPECT_EQ(s.screenViews(), expected);
    EXPECT_EQ(s.state(), StateController::STATE_READY);
    EXPECT_EQ(s.hudEnables, 1);
    EXPECT_TRUE(s.hud().isEnabled());
    EXPECT_FALSE(AppSettings::getInstance().isPoweredDown);
    // The microphone opens once the close button's click has been heard out.
    s.runtime.advance(1500);
    EXPECT_FALSE(s.voice().isMicMuted());
    for (const char* key : {"info", "htp", "visitgadgel", "rateapp", "shareapp", "credits"})
      EXPECT_FALSE(ViewManager::getView(key)->hasArtwork()) << key << " is torn down";
    EXPECT_TRUE(s.outbound().empty());
  }
}

TEST(InfoMenuPaths, BackFromAScreenShowsTheMenuAgainAndTheMenuBehindAScreenTakesNoTaps) {
  InfoScene s(540, 960);
  ASSERT_TRUE(s.playable());
  s.openMenu();
  s.tapName("rateApp_btn");
  EXPECT_FALSE(s.menu().enabled());
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_EQ(s.menu().panelX(), PanelView::PANEL_GONE_X);
  // The menu's buttons are off to the left under the screen: a call by hand is ignored too.
  s.tapName("back_mc", "rateapp");
  EXPECT_TRUE(s.menu().enabled());
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_EQ(s.menu().panelX(), 0);
  EXPECT_FALSE(AppSettings::getInstance().isPoweredDown)
      << "the screen's teardown clears it while the menu is still open; the disabled state holds the robot";
  EXPECT_EQ(s.state(), StateController::STATE_DISABLED);
  EXPECT_FALSE(ViewManager::getView("rateapp")->hasArtwork());
}

// ---- mends: exits taken once

TEST(InfoMenuMends, TapsThatRaceASlideAreTakenOnce) {
  InfoScene s(540, 960);
  ASSERT_TRUE(s.playable());
  s.openMenu();
  s.tapName("visitGadgel_btn");
  s.runtime.advance(InfoScene::SETTLE_MS);
  s.hudEnables = 0;
  // Back, then at once close (the screen still stands there): only the back counts.
  const rt::Point close = s.centreOf("close_btn", "visitgadgel");
  s.tapName("back_mc", "visitgadgel");
  s.runtime.advance(100);
  s.runtime.input().pointerDown(close.x, close.y);
  s.runtime.input().pointerUp(close.x, close.y);
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_EQ(s.hudEnables, 0);
  EXPECT_TRUE(s.menu().enabled());
  EXPECT_EQ(s.menu().panelX(), 0) << "the menu came back and nothing took it away";
  EXPECT_TRUE(s.menu().hasArtwork());

  // A screen's close tapped twice: one return to the robot.
  s.tapName("credits_btn");
  s.runtime.advance(InfoScene::SETTLE_MS);
  const rt::Point c = s.centreOf("close_btn", "credits");
  for (int i = 0; i < 2; ++i) {
    s.runtime.input().pointerDown(c.x, c.y);
    s.runtime.input().pointerUp(c.x, c.y);
    s.runtime.advance(50);
  }
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_EQ(s.hudEnables, 1);
  const auto views = s.screenViews();
  EXPECT_EQ(std::count(views.begin(), views.end(), "GADGEL Interaction View"), 1);
  EXPECT_FALSE(s.menu().hasArtwork());

  // Close from the menu while its panel still slides in after a back: the exit wins, once.
  s.openMenu(false);
  s.runtime.advance(350);   // mid-slide: the panel still moving, its close button on the screen
  s.hudEnables = 0;
  ASSERT_TRUE(s.runtime.tweens().isTweening(s.menu().panel().get()));
  s.tapName("close_btn", "info");
  s.tapName("close_btn", "info");
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_EQ(s.hudEnables, 1);
  EXPECT_FALSE(s.menu().hasArtwork());
  EXPECT_FALSE(AppSettings::getInstance().isPoweredDown);
}

// ---- mends: nothing reaches the garden under a panel

TEST(InfoMenuMends, NoTapSwipeOrKeyReachesTheGardenUnderAnyPanel) {
  // Each view brought straight over the live garden (as `open KEY` does), without the HUD's steps.
  for (const char* key : {"info", "htp", "visitgadgel", "rateapp", "shareapp", "credits", "no_mic", "parental_gate"}) {
    SCOPED_TRACE(key);
    InfoScene s(540, 960);
    ASSERT_TRUE(s.playable());
    ASSERT_TRUE(s.settle());
    ViewManager::getView(key)->transitionIn();
    s.runtime.advance(InfoScene::SETTLE_MS);
    s.clearRecords();
    const int64_t counted = s.ratingEvents();
    // The robot's regions (head, chest, hands), the props and the sun, then swipes over them.
    const double cx = s.cx(), t = s.t();
    const std::vector<rt::Point> points = {{cx, 300}, {cx, 775}, {cx - 190, 870}, {cx + 190, 870}, {cx - 270, t + 800}, {cx + 280, t + 730}, {cx - 300, t + 450}};
    for (const rt::Point& p : points) {
      s.tap(p.x, p.y);
      s.runtime.advance(50);
    }
    for (const rt::Point& p : points) {
      s.swipe(p.x, p.y, 1, 0);
      s.swipe(p.x, p.y, -1, 0);
      s.swipe(p.x, p.y, 0, 1);
      s.runtime.advance(50);
    }
    s.key(KeyCode::ARROW_DOWN);
    s.key(KeyCode::ARROW_LEFT);
    s.runtime.advance(500);
    EXPECT_TRUE(s.requests.empty()) << "the robot was asked for something";
    EXPECT_TRUE(s.eventsSinceClear().empty());
    EXPECT_EQ(s.ratingEvents(), counted);
    EXPECT_FALSE(s.gestures().isPoweredDown);
    EXPECT_TRUE(s.outbound().empty());
  }
}

// ---- the Credits list

TEST(InfoCredits, TheListDragsFlicksSpringsBackScrollsByWheelAndStartsAtTheTopOnEachEntry) {
  InfoScene s(540, 960);
  ASSERT_TRUE(s.playable());
  s.openMenu();
  s.tapName("credits_btn");
  s.runtime.advance(InfoScene::SETTLE_MS);
  auto credits = ViewManager::getViewAs<CreditsView>(ViewTypes::CREDITS);
  rt::TouchScroller* sc = credits->scroller();
  ASSERT_TRUE(sc);
  EXPECT_EQ(sc->offset(), 0);
  s.clearRecords();
  EXPECT_GT(sc->maxOffset(), 300) << "the list is taller than its window";
  const rt::Point mid = s.centreOf("scrollPane_mc");
  auto& in = s.runtime.input();
  const double unit = in.unitScale();

  // A slow drag of 200 units moves the list by about as much and stops with the finger.
  in.pointerDown(mid.x, mid.y);
  for (int i = 1; i <= 20; ++i) {
    in.pointerMove(mid.x, mid.y - i * 10 * unit);
    s.runtime.advanceFrames(3);
  }
  s.runtime.advanceFrames(10);
  in.pointerUp(mid.x, mid.y - 200 * unit);
  s.runtime.advanceFrames(60);
  EXPECT_NEAR(sc->offset(), 200, 25);
  const double afterDrag = sc->offset();

  // A flick: a quick stroke, then the list carries on by itself after the finger is gone.
  in.pointerDown(mid.x, mid.y);
  for (int i = 1; i <= 4; ++i) {
    in.pointerMove(mid.x, mid.y - i * 30 * unit);
    s.runtime.advanceFrames(1);
  }
  in.pointerUp(mid.x, mid.y - 120 * unit);
  const double atRelease = sc->offset();
  s.runtime.advanceFrames(30);
  EXPECT_GT(sc->offset(), atRelease + 20) << "inertia";
  s.runtime.advanceFrames(240);
  EXPECT_FALSE(sc->moving());
  EXPECT_GT(sc->offset(), afterDrag);
  EXPECT_LE(sc->offset(), sc->maxOffset());

  // Pulled past the top, it gives way and springs back to 0.
  in.pointerDown(mid.x, mid.y - 200 * unit);
  for (int i = 1; i <= 30; ++i) {
    in.pointerMove(mid.x, mid.y - 200 * unit + i * 40 * unit);
    s.runtime.advanceFrames(2);
  }
  EXPECT_LT(sc->offset(), 0) << "past the top while dragged";
  in.pointerUp(mid.x, mid.y + 1000 * unit);
  s.runtime.advanceFrames(240);
  EXPECT_NEAR(sc->offset(), 0, 0.5);

  // The wheel: three notches down, then far too many up stops at the top.
  in.wheel(mid.x, mid.y, -3);
  s.runtime.advanceFrames(30);
  EXPECT_NEAR(sc->offset(), 3 * rt::TouchScroller::WHEEL_STEP_UNITS, 1);
  in.wheel(mid.x, mid.y, 50);
  s.runtime.advanceFrames(30);
  EXPECT_NEAR(sc->offset(), 0, 0.5);

  // Left further down, back to the menu and in again: the list starts at its top.
  in.wheel(mid.x, mid.y, -6);
  s.runtime.advanceFrames(30);
  EXPECT_GT(sc->offset(), 0);
  s.tapName("back_mc", "credits");
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_FALSE(credits->scroller()) << "removed with the artwork";
  s.tapName("credits_btn");
  s.runtime.advance(InfoScene::SETTLE_MS);
  ASSERT_TRUE(credits->scroller());
  EXPECT_EQ(credits->scroller()->offset(), 0);
  // No stroke on the list was a tap or a swipe for anyone.
  EXPECT_TRUE(s.requests.empty());
  EXPECT_TRUE(s.eventsSinceClear().empty());
  EXPECT_TRUE(s.outbound().empty());
}

TEST(InfoCredits, TheWindowAndEveryButtonFitTheNarrowestPhone) {
  // 1080 x 2340: only design x 122..646 shows. Every control of every screen lies inside the screen.
  InfoScene s(1080, 2340);
  ASSERT_TRUE(s.playable());
  s.openMenu();
  const std::vector<std::pair<const char*, std::vector<const char*>>> screens = {
      {"info", {"close_btn", "howToPlay_btn", "visitGadgel_btn", "rateApp_btn", "shareApp_btn", "credits_btn"}},
      {"htp", {"close_btn", "back_mc", "vexlo_btn"}},
      {"visitgadgel", {"close_btn", "back_mc", "vexlo_btn", "website_btn", "twitter_btn", "facebook_btn"}},
      {"rateapp", {"close_btn", "back_mc", "vexlo_btn", "rateAppNow_btn"}},
      {"shareapp", {"close_btn", "back_mc", "vexlo_btn", "twitter_btn", "facebook_btn", "email_btn"}},
      {"credits", {"close_btn", "back_mc", "vexlo_btn", "nimb_btn", "scrollViewport"}},
      {"parental_gate", {"close_btn", "continue_btn"}},
      {"no_mic", {"continue_btn"}}};
  for (const auto& [key, names] : screens) {
    if (std::string(key) != "info") ViewManager::getView(key)->transitionIn();
    s.runtime.advance(InfoScene::SETTLE_MS);
    for (const char* name : names) {
      rt::DisplayObject* o = s.control(name, key);
      ASSERT_TRUE(o) << key << " " << name;
      const rt::Rect r = rt::drawnBounds(*o);
      EXPECT_GE(r.x, 0) << key << " " << name;
      EXPECT_LE(r.x + r.width, 1080) << key << " " << name;
      EXPECT_GE(r.y, 0) << key << " " << name;
      EXPECT_LE(r.y + r.height, 2340) << key << " " << name;
    }
  }
}

// ---- the microphone popup

TEST(InfoNoMicPopup, ComesInOverTheGardenAndGoesWithoutTouchingStateOrHud) {
  InfoScene s(384, 512);
  ASSERT_TRUE(s.playable());
  ASSERT_TRUE(s.settle());
  const std::string state = s.state();
  const bool hud = s.hud().isEnabled();
  s.hudEnables = 0;
  auto& popup = s.panelView(ViewTypes::NO_MIC);
  popup.transitionIn();
  EXPECT_EQ(s.screenViews(), std::vector<std::string>{"No Microphone Popup View"});
  auto black = popup.graphics()->getChildByName("black_mc");
  ASSERT_TRUE(black);
  EXPECT_EQ(black->alpha, 0);
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_EQ(black->alpha, 1);
  EXPECT_EQ(popup.panelX(), 0);
  const size_t clicks = s.playsOf("sfx_uiclick").size();
  s.tapName("continue_btn", ViewTypes::NO_MIC);
  s.tapName("continue_btn", ViewTypes::NO_MIC);
  EXPECT_EQ(s.playsOf("sfx_uiclick").size(), clicks + 1);
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_FALSE(popup.hasArtwork());
  EXPECT_EQ(s.state(), state);
  EXPECT_EQ(s.hud().isEnabled(), hud);
  EXPECT_EQ(s.hudEnables, 0);
}

}   // namespace
