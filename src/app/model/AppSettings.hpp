// AppSettings: the app-wide flags that are not about the platform.
//
// isPoweredDown is true while the robot is paused (powered down, or a screen or the game has
// taken over): the robot's whole frame step is skipped. It starts false in every run.
//
//   AppSettings::getInstance().isPoweredDown = true;
#pragma once
#include <cstdint>

namespace rt {
struct PerRunAccess;
}

class AppSettings {
 public:
  static AppSettings& getInstance();

  AppSettings(const AppSettings&) = delete;
  AppSettings& operator=(const AppSettings&) = delete;

  bool isPoweredDown = false;

 private:
  friend struct rt::PerRunAccess;   // one per run: rt::perRun
  AppSettings() = default;
};
