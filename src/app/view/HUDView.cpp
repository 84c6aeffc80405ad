#include "app/view/HUDView.hpp"

#include "app/controller/VoiceEngine.hpp"
#include "app/model/ViewTypes.hpp"
#include "app/view/GestureView.hpp"
#include "lib/display/view/ViewManager.hpp"

void HUDView::transitionIn() {
  // The artwork is built here once it exists; without it only the switch and the view remain.
  enableHUD();
  View::transitionIn();
}

void HUDView::transitionOut() {
  // The buttons slide out here once the artwork exists; the enabled flag is left as it is.
}

void HUDView::disableHUD() {
  withVoiceEngine([](auto& e) { e.muteMicrophone(); });
  _enabled = false;
}

void HUDView::enableHUD() {
  if (auto g = ViewManager::getViewAs<GestureView>(ViewTypes::GESTURES)) g->enableInteractions();
  withVoiceEngine([](auto& e) { e.unMuteMicrophone(); });
  _enabled = true;
}
