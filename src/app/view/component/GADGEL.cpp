/*
 * Drives the robot from two sides: signals from EventController ask for animations or frame jumps,
 * and a frame listener moves things along between requests. A request goes through
 * changeAnimation, which checks it against the shared state in StateController, sets the new
 * state, swaps the clip in gfx and starts the sound. enterFrameHandler then watches that clip for
 * its last frame, hands the robot back to ready, counts idle frames and turns the voice engine's
 * recording and playing flags into state changes. Because the current state decides what is
 * accepted, the order of state changes and animation requests matters throughout.
 */
#include "app/view/component/GADGEL.hpp"

#include "app/controller/EventController.hpp"
#include "app/controller/SoundAnimationController.hpp"
#include "app/controller/StateController.hpp"
#include "app/controller/VoiceEngine.hpp"
#include "app/model/AppSettings.hpp"
#include "app/model/device/AndroidSettings.hpp"
#include "lib/sound/SoundManager.hpp"
#include "lib/timing/TimeOut.hpp"
#include "lib/utils/Rndm.hpp"
#include "runtime/art/AssetLibrary.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"

namespace {

StateController& state() { return StateController::getInstance(); }
bool isState(const char* s) { return state().currentState == s; }

// Every sound that belongs to an animation keeps the microphone muted while it lasts.
void playCoordinated(const std::string& key) { SoundAnimationController::getInstance().playSoundMuteRecord(key); }

std::string numbered(const char* family, int n) { return std::string(family) + std::to_string(n); }

}   // namespace

GADGEL::GADGEL() {
  // Catalogue options: which animations hand the robot back to ready when they end.
  for (uint32_t id = 1; id <= 32; ++id) _options[id].ra = true;
  // With ra off, the end step in enterFrameHandler leaves _activeAnim on this id instead of
  // setting it to IDLE.
  _options[EXIT].ra = false;
  _options[POWER_DOWN].ra = false;
  _options[SOUNDBOARD].ra = false;

  gfx = rt::Runtime::get().assets().createSymbol("GadgelGraphics");
  if (!gfx) {
    rt::log("GADGEL: the robot's artwork GadgelGraphics is missing; using an empty container");
  }

  // This listener and the signal handlers below capture this, so the destructor has to take them
  // all off again.
  _frameListener = rt::Runtime::get().addFrameListener([this] { enterFrameHandler(); });
  auto& events = EventController::getInstance();
  _signalIds[0] = events.playGADGELAnimation.add([this](uint32_t id) { changeAnimation(id); }, this);
  _signalIds[1] = events.playGADGELChild.add([this](uint32_t f) { childrenPlay(f); }, this);
  _signalIds[2] = events.GADGELChildStop.add([this](uint32_t f) { childrenStop(f); }, this);
  _signalIds[3] = events.powerDownGADGEL.add([this](bool on) { powerDownGadgel(on); }, this);
  _signalIds[4] = events.highFiveSignal.add([this] { highFiveGadgel(); }, this);
}

GADGEL::~GADGEL() {
  // The runtime may already be gone when the robot is destroyed, so it is asked for only if it
  // still exists.
  if (rt::Runtime::exists()) rt::Runtime::get().removeFrameListener(_frameListener);
  auto& events = EventController::getInstance();
  events.playGADGELAnimation.removeOwner(this);
  events.playGADGELChild.removeOwner(this);
  events.GADGELChildStop.removeOwner(this);
  events.powerDownGADGEL.removeOwner(this);
  events.highFiveSignal.removeOwner(this);
}

// ---- requests and state commands

void GADGEL::changeAnimation(uint32_t id) {
  // 1. The request rule.
  const bool accepted = isState(StateController::STATE_READY) || id == EXIT || id == STILL || id == POWER_DOWN ||
                        (id == ENTER && _isVisitingHouse);
  // A dropped request is not queued. For example, POKE asked for during a dance finds the state
  // animating and is lost, while STILL, EXIT and POWER_DOWN cut in at once.
  if (!accepted) return;
  if (!validAnimation(id)) {
    rt::log("GADGEL: no animation %u; request ignored", id);
    return;
  }
  // 2. The new current animation and its state.
  _idleCount = 0;
  _activeAnim = id;
  // Runs before startSound because ENTER clears _isVisitingHouse there, after the request rule
  // above has read it.
  enterAnimationState(id);
  _resetAfterAnimationFinished = _options[id].ra;
  // 3. A fresh clip replaces whatever the container holds.
  rt::ClipPtr clip = rt::Runtime::get().assets().createSymbol("GADGEL_" + std::to_string(id));
  if (gfx) {
    // Emptying the container first keeps it to one clip. If the new symbol cannot be created, the
    // container stays empty and _activeClip is null, which the other methods test for.
    gfx->removeChildren();
    if (clip) gfx->addChild(clip);
  }
  _activeClip = clip;
  if (_activeClip) _activeClip->gotoAndPlay(1);
  // 4. Its start sound.
  startSound(id);
}

