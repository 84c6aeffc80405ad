#include "lib/templates/DeviceSettings.hpp"

#include <algorithm>

#include "runtime/core/PerRun.hpp"

DeviceSettings& DeviceSettings::getInstance() { return rt::perRun<DeviceSettings>(); }

void DeviceSettings::setup(double w, double h, bool holdScaleAtOne) {
  // In portrait the longer side is always the height, however the device is held now.
  _screens[LANDSCAPE] = {0, 0, std::max(w, h), std::min(w, h)};
  _screens[PORTRAIT] = {0, 0, std::min(w, h), std::max(w, h)};
  _guiSizes[LANDSCAPE] = {0, 0, 1136, 768};
  _guiSizes[PORTRAIT] = {0, 0, 768, 1136};
  const rt::Rect s = screen(), g = guiSize();
  const double f = std::max(s.width / g.width, s.height / g.height);
  _appScale = f;
  if (holdScaleAtOne && _appScale < 1) _appScale = 1;
  // The viewport always uses the covering factor, never the held one.
  const double vw = g.width * f, vh = g.height * f;
  _vp = {(s.width - vw) / 2, (s.height - vh) / 2, vw, vh};
  _setUp = true;
}
