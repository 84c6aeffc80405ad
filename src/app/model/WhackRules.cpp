#include "app/model/WhackRules.hpp"

#include <algorithm>

void WhackRules::clearHoles() {
  for (Hole& h : _holes) h = Hole{};
  _ratsUp = 0;
  _robotUp = false;
}

void WhackRules::newEntry() {
  clearHoles();
  _score = 0;
  _lastTimeLeft = GAME_MS;
}

void WhackRules::begin(uint64_t now) {
  newEntry();
  _over = false;
  _frameCounter = 0;
  _startTime = now;
}

WhackRules::Frame WhackRules::frame(uint64_t now) {
  Frame f;
  // Signed: on the last frame more than the whole round has passed, and the time left is below
  // zero rather than a huge unsigned number.
  const int64_t elapsed = static_cast<int64_t>(now - _startTime);
  f.timeLeft = static_cast<int64_t>(GAME_MS) - elapsed;
  _lastTimeLeft = f.timeLeft;
  ++_frameCounter;
  if (_frameCounter > _gap && _ratsUp < MAX_RATS_UP) {
    _frameCounter = 0;
    f.popped = popUp(now);
    _gap = static_cast<uint32_t>(_draw(15, 60));
    if (!_pops.empty()) _pops.back().gapAfter = _gap;
  }
  f.timeUp = elapsed > GAME_MS;
  return f;
}

int WhackRules::popUp(uint64_t now) {
  // With at most 7 of the 9 holes up a free hole always exists; the loop is bounded anyway.
  int index = -1;
  for (int tries = 0; tries < 10000 && index < 0; ++tries) {
    const int i = _draw(1, HOLES) - 1;
    if (!_holes[static_cast<size_t>(i)].up) index = i;
  }
  if (index < 0) return -1;
  Pop pop{};
  pop.hole = index;
  pop.robotWasUp = _robotUp;
  for (int i = 0; i < HOLES; ++i)
    if (_holes[static_cast<size_t>(i)].up) pop.activeMask |= static_cast<uint16_t>(1u << i);

  Hole& h = _holes[static_cast<size_t>(index)];
  ++_ratsUp;
  h.up = true;
  const int32_t k = _draw(1, 50);
  uint32_t frame;
  if (k > 45 && !_robotUp) {
    _robotUp = true;
    h.robot = true;
    // One hit ends the game; a robot that goes down unhit shows "DOWN", never a hat left over
    // from the hole's last rat.
    h.hits = 1;
    frame = FRAME_ROBOT;
  } else if (k > 35) {
    h.hits = 2;
    h.robot = false;
    frame = FRAME_HAT;
  } else {
    h.hits = 1;
    h.robot = false;
    frame = static_cast<uint32_t>(_draw(2, 3));
  }
  h.upTime = static_cast<uint32_t>(_draw(1500, 2000));
  h.downAt = now + h.upTime;
  pop.frame = frame;
  pop.upTime = h.upTime;
  _pops.push_back(pop);
  return index;
}

bool WhackRules::goDown(int index) {
  if (index < 0 || index >= HOLES) return false;
  Hole& h = _holes[static_cast<size_t>(index)];
  // A hole already down stays as it is: the count of rats up never goes below what is up.
  if (!h.up) return false;
  --_ratsUp;
  h.up = false;
  h.downAt = 0;
  if (h.robot) _robotUp = false;
  return true;
}

WhackRules::Strike WhackRules::strike(int index, uint64_t now) {
  if (_over || index < 0 || index >= HOLES) return Strike::Missed;
  Hole& h = _holes[static_cast<size_t>(index)];
  if (!h.up) return Strike::Missed;
  if (h.hits <= 0) return Strike::Thud;
  --h.hits;
  if (h.robot) return Strike::Robot;
  if (h.hits == 1) {
    h.downAt = now + HAT_OFF_MS;
    return Strike::HatOff;
  }
  ++_score;
  h.downAt = now + KNOCKED_OUT_MS;
  return Strike::KnockedOut;
}

void WhackRules::end(bool robotHit, uint64_t now) {
  _over = true;
  _lastTimeLeft = robotHit ? timeLeftAt(now) : std::min<int64_t>(_lastTimeLeft, 0);
}
