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
  // The display object of the view registered under `key`, or null: the WITHIN of tapname.
  virtual DisplayObject* viewObject(const std::string& /*key*/) { return nullptr; }
};

}   // namespace rt
