// GADGEL: the robot character's controller.
//
// It owns the graphics container (GadgelGraphics) in which exactly one animation clip
// ("GADGEL_1" ... "GADGEL_32") plays at a time, decides which requested animations it accepts,
// plays each animation's start sound, keeps the app state as animations start and end, runs
// the listen-record-talk-back cycle by polling the voice engine every frame, starts idle
// animations after 600 ready frames, and handles the high five, sleep and the greeting.
// Other parts drive it only through EventController's signals; it answers with
// GADGELanimFinished when an animation has played out, and with its own microphoneUnavailable
// when the greeting finds that the microphone cannot be used.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "lib/signals/Signal.hpp"
#include "lib/timing/TimerIds.hpp"
#include "runtime/core/ListenerId.hpp"
#include "runtime/display/Clip.hpp"

class GADGEL {
 public:
  Signal<> microphoneUnavailable;

  // ---- animation ids (1 to 32)
  static constexpr uint32_t NO_ANIMATION = 0;
  static constexpr uint32_t STILL = 1;
  static constexpr uint32_t IDLE = 2;
  static constexpr uint32_t KNOCK_RIGHT = 3;
  static constexpr uint32_t EXIT = 4;
  static constexpr uint32_t YAY = 5;
  static constexpr uint32_t POWER_DOWN = 6;
  static constexpr uint32_t WAVE_RIGHT = 7;
  static constexpr uint32_t DANCE_BODYPOP = 8;
  static constexpr uint32_t DANCE_NIGHTFEVER = 9;
  static constexpr uint32_t DANCE_MONKEY = 10;
  static constexpr uint32_t DANCE_ROBOT = 11;
  static constexpr uint32_t ENTER = 12;
  static constexpr uint32_t HEADSPIN_LEFT = 13;
  static constexpr uint32_t HEADSPIN_RIGHT = 14;
  static constexpr uint32_t POKE = 15;
  static constexpr uint32_t HIGHFIVE_RIGHT = 16;
  static constexpr uint32_t SOUNDBOARD = 17;
  static constexpr uint32_t KNOCK_LEFT = 18;
  static constexpr uint32_t WAVE_LEFT = 19;
  static constexpr uint32_t HIGHFIVE_LEFT = 20;
  static constexpr uint32_t SHOULDER_BUDGE_LEFT = 21;
  static constexpr uint32_t SHOULDER_BUDGE_RIGHT = 22;
  static constexpr uint32_t HEADPOKE_LEFT = 23;
  static constexpr uint32_t HEADPOKE_RIGHT = 24;
  static constexpr uint32_t HEADPOKE_CENTER = 25;
  static constexpr uint32_t IDLE1 = 26;
  static constexpr uint32_t IDLE2 = 27;
  static constexpr uint32_t IDLE3 = 28;
  static constexpr uint32_t IDLE4 = 29;
  static constexpr uint32_t IDLE5 = 30;
  static constexpr uint32_t RECORDING = 31;
  static constexpr uint32_t BIRD = 32;

  // ---- state commands: what the listen-record-talk-back cycle and the power switch tell the
  // robot's state, a type apart so that no animation id is taken for one
  enum class Command { PLAY_USER_AUDIO,
                       RECORD_USER_AUDIO,
                       DISABLE_GADGEL,
                       ENABLE_GADGEL,
                       ANIMATE_GADGEL };

  static constexpr uint32_t NO_FRAME = 4294967295u;
  static constexpr uint32_t IDLE_FRAMES = 600;       // ready frames before an idle animation
  static constexpr uint32_t HIGH_FIVE_FRAME = 180;   // the slap's reaction begins here
  static constexpr uint32_t GREETING_LINE1_MS = 100;
  static constexpr uint32_t GREETING_LINE2_MS = 2500;
  static constexpr uint32_t GREETING_LISTEN_MS = 4800;
  static constexpr uint32_t SPIN_SOUND_MS = 1500;
  static constexpr uint32_t BIRD_HELLO_MS = 1700;
  static constexpr uint32_t SNORE_DELAY_MS = 1000;
  static constexpr uint32_t MIC_CHECK_MS = 2000;
  static constexpr double AMBIENCE_VOLUME = 0.05;

  GADGEL();
  ~GADGEL();
  GADGEL(const GADGEL&) = delete;
  GADGEL& operator=(const GADGEL&) = delete;

  rt::ClipPtr gfx;   // the graphics container, placed and shown by the stage

  void changeState(Command command);   // applies a state command
  void changeAnimation(uint32_t id);   // a request: accepted or dropped by the request rule
  void childrenPlay(uint32_t frame = NO_FRAME);
  void childrenStop(uint32_t frame = NO_FRAME);
  void powerDownGadgel(bool on);
  void highFiveGadgel();

  // ---- read by tests and dumps
  const rt::ClipPtr& activeClip() const { return _activeClip; }
  uint32_t activeAnim() const { return _activeAnim; }
  uint32_t idleCount() const { return _idleCount; }
  bool isVisitingHouse() const { return _isVisitingHouse; }
  bool isHighFive() const { return _isHighFive; }
  uint32_t previousSound() const { return _previousSound; }

 private:
  struct AnimOptions {
    bool ra = false;   // the animation ends by handing the robot back to ready
  };
  void enterFrameHandler();
  void enterAnimationState(uint32_t id);   // the state an accepted animation puts the robot in
  void startSound(uint32_t id);
  void greetingRule();
  void idleLineRule();
  void startGadgelRecord();
  void checkMicPermission();
  static bool validAnimation(uint32_t id) { return id >= 1 && id <= 32; }

  std::array<AnimOptions, 33> _options{};
  rt::ClipPtr _activeClip;
  uint32_t _activeAnim = STILL;
  bool _resetAfterAnimationFinished = false;
  uint32_t _idleCount = 0;
  TimeOutId _snoreTimer;   // the pending start of the snoring (null: none)
  uint32_t _previousSound = 0;
  bool _isSoundFirstGadgel = true;
  bool _isFirstHello = true;
  bool _isVisitingHouse = false;
  bool _isHighFive = false;
  rt::ListenerId _frameListener = 0;
  SignalListenerId _signalIds[5] = {};
};
