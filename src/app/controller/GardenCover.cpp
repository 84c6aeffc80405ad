#include "app/controller/GardenCover.hpp"

#include "app/model/ViewTypes.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "runtime/core/PerRun.hpp"
#include "runtime/services/RatePrompt.hpp"

namespace {

bool hasArtwork(const char* key) {
  ViewPtr v = ViewManager::getView(key);
  return v && v->hasArtwork();
}

}   // namespace

GardenCover& GardenCover::getInstance() { return rt::perRun<GardenCover>(); }
bool GardenCover::isDialogUp() const {
  return rt::RatePrompt::get().isShowing() || hasArtwork(ViewTypes::PARENTAL_GATE);
}

bool GardenCover::isCovered() const {
  if (isDialogUp()) return true;
  for (const char* key : {ViewTypes::INFO, ViewTypes::HOWTOPLAY, ViewTypes::VISITGADGEL, ViewTypes::RATEAPP,
                          ViewTypes::SHAREAPP, ViewTypes::CREDITS, ViewTypes::NO_MIC})
    if (hasArtwork(key)) return true;
  return false;
}
