// WhackRatView: the whack-the-rat game, a 45-second round on a board of nine holes.
//
// Entered from the HUD's game button, it builds the board (WhackARatGraphics) under its cover,
// slides in the how-to-play card (WhackaRatMenuGraphics) and waits for play. Play counts in
// 3, 2, 1 with a sound on each step, then the round runs on the frame clock: rats pop up in
// random holes after gaps of 15 to 60 frames (at most 7 up at once), each for 1.5 to 2 s; a
// tap on a hole sends the hammer there and its swing strikes on its impact frame. Every tap
// strikes the hole it lands on: a tap while the hammer is still on its way to another hole
// takes that strike at once and sends the hammer on to the new one. A plain rat
// takes one hit, a rat with a hard hat two, and the robot, which now and then pops up, ends the
// round at once when hit. In the last five seconds the clock ticks. Game over covers the board
// and slides in the game-over card (WhackGoGraphics) with the score, and the best score, kept
// in the save file, is celebrated when beaten. The sound button mutes the whole app. A leave
// button on either card tears the board down and brings the robot and the HUD back (robotWanted,
// joined by AppRootContainer to MainStageView::bringRobotBack).
//
// The rules of the round (holes, pop-ups, hits, score, the clock) are WhackRules; this view
// drives them from the frame clock and its timers and draws what they decide.
//
// The round's phases are explicit: play and play-again are taken only in the intro and after
// game over, a leave only there and only once, and leaving cancels every pending step of the
// round (count-in, go-downs, the hammer's tweens, the ticking), so nothing runs on a board that
// is gone.
//
//   auto game = ViewManager::getViewAs<WhackRatView>(ViewTypes::WHACK_RAT);
//   game->transitionIn();                  // the intro
//   game->onControl("whackPlay_btn");      // what a tap on the play button does
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/model/WhackRules.hpp"
#include "lib/display/view/View.hpp"
#include "lib/signals/Signal.hpp"
#include "lib/timing/TimerIds.hpp"
#include "runtime/display/Clip.hpp"
#include "runtime/display/TextField.hpp"

class WhackRatView : public View {
 public:
  Signal<> robotWanted;   // ROBOT_BACK_MS after a leave: the robot should come back
  static constexpr const char* READY = "ready";
  static constexpr const char* ACTIVE = "active";

  static constexpr int HOLES = WhackRules::HOLES;
  static constexpr int32_t GAME_MS = WhackRules::GAME_MS;
  static constexpr int MAX_RATS_UP = WhackRules::MAX_RATS_UP;
  static constexpr int32_t TICKING_MS = 5000;   // the clock ticks once less than this is left
  static constexpr uint32_t HAMMER_IMPACT_FRAME = 6;
  static constexpr double HAMMER_REST_X = 107;
  static constexpr double HAMMER_REST_Y = 1435;
  static constexpr double HOLE_TAP_Y = -52;   // the middle of a hole's tap area, above its opening
  // A hole's cell of the 3 x 3 grid around its opening, in board units: what it draws and takes taps in.
  static constexpr double HOLE_CELL_W = 174, HOLE_CELL_ABOVE = 160, HOLE_CELL_BELOW = 50;
  // Hole frames: 1 empty, 2 and 3 plain rats, 4 the hard-hat rat, 5 the robot.
  static constexpr uint32_t FRAME_EMPTY = WhackRules::FRAME_EMPTY, FRAME_HAT = WhackRules::FRAME_HAT,
                            FRAME_ROBOT = WhackRules::FRAME_ROBOT;

  enum class Phase { NotEntered,
                     Intro,
                     CountIn,
                     Playing,
                     GameOver,
                     Leaving };

  // What the view keeps of a hole beside its rules (WhackRules::Hole).
  struct Hole {
    TimeOutId downTimer;      // the pending go-down (null: none)
    bool shownDown = false;   // the rat has been shown going down since it popped up
    rt::ClipPtr clip;         // rat1_btn ... rat9_btn
  };

