// The game's view on the whole app: entry, the count-in, whacks, the two ends of a round, the
// best score, leaving from every phase, the guards on double taps, the sound button and the
// board on every screen shape. The draws of the rats are WhackRulesTest's.
#include "app/view/WhackRatView.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "../../scenarios/WhackGame.hpp"
#include "../../support/TempDir.hpp"
#include "app/model/AppSettings.hpp"
#include "app/model/SoundTypes.hpp"
#include "app/model/datastore/LocalStorage.hpp"
#include "lib/sound/SoundManager.hpp"
#include "lib/timing/TimeOut.hpp"
#include "runtime/display/DisplayQuery.hpp"

using Phase = WhackRatView::Phase;

namespace {

bool inPhase(WhackGame& g, Phase p) { return g.game().phase() == p; }

// Taps the hole and runs until the hammer has got there and struck; the time of the strike (0
// if the hammer never got there within a second).
uint32_t strike(WhackGame& g, int hole) {
  const size_t whooshes = g.countPlays(SoundTypes::WR_WHOOSH);
  g.tapHole(hole);
  if (!g.runUntil([&] { return g.countPlays(SoundTypes::WR_WHOOSH) > whooshes; }, 1000)) return 0;
  if (!g.runUntil([&] { return g.game().hammer()->currentFrame() >= WhackRatView::HAMMER_IMPACT_FRAME; }, 1000))
    return 0;
  return g.runtime.now();
}

// Game events sent since the records were last cleared.
size_t eventsNamed(const WhackGame& g, const std::string& action) {
  size_t n = 0;
  for (const auto& e : g.eventsSinceClear())
    if (e["category"] == "Game" && e["action"] == action) ++n;
  return n;
}

// A player that knocks out plain rats (and hat rats, twice) and leaves the robot alone, until
// `stop` says so or the round ends. Returns the rats it saw knocked out.
uint32_t knockOutRats(
    WhackGame& g, const std::function<bool()>& stop = [] { return false; }) {
  uint32_t knocked = 0;
  while (inPhase(g, Phase::Playing) && !stop()) {
    const int hole = g.holeShowing({2, 3, 4});
    if (hole < 0) {
      g.runtime.advanceFrames(1);
      continue;
    }
    const auto& h = g.game().rules().hole(hole);
    while (inPhase(g, Phase::Playing) && h.up && h.hits > 0)
      if (!strike(g, hole)) break;
    if (g.game().holeLabel(hole) == "WHACK") ++knocked;
  }
  return knocked;
}

}   // namespace

// ---------------------------------------------------------------------------------------------
// Entry
// ---------------------------------------------------------------------------------------------

TEST(WhackRatView, EntryBuildsTheCoveredBoardAndSlidesTheIntroCardIn) {
  WhackGame g(540, 960);
  LocalStorage::getInstance().saveFile.whackRatBestScore = 7;
  g.enter();
  WhackRatView& game = g.game();
  EXPECT_EQ(game.phase(), Phase::Intro);
  EXPECT_TRUE(AppSettings::getInstance().isPoweredDown);
  EXPECT_DOUBLE_EQ(game.board()->y, g.device().top() - 2);
  EXPECT_EQ(game.text("bestScore_mc"), "BEST SCORE: 7");
  EXPECT_EQ(game.text("timeLeft"), "0:45");
  EXPECT_EQ(game.text("score"), "0");
  EXPECT_TRUE(game.overlay()->visible);
  EXPECT_FALSE(game.countIn()->visible);
  EXPECT_DOUBLE_EQ(game.introPanel()->x, g.device().centerPoint().x);
  EXPECT_LT(game.gameOverPanel()->x + game.gameOverPanel()->width() / 2, g.device().left());
  EXPECT_EQ(g.hits().back()["screen"], "Vorad E Vur View");
  // The cover keeps the holes from taps: the hammer stays where it rests.
  g.tapHole(4);
  g.runtime.advance(300);
  EXPECT_EQ(game.target(), -1);
  EXPECT_DOUBLE_EQ(game.hammer()->y, WhackRatView::HAMMER_REST_Y);
  EXPECT_EQ(g.dumpGame()["state"], "intro");
}

// ---------------------------------------------------------------------------------------------
// Count-in
// ---------------------------------------------------------------------------------------------

