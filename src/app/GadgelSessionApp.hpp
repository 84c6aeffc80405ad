// GadgelSessionApp: the app as a headless session drives it: start-up on the sim backend,
// the dump of its state, and animation requests.
#pragma once
#include <memory>

#include "app/Main.hpp"
#include "runtime/session/SessionApp.hpp"

class GadgelSessionApp : public rt::SessionApp {
 public:
  bool start(std::string* error) override;
  nlohmann::json dump() override;
  bool playAnimation(uint32_t id, std::string* error) override;

 private:
  std::shared_ptr<Main> _main;
};
