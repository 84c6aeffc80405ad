#include "app/model/device/AndroidSettings.hpp"

#include "lib/utils/RunEpoch.hpp"

AndroidSettings& AndroidSettings::getInstance() {
  static AndroidSettings instance;
  const uint64_t epoch = RunEpoch::current();
  if (instance._epoch != epoch) {
    instance.isAndroid = true;
    instance.isParentalGateEnabled = true;
    instance.isRatePromptInitiated = false;
    instance._epoch = epoch;
  }
  return instance;
}
