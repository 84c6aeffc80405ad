// The whole app under a long run of random play: taps anywhere and on every region, swipes,
// the keyboard shortcuts and bursts of speech, in random order with a fixed seed. Once the
// input stops (and a sleeping robot has been woken), the robot must be back in the ready state
// and the gesture layer must take input again: nothing may leave the app stuck.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/Main.hpp"
#include "app/controller/StateController.hpp"
#include "app/model/ViewTypes.hpp"
#include "app/view/GestureView.hpp"
#include "app/view/MainStageView.hpp"
#include "app/view/component/GADGEL.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "lib/templates/DeviceSettings.hpp"
#include "runtime/audio/Microphone.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/input/InputRouter.hpp"

namespace {

// A microphone that hears a child's voice-like tone while the test says so.
class BurstMic : public rt::MicSource {
 public:
  bool start() override { return true; }
  void stop() override {}
  size_t read(float* out, size_t max, uint64_t nowMs) override {
    const uint64_t due = nowMs * 441 / 10;
    size_t n = 0;
    while (_pos < due && n < max) {
      const bool loud = nowMs < _until;
      const double t = static_cast<double>(_pos) / 44100.0;
      out[n++] = loud ? static_cast<float>(0.3 * std::sin(2 * 3.14159265358979 * 320 * t) *
                                           (0.6 + 0.4 * std::sin(2 * 3.14159265358979 * 3 * t)))
                      : 0.0f;
      ++_pos;
    }
    return n;
  }
  void speakUntil(uint64_t ms) { _until = ms; }

 private:
  uint64_t _pos = 0;
  uint64_t _until = 0;
};

struct Screen {
  int w, h;
};

class RobotNeverStuck : public ::testing::TestWithParam<Screen> {
 protected:
  void SetUp() override {
    storage = std::filesystem::temp_directory_path() / ("gadgel-stuck-" + std::to_string(::getpid()));
    std::filesystem::create_directories(storage);
    rt::setLogQuiet(true);
    runtime.setStorageDir(storage);
    runtime.stage().screenWidth = GetParam().w;
    runtime.stage().screenHeight = GetParam().h;
    auto source = std::make_unique<BurstMic>();
    mic = source.get();
    runtime.microphone().attachSource(std::move(source));
    app = std::make_shared<Main>();
    runtime.stage().addChild(app);
    std::string error;
    ASSERT_TRUE(app->start(&error)) << error;
  }
  void TearDown() override {
    runtime.stage().removeChildren();
    app.reset();
    rt::setLogQuiet(false);
    std::filesystem::remove_all(storage);
  }
  // A design point as the screen pixel that shows it.
  rt::Point screenOf(double dx, double dy) const {
    const DeviceSettings& d = DeviceSettings::getInstance();
    return {d.stageX() + dx * d.appScale(), d.stageY() + dy * d.appScale()};
  }
  void tapDesign(double dx, double dy) {
    const rt::Point p = screenOf(dx, dy);
    runtime.input().pointerDown(p.x, p.y);
    runtime.input().pointerUp(p.x, p.y);
  }
  double rnd() { return runtime.random().next(); }

