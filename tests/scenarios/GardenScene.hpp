// GardenScene: the whole app started on a bare runtime for tests of the garden, the gesture
// layer and the start sequence.
//
// It fits the app to a screen of the given size, points analytics at a log file of its own,
// records every sound the app plays by key, every animation request and every end of a robot
// animation with the clock time, and takes input the way a finger gives it: tap() and swipe()
// take design points and send them through the runtime's input path at the screen pixels that
// show them. Construct it, then call playable() to run the intro, the entrance and the greeting.
//
//   GardenScene scene(384, 512);
//   scene.playable();
//   scene.tap(scene.cx(), 775);            // the chest
//   EXPECT_EQ(scene.events().back()["label"], "Chest Tap");
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Main.hpp"
#include "app/controller/EventController.hpp"
#include "app/controller/StateController.hpp"
#include "app/controller/androidtuner/AndroidTuner.hpp"
#include "app/model/ViewTypes.hpp"
#include "app/view/BackgroundView.hpp"
#include "app/view/GestureView.hpp"
#include "app/view/HUDView.hpp"
#include "app/view/IntroSequenceView.hpp"
#include "app/view/MainStageView.hpp"
#include "app/view/component/GADGEL.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "lib/templates/DeviceSettings.hpp"
#include "runtime/audio/AudioEngine.hpp"
#include "runtime/audio/Microphone.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/input/InputRouter.hpp"
#include "runtime/services/Analytics.hpp"
#include "runtime/services/RatePrompt.hpp"
#include "runtime/text/Language.hpp"

class GardenScene {
 public:
  // Sounds and requests share one running number, so their order within a millisecond shows.
  struct Sound {
    uint32_t t;
    std::string op, key;
    uint64_t seq;
  };
  struct Request {
    uint32_t t, id;
    uint64_t seq;
  };

