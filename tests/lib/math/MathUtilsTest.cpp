/*
 * Covers the static math helpers in two ways. The random ones are drawn many times from a seeded
 * runtime and judged by their extremes and by how often each value turns up. The others are
 * deterministic and compared with worked values, mostly in tables whose row index is printed on
 * failure. Edge cases matter as much as ordinary ones: empty ranges, swapped bounds, zero
 * divisors, negative input and results too large for 64 bits.
 */
#include "lib/math/MathUtils.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <variant>
#include <string>
#include <vector>

#include "runtime/core/Runtime.hpp"

namespace {

// The count and the 0.004 tolerances belong together. For a probability of 0.5 the standard
// deviation of the measured share is sqrt(0.25 / 200000), about 0.0011, so the tolerance is over
// three deviations wide. Fewer draws would need wider limits.
constexpr int DRAWS = 200000;

class MathUtilsRandomTest : public ::testing::Test {
 protected:
  // A fixed seed before each test gives the generator the same start, whatever ran earlier.
  void SetUp() override { runtime.random().seed(987654321); }
  rt::Runtime runtime;
};

// randInteger(a, b): every whole number from a to b - 1 equally likely, b never.
TEST_F(MathUtilsRandomTest, RandIntegerIsUniformAndExcludesTheUpperBound) {
  struct Case {
    double a, b;
    int32_t lowest, highest;
  };
  const Case cases[] = {{0, 3, 0, 2}, {0, 4, 0, 3}, {5, 9, 5, 8}, {-2, 2, -2, 1}};
  for (const Case& c : cases) {
    // The map is sorted by key, so its first and last entries are the smallest and largest values
    // drawn. For (0, 3) they must be 0 and 2, each with a share near 1 / 3.
    std::map<int32_t, int> counts;
    for (int i = 0; i < DRAWS; ++i) counts[MathUtils::randInteger(c.a, c.b)]++;
    EXPECT_EQ(counts.begin()->first, c.lowest);
    EXPECT_EQ(counts.rbegin()->first, c.highest);
    const double p = 1.0 / (c.highest - c.lowest + 1);
    for (auto [value, n] : counts)
      EXPECT_NEAR(static_cast<double>(n) / DRAWS, p, 0.004) << "randInteger(" << c.a << ", " << c.b << ") " << value;
  }
}

TEST_F(MathUtilsRandomTest, RandIntegerEdgeRanges) {
  int32_t highest200 = 0;
  for (int i = 0; i < DRAWS; ++i) {
    ASSERT_EQ(MathUtils::randInteger(0, 1), 0);
    const int32_t h = MathUtils::randInteger(0, 200);
    ASSERT_GE(h, 0);
    ASSERT_LE(h, 199);
    highest200 = std::max(highest200, h);
    const int32_t one = MathUtils::randInteger(3);   // b left out: 0 .. 2
    ASSERT_GE(one, 0);
    ASSERT_LE(one, 2);
  }
  // The loop shows that 200 is never drawn, and this shows that the top value is still reachable.
  // With 1000 hits expected for each value, missing 199 by chance is practically impossible.
  EXPECT_EQ(highest200, 199);
}

TEST_F(MathUtilsRandomTest, RandFloatStaysInItsHalfOpenRange) {
  // Both start far outside the range, so the first draw replaces them.
  double lowest = 1e9, highest = -1e9;
  for (int i = 0; i < DRAWS; ++i) {
    const double v = MathUtils::randFloat(2, 5);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
    const double fromZero = MathUtils::randFloat(4);
    ASSERT_GE(fromZero, 0);
    ASSERT_LT(fromZero, 4);
  }
  EXPECT_GE(lowest, 2);
  EXPECT_LT(highest, 5);
  // About 1 draw in 3000 falls within 0.001 of an end, so some 67 are expected at each; a
  // generator that left out part of the range would fail here.
  EXPECT_LT(lowest, 2.001);
  EXPECT_GT(highest, 4.999);
}

TEST_F(MathUtilsRandomTest, GeneralRandomHelpers) {
  int trues = 0, plus = 0, bits = 0;
  std::map<int32_t, int> ints;
  std::map<double, int> picks;
  for (int i = 0; i < DRAWS; ++i) {
    trues += MathUtils::randBool(0.3);
    plus += MathUtils::sign() == 1;
    const int s = MathUtils::sign();
    ASSERT_TRUE(s == 1 || s == -1);
    bits += MathUtils::randBit();
    // Unlike randInteger, this range includes its upper bound, so 1 to 4 yields four values of
    // share 0.25.
    ints[MathUtils::randRangeInt(1, 4)]++;
    picks[MathUtils::randRangeSet({0.5, 7, 9})]++;
    const double f = MathUtils::randRangeFloat(-1, 1);
    ASSERT_TRUE(f >= -1 && f < 1);
    const double r = MathUtils::random();
    ASSERT_TRUE(r >= 0 && r < 1);
  }
  EXPECT_NEAR(trues / double(DRAWS), 0.3, 0.004);
  EXPECT_NEAR(plus / double(DRAWS), 0.5, 0.004);
  EXPECT_NEAR(bits / double(DRAWS), 0.5, 0.004);
  ASSERT_EQ(ints.size(), 4u);   // both ends included, evenly
  for (auto [v, n] : ints) EXPECT_NEAR(n / double(DRAWS), 0.25, 0.004) << v;
  ASSERT_EQ(picks.size(), 3u);
  for (auto [v, n] : picks) EXPECT_NEAR(n / double(DRAWS), 1.0 / 3, 0.004) << v;
  // An empty set has nothing to pick from and gives 0.
  EXPECT_EQ(MathUtils::randRangeSet({}), 0);
}

TEST(MathUtils, RoundToNearestGoesToTheNearestStepWithHalvesUp) {
  struct Case {
    double step, value, expected;
  };
  // The results match floor(value / step + 0.5) * step. For 25 in steps of 16 that is floor(2.06)
  // = 2, so 32; for -15 in steps of 10 it is floor(-1.0) = -1, so -10. Halves therefore go towards
  // positive infinity, not away from zero. A step of 0 returns the value unchanged.
  const Case cases[] = {
      {16, 25, 32},
      {16, 23, 16},
      {16, 24, 32},
      {10, 15, 20},
      {10, -15, -10},
      {10, -16, -20},
      {1000, -500, 0},
      {1000, 1500, 2000},
      {0.5, 0.74, 0.5},
      {0, 3.3, 3.3},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(MathUtils::roundToNearest(c.step, c.value), c.expected) << c.step << ", " << c.value;
}

TEST(MathUtils, ZDistanceIsTheDifferenceOfDepths) {
  // The sign matters: it is the first depth less the second, 10 - 3 = 7, and x and y play no part.
  EXPECT_DOUBLE_EQ(MathUtils::getZDistance(Point3D(1, 2, 10), Point3D(5, 6, 3)), 7);
  EXPECT_DOUBLE_EQ(MathUtils::getZDistance(Point3D(0, 0, -1), Point3D(0, 0, 2)), -3);
}

TEST(MathUtils, RoundingAndComparing) {
  struct Case {
    double got, expected;
  };
  // The optional second argument of floor and round is a number of decimals: 2.789 becomes 278.9,
  // then 278, then 2.78. limit uses its bound on both sides of zero and ignores its sign. resolve
  // wraps into a range that excludes the upper end, so 360 becomes 0, and an empty range gives its
  // lower bound. proportion and percent return 0 where they would otherwise divide by zero.
  const Case cases[] = {
      {MathUtils::floor(2.789, 2), 2.78},
      {MathUtils::floor(-2.5), -3},
      {MathUtils::round(2.345, 1), 2.3},
      {MathUtils::round(2.5), 3},
      {MathUtils::round(-2.5), -2},
      {MathUtils::sanitizeFloat(0.1 + 0.2), 0.3},
      {MathUtils::max(3, -4), 3},
      {MathUtils::min(3, -4), -4},
      {MathUtils::clamp(12, 0, 10), 10},
      {MathUtils::clamp(-1, 10, 0), 0},   // bounds in either order
      {MathUtils::limit(-7, 5), -5},
      {MathUtils::limit(3, -5), 3},
      {MathUtils::resolve(370, 0, 360), 10},
      {MathUtils::resolve(-30, 0, 360), 330},
      {MathUtils::resolve(360, 0, 360), 0},
      {MathUtils::resolve(5, 3, 3), 3},
      {MathUtils::center(2, 10), 6},
      {MathUtils::proportion(15, 10, 20), 0.5},
      {MathUtils::proportion(5, 5, 5), 0},
      {MathUtils::percent(1, 4), 25},
      {MathUtils::percent(1, 0), 0},
      {MathUtils::spread(0.25, 100, 200), 125},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_NEAR(cases[i].got, cases[i].expected, 1e-12) << "case " << i;
  // The table's tolerance would accept the unsanitized sum too, since it differs from 0.3 by far
  // less than 1e-12. Only an exact comparison shows that the stray digits are gone.
  EXPECT_EQ(MathUtils::sanitizeFloat(0.1 + 0.2), 0.3);
  EXPECT_TRUE(MathUtils::fuzzyEval(0.1 + 0.2, 0.3));
  EXPECT_FALSE(MathUtils::fuzzyEval(1, 1.1, 0.05));
  EXPECT_TRUE(MathUtils::isInRange(5, 10, 0));
  EXPECT_TRUE(MathUtils::isInRange(10, 0, 10));
  EXPECT_FALSE(MathUtils::isInRange(10.5, 0, 10));
}

TEST(MathUtils, NumberTests) {
  EXPECT_TRUE(MathUtils::isPositive(0.1));
  EXPECT_FALSE(MathUtils::isPositive(0));
  EXPECT_TRUE(MathUtils::isNegative(-0.1));
  EXPECT_FALSE(MathUtils::isNegative(0));
  // In C++ -3 % 2 is -1, so a test for a remainder of 1 would miss negative odd numbers.
  EXPECT_TRUE(MathUtils::isOdd(-3));
  EXPECT_FALSE(MathUtils::isOdd(0));
  EXPECT_TRUE(MathUtils::isEven(-4));
  EXPECT_TRUE(MathUtils::isInteger(-7));
  EXPECT_FALSE(MathUtils::isInteger(1.5));
  EXPECT_FALSE(MathUtils::isInteger(std::numeric_limits<double>::infinity()));
  EXPECT_TRUE(MathUtils::isNatural(1));
  EXPECT_FALSE(MathUtils::isNatural(0));
  EXPECT_FALSE(MathUtils::isNatural(2.5));

  // Starting at -5 shows that negatives, 0 and 1 are not counted as primes.
  std::vector<int64_t> primes;
  for (int64_t n = -5; n <= 50; ++n)
    if (MathUtils::isPrime(n)) primes.push_back(n);
  EXPECT_EQ(primes, (std::vector<int64_t>{2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47}));
  // This is the largest signed 32-bit value, where a trial divisor squared in 32 bits could
  // overflow. 25 catches a divisor loop that stops just before the square root.
  EXPECT_TRUE(MathUtils::isPrime(2147483647));
  EXPECT_FALSE(MathUtils::isPrime(25));

  EXPECT_EQ(MathUtils::factorial(0), 1u);
  EXPECT_EQ(MathUtils::factorial(5), 120u);
  // 20! is the largest factorial that fits in 64 bits. Zero can mark overflow because no factorial
  // is 0.
  EXPECT_EQ(MathUtils::factorial(20), 2432902008176640000u);
  EXPECT_EQ(MathUtils::factorial(21), 0u);   // does not fit

  // A perfect square must list its root once, although 6 pairs with itself. For negative input the
  // divisors are those of the absolute value, and 0, which every integer divides, gives an empty
  // list.
  EXPECT_EQ(MathUtils::getDivisors(36), (std::vector<int64_t>{1, 2, 3, 4, 6, 9, 12, 18, 36}));
  EXPECT_EQ(MathUtils::getDivisors(-10), (std::vector<int64_t>{1, 2, 5, 10}));
  EXPECT_EQ(MathUtils::getDivisors(13), (std::vector<int64_t>{1, 13}));
  EXPECT_TRUE(MathUtils::getDivisors(0).empty());
}

TEST(MathUtils, Geometry) {
  const auto cross = MathUtils::lineIntersectLine({0, 0}, {10, 10}, {0, 10}, {10, 0});
  ASSERT_TRUE(cross.has_value());
  EXPECT_DOUBLE_EQ(cross->x, 5);
  EXPECT_DOUBLE_EQ(cross->y, 5);
  // The lines meet at (20, 20), outside both segments.
  EXPECT_TRUE(MathUtils::lineIntersectLine({0, 0}, {1, 1}, {20, 0}, {21, -1}).has_value());
  // The last argument limits the answer to points on both segments, while the default treats them
  // as endless lines.
  EXPECT_FALSE(MathUtils::lineIntersectLine({0, 0}, {1, 1}, {20, 0}, {21, -1}, true).has_value());
  EXPECT_FALSE(MathUtils::lineIntersectLine({0, 0}, {1, 1}, {0, 1}, {1, 2}).has_value());   // parallel

  struct Case {
    double got, expected;
  };
  // Angles are in degrees from the positive x axis, with positive y at 90. From 350 to 10 the
  // difference is -340; the short way adds 360 to get 20, and the long way keeps -340. A half turn
  // stays +180, and equal angles give 0 in the long form too, not a full turn. The tolerance is
  // needed because the cosine of a rounded pi / 2 is not exactly 0.
  const Case cases[] = {
      {MathUtils::xyDistance(1, 1, 4, 5), 5},
      {MathUtils::pointDistance({0, 0}, {-6, 8}), 10},
      {MathUtils::getAngle(0, 0, 0, 10), 90},
      {MathUtils::getAngle(0, 0, -1, 0), 180},
      {MathUtils::getRadian(0, 0, 1, 1), std::numbers::pi / 4},
      {MathUtils::angle2radian(180), std::numbers::pi},
      {MathUtils::radian2angle(std::numbers::pi / 2), 90},
      {MathUtils::resolveAngle(-90), 270},
      {MathUtils::resolveAngle(720), 0},
      {MathUtils::shortRotation(350, 10), 20},
      {MathUtils::shortRotation(10, 350), -20},
      {MathUtils::shortRotation(0, 180), 180},
      {MathUtils::longRotation(350, 10), -340},
      {MathUtils::longRotation(10, 350), 340},
      {MathUtils::longRotation(30, 30), 0},
      {MathUtils::getPointFromDistanceAndAngle(2, 90).x, 0},
      {MathUtils::getPointFromDistanceAndAngle(2, 90).y, 2},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_NEAR(cases[i].got, cases[i].expected, 1e-9) << "case " << i;
}

TEST(MathUtils, BitsAndConversions) {
  // Bits pushed out at one end return at the other: the top bit of 0x80000001 comes back as bit 0,
  // giving 3.
  EXPECT_EQ(MathUtils::rotateLeft(0x80000001u, 1), 0x00000003u);
  EXPECT_EQ(MathUtils::rotateRight(0x00000003u, 1), 0x80000001u);
  // A full turn of 32 must change nothing. Shifting a 32-bit value by 32 is undefined in C++, so
  // the case needs care in the implementation.
  EXPECT_EQ(MathUtils::rotateLeft(0x12345678u, 32), 0x12345678u);
  EXPECT_EQ(MathUtils::rotateRight(0x12345678u, 8), 0x78123456u);
  EXPECT_EQ(MathUtils::toHex(255), "ff");
  EXPECT_EQ(MathUtils::toHex(10, 4), "000a");
  EXPECT_EQ(MathUtils::toBinary(5), "101");
  EXPECT_EQ(MathUtils::toBinary(0, 3), "000");

  struct Parse {
    const char* digits;
    int base;
    std::optional<uint64_t> expected;
  };
  // Prefixes that match the base are skipped, and a digit outside the base rejects the whole text
  // instead of ending the number early. Sixteen f digits are 2^64 - 1, the largest result; one
  // more overflows to no value. Base 1 is refused.
  const Parse parses[] = {
      {"ff", 16, 255},
      {"0xFF", 16, 255},
      {"101", 2, 5},
      {"0b11", 2, 3},
      {"z", 36, 35},
      {"777", 8, 511},
      {"12g", 16, std::nullopt},
      {"", 10, std::nullopt},
      {"2", 2, std::nullopt},
      {"ffffffffffffffff", 16, 18446744073709551615u},
      {"10000000000000000", 16, std::nullopt},
      {"1", 1, std::nullopt},
  };
  for (const Parse& p : parses) EXPECT_EQ(MathUtils::toDecimal(p.digits, p.base), p.expected) << p.digits;

  EXPECT_DOUBLE_EQ(MathUtils::toCelsius(212), 100);
  EXPECT_DOUBLE_EQ(MathUtils::toFahrenheit(-40), -40);

  using Value = std::variant<bool, double, std::string>;
  // Comparing variants checks the chosen type as well as the value. Outer spaces don't stop a
  // match, but text that is only partly numeric stays a string, and so does "inf".
  EXPECT_EQ(MathUtils::parseXMLAsType("true"), Value(true));
  EXPECT_EQ(MathUtils::parseXMLAsType(" false "), Value(false));
  EXPECT_EQ(MathUtils::parseXMLAsType("-12.5"), Value(-12.5));
  EXPECT_EQ(MathUtils::parseXMLAsType("1e3"), Value(1000.0));
  EXPECT_EQ(MathUtils::parseXMLAsType("inf"), Value(std::string("inf")));
  EXPECT_EQ(MathUtils::parseXMLAsType("12 monkeys"), Value(std::string("12 monkeys")));
  EXPECT_EQ(MathUtils::parseXMLAsType(""), Value(std::string("")));

  struct Unit {
    double got, expected;
  };
  // Each unit step is 1024, and a byte is 8 bits: one megabyte is 1024 * 1024 * 8 = 8388608 bits.
  // ldexp writes the large powers of two exactly, as in 2 petabytes: 2 * 2^50 * 2^3 = 2^54.
  const Unit units[] = {
      {MathUtils::byte2Megabyte(3145728), 3},
      {MathUtils::byte2Kilobyte(2048), 2},
      {MathUtils::byte2bit(3), 24},
      {MathUtils::kilobit2bit(1), 1024},
      {MathUtils::kilobyte2bit(1), 8192},
      {MathUtils::megabit2bit(1), 1048576},
      {MathUtils::megabyte2bit(1), 8388608},
      {MathUtils::gigabit2bit(1), 1073741824.0},
      {MathUtils::gigabyte2bit(1), 8589934592.0},
      {MathUtils::terabit2bit(1), std::ldexp(1.0, 40)},
      {MathUtils::terabyte2bit(1), std::ldexp(1.0, 43)},
      {MathUtils::petaabit2bit(1), std::ldexp(1.0, 50)},
      {MathUtils::petabyte2bit(2), std::ldexp(1.0, 54)},
      {MathUtils::exabit2bit(1), std::ldexp(1.0, 60)},
      {MathUtils::exabyte2bit(1), std::ldexp(1.0, 63)},
  };
  for (size_t i = 0; i < std::size(units); ++i) EXPECT_DOUBLE_EQ(units[i].got, units[i].expected) << "unit " << i;
}

}   // namespace
