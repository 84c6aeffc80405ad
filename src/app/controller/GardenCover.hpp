// GardenCover: knows when something covers the garden, and keeps the garden quiet under it.
//
// The garden is covered while the info menu, one of its screens, the microphone popup or the
// parental gate has its artwork, or while the rating dialog shows. The gesture layer ignores
// every tap, swipe and arrow key while it is covered: nothing a child does on a cover, and no key,
// reaches the robot.
//
// While the parental gate or the rating dialog is up the microphone stays muted as well (a child
// talking to the robot under a dialog would start a recording nobody sees): a check on every frame
// mutes it again whenever something else opened it. When they are gone it opens again if the
// garden would have it open: the HUD enabled, the robot ready and no coordinated sound playing.
//
//   GardenCover::getInstance().watch();                 // once, when the views exist
//   if (GardenCover::getInstance().isCovered()) return;
#pragma once
#include <cstdint>

namespace rt {
struct PerRunAccess;
}

class GardenCover {
 public:
  static GardenCover& getInstance();
  GardenCover(const GardenCover&) = delete;
  GardenCover& operator=(const GardenCover&) = delete;

  void watch();              // starts the per-frame check for this run
  bool isCovered() const;    // anything over the garden (computed at the call)
  bool isDialogUp() const;   // the parental gate or the rating dialog
  void check();              // the per-frame step (also right after a dialog came up)

 private:
  friend struct rt::PerRunAccess;   // one per run: rt::perRun
  GardenCover() = default;
  bool _mutedByCover = false;
  uint64_t _listener = 0;
};
