#include "app/Main.hpp"

#include "BuildSettings.hpp"
#include "app/AppRootContainer.hpp"
#include "app/controller/AppLanguage.hpp"
#include "app/controller/FilmRules.hpp"
#include "app/controller/GoogleAnalytics.hpp"
#include "app/controller/ParentSettings.hpp"
#include "app/controller/RatePromptController.hpp"
#include "app/controller/androidtuner/AndroidTuner.hpp"
#include "app/model/GadgelIdentity.hpp"
#include "app/model/datastore/LocalStorage.hpp"
#include "app/model/ViewTypes.hpp"
#include "app/model/device/AndroidSettings.hpp"
#include "app/view/ClipView.hpp"
#include "app/view/ParentalGateView.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "lib/sound/SoundManager.hpp"
#include "lib/vocalise/ANEVocalise.hpp"
#include "runtime/art/AssetLibrary.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Paths.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/input/InputRouter.hpp"
#include "runtime/services/Analytics.hpp"
#include "runtime/services/ShareExtension.hpp"

// The app's views end with it, while the runtime still answers: their destructors take their
// listeners back from it. (A new run starts with a registry of its own anyway.)
Main::~Main() { ViewManager::clear(); }

bool Main::start(std::string* error) {
  handGadgelIdentity();   // before any service reads it
  auto& runtime = rt::Runtime::get();

  // 1. Display settings: the runtime never scales the content itself (the base view carries the
  //    fit), draws from the top-left, and turns strokes into tap and swipe gestures.

  // 2. Fitting, from the full-screen size in pixels.
  device().orientation = DeviceSettings::PORTRAIT;
  device().setup(runtime.stage().screenWidth, runtime.stage().screenHeight, false);
  runtime.input().setUnitScale(device().appScale());
  // The art comes at two densities: the finer one when the picture is drawn enlarged.
  const int density = device().appScale() > 1 ? 2 : 1;
  std::string why;
  const auto artDir = rt::assetDirectory() / "art";
  if (!runtime.assets().load(artDir, density, &why)) {
    if (error) *error = "the app's art is missing or broken (" + why + "); build the assets first";
    return false;
  }
  rt::log("Main: screen %dx%d, appScale %.3f, art at density %d", runtime.stage().screenWidth,
          runtime.stage().screenHeight, device().appScale(), density);

  // 3. Analytics, only where the extension has somewhere to put hits.
  if (rt::Analytics::isSupported()) GoogleAnalytics::getInstance().setup(build_settings::GA_MEASUREMENT_ID);

  // 4. The save file: on a first start this writes a fresh one, before any view exists.
  LocalStorage::getInstance().loadFile();
  // The language, before any view builds its texts: the saved choice, else the system's.
  AppLanguage::applyAtStart();
  // The grown-ups' settings the save file holds take effect before anything sounds or is tracked.
  ParentSettings::getInstance().apply();

  // 5. Sharing, only where the extension is supported.
  if (rt::ShareExtension::isSupported()) rt::ShareExtension::create();

  // 6. The rating prompt, kept for the whole run.
  _ratePromptController = std::make_unique<RatePromptController>();

  // 7. Lifecycle: the deactivation handler, then the activation handler.
  runtime.setLifecycleHandlers([this] { onActivate(); }, [this] { onDeactivate(); });

  // 8. The root container builds the app and starts the intro.
  setupRootContainer([] { return std::make_shared<AppRootContainer>(); }, 60);

  // 9. Keep the screen awake while the app is in the foreground.
  runtime.setKeepAwake(true);
  return true;
}

void Main::onActivate() {
  rt::log("Main: activated");
  // Sound comes back with the app.
  SoundManager::mute(false);
  // The voice engine: the session again, and the microphone as the app left it. A robot that was
  // listening listens again; a sleeping robot, an open soundboard or game, a replay under way stay
  // deaf, and whoever opens the microphone for them (the robot, the sound coordination, the HUD)
  // still does so when their time comes. A microphone opened while the app was away stays open.
  const MicOnLeaving was = _micOnLeaving;
  auto resume = [&was](auto& voice) {
    voice.initialiseAudioSession();
    if (!was.muted) voice.unMuteMicrophone("background");
    if (was.liveListening) voice.beginLiveRecord();
  };
  if (AndroidSettings::getInstance().isAndroid) {
    resume(AndroidTuner::getInstance());
  } else {
    resume(ANEVocalise::instance());
    ANEVocalise::instance().askForMicrophonePermission();
  }
  rt::log("Main: the microphone resumes %s, live listening %s", was.muted ? "muted" : "open",
          was.liveListening ? "on" : "off");
}

void Main::onDeactivate() {
  rt::log("Main: deactivated");
  // A hold on the parental gate needs a finger down the whole time: the trip away ends it.
  if (auto gate = ViewManager::getViewAs<ParentalGateView>(ViewTypes::PARENTAL_GATE)) gate->endHold();
  // Filming stops (what was filmed is kept), before the sound is muted.
  FilmRules::appLeft();
  // A clip playing back stands still until the child is back.
  if (auto clip = ViewManager::getViewAs<ClipView>(ClipView::KEY)) clip->pause();
  // Nothing is heard while the app is in the background.
  SoundManager::mute(true);
  // The voice engine: no new recording starts, a live recording under way is discarded, a replay
  // under way plays on. What the microphone was doing is kept for the return.
  auto leave = [this](auto& voice) {
    // The other platform's stand-in keeps no microphone state: it resumes as it always did.
    if constexpr (requires { voice.isLiveRecording(); voice.isMuteRequested(); }) {
      _micOnLeaving.liveListening = voice.isLiveRecording();
      _micOnLeaving.muted = voice.isMuteRequested();
    }
    voice.muteMicrophone("background");
    voice.endLiveRecord();
  };
  if (AndroidSettings::getInstance().isAndroid)
    leave(AndroidTuner::getInstance());
  else
    leave(ANEVocalise::instance());
}
