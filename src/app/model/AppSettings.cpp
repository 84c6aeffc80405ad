#include "app/model/AppSettings.hpp"

#include "lib/utils/RunEpoch.hpp"

AppSettings& AppSettings::getInstance() {
  static AppSettings instance;
  const uint64_t epoch = RunEpoch::current();
  if (instance._epoch != epoch) {
    instance.isPoweredDown = false;
    instance._epoch = epoch;
  }
  return instance;
}
