/*
 * Lets a scripted session drive the app. Only start uses _main: it builds the app, which registers
 * the views, so the calls that look up a view need it to have run. The other calls reach the app
 * through its singletons and the view registry. A refused request returns false and explains
 * itself in error, which may be null.
 */
#include "app/GadgelSessionApp.hpp"

#include "app/SessionDump.hpp"
#include "app/controller/EventController.hpp"
#include "app/controller/ParentSettings.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Stage.hpp"

bool GadgelSessionApp::start(std::string* error) {
  _main = std::make_shared<Main>();
  rt::Runtime::get().stage().addChild(_main);
  return _main->start(error);
}

nlohmann::json GadgelSessionApp::dump() { return sessionDump(); }

// True means only that the request was dispatched; the id is not checked here.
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

// The pointer does not own the view, so it must not be kept past the view's life; Main's
// destructor clears the registry.
rt::DisplayObject* GadgelSessionApp::viewObject(const std::string& key) { return ViewManager::getView(key).get(); }

bool GadgelSessionApp::changeSetting(const std::string& name, const std::string& value, std::string* error) {
  ParentSettings& settings = ParentSettings::getInstance();
  if (name == "volume" || name == "voiceVolume") {
    uint32_t level = 0;
    // Three characters at most keep level within 999, so the sum cannot overflow: "40" gives 4,
    // then 40, while "101" is read in full and fails the range check.
    bool number = !value.empty() && value.size() <= 3;
    for (char c : value) {
      number = number && c >= '0' && c <= '9';
      if (number) level = level * 10 + static_cast<uint32_t>(c - '0');
    }
    if (!number || level > ParentSettings::VOLUME_MAX) {
      if (error) *error = name + " takes a whole number from 0 to 100, not \"" + value + "\"";
      return false;
    }
    if (name == "volume")
      settings.setVolume(level);
    else
      settings.setVoiceVolume(level);
    return true;
  }
  if (name == "listening" || name == "analytics") {
    if (value != "on" && value != "off") {
      if (error) *error = name + " takes on or off, not \"" + value + "\"";
      return false;
    }
    if (name == "listening")
      settings.setListening(value == "on");
    else
      settings.setAnalytics(value == "on");
    return true;
  }
  if (error) *error = "no setting \"" + name + "\" (volume, voiceVolume, listening, analytics)";
  return false;
}

bool GadgelSessionApp::forgetUser(std::string*) {
  ParentSettings::getInstance().deleteMemories();
  return true;
}
