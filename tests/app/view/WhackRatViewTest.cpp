// The game's view on the whole app: entry, count-in, whacks, the end of a round, the best
// score, leaving from every phase, and the draws of the rats.
#include "app/view/WhackRatView.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "../../scenarios/WhackGame.hpp"

using Phase = WhackRatView::Phase;

TEST(WhackRatView, SpeedProbe) {
  WhackGame g(540, 960, 3);
  g.enter();
  auto t0 = std::chrono::steady_clock::now();
  g.play();
  ASSERT_EQ(g.game().phase(), Phase::Playing);
  ASSERT_TRUE(g.runUntil([&] { return g.game().phase() == Phase::GameOver; }, 50000));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  printf("round took %lld ms wall, pops %zu\n", static_cast<long long>(ms), g.game().pops().size());
}