  // `mic`: what the microphone hears (none: no microphone). `storage`: the app's private folder,
  // kept afterwards (a restart with the same storage); by default a fresh one, removed afterwards.
  GardenScene(int screenW, int screenH, uint64_t seed = 1, std::unique_ptr<rt::MicSource> mic = {},
              const std::filesystem::path& storage = {}) {
    static int serial = 0;
    dir = std::filesystem::temp_directory_path() /
          ("gadgel-garden-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (mic) runtime.microphone().attachSource(std::move(mic));
    if (!storage.empty()) {
      std::filesystem::create_directories(storage);
      runtime.setStorageDir(storage);
    }
    rt::setLogQuiet(true);
    if (storage.empty()) runtime.setStorageDir(dir);
    runtime.stage().screenWidth = screenW;
    runtime.stage().screenHeight = screenH;
    runtime.random().seed(seed);
    EXPECT_TRUE(rt::Analytics::setSessionLog(dir / "analytics.jsonl", nullptr));
    runtime.audio().setSoundLog([this](uint32_t ms, rt::SoundOp op, std::string_view key) {
      static const char* const OPS[] = {"play", "stop", "update"};
      sounds.push_back({ms, OPS[static_cast<int>(op)], std::string(key), ++_seq});
    });
    // Subscribed before the app starts, so these run before the robot's own listeners.
    auto& ev = EventController::getInstance();
    ev.playGADGELAnimation.add([this](uint32_t id) { requests.push_back({runtime.now(), id, ++_seq}); });
    ev.GADGELanimFinished.add([this] { animEnds.push_back(runtime.now()); });
    // The system's language is startLocale's, never the environment's, so the tests run alike under any LANG.
    rt::setSystemLanguageOverride(startLocale.empty() ? std::vector<std::string>{} : std::vector<std::string>{startLocale});
    app = std::make_shared<Main>();
    runtime.stage().addChild(app);
    std::string error;
    EXPECT_TRUE(app->start(&error)) << error;
  }
  ~GardenScene() {
    runtime.stage().removeChildren();
    app.reset();
    runtime.audio().setSoundLog({});
    rt::setLogQuiet(false);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // The system locale the next scene starts under ("" : none, English); a test that sets it puts it back.
  static inline std::string startLocale;

  GardenScene(const GardenScene&) = delete;
  GardenScene& operator=(const GardenScene&) = delete;

  // Runs the start until the gesture layer is shown (the greeting is over); false if it never is.
  bool playable(uint32_t limitMs = 20000) {
    const uint32_t end = runtime.now() + limitMs;
    while (!gestures().visible && runtime.now() < end) runtime.advanceFrames(1);
    return gestures().visible;
  }
  // Moves the clock frame by frame until `done` holds; false if it does not within limitMs.
  template <class F>
  bool advanceUntil(F done, uint32_t limitMs) {
    const uint32_t end = runtime.now() + limitMs;
    while (!done()) {
      if (runtime.now() >= end) return false;
      runtime.advanceFrames(1);
    }
    return true;
  }

  // Waits until the layer takes input and the robot is ready again. A high five left waiting
  // would swallow the next tap as its slap, so it is answered here with a tap between the head
  // and the chest, where no region lies. False if the scene does not come back.
  bool settle(uint32_t limitMs = 20000) {
    for (int round = 0; round < 3; ++round) {
      if (!advanceUntil([this] { return gestures().interactionsEnabled && state() == StateController::STATE_READY; },
                        limitMs))
        return false;
      if (!gestures().highFivePending()) return true;
      tap(cx(), 432);
    }
    return false;
  }

  // ---- the fitted screen, in design units
  const DeviceSettings& device() const { return DeviceSettings::getInstance(); }
  double cx() const { return device().left() + (device().right() - device().left()) * 0.5; }
  double t() const { return device().top() / device().appScale(); }   // the props' vertical offset
  rt::Point screenOf(double dx, double dy) const {
    return {device().stageX() + dx * device().appScale(), device().stageY() + dy * device().appScale()};
  }
  bool onScreen(double dx, double dy) {
    const rt::Point p = screenOf(dx, dy);
    return p.x >= 0 && p.y >= 0 && p.x < runtime.stage().screenWidth && p.y < runtime.stage().screenHeight;
  }

  // ---- input, through the runtime's input path
  void tap(double dx, double dy) {
    const rt::Point p = screenOf(dx, dy);
    runtime.input().pointerDown(p.x, p.y);
    runtime.input().pointerUp(p.x, p.y);
  }
  // A quick stroke of 120 design units from the design point in the given directions.
  void swipe(double dx, double dy, int dirX, int dirY) {
    const rt::Point p = screenOf(dx, dy);
    const double d = 120 * runtime.input().unitScale();
    const double x1 = p.x + dirX * d, y1 = p.y + dirY * d;
    runtime.input().pointerDown(p.x, p.y);
    runtime.input().pointerMove((p.x + x1) / 2, (p.y + y1) / 2);
    runtime.input().pointerUp(x1, y1);
  }
  void key(uint32_t code) { runtime.input().keyUp(code); }

  // ---- what the app sent
  // The records of one of the session's line-by-line JSON logs, in order.
  std::vector<nlohmann::json> jsonLines(const char* file) const {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir / file);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  std::vector<nlohmann::json> hits() const { return jsonLines("analytics.jsonl"); }
  std::vector<nlohmann::json> events() const {
    std::vector<nlohmann::json> out;
    for (auto& h : hits())
      if (h["kind"] == "event") out.push_back(h);
    return out;
  }
  // Times at which the sound `key` was played (op "play").
  std::vector<uint32_t> playsOf(const std::string& key) const {
    std::vector<uint32_t> out;
    for (const Sound& s : sounds)
      if (s.op == "play" && s.key == key) out.push_back(s.t);
    return out;
  }
  // Times at which the animation `id` was requested.
  std::vector<uint32_t> requestsOf(uint32_t id) const {
    std::vector<uint32_t> out;
    for (const Request& r : requests)
      if (r.id == id) out.push_back(r.t);
    return out;
  }
  int64_t ratingEvents() const { return rt::RatePrompt::get().counts().significantEvents; }
  // Forgets what was recorded so far (the start's own hits stay in the log; see hitsSince).
  void clearRecords() {
    sounds.clear();
    requests.clear();
    animEnds.clear();
    _hitMark = hits().size();
  }
  std::vector<nlohmann::json> eventsSinceClear() const {
    std::vector<nlohmann::json> all = hits(), out;
    for (size_t i = _hitMark; i < all.size(); ++i)
      if (all[i]["kind"] == "event") out.push_back(all[i]);
    return out;
  }

  // ---- the views and the robot
  GestureView& gestures() const { return *ViewManager::getViewAs<GestureView>(ViewTypes::GESTURES); }
  BackgroundView& background() const { return *ViewManager::getViewAs<BackgroundView>(ViewTypes::BACKGROUND); }
  MainStageView& stage() const { return *ViewManager::getViewAs<MainStageView>(ViewTypes::STAGE); }
  IntroSequenceView& intro() const { return *ViewManager::getViewAs<IntroSequenceView>(ViewTypes::INTRO); }
  HUDView& hud() const { return *ViewManager::getViewAs<HUDView>(ViewTypes::HUD); }
  GADGEL& robot() const { return *stage().robot(); }
  const AndroidTuner& voice() const { return AndroidTuner::getInstance(); }
  const std::string& state() const { return StateController::getInstance().currentState; }

  rt::Runtime runtime;
  std::filesystem::path dir;
  std::shared_ptr<Main> app;
  std::vector<Sound> sounds;
  std::vector<Request> requests;
  std::vector<uint32_t> animEnds;

 private:
  size_t _hitMark = 0;
  uint64_t _seq = 0;
};
