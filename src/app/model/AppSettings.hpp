// AppSettings: the app-wide flags that are not about the platform.
//
// isPoweredDown is true while the robot is paused (powered down, or a screen or the game has
// taken over): the robot's whole frame step is skipped. It starts false in every run.
// isListeningBegun turns true when the robot's greeting hands over to listening (4800 ms after
// its first wave, or when the greeting is over); until then the microphone stays shut, whatever
// else opens it, so nothing of the intro or the greeting is ever recorded.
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
  bool isListeningBegun = false;

 private:
  friend struct rt::PerRunAccess;   // one per run: rt::perRun
  AppSettings() = default;
};
