// GardenCover: knows when something covers the garden, and keeps the garden quiet under it.
//
// The garden is covered while a screen that the screens' table marks as covering it (the info
// menu, its screens, the microphone popup, the parental gate) has its artwork, or while the
// rating dialog shows. The gesture layer ignores every tap, swipe and arrow key while it is
// covered: nothing a child does on a cover, and no key, reaches the robot.
//
// While a screen that the table marks as shutting the microphone (the parental gate) or the
// rating dialog is up the microphone stays shut as well (a child talking to the robot under a
// dialog would start a recording nobody sees): the voice engine's gate asks isDialogUp at every
// detection step (the app's microphone policy, AppRootContainer).
//
// AppRootContainer hands it the covering screens as it registers the table's rows; it keeps only
// weak references, so a screen that is gone covers nothing.
//
//   GardenCover::getInstance().watch(view, /*shutsMicrophone=*/false);
//   if (GardenCover::getInstance().isCovered()) return;
#pragma once
#include <memory>
#include <vector>

class View;

namespace rt {
struct PerRunAccess;
}

class GardenCover {
 public:
  static GardenCover& getInstance();
  GardenCover(const GardenCover&) = delete;
  GardenCover& operator=(const GardenCover&) = delete;

  // A screen that covers the garden while its artwork is up; with shutsMicrophone, a dialog.
  void watch(const std::shared_ptr<const View>& screen, bool shutsMicrophone);

  bool isCovered() const;    // anything over the garden (computed at the call)
  bool isDialogUp() const;   // a dialog screen or the rating dialog

 private:
  friend struct rt::PerRunAccess;   // one per run: rt::perRun
  GardenCover() = default;

  struct Watched {
    std::weak_ptr<const View> screen;
    bool shutsMicrophone;
  };
  std::vector<Watched> _watched;   // in the table's order
};
