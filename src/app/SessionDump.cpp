#include "app/SessionDump.hpp"

#include "app/controller/StateController.hpp"
#include "app/model/AppSettings.hpp"
#include "app/model/datastore/LocalStorage.hpp"
#include "app/model/device/AndroidSettings.hpp"
#include "lib/display/view/ViewManager.hpp"

nlohmann::json sessionDump() {
  nlohmann::json j;
  j["currentState"] = StateController::getInstance().currentState;
  const AndroidSettings& android = AndroidSettings::getInstance();
  j["flags"] = {{"isAndroid", android.isAndroid},
                {"isParentalGateEnabled", android.isParentalGateEnabled},
                {"isRatePromptInitiated", android.isRatePromptInitiated},
                {"isPoweredDown", AppSettings::getInstance().isPoweredDown}};
  nlohmann::json views = nlohmann::json::object();
  for (const auto& [key, view] : ViewManager::views()) views[key] = view->visible;
  j["views"] = views;
  // No sound is played by key yet: the sound library registers none.
  j["playing"] = nlohmann::json::array();
  const SaveFile& save = LocalStorage::getInstance().saveFile;
  const auto bytes = save.recordedSoundBytes();
  j["save"] = {{"recordedTime", save.recordedTime},
               {"recordedSoundBytes", bytes ? nlohmann::json(*bytes) : nlohmann::json(nullptr)},
               {"whackRatBestScore", save.whackRatBestScore},
               {"hideRosette", save.hideRosette}};
  return j;
}
