// The HUD in the running app: the buttons' places and sizes on several screens, their slides, the
// dimming, each button's steps in order, the rosette across a restart, and the microphone rules:
// never open while the robot's own voice sounds, restored as it was after the background, and
// the garden's gestures at rest under the information menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GardenScene.hpp"
#include "WhackGame.hpp"
#include "app/GadgelSessionApp.hpp"
#include "app/controller/SoundAnimationController.hpp"
#include "app/model/SoundTypes.hpp"
#include "app/model/datastore/LocalStorage.hpp"
#include "lib/controls/keyboard/KeyCode.hpp"
#include "lib/sound/SoundManager.hpp"
#include "lib/timing/TimeOut.hpp"
#include "runtime/backend/sim/SimMicSource.hpp"
#include "runtime/display/DisplayQuery.hpp"
#include "support/RunSession.hpp"
#include "support/SessionOutputs.hpp"

namespace {

namespace fs = std::filesystem;

struct Screen {
  int w, h;
};
std::ostream& operator<<(std::ostream& o, const Screen& s) { return o << s.w << "x" << s.h; }

const char* const BUTTONS[] = {HUDView::INFO, HUDView::SOUNDBOARD, HUDView::GAME};
const double FROM_RIGHT[] = {90, 200, 310};

rt::DisplayObject& buttonOf(GardenScene& scene, const char* name) {
  return *scene.hud().artwork()->getChildByName(name);
}

// Brings the scene to the HUD at rest with the microphone open.
void hudAtRest(GardenScene& scene) {
  ASSERT_TRUE(scene.playable());
  ASSERT_TRUE(scene.advanceUntil([&] { return !scene.voice().isMicMuted(); }, 5000));
  scene.runtime.advance(1200);   // the last button has landed
  ASSERT_TRUE(scene.hud().isBuilt());
}

class HudOnScreen : public ::testing::TestWithParam<Screen> {};

TEST_P(HudOnScreen, ButtonsRestAtTheirPlacesBigEnoughAndApartAndTakeTheirTaps) {
  GardenScene scene(GetParam().w, GetParam().h);
  hudAtRest(scene);
  const DeviceSettings& d = scene.device();
  std::vector<rt::Rect> design;
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(BUTTONS[i]);
    rt::DisplayObject& b = buttonOf(scene, BUTTONS[i]);
    EXPECT_NEAR(b.x, d.right() - FROM_RIGHT[i], 1e-9);
    EXPECT_NEAR(b.y, d.top() + 70, 1e-9);
    // In design units, as the child's finger meets it; whole on the visible area.
    const rt::Rect s = rt::drawnBounds(b);
    const rt::Rect r{(s.x - d.stageX()) / d.appScale(), (s.y - d.stageY()) / d.appScale(), s.width / d.appScale(),
                     s.height / d.appScale()};
    EXPECT_GE(r.width, 90 - 1e-9);
    EXPECT_GE(r.height, 90 - 1e-9);
    EXPECT_GE(r.x, d.left());
    EXPECT_LE(r.x + r.width, d.right());
    EXPECT_GE(r.y, d.top());
    design.push_back(r);
    // A tap at its centre reaches the button itself, rosette or not.
    const double cx = s.x + s.width / 2, cy = s.y + s.height / 2;
    rt::DisplayObject* hit = scene.runtime.stage().hitTarget(cx, cy);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name, BUTTONS[i]);
  }
  // Right to left, at least 20 units between neighbours.
  EXPECT_GE(design[0].x - (design[1].x + design[1].width), 20 - 1e-9);
  EXPECT_GE(design[1].x - (design[2].x + design[2].width), 20 - 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Screens, HudOnScreen,
                         ::testing::Values(Screen{768, 1136}, Screen{540, 960}, Screen{384, 512}, Screen{1536, 2048},
                                           Screen{1080, 2340}));

