#include "app/GadgelSessionApp.hpp"

#include "app/SessionDump.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Stage.hpp"

bool GadgelSessionApp::start(std::string* error) {
  _main = std::make_shared<Main>();
  rt::Runtime::get().stage().addChild(_main);
  return _main->start(error);
}

nlohmann::json GadgelSessionApp::dump() { return sessionDump(); }

bool GadgelSessionApp::playAnimation(uint32_t, std::string* error) {
  if (error) *error = "the robot arrives with its own subsystem; not available in this build";
  return false;
}