void GADGEL::enterAnimationState(uint32_t id) {
  // Any accepted animation ends a pending high five; only the two high-five cases set the flag
  // again.
  _isHighFive = false;
  auto& s = state();
  switch (id) {
    case STILL:
      s.currentState = StateController::STATE_READY;
      break;
    case EXIT:
      // While this is set, enterFrameHandler skips its end-of-animation step, so EXIT reaching its
      // last frame does not make the robot ready. It also lets ENTER through the request rule
      // although the state is animating.
      _isVisitingHouse = true;
      s.currentState = StateController::STATE_ANIMATING;
      break;
    case HIGHFIVE_LEFT:
    case HIGHFIVE_RIGHT:
      _isHighFive = true;
      EventController::getInstance().highFiveSelectedSignal.dispatch();
      s.currentState = StateController::STATE_ANIMATING;
      break;
    case SOUNDBOARD:
      s.currentState = StateController::STATE_DISABLED;
      break;
    case NO_ANIMATION:
    case IDLE:
    case RECORDING:
      // RECORDING gets its state from enterFrameHandler, which sends RECORD_USER_AUDIO right after
      // requesting the clip.
      break;   // state unchanged
    default:
      if (validAnimation(id)) s.currentState = StateController::STATE_ANIMATING;
      break;
  }
}

void GADGEL::changeState(Command command) {
  // Every command drops a pending high five, even DISABLE_GADGEL, which changes nothing else here.
  _isHighFive = false;
  auto& s = state();
  switch (command) {
    case Command::PLAY_USER_AUDIO:
      s.currentState = StateController::STATE_PLAYING_USER_AUDIO;
      break;
    case Command::RECORD_USER_AUDIO:
      s.currentState = StateController::STATE_RECORDING_USER_AUDIO;
      break;
    case Command::ENABLE_GADGEL:
      s.currentState = StateController::STATE_READY;
      // The microphone stays muted while a coordinated sound is still playing, so that the robot
      // does not record its own voice.
      if (!SoundAnimationController::getInstance().isSoundsPlaying)
        withVoiceEngine([](auto& e) { e.unMuteMicrophone("robot"); });
      break;
    case Command::ANIMATE_GADGEL:
      s.currentState = StateController::STATE_ANIMATING;
      break;
    case Command::DISABLE_GADGEL:
      break;   // state unchanged
  }
}

// ---- start sounds

void GADGEL::startSound(uint32_t id) {
  switch (id) {
    case KNOCK_RIGHT:
    case KNOCK_LEFT:
    case SHOULDER_BUDGE_LEFT:
    case SHOULDER_BUDGE_RIGHT:
    case HEADPOKE_LEFT:
    case HEADPOKE_RIGHT:
    case HEADPOKE_CENTER:
      playCoordinated(numbered("sfx_hit", Rndm::num(1, 6)));
      break;
    case EXIT:
      playCoordinated("gadgel_bye");
      break;
    case YAY:
      playCoordinated("sfx_yaay");
      break;
    case POWER_DOWN:
      playCoordinated("sfx_hibernate");
      playCoordinated("sfx_shutdown");
      break;
    case WAVE_LEFT:
    case WAVE_RIGHT:
      greetingRule();
      break;
    case DANCE_BODYPOP:
      playCoordinated("music_armwave");
      break;
    case DANCE_NIGHTFEVER:
      playCoordinated("music_nightfever");
      break;
    case DANCE_MONKEY:
      playCoordinated("music_monkey");
      break;
    case DANCE_ROBOT:
      playCoordinated("music_robot");
      break;
    case ENTER:
      // The entrance at start is silent; every later one says it is back.
      if (!_isSoundFirstGadgel) playCoordinated("gadgel_im_back");
      // From here on the end step in enterFrameHandler works again, so ENTER's last frame can
      // bring the robot back to ready.
      _isVisitingHouse = false;
      break;
    case HEADSPIN_LEFT:
    case HEADSPIN_RIGHT:
      playCoordinated(numbered("sfx_hs", Rndm::num(1, 5)));
      TimeOut::add(SPIN_SOUND_MS, [] { playCoordinated("sfx_spin"); });
      break;
    case POKE:
      playCoordinated("sfx_laugh");
      break;
    case HIGHFIVE_LEFT:
    case HIGHFIVE_RIGHT:
      playCoordinated("gadgel_five_high");
      break;
    case IDLE1:
    case IDLE2:
    case IDLE3:
    case IDLE4:
    case IDLE5:
      idleLineRule();
      break;
    case BIRD: {
      playCoordinated("sfx_birdsong");
      const std::string hello = numbered("sfx_hellobird", Rndm::num(1, 2));   // drawn now, played later
      // The name is captured by copy because the local string is gone when the timer fires.
      TimeOut::add(BIRD_HELLO_MS, [hello] { playCoordinated(hello); });
      break;
    }
    default:
      break;   // STILL, SOUNDBOARD, RECORDING: no sound
  }
}

