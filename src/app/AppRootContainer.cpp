#include "app/AppRootContainer.hpp"

#include "app/model/AppSettings.hpp"
#include <string_view>

#include "app/controller/FilmRules.hpp"
#include "app/controller/GardenCover.hpp"
#include "app/controller/SpokenLines.hpp"
#include "app/Screens.hpp"
#include "app/controller/ParentSettings.hpp"
#include "app/controller/androidtuner/AndroidTuner.hpp"
#include "app/model/ViewTypes.hpp"
#include "app/model/device/AndroidSettings.hpp"
#include "app/view/BackgroundView.hpp"
#include "app/view/ClipView.hpp"
#include "app/view/ClipsListView.hpp"
#include "app/view/ParentalGateView.hpp"
#include "app/view/GestureView.hpp"
#include "app/view/HUDView.hpp"
#include "app/view/InfoPopupView.hpp"
#include "app/view/InfoScreenView.hpp"
#include "app/view/IntroSequenceView.hpp"
#include "app/view/MainStageView.hpp"
#include "app/view/SoundPlaybackView.hpp"
#include "app/view/WhackRatView.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "lib/vocalise/ANEVocalise.hpp"
#include "app/model/SoundTypes.hpp"
#include "lib/sound/SoundManager.hpp"
#include "runtime/audio/AudioEngine.hpp"
#include "runtime/core/Paths.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/film/FilmRecorder.hpp"

AppRootContainer::AppRootContainer() {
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
      if (!ParentSettings::getInstance().listening()) return "parent_off";
      if (!AppSettings::getInstance().isListeningBegun) return "greeting";
      if (GardenCover::getInstance().isDialogUp()) return "dialog";
      return nullptr;
    });
  } else {
    ANEVocalise::instance().init();
    ANEVocalise::instance().initialiseAudioSession();
  }
  setupSound();

  // c. The views of the screens' table, bottom first: each lies above those registered before it.
  //    The garden learns which of them cover it, and the screens' signals are joined.
  const std::string base = ViewTypes::BASE;
  for (const ScreenRow& row : screens()) {
    ViewPtr view = row.make();
    ViewManager::addView(row.key, base, view, row.shownAtStart);
    if (row.coversGarden || row.microphone == ScreenRow::Microphone::ShutWhileUp)
      GardenCover::getInstance().watch(view, row.microphone == ScreenRow::Microphone::ShutWhileUp);
  }
  joinScreens();
  FilmRules::install();
  joinClips();
  ViewManager::getViewAs<MainStageView>(ViewTypes::STAGE)->workOutIndex();

  // d. The version text, prepared but never placed.
  _version = std::make_shared<rt::TextField>();
  _version->text = VERSION_TEXT;
  _version->size = 20;
  _version->x = device().left() + 400;
  _version->y = device().top() + 30;

  // e. The base view carries the fit: from here on views lay out in design units.
  auto baseView = ViewManager::getView(ViewTypes::BASE);
  baseView->setScale(device().appScale());
  baseView->x = device().stageX();
  baseView->y = device().stageY();
}

namespace {

// A listener that calls `f` on the view while it lives.
template <class T, class F>
auto onView(const std::shared_ptr<T>& view, F f) {
  return [w = std::weak_ptr<T>(view), f](auto&&... args) {
    if (auto v = w.lock()) f(*v, args...);
  };
}

}   // namespace

