/*
 * Checks how a signed number of milliseconds is split into hours, minutes, seconds and hundredths,
 * both field by field and as joined text. The sign is kept apart in negative(), and the fields
 * themselves hold the size of the duration.
 */
#include "lib/timing/TimeStringFormat.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

TEST(TimeStringFormat, SplitsADurationIntoTwoDigitFields) {
  struct Case {
    int32_t ms;
    const char* hours;
    const char* mins;
    const char* secs;
    const char* hunds;
    bool negative;
    const char* text;
  };
  // For example 3723456 is 1 h, 2 min, 3 s and 456 ms, and 456 becomes "45". Hours grow past two
  // digits when needed. The lowest int32_t is included because its positive counterpart,
  // 2147483648, does not fit the type.
  const Case cases[] = {
      {45000, "00", "00", "45", "00", false, "00:00:45:00"},
      {999, "00", "00", "00", "99", false, "00:00:00:99"},
      {5, "00", "00", "00", "00", false, "00:00:00:00"},   // the last digit is dropped, not rounded
      {3723456, "01", "02", "03", "45", false, "01:02:03:45"},
      {3661000, "01", "01", "01", "00", false, "01:01:01:00"},
      {-1500, "00", "00", "01", "50", true, "-00:00:01:50"},
      {0, "00", "00", "00", "00", false, "00:00:00:00"},
      {360000000, "100", "00", "00", "00", false, "100:00:00:00"},
      {59999, "00", "00", "59", "99", false, "00:00:59:99"},
      {std::numeric_limits<int32_t>::min(), "596", "31", "23", "64", true, "-596:31:23:64"},
  };
  for (const Case& c : cases) {
    const TimeStringFormat f(c.ms);
    EXPECT_EQ(f.hours(), c.hours) << c.ms;
    EXPECT_EQ(f.mins(), c.mins) << c.ms;
    EXPECT_EQ(f.secs(), c.secs) << c.ms;
    EXPECT_EQ(f.hunds(), c.hunds) << c.ms;
    EXPECT_EQ(f.negative(), c.negative) << c.ms;
    EXPECT_EQ(f.toString(), c.text) << c.ms;
  }
}

TEST(TimeStringFormat, UpdateRecomputesEveryField) {
  // Starts negative, so a sign left over from the first value would show after update.
  TimeStringFormat clock(-45000);
  clock.update(12340);
  EXPECT_FALSE(clock.negative());
  EXPECT_EQ(clock.secs() + ":" + clock.hunds().substr(0, 2), "12:34");
  EXPECT_EQ(clock.toString(), "00:00:12:34");
}

}   // namespace