// Successive waves take different branches: the first speaks the greeting and starts listening,
// the second is silent, and the third and later ones say a random hello. Clearing
// _isSoundFirstGadgel also gives later ENTER animations their spoken line.
void GADGEL::greetingRule() {
  if (_isSoundFirstGadgel) {
    _isSoundFirstGadgel = false;
    TimeOut::add(GREETING_LINE1_MS, [] { playCoordinated("sfx_gadgel_hiimgadgel"); });
    TimeOut::add(GREETING_LINE2_MS, [] { playCoordinated("sfx_gadgel_talktome"); });
    TimeOut::add(GREETING_LISTEN_MS, [this] { startGadgelRecord(); });
  } else if (!_isFirstHello) {
    playCoordinated(numbered("sfx_hello", Rndm::num(1, 7)));
  } else {
    _isFirstHello = false;   // the first wave after the greeting is silent
  }
}

void GADGEL::idleLineRule() {
  // Draws again until the line differs from the last one: after 7, another 7 is thrown away.
  // _previousSound starts at 0, outside the range, so the first draw is always kept.
  int n = Rndm::num(1, 23);
  while (static_cast<uint32_t>(n) == _previousSound) n = Rndm::num(1, 23);
  _previousSound = static_cast<uint32_t>(n);
  playCoordinated(numbered("sfx_gd", n));
}

void GADGEL::startGadgelRecord() {
  EventController::getInstance().GADGELIntroFinished.dispatch();
  if (!AndroidSettings::getInstance().isAndroid) {
    ANEVocalise::instance().askForMicrophonePermission();   // only the other platform asks
    // Recording starts below without waiting for the answer; this later check only reports a
    // microphone that is still unavailable.
    TimeOut::add(MIC_CHECK_MS, [this] { checkMicPermission(); });
  }
  AppSettings::getInstance().isListeningBegun = true;
  withVoiceEngine([](auto& e) { e.beginLiveRecord(); });
  withVoiceEngine([](auto& e) { e.unMuteMicrophone("robot"); });
}

void GADGEL::checkMicPermission() {
  if (!ANEVocalise::instance().isMicrophoneAvailable()) microphoneUnavailable.dispatch();
}

// ---- child clip control, sleep, high five

void GADGEL::childrenPlay(uint32_t frame) {
  if (!_activeClip) return;
  // NO_FRAME, the largest uint32_t, means carry on from the current frame; any other value is a
  // frame to jump to.
  if (frame == NO_FRAME)
    _activeClip->play();
  else
    _activeClip->gotoAndPlay(frame);
}

void GADGEL::childrenStop(uint32_t frame) {
  if (!_activeClip) return;
  if (frame == NO_FRAME)
    _activeClip->stop();
  else
    _activeClip->gotoAndStop(frame);
}

void GADGEL::powerDownGadgel(bool on) {
  if (on) {
    withVoiceEngine([](auto& e) { e.muteMicrophone("robot"); });
    // Removing an earlier timer first means that two power-downs in a row leave a single pending
    // snore.
    TimeOut::remove(_snoreTimer);
    _snoreTimer = TimeOut::add(SNORE_DELAY_MS, [] { SoundManager::play("sfx_snoring"); });
    changeState(Command::DISABLE_GADGEL);
  } else {
    withVoiceEngine([](auto& e) { e.unMuteMicrophone("robot"); });
    // Woken before the snoring began: it does not begin.
    TimeOut::remove(_snoreTimer);
    _snoreTimer = {};
    SoundManager::stop("sfx_snoring");
    changeState(Command::ENABLE_GADGEL);
  }
}

