/*
 * Lets a headless session drive the app through the same objects the window uses: a Main put on
 * the stage and then started, with the views reached through ViewManager and the robot through
 * EventController.
 */
#include "app/GadgelSessionApp.hpp"

#include "app/SessionDump.hpp"
#include "app/controller/EventController.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Stage.hpp"

bool GadgelSessionApp::start(std::string* error) {
  _main = std::make_shared<Main>();
  rt::Runtime::get().stage().addChild(_main);
  return _main->start(error);
}

nlohmann::json GadgelSessionApp::dump() { return sessionDump(); }

// True whatever the id, since the dispatch hands no answer back.
bool GadgelSessionApp::playAnimation(uint32_t id, std::string*) {
  EventController::getInstance().playGADGELAnimation.dispatch(id);
  return true;
}

bool GadgelSessionApp::openView(const std::string& key, std::string* error) {
  ViewPtr view = ViewManager::getView(key);
  if (!view) {
    if (error) *error = "no view is registered under the key \"" + key + "\"";
    return false;
  }
  view->transitionIn();
  return true;
}

// The pointer is borrowed, and null for an unknown key.
rt::DisplayObject* GadgelSessionApp::viewObject(const std::string& key) { return ViewManager::getView(key).get(); }
