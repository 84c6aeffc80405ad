// AppRootContainer: builds the app: the base view, the sounds and voice engine, and the views of
// the screens' table (Screens.hpp) in drawing order, telling GardenCover which cover the garden
// and joining the screens' signals to the screens they concern; then, once on the display,
// clears the global mute and starts the intro.
#pragma once
#include <memory>

#include "lib/templates/ApplicationMain.hpp"
#include "runtime/display/TextField.hpp"

class AppRootContainer : public RootContainer {
 public:
  AppRootContainer();
  void setupComplete() override;

  // The run's fit (asked at each use: the settings are the current run's).
  static DeviceSettings& device() { return DeviceSettings::getInstance(); }
  static constexpr const char* VERSION_TEXT = "v 2.4.6";
  // The version text, prepared at (left + 400, top + 30) and never placed on the display.
  const rt::TextFieldPtr& versionText() const { return _version; }

 private:
  void setupSound();   // registers every sound of SoundTypes with SoundManager, in table order
  // Joins what the screens announce (the HUD, the gesture layer, the intro, the stage, the
  // soundboard, the game, the info menu and its screens) to the screens that act on it.
  void joinScreens();
  void joinClips();   // the clip screen, the clips list, the gate and the film recorder
  rt::TextFieldPtr _version;
};
