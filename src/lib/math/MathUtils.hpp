// MathUtils: class-level numeric and geometric helpers; never instantiated.
//
// The first section holds the members the app's behaviour depends on (random whole numbers
// with an excluded upper bound, rounding to a step, depth distance); their results are exact
// as documented. The other sections are a general toolbox: random helpers, rounding and
// comparing, number tests, 2D geometry, and bit and unit conversions.
// Every draw takes its numbers from the runtime's uniform source (rt::Runtime::get().random()).
// Angles are in degrees unless a name says radian; 0 degrees points along +x and angles grow
// towards +y (clockwise on screen, where y grows downwards).
//
//   int32_t index = MathUtils::randInteger(0, 4);        // 0, 1, 2 or 3
//   double t = MathUtils::roundToNearest(16, 25);         // 32
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/math/Point3D.hpp"
#include "runtime/display/Geometry.hpp"

class MathUtils {
 public:
  MathUtils() = delete;

  // ---- members the app relies on
  static double randFloat(double a);                // a draw in [0, a)
  static double randFloat(double a, double b);      // r * (b - a) + a: a <= result < b for a < b
  static int32_t randInteger(double a);             // floor of randFloat(a): 0 .. a - 1
  static int32_t randInteger(double a, double b);   // floor of randFloat(a, b): a .. b - 1
  // value / step rounded to the nearest whole number (halves up), times step; a step of 0 keeps value.
  static double roundToNearest(double step, double value);
  static double getZDistance(const Point3D& p, const Point3D& q);   // p.z - q.z

  // ---- random
  static double random();                                          // the raw draw, in [0, 1)
  static bool randBool(double chance = 0.5);                       // true with probability `chance`
  static int sign();                                               // -1 or +1, equally likely
  static int randBit();                                            // 0 or 1, equally likely
  static double randRangeSet(const std::vector<double>& values);   // one of the values (0 for none)
  static double randRangeFloat(double min, double max);            // uniform in [min, max)
  static int32_t randRangeInt(int32_t min, int32_t max);           // uniform over min .. max, both included

  // ---- rounding and comparing
  static double floor(double value, int decimals = 0);                // rounded down at that many decimals
  static double round(double value, int decimals = 0);                // rounded to nearest (halves up) at that many decimals
  static double sanitizeFloat(double value, int decimals = 10);       // drops binary noise: 0.1 + 0.2 -> 0.3
  static bool fuzzyEval(double a, double b, double epsilon = 1e-9);   // |a - b| <= epsilon
  static double max(double a, double b);
  static double min(double a, double b);
  static double clamp(double value, double min, double max);        // bounds may come in either order
  static double limit(double value, double magnitude);              // clamped to [-|magnitude|, |magnitude|]
  static double resolve(double value, double min, double max);      // wrapped into [min, max) (min when empty)
  static double center(double a, double b);                         // the midpoint
  static double proportion(double value, double min, double max);   // where value lies: 0 at min, 1 at max
  static double percent(double part, double whole);                 // part as a percentage of whole (0 for 0)
  static double spread(double t, double min, double max);           // min + t * (max - min); inverse of proportion
  static bool isInRange(double value, double min, double max);      // min <= value <= max, bounds in either order

  // ---- number tests and number theory
  static bool isPositive(double value);   // > 0
  static bool isNegative(double value);   // < 0
  static bool isOdd(int64_t value);
  static bool isEven(int64_t value);
  static bool isPrime(int64_t value);
  static bool isInteger(double value);                  // a finite whole number
  static bool isNatural(double value);                  // a whole number >= 1
  static uint64_t factorial(uint32_t n);                // n!; 0 when it does not fit 64 bits (n > 20)
  static std::vector<int64_t> getDivisors(int64_t n);   // positive divisors of |n|, ascending; none for 0

  // ---- geometry (rt::Point is the display tree's 2D point)
  // Where line a1-a2 meets line b1-b2; with `segments` only inside both segments. None when parallel.
  static std::optional<rt::Point> lineIntersectLine(const rt::Point& a1, const rt::Point& a2, const rt::Point& b1,
                                                    const rt::Point& b2, bool segments = false);
  static double xyDistance(double x1, double y1, double x2, double y2);
  static double pointDistance(const rt::Point& p, const rt::Point& q);
  static double getAngle(double x1, double y1, double x2, double y2);    // direction from 1 to 2, degrees
  static double getRadian(double x1, double y1, double x2, double y2);   // the same in radians
  static double angle2radian(double degrees);
  static double radian2angle(double radians);
  static double resolveAngle(double degrees);                                       // into [0, 360)
  static double shortRotation(double from, double to);                              // the turn from `from` to `to` the short way: (-180, 180]
  static double longRotation(double from, double to);                               // the same turn the long way round (0 stays 0)
  static rt::Point getPointFromDistanceAndAngle(double distance, double degrees);   // from the origin

  // ---- bits and conversions
  static uint32_t rotateLeft(uint32_t value, uint32_t bits);
  static uint32_t rotateRight(uint32_t value, uint32_t bits);
  static std::string toHex(uint64_t value, size_t minDigits = 0);      // lower case, zero-padded
  static std::string toBinary(uint64_t value, size_t minDigits = 0);   // zero-padded
  // Digits in `base` (2 to 36, letters in either case, an optional 0x / 0b prefix matching
  // the base) as a number; none for empty, malformed or overflowing input.
  static std::optional<uint64_t> toDecimal(std::string_view digits, int base = 16);
  static double toCelsius(double fahrenheit);
  static double toFahrenheit(double celsius);
  // The typed value of an XML text: "true" / "false" as a Boolean, a number as a number, else the text.
  static std::variant<bool, double, std::string> parseXMLAsType(std::string_view text);

  // Units in powers of two: a kilobyte is 1024 bytes, a byte 8 bits.
  static double byte2Megabyte(double bytes);
  static double byte2Kilobyte(double bytes);
  static double byte2bit(double bytes);
  static double kilobit2bit(double kilobits);
  static double kilobyte2bit(double kilobytes);
  static double megabit2bit(double megabits);
  static double megabyte2bit(double megabytes);
  static double gigabit2bit(double gigabits);
  static double gigabyte2bit(double gigabytes);
  static double terabit2bit(double terabits);
  static double terabyte2bit(double terabytes);
  static double petaabit2bit(double petabits);
  static double petabyte2bit(double petabytes);
  static double exabit2bit(double exabits);
  static double exabyte2bit(double exabytes);
};
