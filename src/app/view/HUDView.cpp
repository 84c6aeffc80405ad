#include "app/view/HUDView.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "app/controller/ButtonClickController.hpp"
#include "app/controller/EventController.hpp"
#include "app/controller/ParentSettings.hpp"
#include "app/controller/SoundAnimationController.hpp"
#include "app/controller/StateController.hpp"
#include "app/controller/VoiceEngine.hpp"
#include "app/model/ViewTypes.hpp"
#include "app/model/datastore/LocalStorage.hpp"
#include "app/view/component/GADGEL.hpp"
#include "lib/templates/DeviceSettings.hpp"
#include "lib/timing/TimeOut.hpp"
#include "runtime/art/AssetLibrary.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/DisplayQuery.hpp"
#include "runtime/film/FilmRecorder.hpp"
#include "app/view/ClipsListView.hpp"

namespace {

void request(uint32_t id) { EventController::getInstance().playGADGELAnimation.dispatch(id); }

struct Slot {
  const char* name;
  double fromRight;
  uint32_t inDelay, outDelay;
};
// Right to left: information, soundboard, game, film; each comes in 0.3 s after the one to its right.
constexpr Slot SLOTS[4] = {{HUDView::INFO, HUDView::INFO_FROM_RIGHT, 0, 200},
                           {HUDView::SOUNDBOARD, HUDView::SOUNDBOARD_FROM_RIGHT, 300, 200},
                           {HUDView::GAME, HUDView::GAME_FROM_RIGHT, 600, 400},
                           {HUDView::FILM, HUDView::FILM_FROM_RIGHT, 900, 400}};
constexpr size_t SLOT_COUNT = sizeof(SLOTS) / sizeof(SLOTS[0]);

}   // namespace

bool HUDView::robotVoiceUnderWay() {
  bool converting = false;
  if (AndroidSettings::getInstance().isAndroid) converting = AndroidTuner::getInstance().isConverting();
  const bool replaying = withVoiceEngine([](auto& e) { return e.isPlaying(); });
  return converting || replaying || SoundAnimationController::getInstance().isSoundsPlaying;
}

double HUDView::restY() const { return DeviceSettings::getInstance().top() + REST_BELOW_TOP; }
double HUDView::parkedY() const { return DeviceSettings::getInstance().top() - PARKED_ABOVE_TOP; }

rt::DisplayObjectPtr HUDView::button(const char* buttonName) const {
  return _artwork ? _artwork->getChildByName(buttonName) : nullptr;
}

rt::DisplayObjectPtr HUDView::rosette() const {
  auto game = std::dynamic_pointer_cast<rt::Container>(button(GAME));
  return game ? game->getChildByName(ROSETTE) : nullptr;
}

bool HUDView::rosetteVisible() const {
  auto r = rosette();
  return r && r->visible;
}

void HUDView::showRosetteAsStored() {
  if (auto r = rosette()) r->visible = !LocalStorage::getInstance().saveFile.hideRosette;
}

void HUDView::showListening() {
  auto info = std::dynamic_pointer_cast<rt::Container>(button(INFO));
  if (auto badge = info ? info->getChildByName(LISTENING_OFF) : nullptr)
    badge->visible = !ParentSettings::getInstance().listening();
}

bool HUDView::listeningOffVisible() const {
  auto info = std::dynamic_pointer_cast<rt::Container>(button(INFO));
  auto badge = info ? info->getChildByName(LISTENING_OFF) : nullptr;
  return badge && badge->visible;
}

HUDView::~HUDView() { ParentSettings::getInstance().changed.removeOwner(this); }

