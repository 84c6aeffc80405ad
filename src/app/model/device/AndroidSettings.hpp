// AndroidSettings: the platform flags, polled by whoever needs them.
//
// isAndroid selects the Android voice engine and the Android variants of a few screens;
// isParentalGateEnabled says whether the parental gate may be shown at all; both stay true for
// the whole run. isRatePromptInitiated turns true once the rating prompt has been created.
// Every run starts again from these start values.
//
//   if (AndroidSettings::getInstance().isAndroid) ...
#pragma once
#include <cstdint>

namespace rt {
struct PerRunAccess;
}

class AndroidSettings {
 public:
  static AndroidSettings& getInstance();

  AndroidSettings(const AndroidSettings&) = delete;
  AndroidSettings& operator=(const AndroidSettings&) = delete;

  bool isAndroid = true;
  bool isParentalGateEnabled = true;
  bool isRatePromptInitiated = false;

 private:
  friend struct rt::PerRunAccess;   // one per run: rt::perRun
  AndroidSettings() = default;
};
