// SoundboardScene: the whole app with a microphone that hears what the test says, for tests of
// the soundboard. It opens the soundboard the way the HUD's soundboard button does, presses the
// soundboard's controls by instance name where the finger would (the centre of what is drawn, so
// whatever covers a control gets the press), and reads what the screen and the engine show.
//
//   SoundboardScene s(768, 1136);
//   ASSERT_TRUE(s.open());
//   s.speak(SoundboardScene::speech(2000));
//   s.press("record_btn");
#pragma once
#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

#include "GardenScene.hpp"
#include "app/model/AppSettings.hpp"
#include "app/model/datastore/LocalStorage.hpp"
#include "app/view/SoundPlaybackView.hpp"
#include "lib/timing/TimeOut.hpp"
#include "runtime/backend/sim/SimMicSource.hpp"
#include "runtime/display/DisplayQuery.hpp"
#include "runtime/tween/TweenEngine.hpp"

// A failed check on the record state names it as the dumps do.
inline void PrintTo(SoundPlaybackView::RecordState s, std::ostream* os) { *os << SoundPlaybackView::recordStateName(s); }

class SoundboardScene : public GardenScene {
 public:
  explicit SoundboardScene(int w = 768, int h = 1136, uint64_t seed = 1) : GardenScene(w, h, seed) {
    auto source = std::make_unique<rt::SimMicSource>();
    mic = source.get();
    runtime.microphone().attachSource(std::move(source));
  }

  SoundPlaybackView& board() const { return *ViewManager::getViewAs<SoundPlaybackView>(ViewTypes::SOUND); }
  SoundPlaybackView::RecordState recordState() const { return board().recordState(); }
  SaveFile& save() const { return LocalStorage::getInstance().saveFile; }

  // A tap on the HUD's soundboard button, where the finger would: the scene goes deaf, the robot
  // walks off and 1500 ms later the soundboard comes in. False if the button is not on the screen.
  bool tapHudSoundboard() {
    if (!advanceUntil([this] { return hud().isEnabled() && hudButton() && !runtime.tweens().isTweening(hudButton()); },
                      3000))
      return false;
    rt::DisplayObject* button = hudButton();
    const rt::Rect r = rt::drawnBounds(*button);
    tap((r.x + r.width / 2 - device().stageX()) / device().appScale(),
        (r.y + r.height / 2 - device().stageY()) / device().appScale());
    return true;
  }
  // From the garden to a soundboard that has come in and lifted the robot; false if it does not.
  bool open() {
    if (!playable() || !settle()) return false;
    if (!tapHudSoundboard()) return false;
    return advanceUntil([this] { return board().hasArtwork(); }, 2000) && waitIn();
  }
  rt::DisplayObject* hudButton() { return rt::topmostVisible(runtime.stage(), "interactionPanel_mc"); }
  // Until the fade-in and the slide-in are over (the robot stands in front by then).
  bool waitIn() {
    return advanceUntil([this] { return board().artwork() && board().artwork()->alpha == 1 && !panelMoving(); }, 2000);
  }
  bool panelMoving() {
    auto panel = board().artwork() ? board().artwork()->findByName("panel") : nullptr;
    return panel && runtime.tweens().isTweening(panel.get());
  }

  // ---- the finger
  rt::DisplayObject* control(const std::string& name, const std::string& within = "") {
    const rt::Container* root = &runtime.stage();
    if (!within.empty()) {
      auto w = board().artwork() ? board().artwork()->find<rt::Container>(within) : nullptr;
      if (!w) return nullptr;
      root = w.get();
    }
    return rt::topmostVisible(*root, name);
  }
  // Presses and releases at the centre of the control's drawing; false if nothing of that name shows.
  bool press(const std::string& name, const std::string& within = "") {
    rt::DisplayObject* c = control(name, within);
    if (!c) return false;
    const rt::Rect r = rt::drawnBounds(*c);
    const double x = r.x + r.width / 2, y = r.y + r.height / 2;
    runtime.input().pointerDown(x, y);
    runtime.input().pointerUp(x, y);
    return true;
  }

  // ---- the child's voice: a voiced, vowel-like sound of `ms` at 44,100 (loud enough to record)
  static std::vector<float> speech(uint32_t ms, double f0 = 210) {
    std::vector<float> v(static_cast<size_t>(ms) * 441 / 10);
    double phase = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      const double t = static_cast<double>(i) / 44100.0;
      phase += 2 * std::numbers::pi * (f0 + 12.0 * std::sin(2 * std::numbers::pi * 1.7 * t)) / 44100.0;
      double s = 0;
      for (int h = 1; h <= 6; ++h) s += std::sin(h * phase) / h;
      v[i] = static_cast<float>(0.3 * s);
    }
    return v;
  }
  void speak(std::vector<float> samples) { mic->speak(std::move(samples), runtime.now64()); }
  // Records `ms` of speech by two presses on the record button and waits until it is stored.
  bool recordFor(uint32_t ms) {
    speak(speech(ms + 1000));
    if (!press("record_btn")) return false;
    runtime.advance(ms);
    return press("record_btn") && advanceUntil([this] { return !board().overlayVisible(); }, 4000);
  }

  // Events of the soundboard's category since the last clearRecords, as "action/label".
  std::vector<std::string> boardEvents() const {
    std::vector<std::string> out;
    for (const auto& e : eventsSinceClear())
      if (e["category"] == SoundPlaybackView::CATEGORY) out.push_back(e.value("action", "") + "/" + e.value("label", ""));
    return out;
  }
  std::vector<std::string> screenViews() const {
    std::vector<std::string> out;
    for (const auto& h : hits())
      if (h["kind"] == "screenview") out.push_back(h["screen"]);
    return out;
  }

  rt::SimMicSource* mic = nullptr;
};