TEST(Hud, SlidesInOneAfterAnotherAndOutAndRestartsFromAbove) {
  GardenScene scene(768, 1136);
  hudAtRest(scene);
  HUDView& hud = scene.hud();
  const double rest = scene.device().top() + 70, parked = scene.device().top() - 150;
  auto ys = [&] {
    std::vector<double> out;
    for (const char* n : BUTTONS) out.push_back(buttonOf(scene, n).y);
    return out;
  };
  auto at = [&](uint32_t t0, uint32_t ms) { scene.runtime.runUntil(t0 + ms); };

  // Out: 0.3 s with a back ease-in, the first two after 0.2 s, the game button after 0.4 s.
  uint32_t t0 = scene.runtime.now();
  hud.transitionOut();
  at(t0, 190);
  EXPECT_EQ(ys(), (std::vector<double>{rest, rest, rest}));
  at(t0, 520);
  EXPECT_EQ(ys()[0], parked);
  EXPECT_EQ(ys()[1], parked);
  EXPECT_NE(ys()[2], parked);
  at(t0, 720);
  EXPECT_EQ(ys(), (std::vector<double>{parked, parked, parked}));
  EXPECT_TRUE(hud.visible);   // the view itself stays shown

  // In: 0.5 s with a back ease-out, after 0, 0.3 and 0.6 s.
  t0 = scene.runtime.now();
  hud.transitionIn();
  at(t0, 290);
  EXPECT_NE(ys()[0], parked);
  EXPECT_EQ(ys()[1], parked);
  EXPECT_EQ(ys()[2], parked);
  at(t0, 520);
  EXPECT_EQ(ys()[0], rest);
  EXPECT_NE(ys()[1], parked);
  EXPECT_EQ(ys()[2], parked);
  at(t0, 1120);
  EXPECT_EQ(ys(), (std::vector<double>{rest, rest, rest}));

  // Coming in while still going out starts again from the parked height.
  t0 = scene.runtime.now();
  hud.transitionOut();
  at(t0, 350);
  hud.transitionIn();
  EXPECT_EQ(ys(), (std::vector<double>{parked, parked, parked}));
  at(t0, 350 + 1120);
  EXPECT_EQ(ys(), (std::vector<double>{rest, rest, rest}));
}

TEST(Hud, DisabledItIsDimTakesNoTapsAndTheMicrophoneIsMuted) {
  GardenScene scene(540, 960);
  hudAtRest(scene);
  HUDView& hud = scene.hud();
  hud.disableHUD();
  EXPECT_TRUE(scene.voice().isMicMuted());
  EXPECT_FALSE(hud.isEnabled());
  scene.runtime.advance(300);
  EXPECT_DOUBLE_EQ(hud.artwork()->alpha, 0.5);
  scene.clearRecords();
  const std::string stateBefore = scene.state();
  for (const char* n : BUTTONS) {
    const rt::Rect s = rt::drawnBounds(buttonOf(scene, n));
    scene.runtime.input().pointerDown(s.x + s.width / 2, s.y + s.height / 2);
    scene.runtime.input().pointerUp(s.x + s.width / 2, s.y + s.height / 2);
  }
  scene.runtime.advance(2000);
  EXPECT_TRUE(scene.requests.empty());
  EXPECT_TRUE(scene.playsOf(SoundTypes::SFX_UICLICK).empty());
  EXPECT_FALSE(ViewManager::getView(ViewTypes::INFO)->visible);
  EXPECT_EQ(scene.state(), stateBefore);
  hud.enableHUD();
  scene.runtime.advance(300);
  EXPECT_DOUBLE_EQ(hud.artwork()->alpha, 1);
  EXPECT_TRUE(hud.isEnabled());
}

TEST(Hud, SleepSendsItOutDisabledAndWakingBringsItBackEnabled) {
  GardenScene scene(384, 512);
  hudAtRest(scene);
  LocalStorage::getInstance().saveFile.hideRosette = true;   // the game was opened in an earlier run
  scene.key(KeyCode::ARROW_DOWN);
  scene.runtime.advance(1500);
  for (const char* n : BUTTONS) EXPECT_EQ(buttonOf(scene, n).y, scene.device().top() - 150) << n;
  EXPECT_FALSE(scene.hud().isEnabled());
  EXPECT_DOUBLE_EQ(scene.hud().artwork()->alpha, 0.5);
  EXPECT_TRUE(scene.hud().rosetteVisible());
  scene.runtime.advance(1000);   // taps count again 2 s after the robot fell asleep
  scene.tap(scene.cx(), 775);    // any tap wakes it
  scene.runtime.advance(1500);
  for (const char* n : BUTTONS) EXPECT_EQ(buttonOf(scene, n).y, scene.device().top() + 70) << n;
  EXPECT_TRUE(scene.hud().isEnabled());
  EXPECT_DOUBLE_EQ(scene.hud().artwork()->alpha, 1);
  EXPECT_FALSE(scene.hud().rosetteVisible());
}