void AppRootContainer::joinScreens() {
  auto hud = ViewManager::getViewAs<HUDView>(ViewTypes::HUD);
  auto gestures = ViewManager::getViewAs<GestureView>(ViewTypes::GESTURES);
  auto background = ViewManager::getViewAs<BackgroundView>(ViewTypes::BACKGROUND);
  if (!hud || !gestures || !background) return;

  // The HUD: the garden takes input again when it is enabled; a screen it opens does to the
  // gesture layer what the screen's row says, and comes in when the HUD wants it.
  hud->enabled.add(onView(gestures, [](GestureView& g) { g.enableInteractions(); }));
  hud->screenOpening.add(onView(gestures, [](GestureView& g, const char* key) {
    const ScreenRow* row = screenRow(key);
    if (!row) return;
    if (row->gestures == ScreenRow::Gestures::PausedUntilHudBack) g.disableInteractions();
    if (row->gestures == ScreenRow::Gestures::RestUntilRobotBack) g.screenOpened();
  }));
  hud->screenWanted.add([](const char* key) {
    if (auto v = ViewManager::getView(key)) v->transitionIn();
  });

  // The gesture layer: the HUD rests while the robot is busy or asleep, the scenery reacts.
  gestures->robotBusy.add(onView(hud, [](HUDView& h, bool busy) {
    if (busy)
      h.disableHUD();
    else
      h.enableHUD();
  }));
  gestures->robotAsleep.add(onView(hud, [](HUDView& h, bool asleep) {
    if (asleep) {
      h.transitionOut();
      h.disableHUD();
    } else {
      h.transitionIn();
      h.enableHUD();
    }
  }));
  gestures->propTapped.add(onView(background, [](BackgroundView& b, const char* prop) { b.playAnim(prop); }));
  gestures->robotAtHouse.add(onView(background, [](BackgroundView& b) { b.gadgelVisitHome(); }));

  // The start: the intro builds the scenery and the stage, waits for both, then the background
  // comes in, and with it the stage; the greeting's end brings the gesture layer and the HUD.
  auto stage = ViewManager::getViewAs<MainStageView>(ViewTypes::STAGE);
  auto intro = ViewManager::getViewAs<IntroSequenceView>(ViewTypes::INTRO);
  if (!stage || !intro) return;
  intro->waited.add([bg = std::weak_ptr(background), st = std::weak_ptr(stage)] {
    if (auto b = bg.lock()) b->init();
    if (auto s = st.lock()) s->init();
  });
  intro->gardenReady = [bg = std::weak_ptr(background), st = std::weak_ptr(stage)] {
    auto b = bg.lock();
    auto s = st.lock();
    return b && s && b->isInitiated && s->isInitiated && s->initialGadgelAnimFinished;
  };
  intro->over.add(onView(background, [](BackgroundView& b) { b.transitionIn(); }));
  background->shown.add(onView(stage, [](MainStageView& s) { s.transitionIn(); }));
  stage->greetingOver.add([g = std::weak_ptr(gestures), h = std::weak_ptr(hud)] {
    if (auto v = g.lock()) v->transitionIn();
    if (auto v = h.lock()) v->transitionIn();
  });

  // The robot's way back from the soundboard and the game, and the scene after it.
  auto bringBack = onView(stage, [](MainStageView& s) { s.bringRobotBack(); });
  if (auto sound = ViewManager::getViewAs<SoundPlaybackView>(ViewTypes::SOUND)) sound->robotWanted.add(bringBack);
  if (auto game = ViewManager::getViewAs<WhackRatView>(ViewTypes::WHACK_RAT)) game->robotWanted.add(bringBack);
  stage->sceneBack.add([g = std::weak_ptr(gestures), h = std::weak_ptr(hud)] {
    if (auto v = g.lock()) {
      v->screenClosed();
      v->enableInteractions();
    }
    if (auto v = h.lock()) v->transitionIn();
  });
  stage->microphoneUnavailable.add([] {
    if (auto v = ViewManager::getView(ViewTypes::NO_MIC)) v->transitionIn();
  });

  // The info menu brings its entries' screens in and gives the scene back through the HUD; each
  // information screen closes the menu with it or goes back to it.
  auto menu = ViewManager::getViewAs<InfoPopupView>(ViewTypes::INFO);
  if (!menu) return;
  menu->screenWanted.add([](const char* key) {
    if (auto v = ViewManager::getView(key)) v->transitionIn();
  });
  menu->handedBack.add(onView(hud, [](HUDView& h) { h.enableHUD(); }));
  // Every outbound action of the menu and its screens waits for the gate, and a screen for
  // grown-ups only comes in once the gate's hold succeeded.
  auto gate = ViewManager::getViewAs<ParentalGateView>(ViewTypes::PARENTAL_GATE);
  menu->setGate(gate);
  if (gate) {
    menu->lockedScreenWanted.add(onView(gate, [](ParentalGateView& g, const char* key) { g.requestScreen(key); }));
    gate->screenUnlocked.add(onView(menu, [](InfoPopupView& m, const char* key) { m.openScreen(key); }));
  }
  for (const ScreenRow& row : screens()) {
    auto screen = ViewManager::getViewAs<InfoScreenView>(row.key);
    if (!screen) continue;
    screen->setGate(gate);
    screen->closing.add(onView(menu, [](InfoPopupView& m) {
      m.transitionOut();
      m.handBackToRobot();
    }));
    screen->backToMenu.add(onView(menu, [](InfoPopupView& m) { m.showMainMenu(); }));
  }
}

void AppRootContainer::joinClips() {
  auto clip = ViewManager::getViewAs<ClipView>(ClipView::KEY);
  auto list = ViewManager::getViewAs<ClipsListView>(ClipsListView::KEY);
  auto gate = ViewManager::getViewAs<ParentalGateView>(ViewTypes::PARENTAL_GATE);
  if (!clip || !list || !gate) return;
  // A clip just filmed plays at once; the list and the clip screen lead to each other; a grown-up's
  // save or share waits for the gate's hold.
  rt::FilmRecorder::get().onClipFinished(onView(clip, [](ClipView& c, const rt::FilmClip& f) { c.showClip(f.id); }));
  clip->listWanted.add(onView(list, [](ClipsListView& l) { l.transitionIn(); }));
  list->clipWanted.add(onView(clip, [](ClipView& c, const std::string& id) { c.watch(id); }));
  clip->shareWanted.add(onView(gate, [](ParentalGateView& g, const std::string& file) { g.requestClipExport(file); }));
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
    // The robot's spoken lines play on the voice bus (the voice volume), the rest on the sounds bus.
    const rt::AudioBus bus = SoundTypes::isRobotVoice(row.clip) ? rt::AudioBus::Voice : rt::AudioBus::Sounds;
    SoundManager::addSound(audio.loadClip(soundDir / (std::string(row.clip) + ".ogg"), rt::ClipDecode::OnFirstPlay, bus),
                           row.key, options);
  }
  // The robot's spoken lines in the app's language, now and after every change of language.
  SpokenLines::getInstance().follow();
}
