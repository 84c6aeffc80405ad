// GadgelSessionApp: the app as a headless session drives it: start-up on the sim backend,
// the dump of its state, animation requests, views opened or looked up by key, and the grown-ups'
// settings changed (`setting volume 40`, `setting listening off`) or the memories deleted.
#pragma once
#include <memory>

#include "app/Main.hpp"
#include "runtime/session/SessionApp.hpp"

class GadgelSessionApp : public rt::SessionApp {
 public:
  bool start(std::string* error) override;
  nlohmann::json dump() override;
  bool playAnimation(uint32_t id, std::string* error) override;
  bool openView(const std::string& key, std::string* error) override;   // the view's transitionIn
  rt::DisplayObject* viewObject(const std::string& key) override;
  // volume / voiceVolume 0..100, listening / analytics on|off (ParentSettings).
  bool changeSetting(const std::string& name, const std::string& value, std::string* error) override;
  bool forgetUser(std::string* error) override;   // ParentSettings::deleteMemories

 private:
  std::shared_ptr<Main> _main;
};
