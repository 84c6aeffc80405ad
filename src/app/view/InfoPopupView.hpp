// InfoPopupView: the info menu, opened by the HUD's information button: six big picture buttons
// (How to Play, Visit the robot, Rate the app, Share the app, Credits, the grown-ups' corner) and a
// close button.
//
// Each entry hides the menu's panel and brings its screen in; the screens come back through
// showMainMenu or close the menu with them. The menu takes taps only while enabled: not while a
// screen is over it, not once it is closing. The share button opens the share sheet (through the
// parental gate) while isAndroid holds, and the Share screen otherwise. The menu reaches no
// other screen: it announces `screenWanted(key)` for an entry's screen and `handedBack` when the
// scene goes back to the robot (the HUD is enabled), joined by AppRootContainer. The grown-ups'
// corner is behind the parental gate: its button announces `lockedScreenWanted(key)`, and once the
// gate's hold succeeds openScreen(key) brings it in like any other entry.
//
//   ViewManager::getViewAs<InfoPopupView>(ViewTypes::INFO)->transitionIn();
#pragma once
#include "app/view/PanelView.hpp"
#include "lib/signals/Signal.hpp"

class ParentalGateView;

class InfoPopupView : public PanelView {
 public:
  Signal<const char*> screenWanted;
  Signal<> handedBack;
  Signal<const char*> lockedScreenWanted;
  static constexpr double PANEL_Y = 40;   // below the centre of the visible area
  static constexpr const char* SCREEN_NAME = "Main Menu View";

  InfoPopupView();
  // The gate the share sheet waits for (AppRootContainer hands it over).
  void setGate(const std::shared_ptr<ParentalGateView>& gate) { _gate = gate; }

  void transitionIn() override;
  void transitionOut() override;
  // Brings the panel back after a screen went back to the menu; enables the menu.
  void showMainMenu();
  // The garden is the child's again: the robot ready, its screen view sent, the HUD enabled. The
  // menu's close button and a screen's close button both end the menu with it.
  void handBackToRobot();

  // Hides the panel and brings the screen of `key` in (an entry the parental gate let through).
  void openScreen(const char* key);

  bool enabled() const { return _enabled; }
  void addToDump(nlohmann::json& dump) const override;   // the dump's "info" section

 protected:
  void onControlTap(const std::string& id, rt::DisplayObject* control) override;

 private:
  void hideForScreen(const char* key, rt::DisplayObject* control);
  std::weak_ptr<ParentalGateView> _gate;
  bool _enabled = false;
};
