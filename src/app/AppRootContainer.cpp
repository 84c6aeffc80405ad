#include "app/AppRootContainer.hpp"

#include "app/model/AppSettings.hpp"
#include <string_view>

#include "app/controller/GardenCover.hpp"
#include "app/controller/androidtuner/AndroidTuner.hpp"
#include "app/model/ViewTypes.hpp"
#include "app/model/device/AndroidSettings.hpp"
#include "app/view/BackgroundView.hpp"
#include "app/view/CreditsView.hpp"
#include "app/view/GestureView.hpp"
#include "app/view/HUDView.hpp"
#include "app/view/HowToPlayView.hpp"
#include "app/view/InfoPopupView.hpp"
#include "app/view/IntroSequenceView.hpp"
#include "app/view/MainStageView.hpp"
#include "app/view/MicrophoneDisabledView.hpp"
#include "app/view/ParentalGateView.hpp"
#include "app/view/RateAppView.hpp"
#include "app/view/ShareAppView.hpp"
#include "app/view/SoundPlaybackView.hpp"
#include "app/view/VisitGadgelView.hpp"
#include "app/view/WhackRatView.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "lib/vocalise/ANEVocalise.hpp"
#include "app/model/SoundTypes.hpp"
#include "lib/sound/SoundManager.hpp"
#include "runtime/audio/AudioEngine.hpp"
#include "runtime/core/Paths.hpp"
#include "runtime/core/Runtime.hpp"

AppRootContainer::AppRootContainer() : device(DeviceSettings::getInstance()) {
  // a. The base view, parent of every other view.
  ViewManager::addView(ViewTypes::BASE, static_cast<rt::Container*>(this), std::make_shared<View>(), true);

  // b. Sound and the voice engine: the ambient playback mode, the voice engine, then every sound.
  rt::Runtime::get().audio().setPlaybackMode(rt::PlaybackMode::Ambient);
  // The voice engine: its settings, then its session (the first use makes the Android engine,
  // with its microphone capture and pitch shifter).
  if (AndroidSettings::getInstance().isAndroid) {
    AndroidTuner::getInstance().init();
    AndroidTuner::getInstance().initialiseAudioSession();
    // The app's own reasons to keep the microphone shut, asked by the engine at every detection step.
    AndroidTuner::getInstance().setMicPolicy([]() -> const char* {
      if (!AppSettings::getInstance().isListeningBegun) return "greeting";
      if (GardenCover::getInstance().isDialogUp()) return "dialog";
      return nullptr;
    });
  } else {
    ANEVocalise::instance().init();
    ANEVocalise::instance().initialiseAudioSession();
  }
  setupSound();

  // c. The views, bottom first: each lies above those registered before it.
  const std::string base = ViewTypes::BASE;
  ViewManager::addView(ViewTypes::BACKGROUND, base, std::make_shared<BackgroundView>());
  ViewManager::addView(ViewTypes::STAGE, base, std::make_shared<MainStageView>());
  ViewManager::addView(ViewTypes::GESTURES, base, std::make_shared<GestureView>());
  ViewManager::addView(ViewTypes::HUD, base, std::make_shared<HUDView>());
  ViewManager::addView(ViewTypes::INFO, base, std::make_shared<InfoPopupView>());
  ViewManager::addView(ViewTypes::SOUND, base, std::make_shared<SoundPlaybackView>());
  ViewManager::addView(ViewTypes::HOWTOPLAY, base, std::make_shared<HowToPlayView>());
  ViewManager::addView(ViewTypes::VISITGADGEL, base, std::make_shared<VisitGadgelView>());
  ViewManager::addView(ViewTypes::RATEAPP, base, std::make_shared<RateAppView>());
  ViewManager::addView(ViewTypes::SHAREAPP, base, std::make_shared<ShareAppView>());
  ViewManager::addView(ViewTypes::CREDITS, base, std::make_shared<CreditsView>());
  ViewManager::addView(ViewTypes::PARENTAL_GATE, base, std::make_shared<ParentalGateView>());
  ViewManager::addView(ViewTypes::NO_MIC, base, std::make_shared<MicrophoneDisabledView>());
  ViewManager::addView(ViewTypes::INTRO, base, std::make_shared<IntroSequenceView>(), true);
  ViewManager::addView(ViewTypes::WHACK_RAT, base, std::make_shared<WhackRatView>(), true);
  ViewManager::getViewAs<MainStageView>(ViewTypes::STAGE)->workOutIndex();

  // d. The version text, prepared but never placed.
  _version = std::make_shared<rt::TextField>();
  _version->text = VERSION_TEXT;
  _version->size = 20;
  _version->x = device.left() + 400;
  _version->y = device.top() + 30;

  // e. The base view carries the fit: from here on views lay out in design units.
  auto baseView = ViewManager::getView(ViewTypes::BASE);
  baseView->setScale(device.appScale());
  baseView->x = device.stageX();
  baseView->y = device.stageY();
}

void AppRootContainer::setupComplete() {
  // 1. Sound may have been muted while the app was being built; the intro must be heard.
  SoundManager::mute(false);
  // 2. The intro starts everything that follows.
  ViewManager::getViewAs<IntroSequenceView>(ViewTypes::INTRO)->playIntro();
}

void AppRootContainer::setupSound() {
  // Every sound of the catalogue, in table order. Clips are only checked now; each is decoded
  // when it is first played (its first block on the spot, so it starts on that frame, the rest
  // ahead of its channel), so start-up decodes nothing and a run holds only the sounds it played.
  auto& audio = rt::Runtime::get().audio();
  const auto soundDir = rt::assetDirectory() / "sounds";
  for (const SoundTypes::Registration& row : SoundTypes::registrations()) {
    SoundOptions options;
    if (row.hasOptions()) {
      options = soundOptions();
      if (row.volume != SoundTypes::NO_VOLUME) (*options)["volume"] = row.volume;
      if (row.looping) (*options)["looping"] = true;
    }
    SoundManager::addSound(audio.loadClip(soundDir / (std::string(row.clip) + ".ogg"), rt::ClipDecode::OnFirstPlay), row.key, options);
  }
}
