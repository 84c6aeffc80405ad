// InfoScene: the whole app (GardenScene) with what the info menu's tests need: the menu opened
// by the HUD's information button, controls tapped, pressed and released by
// instance name at the screen pixels that show them, and the outbound record and the screen views
// read back. Construct it, call playable(), then openMenu().
//
//   InfoScene s(540, 960);
//   ASSERT_TRUE(s.playable());
//   s.openMenu();
//   s.tapName("howToPlay_btn");
//   EXPECT_EQ(s.screenViews().back(), "How to Play View");
#pragma once
#include <string>
#include <vector>

#include "GardenScene.hpp"
#include "app/view/InfoPopupView.hpp"
#include "app/view/ParentalGateView.hpp"
#include "runtime/display/DisplayQuery.hpp"
#include "runtime/services/Outbound.hpp"

class InfoScene : public GardenScene {
 public:
  static constexpr uint32_t SETTLE_MS = 800;   // a slide: 0.2 s delay, 0.5 s, and a frame or two

  // storage: the app's private folder (kept afterwards), by default a fresh one.
  InfoScene(int w, int h, uint64_t seed = 1, const std::filesystem::path& storage = {})
      : GardenScene(w, h, seed, nullptr, storage) {
    EXPECT_TRUE(rt::Outbound::setSessionLog(dir / "outbound.jsonl", nullptr));
    rt::setLogObserver([this](const std::string& line) {
      if (line.find("HUD: enableHUD") != std::string::npos) ++hudEnables;
    });
  }
  ~InfoScene() { rt::setLogObserver({}); }

  // A tap on the HUD's information button, once its buttons have slid in.
  void openMenu(bool settle = true) {
    EXPECT_TRUE(advanceUntil(
        [this] {
          rt::DisplayObject* b = control("info_mc", ViewTypes::HUD);
          return hud().isEnabled() && b && !runtime.tweens().isTweening(b);
        },
        5000));
    tapName("info_mc", ViewTypes::HUD);
    EXPECT_TRUE(menu().hasArtwork()) << "the information button opens the menu";
    if (settle) runtime.advance(SETTLE_MS);
  }

  // The control of that name drawn on top (within the view `key`, if given); null when none shows.
  rt::DisplayObject* control(const std::string& name, const std::string& key = "") {
    const rt::Container* root = &runtime.stage();
    if (!key.empty()) root = ViewManager::getView(key).get();
    return root ? rt::topmostVisible(*root, name) : nullptr;
  }
  rt::Point centreOf(const std::string& name, const std::string& key = "") {
    rt::DisplayObject* o = control(name, key);
    EXPECT_TRUE(o) << "no visible " << name;
    if (!o) return {-1, -1};
    const rt::Rect r = rt::drawnBounds(*o);
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  void tapName(const std::string& name, const std::string& key = "") {
    const rt::Point p = centreOf(name, key);
    runtime.input().pointerDown(p.x, p.y);
    runtime.input().pointerUp(p.x, p.y);
  }
  void pressName(const std::string& name, const std::string& key = "") {
    const rt::Point p = centreOf(name, key);
    runtime.input().pointerDown(p.x, p.y);
  }
  void releaseAtPixel(double x, double y) { runtime.input().pointerUp(x, y); }

  // ---- what the app sent
  std::vector<nlohmann::json> outbound() const { return jsonLines("outbound.jsonl"); }
  std::vector<std::string> screenViews() const {
    std::vector<std::string> out;
    for (auto& h : hits())
      if (h["kind"] == "screenview" && h["screen"] != "App Loaded") out.push_back(h["screen"]);
    return out;
  }
  std::vector<nlohmann::json> hitsOfKind(const std::string& kind) const {
    std::vector<nlohmann::json> out;
    for (auto& h : hits())
      if (h["kind"] == kind) out.push_back(h);
    return out;
  }

  InfoPopupView& menu() const { return *ViewManager::getViewAs<InfoPopupView>(ViewTypes::INFO); }
  ParentalGateView& gate() const { return *ViewManager::getViewAs<ParentalGateView>(ViewTypes::PARENTAL_GATE); }
  PanelView& panelView(const std::string& key) const { return *ViewManager::getViewAs<PanelView>(key); }

  int hudEnables = 0;
};