void HUDView::build() {
  _artwork = rt::Runtime::get().assets().createSymbol("HUDGraphics");
  if (!_artwork) {
    rt::log("HUD: the artwork HUDGraphics is missing; the HUD shows no buttons");
    return;
  }
  showRosetteAsStored();
  // The "not listening" picture hangs under the information button.
  if (auto info = std::dynamic_pointer_cast<rt::Container>(button(INFO))) {
    if (auto badge = rt::Runtime::get().assets().createSymbol("ListeningOffBadge")) {
      badge->name = LISTENING_OFF;
      badge->y = 58;
      info->addChild(badge);
    }
  }
  showListening();
  ParentSettings::getInstance().changed.add(
      [this] {
        showListening();
        showRosetteAsStored();
      },
      this);
  const double right = DeviceSettings::getInstance().right();
  for (const Slot& s : SLOTS) {
    if (auto b = button(s.name)) {
      b->x = right - s.fromRight;
      b->y = parkedY();
    }
  }
  // Each button is hit as a whole: the rosette on the game button is part of the game button.
  rt::makeControls(*_artwork, {INFO, SOUNDBOARD, GAME, FILM});
  addChild(_artwork);
  addListener(rt::InputType::Tap, [this](const rt::InputEvent& e) { onTap(e); });
  // A long press on the film button opens the child's clips instead of filming.
  addListener(rt::InputType::Press, [this](const rt::InputEvent& e) {
    if (!_enabled || !e.target || e.target->name != FILM) return;
    _filmLongPressed = false;
    TimeOut::remove(_filmHold);
    _filmHold = TimeOut::add(FILM_LONG_PRESS_MS, [self = weak_from_this()] {
      auto hud = std::static_pointer_cast<HUDView>(self.lock());
      if (!hud || !hud->_enabled || rt::FilmRecorder::get().recording()) return;
      hud->_filmHold = {};
      hud->_filmLongPressed = true;
      hud->screenWanted.dispatch(ClipsListView::KEY);
    });
  });
  addListener(rt::InputType::Release, [this](const rt::InputEvent&) {
    TimeOut::remove(_filmHold);
    _filmHold = {};
  });
  showFilming();
  _filmFrames = rt::Runtime::get().addFrameListener([this] { showFilming(); });
  _built = true;
}

void HUDView::transitionIn() {
  // 1. The artwork, once.
  if (!_built) build();
  // 2.-3.
  enableHUD();
  View::transitionIn();
  _shown = true;
  // 4.-5. From the parked height, one after another, even if they were still sliding out.
  auto& tweens = rt::Runtime::get().tweens();
  for (size_t i = 0; i < SLOT_COUNT; ++i) {
    auto b = button(SLOTS[i].name);
    if (!b) continue;
    tweens.kill(_slides[i]);
    b->y = parkedY();
    rt::TweenSpec slide;
    slide.duration = SLIDE_IN_MS;
    slide.delay = SLOTS[i].inDelay;
    slide.ease = rt::Easing::BackOut;
    slide.to.y = restY();
    _slides[i] = tweens.to(b, slide);
  }
}

void HUDView::transitionOut() {
  // Up out of sight; the view stays shown and the enabled flag is left as it is.
  _shown = false;
  auto& tweens = rt::Runtime::get().tweens();
  for (size_t i = 0; i < SLOT_COUNT; ++i) {
    auto b = button(SLOTS[i].name);
    if (!b) continue;
    tweens.kill(_slides[i]);
    rt::TweenSpec slide;
    slide.duration = SLIDE_OUT_MS;
    slide.delay = SLOTS[i].outDelay;
    slide.ease = rt::Easing::BackIn;
    slide.to.y = parkedY();
    _slides[i] = tweens.to(b, slide);
  }
}

void HUDView::fadeTo(double target) {
  if (!_artwork) return;
  // Only the artwork's own opacity: the buttons' slides go on.
  auto& tweens = rt::Runtime::get().tweens();
  tweens.kill(_fade);
  rt::TweenSpec fade;
  fade.duration = DIM_MS;
  fade.to.alpha = target;
  _fade = tweens.to(_artwork, fade);
}

void HUDView::disableHUD() {
  rt::log("HUD: disableHUD");
  // 1. The microphone.
  withVoiceEngine([](auto& e) { e.muteMicrophone("hud"); });
  // 2. No taps on the artwork or any of its children.
  if (_artwork) {
    _artwork->mouseEnabled = false;
    _artwork->mouseChildren = false;
  }
  _enabled = false;
  // 3. Dimmed.
  fadeTo(DIMMED_ALPHA);
}

void HUDView::enableHUD() {
  rt::log("HUD: enableHUD");
  // 1. The gesture layer.
  enabled.dispatch();
  // 2. The microphone, unless the robot's own voice is under way: the robot's end-of-replay step
  //    or the sound coordination opens it when that is over.
  if (robotVoiceUnderWay())
    rt::log("HUD: the robot's own voice is under way; the microphone stays muted until it ends");
  else
    withVoiceEngine([](auto& e) { e.unMuteMicrophone("hud"); });
  // 3. Taps again.
  if (_artwork) {
    _artwork->mouseEnabled = true;
    _artwork->mouseChildren = true;
  }
  _enabled = true;
  // 4. Full opacity.
  fadeTo(1);
  // 5. The rosette, until the game has been opened.
  showRosetteAsStored();
}

void HUDView::onTap(const rt::InputEvent& e) {
  if (!_enabled || !e.target) return;
  const std::string& tapped = e.target->name;
  if (tapped == SOUNDBOARD)
    tapSoundboard(e.target);
  else if (tapped == INFO)
    tapInfo(e.target);
  else if (tapped == GAME)
    tapGame(e.target);
  else if (tapped == FILM && _filmLongPressed)
    _filmLongPressed = false;   // the press that opened the clips is no tap
  else if (tapped == FILM)
    tapFilm(e.target);
}

