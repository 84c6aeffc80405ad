/*
 * Tells from the views' artwork and the rating prompt whether the garden is covered, and keeps the
 * microphone shut under the two dialogs. check() notes in _mutedByCover that it did the muting
 * itself, and only then considers opening the microphone again.
 */
#include "app/controller/GardenCover.hpp"

#include "app/controller/SoundAnimationController.hpp"
#include "app/controller/StateController.hpp"
#include "app/controller/VoiceEngine.hpp"
#include "app/model/ViewTypes.hpp"
#include "app/view/HUDView.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "runtime/core/PerRun.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/services/RatePrompt.hpp"

namespace {

// A key with no registered view counts as having no artwork.
bool hasArtwork(const char* key) {
  ViewPtr v = ViewManager::getView(key);
  return v && v->hasArtwork();
}

// The other platform's voice stand-in has no microphone to report on: it counts as muted.
bool micMuted() {
  return AndroidSettings::getInstance().isAndroid ? AndroidTuner::getInstance().isMicMuted() : true;
}

}   // namespace

GardenCover& GardenCover::getInstance() { return rt::perRun<GardenCover>(); }

void GardenCover::watch() {
  // A second call in the same run adds no second listener.
  if (_listener) return;
  _listener = rt::Runtime::get().addFrameListener([this] { check(); });
}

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

void GardenCover::check() {
  if (isDialogUp()) {
    if (!micMuted()) {
      withVoiceEngine([](auto& e) { e.muteMicrophone(); });
      _mutedByCover = true;
    }
    return;
  }
  if (!_mutedByCover) return;
  // Cleared before the garden is looked at, so there is one try for each cover: if the robot is
  // not ready on this frame, the microphone stays shut and opening it is left to others.
  _mutedByCover = false;
  auto hud = ViewManager::getViewAs<HUDView>(ViewTypes::HUD);
  const bool gardenListens = hud && hud->isEnabled() &&
                             StateController::getInstance().currentState == StateController::STATE_READY &&
                             !SoundAnimationController::getInstance().isSoundsPlaying;
  if (gardenListens && micMuted()) withVoiceEngine([](auto& e) { e.unMuteMicrophone(); });
}
