// HUDView: the row of four picture buttons at the top right of the robot scene (information,
// soundboard, game, with the game's "new" rosette, and film), and the switch that puts the scene
// into and out of its interactive mode.
//
// The artwork HUDGraphics is built on the first transitionIn and kept for the life of the app. The
// buttons stand right to left at right - 90, right - 200, right - 310 and right - 420 of the
// visible area (90 units across, 20 apart: on the tallest phone the row spans x 181 to 601), at
// top + 70 when in and top - 150 when parked; transitionIn slides them in one after another,
// transitionOut slides them up out of sight. Each button is hit as a whole (its rosette never
// steals its tap).
//
// disableHUD mutes the microphone, makes the HUD take no taps and dims it to half; enableHUD
// re-enables the gesture layer, gives the microphone back, takes taps again, restores full
// opacity and hides the rosette once `hideRosette` is stored. The microphone is given back only
// when nothing of the robot's own voice is under way (a recording being converted or replayed,
// a coordinated sound): otherwise the robot's end-of-replay step or the sound coordination's
// ready-frame rule opens it, so the robot never records itself. Until the artwork exists the
// switch runs only its microphone and gesture-layer steps. While a grown-up has switched
// listening off, a small microphone struck through shows under the information button (part of
// it: a tap there opens the menu, where the setting is).
//
// The HUD reaches no other screen; it tells what happens through its signals, which
// AppRootContainer joins to the gesture layer and to the screens of the screens' table:
//   enabled()            enableHUD's first step: the garden's gestures may take input again
//   screenOpening(key)   a button opens the screen of that key (the info menu at once, the
//                        soundboard and the game once the robot has walked off)
//   screenWanted(key)    that screen should come in now
//
// The film button starts filming the garden (rt::FilmRecorder) and stops it on a second tap;
// while a clip is filmed its red dot blinks and the ring round it fills, a segment a second.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lib/display/view/View.hpp"
#include "lib/signals/Signal.hpp"
#include "lib/timing/TimerIds.hpp"
#include "runtime/core/ListenerId.hpp"
#include "runtime/display/Clip.hpp"
#include "runtime/tween/TweenEngine.hpp"

class HUDView : public View {
 public:
  static constexpr const char* INFO = "info_mc";
  static constexpr const char* SOUNDBOARD = "interactionPanel_mc";
  static constexpr const char* GAME = "playGame_mc";
  static constexpr const char* ROSETTE = "playGameNew_mc";
  static constexpr const char* FILM = "film_mc";
  static constexpr uint32_t FILM_LONG_PRESS_MS = 700;   // held this long, the film button opens the clips
  static constexpr const char* FILM_DOT = "filmDot_mc";
  static constexpr int FILM_RING_SEGMENTS = 30;    // filmRing1_mc .. filmRing30_mc, clockwise from the top
  static constexpr uint32_t FILM_BLINK_MS = 500;   // the red dot is on, then off, this long each

  static constexpr const char* LISTENING_OFF = "listeningOff_mc";   // on the information button
  static constexpr double INFO_FROM_RIGHT = 90, SOUNDBOARD_FROM_RIGHT = 200, GAME_FROM_RIGHT = 310,
                          FILM_FROM_RIGHT = 420;
  static constexpr double REST_BELOW_TOP = 70, PARKED_ABOVE_TOP = 150;
  static constexpr uint32_t SLIDE_IN_MS = 500, SLIDE_OUT_MS = 300, DIM_MS = 250, NEXT_SCREEN_DELAY_MS = 1500;
  static constexpr double DIMMED_ALPHA = 0.5;

  Signal<> enabled;
  Signal<const char*> screenOpening;
  Signal<const char*> screenWanted;

  void transitionIn() override;
  void transitionOut() override;
  void enableHUD();
  void disableHUD();

  bool isEnabled() const { return _enabled; }
  // The buttons are in, or on their way in (transitionIn was the last slide); false while they
  // are parked above the screen or on their way up.
  bool isShown() const { return _shown; }
  bool isBuilt() const { return _built; }
  rt::ClipPtr artwork() const { return _artwork; }
  bool rosetteVisible() const;
  // The filming marks as shown: the red dot, and the ring's segments shown.
  bool filmDotVisible() const;
  int filmRingShown() const;
  bool listeningOffVisible() const;
  bool hasArtwork() const override { return _built; }
  void addToDump(nlohmann::json& dump) const override;
  ~HUDView() override;

  // The robot's own voice is under way: a conversion, its replay, or a coordinated sound.
  static bool robotVoiceUnderWay();

 private:
  void build();
  void onTap(const rt::InputEvent& e);
  void tapSoundboard(rt::DisplayObject* button);
  void tapInfo(rt::DisplayObject* button);
  void tapGame(rt::DisplayObject* button);
  void tapFilm(rt::DisplayObject* button);
  void showFilming();   // every frame: the dot and the ring follow the recorder
  // The robot walks off, the HUD dims and slides away, and the screen comes in after
  // NEXT_SCREEN_DELAY_MS: the way into the soundboard and the game.
  void sendRobotOffTo(const char* screenKey, rt::DisplayObject* button);
  void fadeTo(double target);
  void showRosetteAsStored();   // hidden once the game has been opened, back after a deletion
  void showListening();
  rt::DisplayObjectPtr button(const char* buttonName) const;
  rt::DisplayObjectPtr rosette() const;                               // on the game button
  rt::DisplayObjectPtr filmPart(const std::string& partName) const;   // on the film button
  double restY() const;
  double parkedY() const;

  rt::ClipPtr _artwork;
  bool _enabled = true;
  bool _built = false;
  bool _shown = false;
  rt::TweenId _fade;
  rt::TweenId _slides[4];
  rt::ListenerId _filmFrames = 0;
  std::vector<rt::DisplayObjectPtr> _filmRing;   // the film button's ring, its dot and track
  rt::DisplayObjectPtr _filmDot, _filmTrack;
  TimeOutId _filmHold;             // the pending long press of the film button
  bool _filmLongPressed = false;   // it fired: the release's tap is not a tap
};
