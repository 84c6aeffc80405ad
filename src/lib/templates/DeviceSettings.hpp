// DeviceSettings: fits the 768 x 1136 design area to the screen and tells every view which part
// of it is visible.
//
// The design area is scaled by one factor until it covers the screen in both directions and is
// centred, so a strip is cut off two opposite sides. setup() runs once at start-up; afterwards
// views read top, bottom, left, right and centerPoint (design units) to place their content.
// There is one a run (rt::perRun): each run starts unfitted.
#pragma once
#include <cstdint>

#include "runtime/display/Geometry.hpp"

namespace rt {
struct PerRunAccess;
}

class DeviceSettings {
 public:
  static constexpr uint32_t LANDSCAPE = 0;
  static constexpr uint32_t PORTRAIT = 1;

  static DeviceSettings& getInstance();
  DeviceSettings(const DeviceSettings&) = delete;
  DeviceSettings& operator=(const DeviceSettings&) = delete;

  uint32_t orientation = 0;

  // From the full-screen size in pixels. holdScaleAtOne keeps appScale at 1 or more (start-up: false).
  void setup(double fullScreenWidth, double fullScreenHeight, bool holdScaleAtOne);
  bool isSetUp() const { return _setUp; }

  double appScale() const { return _appScale; }
  const rt::Rect& vp() const { return _vp; }
  rt::Rect screen() const { return _screens[orientation]; }
  rt::Rect guiSize() const { return _guiSizes[orientation]; }
  double stageX() const { return _vp.x; }
  double stageY() const { return _vp.y; }
  double top() const { return 0 - _vp.y / _appScale; }
  double bottom() const { return guiSize().height + _vp.y / _appScale; }
  double left() const { return 0 - _vp.x / _appScale; }
  double right() const { return guiSize().width + _vp.x / _appScale; }
  rt::Point centerPoint() const {
    return {left() + (right() - left()) / 2, top() + (bottom() - top()) / 2};
  }
  double widthToScale() const { return screen().width / _appScale; }
  double heightToScale() const { return screen().height / _appScale; }

 private:
  friend struct rt::PerRunAccess;   // one per run: rt::perRun
  DeviceSettings() = default;
  double _appScale = 1;
  rt::Rect _vp;
  rt::Rect _screens[2];
  rt::Rect _guiSizes[2];
  bool _setUp = false;
};
