// SessionApp: what a headless session needs from the app it runs. The runtime knows nothing of
// the app; the app's entry hands the runner an implementation of this.
#pragma once
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace rt {

class DisplayObject;

class SessionApp {
 public:
  virtual ~SessionApp() = default;
  // Runs the app's start-up on the current runtime. False (with a reason) when it cannot start.
  virtual bool start(std::string* error) = 0;
  // The app's part of a dump: state, flags, views, sounds, voice and save values.
  virtual nlohmann::json dump() = 0;
  // Sends an animation request to the robot as the gesture layer would. False when impossible.
  virtual bool playAnimation(uint32_t id, std::string* error) = 0;
  // Shows the view registered under `key` as the app itself would bring it in. False when impossible.
  virtual bool openView(const std::string& key, std::string* error) {
    if (error) *error = "this app has no views to open (" + key + ")";
    return false;
  }
  // Changes one of the app's settings as its own controls would (`setting NAME VALUE`). False
  // (with a reason) for a name or value the app does not know.
  virtual bool changeSetting(const std::string& name, const std::string& /*value*/, std::string* error) {
    if (error) *error = "this app has no setting " + name;
    return false;
  }
  // Deletes what the app keeps about its user, as its own confirmed control would (`forget`).
  virtual bool forgetUser(std::string* error) {
    if (error) *error = "this app keeps nothing to forget";
    return false;
  }
  // The display object of the view registered under `key`, or null: the WITHIN of tapname.
  virtual DisplayObject* viewObject(const std::string& /*key*/) { return nullptr; }
};

}   // namespace rt