TEST(WhackRatView, CountInSoundsThreeStepsASecondApartThenTheRoundBegins) {
  WhackGame g(384, 512);
  g.enter();
  g.clearRecords();
  const uint32_t t0 = g.runtime.now();
  ASSERT_TRUE(g.tapControl("whackPlay_btn"));
  EXPECT_EQ(g.game().phase(), Phase::CountIn);
  EXPECT_FALSE(g.game().overlay()->visible);
  std::vector<uint32_t> frames;
  for (uint32_t dt : {0u, 1000u, 2000u}) {
    g.runtime.runUntil(t0 + dt);
    frames.push_back(g.dumpGame()["countInFrame"]);
  }
  EXPECT_EQ(frames, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(g.playsOf(SoundTypes::SFX_COUNT3), std::vector<uint32_t>{t0});
  EXPECT_EQ(g.playsOf(SoundTypes::SFX_COUNT2), std::vector<uint32_t>{t0 + 1000});
  EXPECT_EQ(g.playsOf(SoundTypes::SFX_COUNT1), std::vector<uint32_t>{t0 + 2000});
  EXPECT_EQ(g.playsOf(SoundTypes::WR_MUSIC), std::vector<uint32_t>{t0});
  // In the very first count-in a tap on a hole already swings the hammer (at an empty hole).
  g.tapHole(0);
  g.runtime.runUntil(t0 + 2999);
  EXPECT_EQ(g.game().phase(), Phase::CountIn);
  EXPECT_EQ(g.game().target(), 0);
  g.runtime.runUntil(t0 + 3000);
  EXPECT_EQ(g.game().phase(), Phase::Playing);
  EXPECT_EQ(g.game().startTime(), t0 + 3000u);
  EXPECT_EQ(eventsNamed(g, "Vorad e Vur Started"), 1u);
  EXPECT_FALSE(g.game().countIn()->visible);

  // The second round's count-in leaves the looping music alone.
  ASSERT_TRUE(g.runUntil([&] { return inPhase(g, Phase::GameOver); }, 50000));
  g.runtime.advance(600);
  g.clearRecords();
  g.play("whackPlayAgain_btn");
  EXPECT_EQ(g.game().phase(), Phase::Playing);
  EXPECT_EQ(g.countPlays(SoundTypes::SFX_COUNT3), 1u);
  EXPECT_TRUE(g.playsOf(SoundTypes::WR_MUSIC).empty());
  EXPECT_TRUE(SoundManager::isSoundPlaying(SoundTypes::WR_MUSIC));
}

// ---------------------------------------------------------------------------------------------
// Whacks
// ---------------------------------------------------------------------------------------------

struct WhackCase {
  const char* name;
  std::vector<uint32_t> frames;   // the kind of hole to strike (1: an empty hole)
  int taps;                       // strikes, each after the last has landed
  uint32_t score;
  const char* label;
  int32_t hitsLeft;
  size_t thuds, cheers;   // WR_HIT, and WR_HIT1 or WR_HIT2
  bool over;
  uint32_t downAfterMs;   // the go-down rescheduled this long after the last strike (0: not)
};

class WhackTable : public ::testing::TestWithParam<WhackCase> {};

TEST_P(WhackTable, StrikeOnAHole) {
  const WhackCase& c = GetParam();
  WhackGame g(540, 960, 11);
  g.enter();
  g.play();
  int hole = -1;
  if (c.frames == std::vector<uint32_t>{1}) {
    for (int i = 0; i < WhackRatView::HOLES && hole < 0; ++i)
      if (!g.game().rules().hole(i).up) hole = i;
  } else {
    hole = g.waitForRat(c.frames);
  }
  ASSERT_GE(hole, 0) << "no such rat came up";
  g.clearRecords();
  uint32_t struckAt = 0;
  for (int i = 0; i < c.taps; ++i) ASSERT_NE(struckAt = strike(g, hole), 0u);
  const WhackRules::Hole& h = g.game().rules().hole(hole);
  EXPECT_EQ(g.game().score(), c.score);
  EXPECT_EQ(g.game().text("score"), std::to_string(c.score));
  EXPECT_EQ(g.game().holeLabel(hole), c.label);
  EXPECT_EQ(h.hits, c.hitsLeft);
  EXPECT_EQ(g.countPlays(SoundTypes::WR_HIT), c.thuds);
  EXPECT_EQ(g.countPlays(SoundTypes::WR_HIT1) + g.countPlays(SoundTypes::WR_HIT2), c.cheers);
  EXPECT_EQ(g.countPlays(SoundTypes::WR_WHOOSH), static_cast<size_t>(c.taps));
  EXPECT_EQ(g.game().phase() == Phase::GameOver, c.over);
  EXPECT_EQ(g.countPlays(SoundTypes::OOOOPS), c.over ? 1u : 0u);
  if (c.downAfterMs) {
    EXPECT_EQ(h.downAt, struckAt + c.downAfterMs);
  }
  // Every strike sends the hammer home: 0.2 s wait, 0.2 s back.
  g.runtime.advance(450);
  EXPECT_DOUBLE_EQ(g.game().hammer()->x, WhackRatView::HAMMER_REST_X);
  EXPECT_DOUBLE_EQ(g.game().hammer()->y, WhackRatView::HAMMER_REST_Y);
}

INSTANTIATE_TEST_SUITE_P(
    Whacks, WhackTable,
    ::testing::Values(WhackCase{"PlainRat", {2, 3}, 1, 1, "WHACK", 0, 1, 1, false, 500},
                      WhackCase{"HatRatOnce", {4}, 1, 0, "WHACK_HAT", 1, 1, 0, false, 1500},
                      WhackCase{"HatRatTwice", {4}, 2, 1, "WHACK", 0, 2, 1, false, 500},
                      WhackCase{"KnockedOutRatStillUp", {2, 3}, 2, 1, "WHACK", 0, 2, 1, false, 0},
                      WhackCase{"Robot", {5}, 1, 0, "WHACK", 0, 1, 0, true, 0},
                      WhackCase{"EmptyHole", {1}, 1, 0, "", 1, 0, 0, false, 0}),
    [](const ::testing::TestParamInfo<WhackCase>& p) { return std::string(p.param.name); });

TEST(WhackRatView, ATapAfterTheImpactSwingsAgainSoEveryTapStrikes) {
  WhackGame g(540, 960, 11);
  g.enter();
  g.play();
  const int hole = g.waitForRat({4});
  ASSERT_GE(hole, 0);
  ASSERT_NE(strike(g, hole), 0u);
  g.runtime.advanceFrames(2);
  ASSERT_EQ(g.game().holeLabel(hole), "WHACK_HAT");
  // The hammer is on its way back up (past the impact, not yet at rest): tap again.
  ASSERT_GT(g.game().hammer()->currentFrame(), WhackRatView::HAMMER_IMPACT_FRAME);
  ASSERT_LT(g.game().hammer()->currentFrame(), g.game().hammer()->totalFrames());
  g.tapHole(hole);
  g.runtime.advance(400);
  EXPECT_EQ(g.game().holeLabel(hole), "WHACK");
  EXPECT_EQ(g.game().score(), 1u);
}

// Quick taps: each lands on its own hole while the hammer may still be on its way to the last.
struct QuickTaps {
  const char* name;
  uint32_t gapMs;   // between the two taps
  bool sameHole;    // both on one hard-hat rat, else one each on two plain rats
};

class QuickTapTable : public ::testing::TestWithParam<QuickTaps> {};

TEST_P(QuickTapTable, EveryTapStrikesTheHoleItLandsOn) {
  const QuickTaps& c = GetParam();
  WhackGame g(540, 960, 11);
  g.enter();
  g.play();
  // Rats that stay up well past the two strikes.
  std::vector<int> holes;
  const std::vector<uint32_t> frames = c.sameHole ? std::vector<uint32_t>{4} : std::vector<uint32_t>{2, 3};
  const size_t wanted = c.sameHole ? 1 : 2;
  ASSERT_TRUE(g.runUntil([&] {
    holes.clear();
    for (int i = 0; i < WhackRatView::HOLES; ++i) {
      const auto& h = g.game().rules().hole(i);
      if (!h.up || g.game().holeLabel(i) != "" || h.downAt < g.runtime.now() + 800) continue;
      if (std::find(frames.begin(), frames.end(), g.game().holes()[static_cast<size_t>(i)].clip->currentFrame()) != frames.end()) holes.push_back(i);
    }
    return holes.size() >= wanted;
  },
                         30000))
      << "the rats never came up together";
  const int first = holes[0], second = c.sameHole ? holes[0] : holes[1];
  const uint32_t scoreBefore = g.game().score();
  g.clearRecords();
  g.tapHole(first);
  g.runtime.advance(c.gapMs);
  g.tapHole(second);
  g.runtime.advance(400);
  EXPECT_EQ(g.game().holeLabel(first), "WHACK");
  EXPECT_EQ(g.game().holeLabel(second), "WHACK");
  EXPECT_EQ(g.game().score(), scoreBefore + (c.sameHole ? 1u : 2u));
  EXPECT_EQ(g.countPlays(SoundTypes::WR_HIT), 2u) << "one thud a strike";
  // The hammer ends where the second tap sent it and goes home from there.
  g.runtime.advance(450);
  EXPECT_DOUBLE_EQ(g.game().hammer()->y, WhackRatView::HAMMER_REST_Y);
}

INSTANTIATE_TEST_SUITE_P(Taps, QuickTapTable,
                         ::testing::Values(QuickTaps{"TwoRatsInOneTurn", 0, false},
                                           QuickTaps{"TwoRats50ms", 50, false},
                                           QuickTaps{"TwoRats100ms", 100, false},
                                           QuickTaps{"TwoRats150ms", 150, false},
                                           QuickTaps{"TwoRats250ms", 250, false},
                                           QuickTaps{"HatRatTwice50ms", 50, true}),
                         [](const ::testing::TestParamInfo<QuickTaps>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// The end of a round
// ---------------------------------------------------------------------------------------------

TEST(WhackRatView, TimeUpEndsTheRoundWithTheClockAtZeroAndTicksInTheLastFiveSeconds) {
  WhackGame g(1080, 2340, 5);
  g.enter();
  g.play();
  WhackRatView& game = g.game();
  const uint64_t start = game.startTime();
  g.clearRecords();
  std::string lastShown;
  std::vector<std::string> shown;   // each text the clock showed, once, in order
  int64_t lastLeft = 0;
  uint32_t firstTickFrameLeft = 0;
  bool ratsUpInRange = true;
  while (inPhase(g, Phase::Playing)) {
    lastShown = game.text("timeLeft");
    if (shown.empty() || shown.back() != lastShown) shown.push_back(lastShown);
    lastLeft = game.timeLeftMs();
    int active = 0;
    for (const auto& h : game.rules().holes()) active += h.up;
    ratsUpInRange = ratsUpInRange && game.ratsUp() == active && active >= 0 && active <= WhackRatView::MAX_RATS_UP;
    g.runtime.advanceFrames(1);
    if (!firstTickFrameLeft && !g.playsOf(SoundTypes::WR_TICK).empty())
      firstTickFrameLeft = static_cast<uint32_t>(start + WhackRatView::GAME_MS - g.playsOf(SoundTypes::WR_TICK)[0]);
  }
  EXPECT_TRUE(ratsUpInRange);
  // The last shown time before the end was a real, small value, shown as the last second; then
  // straight to 0:00.
  EXPECT_GE(lastLeft, -17);
  EXPECT_LE(lastLeft, 17);
  EXPECT_EQ(lastShown, lastLeft > 0 ? "0:01" : "0:00");
  EXPECT_EQ(game.text("timeLeft"), "0:00");
  // Minutes and whole seconds, counting down one second at a time: 0:45, 0:44 ... 0:01.
  std::vector<std::string> countdown;
  for (int s = 45; s >= 1; --s) countdown.push_back((s < 10 ? "0:0" : "0:") + std::to_string(s));
  if (shown.back() == "0:00") shown.pop_back();   // a frame that fell on the round's very end
  EXPECT_EQ(shown, countdown);
  EXPECT_GT(g.runtime.now() - start, static_cast<uint64_t>(WhackRatView::GAME_MS));
  EXPECT_LE(g.runtime.now() - start, static_cast<uint64_t>(WhackRatView::GAME_MS) + 17);
  // The ticking starts on the first frame with less than 5 s left.
  ASSERT_FALSE(g.playsOf(SoundTypes::WR_TICK).empty());
  EXPECT_LT(firstTickFrameLeft, 5000u);
  EXPECT_GE(firstTickFrameLeft, 5000u - 17);
  EXPECT_EQ(game.phase(), Phase::GameOver);
  EXPECT_EQ(eventsNamed(g, "Vorad e Vur Ended"), 1u);
  EXPECT_EQ(g.find("scoreTitle_mc") ? static_cast<rt::Clip*>(g.find("scoreTitle_mc"))->currentFrame() : 0u, 1u);
  EXPECT_EQ(game.text("whackScore_mc"), "0");
  EXPECT_EQ(game.text("currentBest"), "CURRENT BEST: 0");
  EXPECT_FALSE(game.newBest());
  // The cover fades in over 0.5 s and the card slides in; rats still up duck.
  EXPECT_TRUE(game.overlay()->visible);
  EXPECT_LT(game.overlay()->alpha, 0.2);
  g.runtime.advance(600);
  EXPECT_DOUBLE_EQ(game.overlay()->alpha, 1.0);
  EXPECT_DOUBLE_EQ(game.gameOverPanel()->x, g.device().centerPoint().x);
  for (int i = 0; i < WhackRatView::HOLES; ++i) {
    const auto& h = game.holes()[static_cast<size_t>(i)];
    if (h.clip->currentFrame() != WhackRatView::FRAME_EMPTY) {
      EXPECT_TRUE(game.holeLabel(i) == "DOWN" || game.holeLabel(i) == "DOWN_HAT") << i;
    }
  }
  // The pending go-downs still fall due, and then no rat is up.
  g.runtime.advance(2100);
  EXPECT_EQ(game.ratsUp(), 0);
  // A tap on a hole after the end does not move the hammer.
  g.tapHole(4);
  g.runtime.advance(300);
  EXPECT_DOUBLE_EQ(game.hammer()->y, WhackRatView::HAMMER_REST_Y);
}

TEST(WhackRatView, HittingTheRobotEndsTheRoundAtOnceWithTheScoreReached) {
  WhackGame g(540, 960, 22);
  g.enter();
  g.play();
  // Knock out rats until the robot shows up, then hit it.
  int robot = -1;
  const uint32_t knocked = knockOutRats(g, [&] { return (robot = g.holeShowing({5})) >= 0; });
  ASSERT_GE(robot, 0) << "no robot came up in this round";
  ASSERT_GT(knocked, 0u);
  g.clearRecords();
  ASSERT_NE(strike(g, robot), 0u);
  WhackRatView& game = g.game();
  EXPECT_EQ(game.phase(), Phase::GameOver);
  EXPECT_EQ(game.score(), knocked);
  EXPECT_EQ(static_cast<rt::Clip*>(g.find("scoreTitle_mc"))->currentFrame(), 2u);
  EXPECT_NE(game.text("timeLeft"), "0:00");
  EXPECT_EQ(g.countPlays(SoundTypes::OOOOPS), 1u);
  EXPECT_EQ(game.holeLabel(robot), "WHACK");
  // A new best: saved at once and celebrated 0.5 s later.
  EXPECT_EQ(LocalStorage::getInstance().saveFile.whackRatBestScore, knocked);
  EXPECT_TRUE(game.newBest());
  EXPECT_EQ(game.text("currentBest"), "");
  EXPECT_EQ(game.text("bestScore_mc"), "BEST SCORE: " + std::to_string(knocked));
  const uint32_t over = g.runtime.now();
  g.runtime.advance(600);
  ASSERT_EQ(g.playsOf(SoundTypes::WR_SCORE_BEST).size(), 1u);
  EXPECT_NEAR(static_cast<double>(g.playsOf(SoundTypes::WR_SCORE_BEST)[0]), over + 500.0, 17);
  // The knocked-out robot stays until its go-down, then ducks.
  EXPECT_EQ(game.holeLabel(robot), "WHACK");
  g.runtime.advance(2000);
  EXPECT_EQ(game.holeLabel(robot), "DOWN");
  EXPECT_FALSE(game.robotUp());
}

TEST(WhackRatView, BestScoreIsSavedOnlyWhenBeatenAndSurvivesARestart) {
  const testing_support::TempDir tmp("whack-best");
  const std::filesystem::path& storage = tmp.path();
  uint32_t best = 0;
  {
    WhackGame g(540, 960, 8, storage);
    g.enter();
    g.play();
    best = knockOutRats(g, [&] { return g.game().score() >= 3; });
    ASSERT_EQ(best, 3u);
    g.runUntil([&] { return inPhase(g, Phase::GameOver); }, 50000);
    EXPECT_TRUE(g.game().newBest());
    EXPECT_EQ(LocalStorage::getInstance().saveFile.whackRatBestScore, best);
    g.runtime.advance(1000);
    // Equal is not better: the same score again is no new best.
    g.clearRecords();
    g.play("whackPlayAgain_btn");
    knockOutRats(g, [&] { return g.game().score() >= best; });
    ASSERT_EQ(g.game().score(), best);
    g.runUntil([&] { return inPhase(g, Phase::GameOver); }, 50000);
    EXPECT_FALSE(g.game().newBest());
    EXPECT_EQ(g.game().text("currentBest"), "CURRENT BEST: 3");
    EXPECT_EQ(g.game().text("bestScore_mc"), "BEST SCORE: 3");
    g.runtime.advance(1000);
    EXPECT_TRUE(g.playsOf(SoundTypes::WR_SCORE_BEST).empty());
    // Less is not better either.
    g.play("whackPlayAgain_btn");
    g.runUntil([&] { return inPhase(g, Phase::GameOver); }, 50000);
    EXPECT_EQ(LocalStorage::getInstance().saveFile.whackRatBestScore, best);
  }
  {
    WhackGame g(384, 512, 9, storage);
    EXPECT_EQ(LocalStorage::getInstance().saveFile.whackRatBestScore, best);
    g.enter();
    EXPECT_EQ(g.game().text("bestScore_mc"), "BEST SCORE: 3");
  }
}

// ---------------------------------------------------------------------------------------------
// Leaving, and the guards on double taps
// ---------------------------------------------------------------------------------------------

struct LeaveCase {
  const char* name;
  Phase from;
};

class LeaveFrom : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeaveFrom, TearsTheBoardDownAndBringsTheRobotAndTheHudBack) {
  const Phase from = GetParam().from;
  WhackGame g(540, 960, 4);
  g.enter();
  if (from != Phase::Intro) {
    ASSERT_TRUE(g.tapControl("whackPlay_btn"));
  }
  if (from == Phase::CountIn) g.runtime.advance(1500);
  if (from == Phase::Playing || from == Phase::GameOver) g.runtime.advance(3000 + 8000);
  if (from == Phase::GameOver) {
    ASSERT_TRUE(g.runUntil([&] { return inPhase(g, Phase::GameOver); }, 50000));
    g.runtime.advance(600);
  }
  ASSERT_EQ(g.game().phase(), from);
  if (from == Phase::Playing) {
    ASSERT_TRUE(g.runUntil([&] { return g.game().ratsUp() > 0 && g.runtime.now() - g.game().startTime() > 40500; },
                           40000));
  }
  std::vector<TimeOutId> goDowns;
  for (const auto& h : g.game().holes())
    if (h.downTimer) goDowns.push_back(h.downTimer);
  SoundManager::mute(true);
  g.clearRecords();
  const uint32_t t0 = g.runtime.now();
  // The leave buttons sit on the cards; in the count-in and in play no card is in, so there
  // the view's exit is called as any other way out would.
  if (from == Phase::Intro) {
    ASSERT_TRUE(g.tapControl("whackBack_btn"));
    ASSERT_TRUE(g.tapControl("whackBack_btn"));   // a double tap leaves once
  } else if (from == Phase::GameOver) {
    ASSERT_TRUE(g.tapControl("whackClose_btn"));
    ASSERT_TRUE(g.tapControl("whackClose_btn"));
  } else {
    g.game().transitionOut();
    g.game().transitionOut();
  }
  EXPECT_FALSE(SoundManager::mute());
  EXPECT_FALSE(SoundManager::isSoundPlaying(SoundTypes::WR_MUSIC));
  EXPECT_FALSE(SoundManager::isSoundPlaying(SoundTypes::WR_TICK));
  for (TimeOutId id : goDowns) EXPECT_FALSE(TimeOut::pending(id));
  EXPECT_EQ(g.dumpGame()["state"], "not_entered");
  g.runtime.runUntil(t0 + 600);
  EXPECT_FALSE(g.game().built());
  EXPECT_EQ(g.game().numChildren(), 0u);
  EXPECT_FALSE(AppSettings::getInstance().isPoweredDown);
  g.runtime.runUntil(t0 + 999);
  EXPECT_TRUE(g.requestsOf(GADGEL::ENTER).empty());
  g.runtime.runUntil(t0 + 1000);
  EXPECT_EQ(g.requestsOf(GADGEL::ENTER), std::vector<uint32_t>{t0 + 1000});
  EXPECT_TRUE(g.voice().isLiveRecording());
  EXPECT_TRUE(g.voice().isMicMuted());
  g.runtime.runUntil(t0 + 2000);
  EXPECT_TRUE(g.hud().isEnabled());
  EXPECT_TRUE(g.hud().visible);
  EXPECT_TRUE(g.gestures().interactionsEnabled);
  // The HUD opens the microphone again once the robot's own voice, if any, is over.
  EXPECT_TRUE(g.runUntil([&] { return !g.voice().isMicMuted(); }, 6000));
  // Nothing of the round goes on: no round begins after a count-in that was left, no second
  // robot return, no end event.
  g.runtime.advance(5000);
  EXPECT_EQ(g.requestsOf(GADGEL::ENTER).size(), 1u);
  EXPECT_EQ(eventsNamed(g, "Vorad e Vur Started"), 0u);
  EXPECT_EQ(eventsNamed(g, "Vorad e Vur Ended"), 0u);
  EXPECT_TRUE(g.playsOf(SoundTypes::SFX_COUNT2).empty());
  EXPECT_TRUE(g.playsOf(SoundTypes::SFX_COUNT1).empty());
  EXPECT_EQ(g.state(), StateController::STATE_READY);

  // Coming in again: a fresh board under its cover, the intro card, the best score as saved.
  g.clearRecords();
  g.game().transitionIn();
  g.runtime.advance(600);
  EXPECT_EQ(g.game().phase(), Phase::Intro);
  EXPECT_EQ(g.hits().back()["screen"], "Vorad E Vur View");
  EXPECT_EQ(g.game().ratsUp(), 0);
  for (const auto& h : g.game().holes()) EXPECT_EQ(h.clip->currentFrame(), WhackRatView::FRAME_EMPTY);
  EXPECT_TRUE(g.game().overlay()->visible);
}

INSTANTIATE_TEST_SUITE_P(Phases, LeaveFrom,
                         ::testing::Values(LeaveCase{"Intro", Phase::Intro}, LeaveCase{"CountIn", Phase::CountIn},
                                           LeaveCase{"Playing", Phase::Playing},
                                           LeaveCase{"GameOver", Phase::GameOver}),
                         [](const ::testing::TestParamInfo<LeaveCase>& p) { return std::string(p.param.name); });

TEST(WhackRatView, PlayAndPlayAgainAreTakenOnlyFromTheirCardAndOnce) {
  WhackGame g(540, 960, 6);
  g.enter();
  g.clearRecords();
  // Play-again belongs to the game-over card: in the intro it starts nothing.
  g.game().onControl("whackPlayAgain_btn");
  EXPECT_EQ(g.game().phase(), Phase::Intro);
  ASSERT_TRUE(g.tapControl("whackPlay_btn"));
  ASSERT_TRUE(g.tapControl("whackPlay_btn"));
  g.runtime.advance(500);
  g.game().onControl("whackPlay_btn");
  g.runtime.advance(3000);
  EXPECT_EQ(g.countPlays(SoundTypes::SFX_COUNT3), 1u);
  EXPECT_EQ(g.countPlays(SoundTypes::SFX_UICLICK), 1u);
  EXPECT_EQ(eventsNamed(g, "Vorad e Vur Started"), 1u);
  // During the round neither button does anything.
  g.game().onControl("whackPlay_btn");
  g.game().onControl("whackPlayAgain_btn");
  g.runtime.advance(4000);
  EXPECT_EQ(g.countPlays(SoundTypes::SFX_COUNT3), 1u);
  ASSERT_TRUE(g.runUntil([&] { return inPhase(g, Phase::GameOver); }, 50000));
  g.runtime.advance(600);
  g.clearRecords();
  ASSERT_TRUE(g.tapControl("whackPlayAgain_btn"));
  ASSERT_TRUE(g.tapControl("whackPlayAgain_btn"));
  g.runtime.advance(3100);
  EXPECT_EQ(g.countPlays(SoundTypes::SFX_COUNT3), 1u);
  EXPECT_EQ(eventsNamed(g, "Vorad e Vur Started"), 1u);
}

// ---------------------------------------------------------------------------------------------
// Holes going down, robots, the sound button
// ---------------------------------------------------------------------------------------------

TEST(WhackRatView, AGoDownOfAHoleAlreadyDownChangesNothing) {
  WhackGame g(540, 960, 12);
  g.enter();
  g.play();
  const int hole = g.waitForRat({2, 3});
  ASSERT_GE(hole, 0);
  const int up = g.game().ratsUp();
  g.game().hideRat(hole);
  EXPECT_EQ(g.game().ratsUp(), up - 1);
  EXPECT_EQ(g.game().holeLabel(hole), "DOWN");
  g.game().hideRat(hole);   // already down
  g.game().hideRat(-1);
  g.game().hideRat(9);
  EXPECT_EQ(g.game().ratsUp(), up - 1);
  EXPECT_FALSE(g.game().holes()[static_cast<size_t>(hole)].downTimer);
}

TEST(WhackRatView, ARobotInAHoleLastHeldByAHatRatGoesDownAsTheRobot) {
  // Seeded rounds until a robot pops up in a hole whose last rat wore its hat down.
  bool seen = false;
  for (uint64_t seed = 1; seed <= 40 && !seen; ++seed) {
    WhackGame g(384, 512, seed);
    g.enter();
    g.play();
    std::array<int32_t, WhackRatView::HOLES> lastHits{};
    std::array<uint32_t, WhackRatView::HOLES> lastFrame{};
    size_t seenPops = 0;
    while (inPhase(g, Phase::Playing) && !seen) {
      g.runtime.advanceFrames(1);
      const auto& pops = g.game().rules().pops();
      for (; seenPops < pops.size(); ++seenPops) {
        const auto& p = pops[seenPops];
        const auto& h = g.game().rules().hole(p.hole);
        if (p.frame == WhackRatView::FRAME_ROBOT && lastFrame[static_cast<size_t>(p.hole)] == WhackRatView::FRAME_HAT &&
            lastHits[static_cast<size_t>(p.hole)] == 2) {
          seen = true;
          EXPECT_EQ(h.hits, 1);
          ASSERT_TRUE(g.runUntil([&] { return !h.up; }, 2500));
          EXPECT_EQ(g.game().holeLabel(p.hole), "DOWN");
        }
      }
      for (int i = 0; i < WhackRatView::HOLES; ++i) {
        lastHits[static_cast<size_t>(i)] = g.game().rules().hole(i).hits;
        lastFrame[static_cast<size_t>(i)] = g.game().holes()[static_cast<size_t>(i)].clip->currentFrame();
      }
    }
  }
  EXPECT_TRUE(seen) << "no seeded round had a robot follow a hat rat in the same hole";
}

TEST(WhackRatView, TheSoundButtonMutesTheAppAndAlwaysShowsTheRealState) {
  WhackGame g(540, 960);
  g.enter();
  ASSERT_TRUE(g.tapControl("mute_btn"));
  EXPECT_TRUE(SoundManager::mute());
  EXPECT_EQ(g.game().muteButton()->currentFrame(), 2u);
  EXPECT_EQ(g.dumpGame()["muted"], true);
  // Going to the background and back clears the mute; the button follows without a tap.
  g.runtime.notifyActive(false);
  g.runtime.notifyActive(true);
  g.runtime.advanceFrames(1);
  EXPECT_FALSE(SoundManager::mute());
  EXPECT_EQ(g.game().muteButton()->currentFrame(), 1u);
  ASSERT_TRUE(g.tapControl("mute_btn"));
  ASSERT_TRUE(g.tapControl("mute_btn"));
  EXPECT_FALSE(SoundManager::mute());
  EXPECT_EQ(g.game().muteButton()->currentFrame(), 1u);
}

// ---------------------------------------------------------------------------------------------
// The board on every screen shape
// ---------------------------------------------------------------------------------------------

TEST(WhackRatView, EveryHoleStaysInItsCellAndEveryControlOnTheScreen) {
  // The cells of the 3 x 3 grid in board units: 174 wide, 210 tall, around each hole's opening.
  constexpr double CELL_W = 174, CELL_ABOVE = 160, CELL_BELOW = 50;
  for (const auto& shape : {std::pair{540, 960}, {384, 512}, {1080, 2340}, {768, 1136}, {1536, 2048}}) {
    // Named copies, not structured bindings: the lambdas below capture them.
    const int w = shape.first, h = shape.second;
    WhackGame g(w, h);
    g.enter();
    WhackRatView& game = g.game();
    rt::Clip& board = *game.board();
    // The board covers the whole screen.
    const rt::Rect all = rt::drawnBounds(board);
    EXPECT_LE(all.x, 0) << w << "x" << h;
    EXPECT_LE(all.y, 0) << w << "x" << h;
    EXPECT_GE(all.x + all.width, w) << w << "x" << h;
    EXPECT_GE(all.y + all.height, h) << w << "x" << h;
    auto inBoard = [&](const rt::Rect& r) {
      const rt::Point a = board.globalToLocal({r.x, r.y}), b = board.globalToLocal({r.x + r.width, r.y + r.height});
      return rt::Rect{a.x, a.y, b.x - a.x, b.y - a.y};
    };
    auto onScreen = [&](const rt::DisplayObject& o) {
      const rt::Rect r = rt::drawnBounds(o);
      return r.x >= 0 && r.y >= 0 && r.x + r.width <= w + 0.5 && r.y + r.height <= h + 0.5;
    };
    for (int i = 0; i < WhackRatView::HOLES; ++i) {
      rt::Clip& hole = *game.holes()[static_cast<size_t>(i)].clip;
      const rt::Rect cell{hole.x - CELL_W / 2, hole.y - CELL_ABOVE, CELL_W, CELL_ABOVE + CELL_BELOW};
      // Every look, through its pop and its knock-out, and the cell itself on the screen.
      for (uint32_t frame = 1; frame <= WhackRatView::FRAME_ROBOT; ++frame) {
        hole.gotoAndStop(frame);
        for (const char* label : {"", "WHACK", "WHACK_HAT"}) {
          if (auto rat = hole.getChild<rt::Clip>("rat_mc")) {
            if (*label)
              rat->gotoAndPlay(label);
            else
              rat->gotoAndStop(1);
          }
          for (int f = 0; f < 12; ++f) {
            const rt::Rect r = inBoard(rt::drawnBounds(hole));
            EXPECT_GE(r.x, cell.x - 0.5) << w << "x" << h << " hole " << i << " frame " << frame << " " << label;
            EXPECT_GE(r.y, cell.y - 0.5) << w << "x" << h << " hole " << i << " frame " << frame << " " << label;
            EXPECT_LE(r.x + r.width, cell.x + cell.width + 0.5) << w << "x" << h << " hole " << i << " frame " << frame;
            EXPECT_LE(r.y + r.height, cell.y + cell.height + 0.5) << w << "x" << h << " hole " << i << " frame " << frame;
            g.runtime.advanceFrames(1);
          }
        }
      }
      hole.gotoAndStop(1);
      EXPECT_TRUE(onScreen(hole)) << w << "x" << h << " hole " << i;
    }
    for (const char* name : {"timer_mc", "mute_btn", "timeLeft"})
      EXPECT_TRUE(onScreen(*g.find(name))) << w << "x" << h << " " << name;
    for (const char* name : {"whackPlay_btn", "whackBack_btn"})
      EXPECT_TRUE(onScreen(*g.find(name))) << w << "x" << h << " " << name;
    // The hammer at rest is out of sight.
    const rt::Rect hammer = rt::drawnBounds(*game.hammer());
    EXPECT_GE(hammer.y, h) << w << "x" << h;
  }
}
