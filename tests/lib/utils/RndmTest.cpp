/*
 * Checks the random helpers by drawing many times and comparing counts with expected shares. The
 * draws come from the current Runtime's generator, which the fixture seeds with a fixed number
 * before each test, so a result can be repeated. Besides the shares, the tests cover empty lists,
 * equal bounds and exclusions that leave nothing to choose.
 */
#include "lib/utils/Rndm.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/core/Runtime.hpp"

namespace {

// With this many draws the standard error of a share near one half is about 0.0011, so the
// tolerance of 0.004 leaves more than three times that.
constexpr int DRAWS = 200000;

class RndmTest : public ::testing::Test {
 protected:
  void SetUp() override { runtime.random().seed(20240611); }
  rt::Runtime runtime;
};

// num(min, max): the two ends with probability 1/(2n) each, every inner value 1/n.
// The tolerance is far below the gap to a plain uniform draw (for num(1, 4): 1/6 against 1/4).
TEST_F(RndmTest, NumGivesHalfWeightToBothEnds) {
  struct Case {
    int32_t min, max;
    double endP, innerP;
  };
  // n is max - min. For num(1, 4) it is 3: two ends at 1/6 and two inner values at 1/3 add up to
  // 1. For num(0, 1) there are no inner values, so that share is never used.
  const Case cases[] = {
      {1, 4, 1.0 / 6, 1.0 / 3},
      {26, 30, 1.0 / 8, 1.0 / 4},
      {1, 23, 1.0 / 44, 1.0 / 22},
      {0, 1, 1.0 / 2, 0},
      {-3, 3, 1.0 / 12, 1.0 / 6},
  };
  for (const Case& c : cases) {
    std::map<int32_t, int> counts;
    for (int i = 0; i < DRAWS; ++i) counts[Rndm::num(c.min, c.max)]++;
    // The map is sorted by key, so its first and last entries are the lowest and highest values
    // drawn. With the size check this shows that no value in the range is missing.
    EXPECT_EQ(counts.begin()->first, c.min);
    EXPECT_EQ(counts.rbegin()->first, c.max);
    EXPECT_EQ(static_cast<int32_t>(counts.size()), c.max - c.min + 1) << "num(" << c.min << ", " << c.max << ")";
    for (auto [value, n] : counts) {
      const double expected = (value == c.min || value == c.max) ? c.endP : c.innerP;
      EXPECT_NEAR(static_cast<double>(n) / DRAWS, expected, 0.004)
          << "num(" << c.min << ", " << c.max << ") value " << value;
    }
  }
}

TEST_F(RndmTest, NumDefaultsToZeroOrOneAndEqualBoundsGiveThatBound) {
  int ones = 0;
  for (int i = 0; i < DRAWS; ++i) {
    const int32_t v = Rndm::num();
    ASSERT_TRUE(v == 0 || v == 1);
    ones += v;
    ASSERT_EQ(Rndm::num(5, 5), 5);
  }
  EXPECT_NEAR(static_cast<double>(ones) / DRAWS, 0.5, 0.004);
}

TEST_F(RndmTest, NumExcludeNeverGivesAnExcludedValueAndDoesNotHangWhenAllAre) {
  std::set<int32_t> seen;
  for (int i = 0; i < 5000; ++i) seen.insert(Rndm::numExclude(1, 5, {2, 4}));
  EXPECT_EQ(seen, (std::set<int32_t>{1, 3, 5}));
  // When nothing is left to choose, the answer is the lower bound, even though it is excluded.
  EXPECT_EQ(Rndm::numExclude(1, 3, {1, 2, 3}), 1);
}

TEST_F(RndmTest, ObjExcludePicksEvenlyAmongTheAllowedElements) {
  const std::vector<std::string> list{"a", "b", "c", "d"};
  std::map<std::string, int> counts;
  // Dereferencing is fine here since three elements remain allowed; the empty optional comes only
  // when none does, as checked below.
  for (int i = 0; i < 30000; ++i) counts[*Rndm::objExclude(list, {"b"})]++;
  ASSERT_EQ(counts.size(), 3u);
  for (auto [item, n] : counts) EXPECT_NEAR(n / 30000.0, 1.0 / 3, 0.015) << item;
  EXPECT_FALSE(Rndm::objExclude(list, list).has_value());
  EXPECT_FALSE(Rndm::objExclude(std::vector<int>{}, {}).has_value());
}

TEST_F(RndmTest, ColourStringAndBooleanStayInTheirRanges) {
  uint32_t highest = 0;
  for (int i = 0; i < 10000; ++i) highest = std::max(highest, Rndm::color());
  EXPECT_LE(highest, 0xFFFFFFu);
  // 0xF00000 is fifteen sixteenths of the way up the range, so 10000 draws spread over all of it
  // are practically certain to pass it.
  EXPECT_GT(highest, 0xF00000u);   // the top of the range is reached

  EXPECT_EQ(Rndm::str().size(), 10u);
  const std::string s = Rndm::str(2000, "xyz");
  EXPECT_EQ(s.size(), 2000u);
  EXPECT_EQ(s.find_first_not_of("xyz"), std::string::npos);
  EXPECT_EQ(Rndm::str(5, ""), "");
  const std::string d = Rndm::str(5000);
  EXPECT_EQ(d.find_first_not_of(Rndm::DEFAULT_ALPHABET), std::string::npos);
  // Counting distinct characters shows that the whole alphabet is used, not just part of it.
  EXPECT_EQ(std::set<char>(d.begin(), d.end()).size(), Rndm::DEFAULT_ALPHABET.size());

  int trues = 0;
  for (int i = 0; i < DRAWS; ++i) trues += Rndm::boolean(0.75);
  EXPECT_NEAR(static_cast<double>(trues) / DRAWS, 0.25, 0.004);   // true when the draw is at least 0.75
  // These are the two limits of the rule above: a draw is at least 0.0 and stays below 1.0.
  EXPECT_TRUE(Rndm::boolean(0.0));
  EXPECT_FALSE(Rndm::boolean(1.0));
}

TEST_F(RndmTest, ArrGivesEveryOrderOfTheSameElements) {
  std::map<std::vector<int>, int> orders;
  for (int i = 0; i < 60000; ++i) {
    const std::vector<int> shuffled = Rndm::arr(std::vector<int>{1, 2, 3});
    orders[shuffled]++;
  }
  // Three elements have 3! = 6 orders, so a fair shuffle gives each about 10000 of the 60000
  // draws.
  ASSERT_EQ(orders.size(), 6u);
  for (const auto& [order, n] : orders) {
    EXPECT_EQ(std::vector<int>(order.begin(), order.end()).size(), 3u);
    EXPECT_NEAR(n / 60000.0, 1.0 / 6, 0.01);
  }
  EXPECT_TRUE(Rndm::arr(std::vector<int>{}).empty());
}

}   // namespace
