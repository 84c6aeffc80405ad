// The game's rules on their own, with no display: what a strike does to each kind of rat, and
// the pop-ups of many seeded rounds against the distributions they are drawn from.
#include "app/model/WhackRules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "lib/utils/Rndm.hpp"
#include "runtime/core/Random.hpp"

namespace {

// Rules drawing from a seeded source of their own, driven like the app drives them: a frame at
// ceil(n * 1000 / 60) ms of the round, and before each frame the rats whose time has come go down.
struct SeededRules {
  rt::Random source;
  WhackRules rules{[this](int32_t lo, int32_t hi) { return Rndm::num(source, lo, hi); }};
  uint64_t now = 0;
  uint64_t frames = 0;

  explicit SeededRules(uint64_t seed) { source.seed(seed); }

  void begin() {
    rules.begin(now);
    frames = 0;
  }
  WhackRules::Frame step() {
    ++frames;
    now = rules.startTime() + (frames * 1000 + 59) / 60;
    for (int i = 0; i < WhackRules::HOLES; ++i)
      if (rules.hole(i).up && rules.hole(i).downAt <= now) rules.goDown(i);
    return rules.frame(now);
  }
  // Frames until a rat pops up whose look is one of `looks`; its hole, or -1 if the round ends first.
  int stepUntilPop(std::initializer_list<uint32_t> looks) {
    for (;;) {
      const WhackRules::Frame f = step();
      if (f.timeUp) return -1;
      if (f.popped >= 0 && std::find(looks.begin(), looks.end(), rules.pops().back().frame) != looks.end())
        return f.popped;
    }
  }
};

}   // namespace

