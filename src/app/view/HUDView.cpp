#include "app/view/HUDView.hpp"

#include "app/controller/VoiceEngine.hpp"
#include "app/model/ViewTypes.hpp"
#include "app/view/GestureView.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "runtime/core/Log.hpp"

void HUDView::transitionIn() {
  // The artwork is built here once it exists; without it only the switch and the view remain.
  enableHUD();
  View::transitionIn();
}

void HUDView::transitionOut() {
  // The buttons slide out here once the artwork exists; the enabled flag is left as it is.
}

void HUDView::disableHUD() {
  rt::log("HUD: disableHUD");
  withVoiceEngine([](auto& e) { e.muteMicrophone(); });
  _enabled = false;
}

void HUDView::enableHUD() {
  rt::log("HUD: enableHUD");
  if (auto g = ViewManager::getViewAs<GestureView>(ViewTypes::GESTURES)) g->enableInteractions();
  withVoiceEngine([](auto& e) { e.unMuteMicrophone(); });
  _enabled = true;
}

void HUDView::addToDump(nlohmann::json& dump) const {
  dump["hud"] = {{"built", false}, {"enabled", _enabled}, {"alpha", 1.0}, {"buttons", nlohmann::json::object()},
                 {"rosetteVisible", false}};
}