void GADGEL::highFiveGadgel() {
  // The slap counts only before frame 180: at frame 120 the clip jumps ahead and claps, while a
  // second slap finds the clip at 180 or later and does nothing.
  if (!_activeClip || !_isHighFive || _activeClip->currentFrame() >= HIGH_FIVE_FRAME) return;
  _activeClip->gotoAndPlay(HIGH_FIVE_FRAME);
  playCoordinated("sfx_highfiveclap");
}

// ---- per frame

void GADGEL::enterFrameHandler() {
  // During sleep nothing below runs, so the idle count stands still and the voice engine is not
  // polled.
  if (AppSettings::getInstance().isPoweredDown) return;

  // A. End of an animation.
  if ((isState(StateController::STATE_ANIMATING) || isState(StateController::STATE_PLAYING_USER_AUDIO)) &&
      _activeClip && _activeClip->currentFrame() == _activeClip->totalFrames() && !_isVisitingHouse) {
    if (_resetAfterAnimationFinished) {
      // Cleared before anything else so that the reset happens once per animation.
      _resetAfterAnimationFinished = false;
      _idleCount = 0;
      _activeAnim = IDLE;
      changeState(Command::ENABLE_GADGEL);
    }
    // Stopping on the last frame keeps the clip from looping back to its start.
    _activeClip->gotoAndStop(_activeClip->totalFrames());
    // Catches animations that end with ra off, or whose reset was already used up, as when the
    // clip's closing part after a recording plays out. After the reset above the state is already
    // ready, so this does nothing.
    if (isState(StateController::STATE_ANIMATING)) changeState(Command::ENABLE_GADGEL);
    EventController::getInstance().GADGELanimFinished.dispatch();
  }

  // B. Idle timer and the voice engine.
  if (isState(StateController::STATE_DISABLED)) return;
  if (isState(StateController::STATE_READY)) {
    // The 600th ready frame starts an idle animation. Its id, 26 to 30, is one of IDLE1 to IDLE5,
    // and it puts the state to animating, which stops the count.
    if (++_idleCount >= IDLE_FRAMES) {
      _idleCount = 0;
      const uint32_t containerFrame = gfx ? gfx->currentFrame() : 0;
      int idle = Rndm::num(26, 30);
      while (static_cast<uint32_t>(idle) == containerFrame) idle = Rndm::num(26, 30);
      changeAnimation(static_cast<uint32_t>(idle));
    }
  }
  const bool recording = withVoiceEngine([](auto& e) { return e.isRecording(); });
  const bool playing = withVoiceEngine([](auto& e) { return e.isPlaying(); });
  if (recording && isState(StateController::STATE_READY)) {
    SoundManager::update("sfx_ambience", soundOptions({{"volume", 0.0}}));
    // Must come before the state command: RECORDING is accepted only while the robot is ready, and
    // once the state says recording the request would be dropped.
    changeAnimation(RECORDING);
    changeState(Command::RECORD_USER_AUDIO);
  } else if ((!recording || playing) && isState(StateController::STATE_RECORDING_USER_AUDIO)) {
    // Recording has stopped or playback has begun: the ambience comes back and the clip runs on
    // from its endRecord label. The animating state lets the end step notice when that part is
    // over.
    SoundManager::update("sfx_ambience", soundOptions({{"volume", AMBIENCE_VOLUME}}));
    withVoiceEngine([](auto& e) { e.muteMicrophone("robot"); });
    if (_activeClip) _activeClip->gotoAndPlay("endRecord");
    changeState(Command::ANIMATE_GADGEL);
  }
  // Tested apart from the chain above, so one frame can go from recording through animating to
  // playing when playback has already begun.
  if (playing && !isState(StateController::STATE_PLAYING_USER_AUDIO)) {
    withVoiceEngine([](auto& e) { e.muteMicrophone("robot"); });
    changeState(Command::PLAY_USER_AUDIO);
  } else if (!playing && isState(StateController::STATE_PLAYING_USER_AUDIO)) {
    // Playback is over, so the robot listens again and is ready for the next recording.
    withVoiceEngine([](auto& e) { e.unMuteMicrophone("robot"); });
    changeState(Command::ENABLE_GADGEL);
  }
}
