// WhackRules: the rules of a whack-the-rat round, apart from its drawing: nine holes, the rats
// that pop up in them, the hits a rat takes, the score and the 45-second clock.
//
// It draws nothing and keeps no timers: whoever drives it (WhackRatView, or a test) says what
// time it is. Each frame of a running round (frame) counts the clock down and, once the gap
// drawn after the last pop-up has passed (15 to 60 frames, at most 7 rats up), pops a rat up in
// a random free hole: a plain rat (two looks), a rat with a hard hat, or, one at a time, the
// robot; each stays up 1.5 to 2 s (downAt). A strike on a hole (strike) knocks a plain rat out,
// takes a hard hat off first, or hits the robot, which ends the round; the driver sends a rat
// down when its downAt comes (goDown). Its random draws are the draw it is given (Rndm::num's:
// whole numbers from lo to hi, the two ends half as likely), so a draw from a seeded source
// plays the same rounds every time.
//
//   rt::Random source;
//   source.seed(7);
//   WhackRules rules([&source](int32_t lo, int32_t hi) { return Rndm::num(source, lo, hi); });
//   rules.begin(now);
//   const WhackRules::Frame f = rules.frame(now + 17);   // f.popped: the hole a rat popped up in
//   if (rules.strike(f.popped, now + 40) == WhackRules::Strike::KnockedOut) ...
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class WhackRules {
 public:
  static constexpr int HOLES = 9;
  static constexpr int32_t GAME_MS = 45000;
  static constexpr int MAX_RATS_UP = 7;
  static constexpr uint32_t HAT_OFF_MS = 1500;      // a hard-hat rat hit once stays this long from the hit
  static constexpr uint32_t KNOCKED_OUT_MS = 500;   // a knocked-out rat goes down this long after the hit
  // A hole's look (the frame of its picture): 1 empty, 2 and 3 plain rats, 4 the hard-hat rat, 5 the robot.
  static constexpr uint32_t FRAME_EMPTY = 1, FRAME_HAT = 4, FRAME_ROBOT = 5;

  struct Hole {
    bool up = false;
    int32_t hits = 1;   // hits still needed to knock the rat out
    bool robot = false;
    uint32_t upTime = 0;   // ms the rat stays up
    uint64_t downAt = 0;   // the clock time it goes down (0: not due)
  };

  // Every pop-up since the rules were made, in order: what the tests of the draws read.
  struct Pop {
    int hole;         // 0 to 8
    uint32_t frame;   // the look shown (2 to 5)
    uint32_t upTime;
    uint32_t gapAfter;     // the gap drawn after it
    uint16_t activeMask;   // the holes already up when it was drawn
    bool robotWasUp;
  };

  // What one frame of a running round did.
  struct Frame {
    int64_t timeLeft = GAME_MS;   // below zero on the frame after the last
    int popped = -1;              // the hole a rat popped up in, or -1
    bool timeUp = false;          // the whole round has passed: the round is to end
  };

  // What a strike did to its hole.
  enum class Strike {
    Missed,       // nothing up there, or no round running
    Thud,         // a rat knocked out already and not gone down yet
    HatOff,       // the hard hat is off; the rat stays up HAT_OFF_MS more
    KnockedOut,   // a point; the rat goes down KNOCKED_OUT_MS later
    Robot,        // the robot: the round ends
  };

  using Draw = std::function<int32_t(int32_t lo, int32_t hi)>;
  explicit WhackRules(Draw draw) : _draw(std::move(draw)) {}

  // Empty holes and nothing up: the board as it is built or torn down.
  void clearHoles();
  // A fresh board for a new visit: empty holes, the score 0 and the clock full.
  void newEntry();
  // A round starts at clock time `now`: every hole empty, the score 0, the frame count from 0.
  // The gap drawn last carries over from the round before.
  void begin(uint64_t now);
  // One frame of the running round at clock time `now`.
  Frame frame(uint64_t now);
  // The rat of hole `index` goes down; false (and nothing changes) when none is up there.
  bool goDown(int index);
  // A strike of the hammer on hole `index` at clock time `now`.
  Strike strike(int index, uint64_t now);
  // The round ends at `now`, by the robot's hit or by the clock; over() holds until the next begin.
  void end(bool robotHit, uint64_t now);

  bool over() const { return _over; }
  uint32_t score() const { return _score; }
  int ratsUp() const { return _ratsUp; }
  bool robotUp() const { return _robotUp; }
  uint32_t gap() const { return _gap; }
  uint32_t frameCounter() const { return _frameCounter; }
  uint64_t startTime() const { return _startTime; }
  // The time left of the round running at `now`, and the time left it showed last (the full
  // round before the first frame, at most 0 after the clock ran out).
  int64_t timeLeftAt(uint64_t now) const { return static_cast<int64_t>(GAME_MS) - static_cast<int64_t>(now - _startTime); }
  int64_t lastTimeLeft() const { return _lastTimeLeft; }
  const std::array<Hole, HOLES>& holes() const { return _holes; }
  const Hole& hole(int index) const { return _holes[static_cast<size_t>(index)]; }
  const std::vector<Pop>& pops() const { return _pops; }

 private:
  int popUp(uint64_t now);

  Draw _draw;
  std::array<Hole, HOLES> _holes;
  uint32_t _score = 0;
  int _ratsUp = 0;
  bool _robotUp = false;
  bool _over = false;
  uint32_t _gap = 0;
  uint32_t _frameCounter = 0;
  uint64_t _startTime = 0;
  int64_t _lastTimeLeft = GAME_MS;
  std::vector<Pop> _pops;
};