  WhackRatView();
  ~WhackRatView() override;

  void transitionIn() override;
  void transitionOut() override;
  bool hasArtwork() const override { return _board != nullptr; }
  // The "game" section of headless dumps: phase, clock, score, texts, the hammer and the nine
  // holes (positions in screen pixels).
  void addToDump(nlohmann::json& dump) const override;
  // Sends the rat of hole `index` (0 to 8) down; its go-down timer calls it.
  void hideRat(int index);

  // A tap on the control of this instance name (the view's tap listener calls it with the name
  // of the tapped object or its nearest named ancestor; unknown names do nothing).
  void onControl(const std::string& control, rt::DisplayObject* target = nullptr);

  // ---- state, read by the session dump and the tests
  Phase phase() const { return _phase; }
  static const char* phaseName(Phase p);
  bool built() const { return _board != nullptr; }
  const WhackRules& rules() const { return _rules; }
  uint32_t score() const { return _rules.score(); }
  int ratsUp() const { return _rules.ratsUp(); }
  uint32_t gap() const { return _rules.gap(); }
  uint32_t frameCounter() const { return _rules.frameCounter(); }
  uint64_t startTime() const { return _rules.startTime(); }
  int64_t timeLeftMs() const;
  bool gameOverFlag() const { return _rules.over(); }
  bool robotUp() const { return _rules.robotUp(); }
  bool newBest() const;
  int target() const { return _target; }   // -1: no hole tapped yet
  const std::array<Hole, HOLES>& holes() const { return _holes; }
  rt::Clip* board() const { return _board.get(); }
  rt::Clip* introPanel() const { return _intro.get(); }
  rt::Clip* gameOverPanel() const { return _over.get(); }
  rt::Clip* hammer() const { return _hammer.get(); }
  rt::Clip* countIn() const { return _count.get(); }
  rt::DisplayObject* overlay() const { return _overlay.get(); }
  rt::Clip* muteButton() const { return _mute.get(); }
  std::string text(const char* field) const;   // a text field's content ("" when absent)
  // The clock's text for this much time left: minutes and whole seconds ("0:45", "0:07").
  static std::string clockText(int64_t ms);
  // The segment of the hole's rat clip: "" for a rat up, else the last label reached
  // ("WHACK", "WHACK_HAT", "DOWN", "DOWN_HAT"); "" for an empty hole.
  std::string holeLabel(int index) const;

 private:
  void build();
  void tearDown();
  void startCountIn();
  void countStep(uint32_t frame, const char* sound);
  void beginGame();
  void update();
  void showPopUp(int index);
  void scheduleGoDown(int index, uint32_t delayMs);
  void cancelGoDown(Hole& h);
  void whack();
  void strike();
  void gameOver(bool robotHit);
  void swingAt(int index);
  void hammerHome();
  void slide(const rt::ClipPtr& panel, bool in, std::function<void()> done = {});
  void cancelRoundTimers();
  void syncMuteButton();
  void showTimeLeft(int64_t ms);
  void setText(const char* field, const std::string& value);
  rt::TextField* textField(const char* field) const;
  rt::Clip* ratClip(int index) const;
  double panelInX() const;
  double panelParkedX(const rt::Clip& panel) const;

  Phase _phase = Phase::NotEntered;
  WhackRules _rules;
  rt::ClipPtr _board, _intro, _over, _hammer, _count, _mute, _timer, _scoreTitle, _newBestBadge;
  rt::DisplayObjectPtr _overlay;
  std::array<Hole, HOLES> _holes;
  int _target = -1;
  bool _strikePending = false;   // the hammer is aimed at _target and has not struck it yet

  uint64_t _tapListener = 0;
  uint64_t _updateListener = 0;          // the round's per-frame update (0: not running)
  uint64_t _muteListener = 0;            // keeps the sound button on the real mute state
  std::vector<TimeOutId> _roundTimers;   // count-in steps and the best-score fanfare
};