// What the app looked like when a request went out, to check the order of a button's steps.
struct AtRequest {
  uint32_t id = 0;
  bool micMuted = false, liveListening = false, hudEnabled = true, gestures = true, clicked = false, infoShown = false;
};

TEST(Hud, EachButtonRunsItsStepsInOrder) {
  struct Case {
    const char* button;
    uint32_t request;
    const char* screen;     // the view that comes in
    uint32_t screenAfter;   // ms after the tap
    bool sendsHudOut;
  };
  const Case cases[] = {
      {HUDView::SOUNDBOARD, GADGEL::EXIT, ViewTypes::SOUND, 1500, true},
      {HUDView::GAME, GADGEL::EXIT, ViewTypes::WHACK_RAT, 1500, true},
      {HUDView::INFO, GADGEL::STILL, ViewTypes::INFO, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    GardenScene scene(768, 1136);
    hudAtRest(scene);
    std::vector<AtRequest> seen;
    EventController::getInstance().playGADGELAnimation.add([&](uint32_t id) {
      seen.push_back({id, scene.voice().isMicMuted(), scene.voice().isLiveRecording(), scene.hud().isEnabled(),
                      scene.gestures().interactionsEnabled, !scene.playsOf(SoundTypes::SFX_UICLICK).empty(),
                      ViewManager::getView(ViewTypes::INFO)->visible});
    });
    scene.clearRecords();
    const bool rosetteBefore = LocalStorage::getInstance().saveFile.hideRosette;
    EXPECT_FALSE(rosetteBefore);
    const rt::Rect s = rt::drawnBounds(buttonOf(scene, c.button));
    // The game's view is registered shown and does nothing yet: its arrival cannot be seen.
    const bool screenShownBefore = ViewManager::getView(c.screen)->visible;
    const uint32_t tapAt = scene.runtime.now();
    scene.runtime.input().pointerDown(s.x + s.width / 2, s.y + s.height / 2);
    scene.runtime.input().pointerUp(s.x + s.width / 2, s.y + s.height / 2);

    ASSERT_FALSE(seen.empty());
    const AtRequest& r = seen.front();
    EXPECT_EQ(r.id, c.request);
    EXPECT_TRUE(r.micMuted);   // disableHUD came first
    EXPECT_FALSE(r.hudEnabled);
    if (c.request == GADGEL::EXIT) {
      EXPECT_TRUE(r.liveListening);   // listening ends after the exit was requested
      EXPECT_TRUE(r.gestures);        // the gesture layer rests after it
      EXPECT_FALSE(r.clicked);        // and the click comes later still
    } else {
      EXPECT_TRUE(r.infoShown);   // the menu came in, then the click, then the still request
      EXPECT_TRUE(r.clicked);
      EXPECT_FALSE(r.gestures);
    }
    EXPECT_EQ(scene.playsOf(SoundTypes::SFX_UICLICK).size(), 1u);
    EXPECT_FALSE(scene.gestures().interactionsEnabled);
    EXPECT_EQ(LocalStorage::getInstance().saveFile.hideRosette, c.request == GADGEL::EXIT && c.button == HUDView::GAME);
    if (c.button == HUDView::INFO) {
      EXPECT_EQ(scene.state(), StateController::STATE_DISABLED);
    } else {
      EXPECT_FALSE(scene.voice().isLiveRecording());
    }

    auto screen = ViewManager::getView(c.screen);
    if (c.screenAfter > 0 && !screenShownBefore) {
      scene.runtime.runUntil(tapAt + c.screenAfter - 1);
      EXPECT_FALSE(screen->visible);
      scene.runtime.runUntil(tapAt + c.screenAfter);
    }
    EXPECT_TRUE(screen->visible);
    scene.runtime.advance(1000);
    const double y = buttonOf(scene, c.button).y;
    EXPECT_EQ(y, c.sendsHudOut ? scene.device().top() - 150 : scene.device().top() + 70);
    EXPECT_DOUBLE_EQ(scene.hud().artwork()->alpha, 0.5);
    EXPECT_DOUBLE_EQ(buttonOf(scene, c.button).scaleX, 1);   // the click's squash is over
  }
}

// ---- the rosette across a restart, by headless sessions on one storage folder

std::unique_ptr<rt::SessionApp> gadgelApp() { return std::make_unique<GadgelSessionApp>(); }

TEST(Hud, TheRosetteIsHiddenAfterTheFirstGameTapAndStaysHiddenAfterARestart) {
  const fs::path base = fs::temp_directory_path() / ("gadgel-rosette-" + std::to_string(::getpid()));
  fs::remove_all(base);
  const fs::path storage = base / "storage";
  auto run = [&](const std::string& name, const std::string& body) {
    const std::string script = "storage " + storage.string() + "\nstart\nwait 12000\n" + body;
    std::string error;
    EXPECT_EQ(testing_support::runSession(base / name, script, gadgelApp, &error), 0) << error;
  };
  run("first", "dump fresh\ntapname playGame_mc\nwait 100\ndump tapped\nopen hud\nwait 100\ndump back\n");
  run("second", "dump again\n");
  using testing_support::readJson;
  const auto fresh = readJson(base / "first" / "fresh.json");
  const auto tapped = readJson(base / "first" / "tapped.json");
  const auto back = readJson(base / "first" / "back.json");
  const auto again = readJson(base / "second" / "again.json");
  fs::remove_all(base);
  EXPECT_EQ(fresh["hud"]["rosetteVisible"], true);
  EXPECT_EQ(fresh["save"]["hideRosette"], false);
  EXPECT_EQ(tapped["save"]["hideRosette"], true);     // written at the tap, before the game opens
  EXPECT_EQ(tapped["hud"]["rosetteVisible"], true);   // hidden at the next enableHUD
  EXPECT_EQ(back["hud"]["rosetteVisible"], false);
  EXPECT_EQ(again["save"]["hideRosette"], true);
  EXPECT_EQ(again["hud"]["rosetteVisible"], false);
  EXPECT_EQ(again["hud"]["built"], true);
}

// ---- the microphone

// Frames on which the microphone was open while the robot's own voice was converting or sounding.
struct OpenDuringVoice {
  int frames = 0, bad = 0;
};

TEST(HudMends, TheMicrophoneStaysShutWhileTheChildsConvertedVoicePlaysThoughTapsEndAnimations) {
  auto mic = std::make_unique<rt::SimMicSource>();
  rt::SimMicSource* sim = mic.get();
  GardenScene scene(768, 1136, 5, std::move(mic));
  hudAtRest(scene);
  // About 4 s of speech, then a chest tap every 500 ms through the talk-back.
  sim->level(70, 4000, scene.runtime.now64());
  ASSERT_TRUE(scene.advanceUntil([&] { return scene.voice().isPlaying(); }, 8000));
  OpenDuringVoice count;
  const uint32_t until = scene.runtime.now() + 8000;
  uint32_t nextTap = scene.runtime.now();
  uint32_t animEndsDuringVoice = 0;
  const size_t endsBefore = scene.animEnds.size();
  while (scene.runtime.now() < until) {
    if (scene.runtime.now() >= nextTap) {
      scene.tap(scene.cx(), 775);
      nextTap += 500;
    }
    scene.runtime.advanceFrames(1);
    const bool voice = scene.voice().isPlaying() || scene.voice().isConverting() ||
                       SoundAnimationController::getInstance().isSoundsPlaying;
    if (scene.voice().isPlaying()) {
      ++count.frames;
      if (!scene.voice().isMicMuted()) ++count.bad;
    }
    if (voice && scene.animEnds.size() > endsBefore) animEndsDuringVoice = 1;
  }
  EXPECT_GT(count.frames, 60);   // the talk-back was under way for a good while
  EXPECT_EQ(count.bad, 0);
  EXPECT_EQ(animEndsDuringVoice, 1u);   // animations did end during it: the case that used to open it
  // Once it is over the robot listens again.
  EXPECT_TRUE(scene.advanceUntil([&] {
    return !scene.voice().isPlaying() && !scene.voice().isMicMuted() && scene.state() == StateController::STATE_READY;
  },
                                 15000));
}

TEST(HudMends, ComingBackWhileTheRobotSpeaksItsLineWaitsForTheLineToEnd) {
  GardenScene scene(540, 960);
  hudAtRest(scene);
  HUDView& hud = scene.hud();
  hud.disableHUD();
  hud.transitionOut();
  scene.runtime.advance(1000);
  // The robot's "I'm back" line, as a screen's close plays it, and the HUD coming in during it.
  SoundAnimationController::getInstance().playSoundMuteRecord(SoundTypes::GADGEL_IM_BACK);
  scene.runtime.advance(300);
  hud.transitionIn();
  EXPECT_TRUE(hud.isEnabled());
  EXPECT_TRUE(scene.voice().isMicMuted());
  uint32_t opened = 0;
  ASSERT_TRUE(scene.advanceUntil([&] { return !scene.voice().isMicMuted(); }, 10000));
  opened = scene.runtime.now();
  EXPECT_FALSE(SoundManager::isSoundPlaying(SoundTypes::GADGEL_IM_BACK));
  // Not before the line's end and the second of ready frames after it.
  EXPECT_GE(opened - scene.playsOf(SoundTypes::GADGEL_IM_BACK).back(), 2000u);
}

TEST(HudMends, BackFromTheBackgroundTheMicrophoneIsAsTheAppLeftIt) {
  struct Case {
    const char* what;
    bool sleep;
    bool hears;
  };
  const Case cases[] = {{"listening", false, true}, {"asleep", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto mic = std::make_unique<rt::SimMicSource>();
    rt::SimMicSource* sim = mic.get();
    GardenScene scene(768, 1136, 3, std::move(mic));
    hudAtRest(scene);
    if (c.sleep) {
      scene.key(KeyCode::ARROW_DOWN);
      ASSERT_TRUE(scene.advanceUntil([&] { return scene.gestures().isPoweredDown; }, 3000));
      scene.runtime.advance(3000);
    }
    const bool mutedBefore = scene.voice().isMicMuted();
    scene.runtime.notifyActive(false);
    scene.runtime.advance(500);
    scene.runtime.notifyActive(true);
    EXPECT_EQ(scene.voice().isMicMuted(), mutedBefore);
    sim->level(70, 1500, scene.runtime.now64());
    bool recorded = false;
    for (int i = 0; i < 120; ++i) {
      scene.runtime.advanceFrames(1);
      recorded |= scene.voice().isRecording();
    }
    EXPECT_EQ(recorded, c.hears);
  }
}

TEST(HudMends, UnderTheInformationMenuTheGardenTakesNoGestures) {
  GardenScene scene(768, 1136);
  hudAtRest(scene);
  const rt::Rect s = rt::drawnBounds(buttonOf(scene, HUDView::INFO));
  scene.runtime.input().pointerDown(s.x + s.width / 2, s.y + s.height / 2);
  scene.runtime.input().pointerUp(s.x + s.width / 2, s.y + s.height / 2);
  ASSERT_TRUE(ViewManager::getView(ViewTypes::INFO)->visible);
  scene.clearRecords();
  scene.key(KeyCode::ARROW_DOWN);                              // sleep
  scene.key(KeyCode::ARROW_LEFT);                              // the house
  scene.gestures().onSwipe(0, 1, scene.cx(), 600);             // a down swipe over the robot
  scene.gestures().onTap(scene.cx() - 231, scene.t() + 109);   // the sun
  scene.runtime.advance(3000);
  EXPECT_FALSE(scene.gestures().isPoweredDown);
  EXPECT_FALSE(scene.robot().isVisitingHouse());
  EXPECT_TRUE(scene.requests.empty());
  EXPECT_EQ(scene.state(), StateController::STATE_DISABLED);
  // The menu's close path (enableHUD) gives the garden its gestures back.
  scene.hud().enableHUD();
  EXPECT_TRUE(scene.gestures().interactionsEnabled);
}

// The order a long random play found: the robot woken, the game opened within the 2 s the
// wake-up takes to give the garden its gestures back, an arrow key under the game, and a house
// visit asked for while the robot walks back from the game. The gestures stay off under the
// game and during the walk back, and the HUD comes back in, shown and taking taps, as the dump says.
TEST(HudMends, AWakeUpAndAVisitLeaveTheGameAndTheWayBackAlone) {
  WhackGame g(540, 960, 4);
  hudAtRest(g);
  g.key(KeyCode::ARROW_DOWN);   // sleep
  g.runtime.advance(2500);      // the sleep's last step gives the layer input again
  ASSERT_TRUE(g.gestures().isPoweredDown);
  g.gestures().onTap(g.cx(), 775);   // any tap wakes the robot
  ASSERT_FALSE(g.gestures().isPoweredDown);
  g.enter();   // the game button 1.5 s after the wake-up; the game 1.5 s later
  ASSERT_EQ(g.game().phase(), WhackRatView::Phase::Intro);
  g.clearRecords();
  EXPECT_FALSE(g.gestures().interactionsEnabled) << "the wake-up's last step turned the gestures on under the game";
  g.key(KeyCode::ARROW_LEFT);
  g.runtime.advance(500);
  EXPECT_TRUE(g.requestsOf(GADGEL::EXIT).empty()) << "an arrow key sent the robot home behind the game";

  ASSERT_TRUE(g.tapControl("whackBack_btn"));
  g.runtime.advance(1300);   // the robot is walking back in (its way back starts 1 s after the tap)
  ASSERT_FALSE(g.requestsOf(GADGEL::ENTER).empty()) << "the robot did not start back";
  EXPECT_FALSE(g.hud().isShown());
  g.key(KeyCode::ARROW_LEFT);
  g.runtime.advance(12000);
  const nlohmann::json hud = sessionDump()["hud"];
  EXPECT_TRUE(g.hud().isShown());
  EXPECT_EQ(hud["shown"], true);
  EXPECT_EQ(hud["enabled"], true);
  EXPECT_DOUBLE_EQ(buttonOf(g, HUDView::GAME).y, g.device().top() + HUDView::REST_BELOW_TOP);
  EXPECT_TRUE(g.gestures().interactionsEnabled);
  EXPECT_FALSE(g.gestures().screenUp());
  // And the buttons work: the game opens again.
  g.enter();
  EXPECT_EQ(g.game().phase(), WhackRatView::Phase::Intro);
}

// A sleep, a wake-up or a visit cancels only the steps of its own kind: another part's pending
// step (a screen's way back, say) still runs.
TEST(HudMends, AVisitOrAWakeUpCancelsNoOtherPartsPendingStep) {
  GardenScene scene(540, 960);
  hudAtRest(scene);
  int ran = 0;
  TimeOut::add(600, [&] { ++ran; });
  scene.swipe(scene.cx(), 775, 1, 0);   // a right swipe off the head: the house visit
  ASSERT_FALSE(scene.requestsOf(GADGEL::EXIT).empty());
  scene.runtime.advance(9000);
  EXPECT_EQ(ran, 1) << "the visit cancelled a step that was not its own";
  ASSERT_FALSE(scene.requestsOf(GADGEL::ENTER).empty()) << "the visit's own steps ran";
  EXPECT_TRUE(scene.gestures().interactionsEnabled);

  scene.key(KeyCode::ARROW_DOWN);
  scene.runtime.advance(2500);
  TimeOut::add(600, [&] { ++ran; });
  scene.gestures().onTap(scene.cx(), 775);   // wake
  scene.runtime.advance(700);
  EXPECT_EQ(ran, 2) << "the wake-up cancelled a step that was not its own";
}

}   // namespace