void HUDView::sendRobotOffTo(const char* screenKey, rt::DisplayObject* b) {
  disableHUD();
  request(GADGEL::EXIT);
  withVoiceEngine([](auto& e) { e.endLiveRecord(); });
  TimeOut::add(NEXT_SCREEN_DELAY_MS, [self = weak_from_this(), screenKey] {
    if (auto hud = self.lock()) static_cast<HUDView&>(*hud).screenWanted.dispatch(screenKey);
  });
  // The garden's gestures rest until the robot is back (the screen's row says so): no pending
  // step of a wake-up or a visit may turn them on under the screen.
  screenOpening.dispatch(screenKey);
  ButtonClickController::getInstance().click(b);
  transitionOut();
}

void HUDView::tapSoundboard(rt::DisplayObject* b) { sendRobotOffTo(ViewTypes::SOUND, b); }

void HUDView::tapInfo(rt::DisplayObject* b) {
  disableHUD();
  // With the menu open the sun, a swipe or the arrow keys must not send the robot to sleep or
  // home beneath it: the gesture layer rests until the menu's close path runs enableHUD.
  screenOpening.dispatch(ViewTypes::INFO);
  screenWanted.dispatch(ViewTypes::INFO);
  ButtonClickController::getInstance().click(b);
  request(GADGEL::STILL);
  StateController::getInstance().currentState = StateController::STATE_DISABLED;
}

void HUDView::tapGame(rt::DisplayObject* b) {
  LocalStorage& storage = LocalStorage::getInstance();
  storage.saveFile.hideRosette = true;
  storage.writeFile();
  sendRobotOffTo(ViewTypes::WHACK_RAT, b);
}

void HUDView::tapFilm(rt::DisplayObject* b) {
  ButtonClickController::getInstance().click(b);
  rt::FilmRecorder& film = rt::FilmRecorder::get();
  if (film.recording())
    film.stop();
  else
    film.start();   // a refusal is logged; the button then shows nothing
  showFilming();
}

rt::DisplayObjectPtr HUDView::filmPart(const std::string& partName) const {
  auto film = std::dynamic_pointer_cast<rt::Container>(button(FILM));
  return film ? film->getChildByName(partName) : nullptr;
}

void HUDView::showFilming() {
  if (_filmRing.empty()) {
    for (int i = 0; i < FILM_RING_SEGMENTS; ++i)
      if (auto seg = filmPart("filmRing" + std::to_string(i + 1) + "_mc")) _filmRing.push_back(seg);
    _filmDot = filmPart(FILM_DOT);
    _filmTrack = filmPart("filmTrack_mc");
  }
  const rt::FilmRecorder& film = rt::FilmRecorder::get();
  const bool filming = film.recording();
  const uint32_t ms = film.elapsedMs();
  // The dot blinks on the clip's own time, so it stands still while the clip is paused.
  if (_filmDot) _filmDot->visible = filming && (ms / FILM_BLINK_MS) % 2 == 0;
  // A segment for each second begun: the first shows as filming starts, the last at 29 s.
  constexpr uint32_t SEGMENT_MS = rt::FilmRecorder::MAX_MS / FILM_RING_SEGMENTS;
  const int lit = filming ? std::min(FILM_RING_SEGMENTS, static_cast<int>(ms / SEGMENT_MS) + 1) : 0;
  for (size_t i = 0; i < _filmRing.size(); ++i) _filmRing[i]->visible = static_cast<int>(i) < lit;
  if (_filmTrack) _filmTrack->visible = filming;
}

bool HUDView::filmDotVisible() const { return _filmDot && _filmDot->visible; }

int HUDView::filmRingShown() const {
  return static_cast<int>(std::count_if(_filmRing.begin(), _filmRing.end(), [](const auto& s) { return s->visible; }));
}

void HUDView::addToDump(nlohmann::json& dump) const {
  nlohmann::json buttons = nlohmann::json::object();
  for (const Slot& s : SLOTS)
    if (auto b = button(s.name)) buttons[s.name] = {{"x", b->x}, {"y", b->y}};
  dump["hud"] = {{"built", _built},
                 {"enabled", _enabled},
                 {"shown", _shown},
                 {"alpha", _artwork ? _artwork->alpha : 1.0},
                 {"buttons", buttons},
                 {"rosetteVisible", rosetteVisible()},
                 {"filmDot", filmDotVisible()},
                 {"filmRing", filmRingShown()},
                 {"listeningOffVisible", listeningOffVisible()}};
}
