/*
 * Answers both questions afresh at each call from the watched screens and the rating dialog,
 * keeping no covered flag that could go stale.
 */
#include "app/controller/GardenCover.hpp"

#include "lib/display/view/View.hpp"
#include "runtime/core/PerRun.hpp"
#include "runtime/services/RatePrompt.hpp"

namespace {

bool hasArtwork(const std::weak_ptr<const View>& screen) {
  auto v = screen.lock();
  return v && v->hasArtwork();
}

}   // namespace

GardenCover& GardenCover::getInstance() { return rt::perRun<GardenCover>(); }

void GardenCover::watch(const std::shared_ptr<const View>& screen, bool shutsMicrophone) {
  if (screen) _watched.push_back({screen, shutsMicrophone});
}

bool GardenCover::isDialogUp() const {
  if (rt::RatePrompt::get().isShowing()) return true;
  for (const Watched& w : _watched)
    if (w.shutsMicrophone && hasArtwork(w.screen)) return true;
  return false;
}

bool GardenCover::isCovered() const {
  if (isDialogUp()) return true;
  // Screens that shut the microphone were already tested by isDialogUp(), so only the others are
  // left to check.
  for (const Watched& w : _watched)
    if (!w.shutsMicrophone && hasArtwork(w.screen)) return true;
  return false;
}