  rt::Runtime runtime;
  std::filesystem::path storage;
  std::shared_ptr<Main> app;
  BurstMic* mic = nullptr;
};

TEST_P(RobotNeverStuck, ReturnsToReadyAfterRandomPlay) {
  runtime.random().seed(20261223u + static_cast<uint64_t>(GetParam().w));
  runtime.advance(12000);   // intro, entrance and greeting
  auto gestures = ViewManager::getViewAs<GestureView>(ViewTypes::GESTURES);
  ASSERT_TRUE(gestures && gestures->visible);
  ASSERT_EQ(StateController::getInstance().currentState, StateController::STATE_READY);

  const DeviceSettings& d = DeviceSettings::getInstance();
  const double cx = d.centerPoint().x, t = d.top() / d.appScale();
  // Region centres in design units: robot parts, then the sun, house, props and trees.
  const double targets[][2] = {{cx, 315}, {cx - 190, 870}, {cx + 190, 870}, {cx, 775}, {cx - 205, 540}, {cx + 205, 540}, {cx - 231, t + 109}, {d.right() - 90, t + 355}, {cx - 271, t + 805}, {cx + 279, t + 732}, {cx + 257, t + 866}, {cx - 278, t + 658}, {cx - 314, t + 457}};
  // What the run went through, so the test knows it played every kind of flow.
  bool recorded = false, talkedBack = false, slept = false, visited = false, danced = false;
  auto stage = ViewManager::getViewAs<MainStageView>(ViewTypes::STAGE);
  runtime.addFrameListener([&] {
    const std::string& s = StateController::getInstance().currentState;
    recorded |= s == StateController::STATE_RECORDING_USER_AUDIO;
    talkedBack |= s == StateController::STATE_PLAYING_USER_AUDIO;
    slept |= gestures->isPoweredDown;
    visited |= stage->robot()->isVisitingHouse();
    const uint32_t a = stage->robot()->activeAnim();
    danced |= a >= GADGEL::DANCE_BODYPOP && a <= GADGEL::DANCE_ROBOT;
  });
  for (int step = 0; step < 300; ++step) {
    const double r = rnd();
    if (r < 0.40) {
      const auto& p = targets[static_cast<size_t>(rnd() * 13)];
      tapDesign(p[0], p[1]);
    } else if (r < 0.55) {
      // Anywhere on the garden below the HUD's row of buttons (those open other screens, which have
      // their own tests).
      const double below = d.top() + 130;
      // The draws one by one, the later coordinate first: a call's arguments are evaluated in no
      // set order (gcc goes right to left, clang left to right), and the play must be the same.
      const double down = rnd(), across = rnd();
      tapDesign(d.left() + across * (d.right() - d.left()), below + down * (d.bottom() - below));
    } else if (r < 0.70) {
      const double down = rnd(), across = rnd();
      const rt::Point p = screenOf(cx + (across - 0.5) * 400, 250 + down * 700);
      const int dir = static_cast<int>(rnd() * 4);
      const double dx = dir == 0 ? -1 : dir == 1 ? 1
                                                 : 0,
                   dy = dir == 2 ? -1 : dir == 3 ? 1
                                                 : 0;
      const double len = 120 * d.appScale();
      runtime.input().pointerDown(p.x, p.y);
      runtime.input().pointerMove(p.x + dx * len, p.y + dy * len);
      runtime.input().pointerUp(p.x + dx * len, p.y + dy * len);
    } else if (r < 0.75) {
      runtime.input().keyUp(rnd() < 0.5 ? 37 : 40);
    } else if (r < 0.88) {
      mic->speakUntil(runtime.now64() + 300 + static_cast<uint64_t>(rnd() * 3000));
    }
    runtime.advance(static_cast<uint32_t>(50 + rnd() * 2500));
  }
  // The input stops. A sleeping robot is woken by one tap once taps count again.
  mic->speakUntil(0);
  runtime.advance(2500);
  if (gestures->isPoweredDown) tapDesign(cx, 775);
  runtime.advance(30000);
  EXPECT_TRUE(recorded && talkedBack && slept && visited && danced)
      << recorded << talkedBack << slept << visited << danced;
  const GADGEL& robot = *stage->robot();
  EXPECT_EQ(StateController::getInstance().currentState, StateController::STATE_READY)
      << "anim " << robot.activeAnim() << ", visiting " << robot.isVisitingHouse();
  EXPECT_FALSE(robot.isVisitingHouse());
  EXPECT_FALSE(gestures->isPoweredDown);
  EXPECT_TRUE(gestures->interactionsEnabled);
  // And it still answers: a tap on the chest starts an animation.
  tapDesign(cx, 775);
  EXPECT_NE(StateController::getInstance().currentState, StateController::STATE_READY);
}

INSTANTIATE_TEST_SUITE_P(Screens, RobotNeverStuck, ::testing::Values(Screen{540, 960}, Screen{384, 512}));

}   // namespace
