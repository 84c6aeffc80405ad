// GardenCover: knows when something covers the garden, and keeps the garden quiet under it.
//
// The garden is covered while the info menu, one of its screens, the microphone popup or the
// parental gate has its artwork, or while the rating dialog shows. The gesture layer ignores
// every tap, swipe and arrow key while it is covered: nothing a child does on a cover, and no key,
// reaches the robot.
//
// While the parental gate or the rating dialog is up the microphone stays shut as well (a child
// talking to the robot under a dialog would start a recording nobody sees): the voice engine's
// gate asks isDialogUp at every detection step (the app's microphone policy, AppRootContainer).
//
//   if (GardenCover::getInstance().isCovered()) return;
#pragma once

namespace rt {
struct PerRunAccess;
}

class GardenCover {
 public:
  static GardenCover& getInstance();
  GardenCover(const GardenCover&) = delete;
  GardenCover& operator=(const GardenCover&) = delete;

  bool isCovered() const;    // anything over the garden (computed at the call)
  bool isDialogUp() const;   // the parental gate or the rating dialog

 private:
  friend struct rt::PerRunAccess;   // one per run: rt::perRun
  GardenCover() = default;
};
