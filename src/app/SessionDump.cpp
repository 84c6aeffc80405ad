#include "app/SessionDump.hpp"

#include "app/controller/StateController.hpp"
#include "app/controller/androidtuner/AndroidTuner.hpp"
#include "app/model/AppSettings.hpp"
#include "app/model/SoundTypes.hpp"
#include "app/model/datastore/LocalStorage.hpp"
#include "app/model/device/AndroidSettings.hpp"
#include "app/model/ViewTypes.hpp"
#include "app/view/GestureView.hpp"
#include "app/view/MainStageView.hpp"
#include "app/view/component/GADGEL.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "lib/sound/SoundManager.hpp"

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
  // The keys whose playing flag is set, in the catalogue's order.
  nlohmann::json playing = nlohmann::json::array();
  for (const auto& reg : SoundTypes::registrations())
    if (SoundManager::isSoundPlaying(reg.key)) playing.push_back(reg.key);
  j["playing"] = playing;
  const AndroidTuner& voice = AndroidTuner::getInstance();
  j["voice"] = {{"liveListening", voice.isLiveRecording()},
                {"micMuted", voice.isMicMuted()},
                {"isRecording", voice.isRecording()},
                {"isPlaying", voice.isPlaying()},
                {"isSoundboardAvailable", voice.isSoundboardAvailable()}};
  // The robot: its current animation and the clip it shows (null before the stage exists).
  nlohmann::json robot = nullptr;
  if (auto stage = ViewManager::getViewAs<MainStageView>(ViewTypes::STAGE); stage && stage->robot()) {
    const GADGEL& g = *stage->robot();
    robot = {{"activeAnim", g.activeAnim()},
             {"clip", g.activeClip() ? nlohmann::json(g.activeClip()->symbolName()) : nlohmann::json(nullptr)},
             {"frame", g.activeClip() ? g.activeClip()->currentFrame() : 0},
             {"visitingHouse", g.isVisitingHouse()}};
  }
  j["robot"] = robot;
  if (auto gestures = ViewManager::getViewAs<GestureView>(ViewTypes::GESTURES))
    j["gestures"] = {{"interactionsEnabled", gestures->interactionsEnabled}, {"isPoweredDown", gestures->isPoweredDown}};
  const SaveFile& save = LocalStorage::getInstance().saveFile;
  const auto bytes = save.recordedSoundBytes();
  j["save"] = {{"recordedTime", save.recordedTime},
               {"recordedSoundBytes", bytes ? nlohmann::json(*bytes) : nlohmann::json(nullptr)},
               {"whackRatBestScore", save.whackRatBestScore},
               {"hideRosette", save.hideRosette}};
  return j;
}
