// A whole seeded round played as an outside player plays it: it reads only the `game` section
// of the session dump, taps the holes it finds there at the screen points the dump gives, and
// counts the rats it sees knocked out. On each screen shape the final score must equal that
// count, and the robot, which it leaves alone, never ends the round.
#include <gtest/gtest.h>

#include <map>

#include "WhackGame.hpp"

namespace {

struct Shape {
  int w, h;
  uint64_t seed;
};

class WhackPlayer : public ::testing::TestWithParam<Shape> {};

}   // namespace

TEST_P(WhackPlayer, ScoreEqualsTheRatsItKnockedOut) {
  const Shape s = GetParam();
  WhackGame g(s.w, s.h, s.seed);
  g.enter();
  ASSERT_EQ(g.dumpGame()["state"], "intro");
  g.play();
  ASSERT_EQ(g.dumpGame()["state"], "playing");

  uint32_t knockedOut = 0, taps = 0;
  std::map<std::string, std::string> lastLabel;   // hole name -> label seen last
  for (int frame = 0; frame < 60 * 50; ++frame) {
    const nlohmann::json game = g.dumpGame();
    if (game["state"] != "playing") break;
    for (const auto& hole : game["holes"]) {
      const std::string name = hole["name"], label = hole["label"];
      if (label == "WHACK" && lastLabel[name] != "WHACK" && !hole["robot"].get<bool>()) ++knockedOut;
      lastLabel[name] = label;
    }
    // Strike the first rat up that is not the robot and still has hits left, giving each swing
    // the quarter of a second it needs to land before the next tap.
    if (frame % 15 == 0) {
      for (const auto& hole : game["holes"]) {
        if (hole["status"] == "active" && !hole["robot"].get<bool>() && hole["hitsLeft"].get<int>() > 0) {
          g.tapScreen(hole["x"].get<double>(), hole["y"].get<double>());
          ++taps;
          break;
        }
      }
    }
    g.runtime.advanceFrames(1);
  }
  g.runtime.advanceFrames(1);
  const nlohmann::json game = g.dumpGame();
  EXPECT_EQ(game["state"], "game_over");
  EXPECT_EQ(game["texts"]["timeLeft"], "0:00") << "the robot was hit";
  EXPECT_GT(knockedOut, 10u);
  EXPECT_EQ(game["score"].get<uint32_t>(), knockedOut);
  EXPECT_EQ(game["texts"]["score"], std::to_string(knockedOut));
  EXPECT_EQ(sessionDump()["save"]["whackRatBestScore"].get<uint32_t>(), knockedOut);
  EXPECT_TRUE(game["newBest"].get<bool>());
  EXPECT_GT(taps, knockedOut);
}

INSTANTIATE_TEST_SUITE_P(Screens, WhackPlayer,
                         ::testing::Values(Shape{540, 960, 31}, Shape{384, 512, 32}, Shape{1080, 2340, 33}),
                         [](const ::testing::TestParamInfo<Shape>& p) {
                           return std::to_string(p.param.w) + "x" + std::to_string(p.param.h);
                         });