TEST(WhackRules, AStrikeDoesWhatTheRatItLandsOnCanTake) {
  using S = WhackRules::Strike;
  struct Case {
    const char* what;
    std::initializer_list<uint32_t> looks;
    std::vector<S> strikes;
    uint32_t score;
    int32_t hitsLeft;
    uint32_t downAfterMs;   // the go-down due after the strikes, from them (0: the pop-up's own)
  };
  const Case cases[] = {
      {"plain rat", {2, 3}, {S::KnockedOut}, 1, 0, WhackRules::KNOCKED_OUT_MS},
      {"plain rat struck again while it goes down", {2, 3}, {S::KnockedOut, S::Thud}, 1, 0, WhackRules::KNOCKED_OUT_MS},
      {"hard hat, once", {WhackRules::FRAME_HAT}, {S::HatOff}, 0, 1, WhackRules::HAT_OFF_MS},
      {"hard hat, twice", {WhackRules::FRAME_HAT}, {S::HatOff, S::KnockedOut}, 1, 0, WhackRules::KNOCKED_OUT_MS},
      {"the robot", {WhackRules::FRAME_ROBOT}, {S::Robot}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SeededRules r(5);
    r.begin();
    const int hole = r.stepUntilPop(c.looks);
    ASSERT_GE(hole, 0) << c.what << ": no such rat came up";
    const uint32_t before = r.rules.score();
    const uint64_t upUntil = r.rules.hole(hole).downAt;
    for (S expected : c.strikes) EXPECT_EQ(r.rules.strike(hole, r.now), expected) << c.what;
    EXPECT_EQ(r.rules.score() - before, c.score) << c.what;
    EXPECT_EQ(r.rules.hole(hole).hits, c.hitsLeft) << c.what;
    EXPECT_EQ(r.rules.hole(hole).downAt, c.downAfterMs ? r.now + c.downAfterMs : upUntil) << c.what;
    EXPECT_TRUE(r.rules.hole(hole).up) << c.what << ": a strike sends no rat down by itself";
    if (c.strikes.back() == S::Robot) {
      r.rules.end(true, r.now);
      EXPECT_TRUE(r.rules.over());
      EXPECT_EQ(r.rules.lastTimeLeft(), r.rules.timeLeftAt(r.now)) << "the clock stops where the robot was hit";
      EXPECT_EQ(r.rules.strike(hole, r.now), S::Missed) << "nothing scores after the round";
    }
  }
}

TEST(WhackRules, AnEmptyHoleIsAMissAndGoesDownOnlyOnce) {
  SeededRules r(9);
  r.begin();
  const int hole = r.stepUntilPop({2, 3});
  ASSERT_GE(hole, 0);
  const int up = r.rules.ratsUp();
  EXPECT_TRUE(r.rules.goDown(hole));
  EXPECT_FALSE(r.rules.goDown(hole));
  EXPECT_FALSE(r.rules.goDown(-1));
  EXPECT_FALSE(r.rules.goDown(WhackRules::HOLES));
  EXPECT_EQ(r.rules.ratsUp(), up - 1);
  EXPECT_EQ(r.rules.strike(hole, r.now), WhackRules::Strike::Missed);
  EXPECT_EQ(r.rules.score(), 0u);
}

TEST(WhackRules, TheClockEndsTheRoundAfterItsWholeTime) {
  SeededRules r(3);
  r.begin();
  WhackRules::Frame f;
  uint64_t frames = 0;
  do {
    f = r.step();
    ++frames;
    ASSERT_LE(f.timeLeft, WhackRules::GAME_MS);
    ASSERT_GE(r.rules.ratsUp(), 0);
    ASSERT_LE(r.rules.ratsUp(), WhackRules::MAX_RATS_UP);
  } while (!f.timeUp && frames < 10000);
  ASSERT_TRUE(f.timeUp);
  // 45 s at 60 frames a second: frame 2700 is due at 45000 ms, and the next is the first past it.
  EXPECT_EQ(frames, 2701u);
  EXPECT_LT(f.timeLeft, 0);
  r.rules.end(false, r.now);
  EXPECT_EQ(r.rules.lastTimeLeft(), f.timeLeft);
  EXPECT_TRUE(r.rules.over());
  r.begin();
  EXPECT_FALSE(r.rules.over());
  EXPECT_EQ(r.rules.ratsUp(), 0);
  EXPECT_EQ(r.rules.lastTimeLeft(), WhackRules::GAME_MS);
}

// ---------------------------------------------------------------------------------------------
// The draws
// ---------------------------------------------------------------------------------------------

namespace {

// num(lo, hi) of the app: the two end values half as likely as each inner value.
double numProbability(int v, int lo, int hi) {
  if (v < lo || v > hi) return 0;
  if (lo == hi) return 1;
  const double n = hi - lo;
  return (v == lo || v == hi) ? 0.5 / n : 1.0 / n;
}

// An observed share against the expected one, with a band of 4 standard deviations (the rounds are seeded, so the
// outcome is fixed; the band says how close a right formula must come); the
// band must also leave out the share a plausible wrong formula would give, or the check
// would prove nothing.
void expectShare(const char* what, double observed, double expected, double wrong, double n) {
  const double band = 4 * std::sqrt(expected * (1 - expected) / n);
  EXPECT_NEAR(observed, expected, band) << what;
  EXPECT_GT(std::abs(wrong - expected), band) << what << ": the band cannot tell the wrong formula apart";
}

}   // namespace

TEST(WhackRules, PopsFollowTheirDrawsOverManySeededRounds) {
  SeededRules r(2024);
  constexpr int ROUNDS = 200;
  for (int round = 0; round < ROUNDS; ++round) {
    r.begin();
    while (!r.step().timeUp) {
    }
    r.rules.end(false, r.now);
    r.now += 600;
  }
  const auto& pops = r.rules.pops();
  ASSERT_GT(pops.size(), 12000u);
  double robots = 0, robotChances = 0, hats = 0, plain2 = 0, plain = 0, edgeGaps = 0, innerGap = 0;
  double hole1 = 0, hole1Expected = 0, hole1Var = 0, hole1Uniform = 0, hole5 = 0, hole5Expected = 0;
  double upMin = 1e9, upMax = 0, gapMin = 1e9, gapMax = 0;
  for (const auto& p : pops) {
    if (p.robotWasUp) {
      EXPECT_NE(p.frame, WhackRules::FRAME_ROBOT) << "two robots up at once";
    } else {
      robotChances += 1;
      robots += p.frame == WhackRules::FRAME_ROBOT;
    }
    hats += p.frame == WhackRules::FRAME_HAT;
    plain += p.frame == 2 || p.frame == 3;
    plain2 += p.frame == 2;
    upMin = std::min<double>(upMin, p.upTime);
    upMax = std::max<double>(upMax, p.upTime);
    gapMin = std::min<double>(gapMin, p.gapAfter);
    gapMax = std::max<double>(gapMax, p.gapAfter);
    edgeGaps += p.gapAfter == 15 || p.gapAfter == 60;
    innerGap += p.gapAfter == 37;
    // The hole: num(1, 9) drawn again while the hole drawn is up. The chance of hole 1 (an end
    // value) and hole 5 (inner) given the holes up at the draw.
    double free = 0, freeUniform = 0;
    for (int h = 0; h < 9; ++h)
      if (!(p.activeMask & (1u << h))) {
        free += numProbability(h + 1, 1, 9);
        freeUniform += 1.0 / 9;
      }
    if (!(p.activeMask & 1u)) {
      const double q = numProbability(1, 1, 9) / free;
      hole1Expected += q;
      hole1Var += q * (1 - q);
      hole1Uniform += (1.0 / 9) / freeUniform;
    }
    if (!(p.activeMask & (1u << 4))) hole5Expected += numProbability(5, 1, 9) / free;
    hole1 += p.hole == 0;
    hole5 += p.hole == 4;
  }
  const double n = static_cast<double>(pops.size());
  // k = num(1, 50): above 45 the robot (9/98), 36 to 45 a hat (20/98), else plain (69/98). The
  // wrong formulas: ">=" at 45 (robot 11/98) and at 35 (plain 67/98).
  expectShare("robot while none is up", robots / robotChances, 9.0 / 98, 11.0 / 98, robotChances);
  expectShare("plain rats with >= bounds", plain / n, 69.0 / 98, 67.0 / 98, n);
  EXPECT_NEAR(hats / n, 1 - plain / n - robots / n, 1e-9);
  // num(2, 3) picks the two plain looks evenly.
  EXPECT_NEAR(plain2 / plain, 0.5, 4 * std::sqrt(0.25 / plain));
  // Holes: hole 1 is an end value of num(1, 9), half as likely as an inner hole.
  EXPECT_NEAR(hole1, hole1Expected, 4.5 * std::sqrt(hole1Var));
  EXPECT_GT(std::abs(hole1Uniform - hole1Expected), 4.5 * std::sqrt(hole1Var)) << "the band cannot tell an even draw";
  EXPECT_NEAR(hole5 / hole5Expected, 1.0, 0.06);
  // Up-times from 1500 to 2000 ms; gaps from 15 to 60 frames, their ends half as likely.
  EXPECT_EQ(upMin, 1500);
  EXPECT_EQ(upMax, 2000);
  EXPECT_EQ(gapMin, 15);
  EXPECT_EQ(gapMax, 60);
  expectShare("gap ends against one inner gap", edgeGaps / (edgeGaps + innerGap), 0.5, 2.0 / 3, edgeGaps + innerGap);
}
