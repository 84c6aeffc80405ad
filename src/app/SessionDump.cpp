/*
 * Gathers the app's state into one JSON object by reading the singletons, the view registry and
 * the display tree. The common sections are filled first, and then each registered view is handed
 * the same object to add its own, so a view that writes an existing key replaces what stands
 * there. Sections that depend on a view need that view to be registered, and the code copes with
 * its absence.
 */
#include "app/SessionDump.hpp"

#include <functional>
#include <map>

#include "app/controller/FilmRules.hpp"
#include "app/controller/ParentSettings.hpp"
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
#include "runtime/text/Language.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Stage.hpp"

namespace {

// The keys of the views whose artwork is built, in drawing order (the base view, which only holds
// the others, is left out).
nlohmann::json openViews() {
  // Maps each view's address to its key so that the walk below can recognise views by identity.
  // The addresses are used only within this call.
  std::map<const rt::DisplayObject*, std::string> keyOf;
  for (const auto& [key, view] : ViewManager::views())
    if (key != ViewTypes::BASE) keyOf[view.get()] = key;
  nlohmann::json open = nlohmann::json::array();
  // A std::function, because the lambda has to call itself by name. A hit in keyOf proves the
  // object is a registered view, which is what makes the cast to View valid. A parent is noted
  // before its children, and children in their list order, which gives the drawing order.
  std::function<void(const rt::DisplayObject&)> walk = [&](const rt::DisplayObject& o) {
    if (auto it = keyOf.find(&o); it != keyOf.end())
      if (static_cast<const View&>(o).hasArtwork()) open.push_back(it->second);
    if (const auto* c = dynamic_cast<const rt::Container*>(&o))
      for (const auto& child : c->children()) walk(*child);
  };
  // The walk starts at the stage, so a registered view that is not attached to it is left out even
  // when it has artwork.
  walk(rt::Runtime::get().stage());
  return open;
}

}   // namespace

nlohmann::json sessionDump() {
  // nlohmann::json keeps object keys sorted, so the order of the assignments here does not show in
  // the output; arrays do keep their order.
  nlohmann::json j;
  j["currentState"] = StateController::getInstance().currentState;
  j["language"] = rt::language();
  const AndroidSettings& android = AndroidSettings::getInstance();
  j["flags"] = {{"isAndroid", android.isAndroid},
                {"isParentalGateEnabled", android.isParentalGateEnabled},
                {"isRatePromptInitiated", android.isRatePromptInitiated},
                {"isPoweredDown", AppSettings::getInstance().isPoweredDown}};
  nlohmann::json views = nlohmann::json::object();
  // This is the visible flag of each registered view, the base included. It says nothing of
  // artwork, so a view can be true here and still be missing from "open".
  for (const auto& [key, view] : ViewManager::views()) views[key] = view->visible;
  j["views"] = views;
  j["open"] = openViews();
  // Without a stage view the key is absent altogether, unlike "robot", which is then written as
  // null.
  if (auto stage = ViewManager::getViewAs<MainStageView>(ViewTypes::STAGE)) j["stageIndex"] = stage->index;
  // The keys whose playing flag is set, in the catalogue's order.
  nlohmann::json playing = nlohmann::json::array();
  for (const auto& reg : SoundTypes::registrations())
    if (SoundManager::isSoundPlaying(reg.key)) playing.push_back(reg.key);
  j["playing"] = playing;
  const AndroidTuner& voice = AndroidTuner::getInstance();
  // Read once, so that micOpen, micReason and the choice made for micMutedBy all describe the same
  // moment.
  const MicGate gate = voice.micGate();
  j["voice"] = {{"liveListening", voice.isLiveRecording()},
                {"micMuted", voice.isMicMuted()},
                {"isRecording", voice.isRecording()},
                {"isPlaying", voice.isPlaying()},
                {"isSoundboardAvailable", voice.isSoundboardAvailable()},
                {"state", voiceStateName(voice.state())},
                {"micOpen", gate.open},
                {"micReason", gate.reason},
                {"micMutedBy", gate.open ? "" : voice.mutedBy()}};
  // The robot: its current animation and the clip it shows (null before the stage exists).
  nlohmann::json robot = nullptr;
  // A robot without a current clip gives a null clip and frame 0, so a reader must look at "clip"
  // before trusting "frame".
  if (auto stage = ViewManager::getViewAs<MainStageView>(ViewTypes::STAGE); stage && stage->robot()) {
    const GADGEL& g = *stage->robot();
    robot = {{"activeAnim", g.activeAnim()},
             {"clip", g.activeClip() ? nlohmann::json(g.activeClip()->symbolName()) : nlohmann::json(nullptr)},
             {"frame", g.activeClip() ? g.activeClip()->currentFrame() : 0},
             {"visitingHouse", g.isVisitingHouse()}};
  }
  j["robot"] = robot;
  if (auto gestures = ViewManager::getViewAs<GestureView>(ViewTypes::GESTURES))
    j["gestures"] = {{"interactionsEnabled", gestures->interactionsEnabled},
                     {"isPoweredDown", gestures->isPoweredDown},
                     {"screenUp", gestures->screenUp()}};
  const SaveFile& save = LocalStorage::getInstance().saveFile;
  // No byte count is written as null, which keeps it distinct from a count of 0.
  const auto bytes = save.recordedSoundBytes();
  j["save"] = {{"recordedTime", save.recordedTime},
               {"recordedSoundBytes", bytes ? nlohmann::json(*bytes) : nlohmann::json(nullptr)},
               {"whackRatBestScore", save.whackRatBestScore},
               {"hideRosette", save.hideRosette},
               {"language", save.language}};
  j["film"] = FilmRules::dump();
  const ParentSettings& settings = ParentSettings::getInstance();
  j["settings"] = {{"volume", settings.volume()},
                   {"voiceVolume", settings.voiceVolume()},
                   {"listening", settings.listening()},
                   {"analytics", settings.analytics()}};
  // Each view's own section (the HUD's "hud", the screens' sections).
  for (const auto& [key, view] : ViewManager::views()) view->addToDump(j);
  return j;
}
