/*
 * Numeric helpers built in layers, where a few small functions carry the others. Random results
 * start from one uniform draw that is scaled, floored or compared with a threshold; angle turns go
 * through the wrapping of resolve, and number-to-text conversions through one digit loop.
 * Degenerate input such as an empty range, a zero step or malformed digits gets a fallback value
 * or an empty optional instead of an exception. Only the random helpers need the runtime; the
 * others work from their arguments.
 */
#include "lib/math/MathUtils.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "runtime/core/Runtime.hpp"

namespace {

constexpr double PI = 3.14159265358979323846;

double draw() { return rt::Runtime::get().random().next(); }

// Casting a double outside the int32_t range is undefined behaviour in C++, so out-of-range values
// are pinned to the nearest limit and NaN becomes 0 before the cast.
int32_t toInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

double pow10(int decimals) { return std::pow(10.0, decimals); }

}   // namespace

// ---- members the app relies on

double MathUtils::randFloat(double a) { return randFloat(0, a); }

// Equal bounds give a. Reversed bounds also work, but then a is the end that can be reached:
// randFloat(5, 3) with a draw of 0 gives 5.
double MathUtils::randFloat(double a, double b) { return draw() * (b - a) + a; }

int32_t MathUtils::randInteger(double a) { return toInt32(std::floor(randFloat(a))); }

int32_t MathUtils::randInteger(double a, double b) { return toInt32(std::floor(randFloat(a, b))); }

double MathUtils::roundToNearest(double step, double value) {
  if (step == 0) return value;
  // For step 16 and value 25: 25 / 16 + 0.5 is 2.0625, floored to 2, so the result is 32.
  return std::floor(value / step + 0.5) * step;
}

double MathUtils::getZDistance(const Point3D& p, const Point3D& q) { return p.z - q.z; }

// ---- random

double MathUtils::random() { return draw(); }

bool MathUtils::randBool(double chance) { return draw() < chance; }

int MathUtils::sign() { return draw() < 0.5 ? -1 : 1; }

int MathUtils::randBit() { return draw() < 0.5 ? 0 : 1; }

double MathUtils::randRangeSet(const std::vector<double>& values) {
  if (values.empty()) return 0;
  // The draw stays below 1, so the index stays below size(): with 4 values a draw of 0.99 gives
  // 3.96 and picks index 3.
  return values[static_cast<size_t>(draw() * static_cast<double>(values.size()))];
}

double MathUtils::randRangeFloat(double min, double max) { return randFloat(min, max); }

int32_t MathUtils::randRangeInt(int32_t min, int32_t max) {
  if (min > max) std::swap(min, max);
  // The span is computed in double because max - min + 1 can overflow int32_t. The + 1 makes max
  // reachable: for 1 to 6 the span is 6, and a draw of 0.99 gives floor(5.94) + 1 = 6.
  const double span = static_cast<double>(max) - static_cast<double>(min) + 1;
  return toInt32(std::floor(draw() * span) + min);
}

// ---- rounding and comparing

double MathUtils::floor(double value, int decimals) {
  // A negative decimals works on tens or hundreds: with -1, 37 is scaled to 3.7, floored to 3 and
  // scaled back to 30.
  const double f = pow10(decimals);
  return std::floor(value * f) / f;
}

double MathUtils::round(double value, int decimals) {
  const double f = pow10(decimals);
  // Halves move towards positive infinity, so -2.5 becomes -2. sanitizeFloat uses std::round,
  // which moves halves away from zero and would give -3.
  return std::floor(value * f + 0.5) / f;
}

double MathUtils::sanitizeFloat(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  const double f = pow10(decimals);
  return std::round(value * f) / f;
}

// The bound itself counts as equal. NaN matches nothing, and two equal infinities do not match
// either, since their difference is NaN.
bool MathUtils::fuzzyEval(double a, double b, double epsilon) { return std::abs(a - b) <= epsilon; }

double MathUtils::max(double a, double b) { return a > b ? a : b; }

double MathUtils::min(double a, double b) { return a < b ? a : b; }

double MathUtils::clamp(double value, double min, double max) {
  if (min > max) std::swap(min, max);
  // A NaN value fails both comparisons and is returned unchanged.
  return value < min ? min : (value > max ? max : value);
}

double MathUtils::limit(double value, double magnitude) {
  const double m = std::abs(magnitude);
  return clamp(value, -m, m);
}

// Works by remainder, so a value many spans away is wrapped in one step. For -30 in 0 to 360, fmod
// gives -30, which is moved up by one span to 330.
double MathUtils::resolve(double value, double min, double max) {
  const double span = max - min;
  // Written as a negated test so that a NaN span is caught together with empty and reversed
  // ranges.
  if (!(span > 0)) return min;
  double r = std::fmod(value - min, span);
  if (r < 0) r += span;
  if (r >= span) r = 0;   // fmod of a tiny negative value can round up to span
  return min + r;
}

// Halving the difference avoids the overflow that a + b could reach for two huge values of the
// same sign.
double MathUtils::center(double a, double b) { return a + (b - a) / 2; }

// The result is not clamped: 25 in 10 to 20 gives 1.5. An empty range gives 0 instead of dividing
// by zero.
double MathUtils::proportion(double value, double min, double max) {
  if (max == min) return 0;
  return (value - min) / (max - min);
}

double MathUtils::percent(double part, double whole) {
  if (whole == 0) return 0;
  return part / whole * 100;
}

double MathUtils::spread(double t, double min, double max) { return min + t * (max - min); }

bool MathUtils::isInRange(double value, double min, double max) {
  if (min > max) std::swap(min, max);
  return value >= min && value <= max;
}

// ---- number tests and number theory

bool MathUtils::isPositive(double value) { return value > 0; }

bool MathUtils::isNegative(double value) { return value < 0; }

// Compared with 0 and not 1, because the remainder of a negative odd number is -1 in C++.
bool MathUtils::isOdd(int64_t value) { return value % 2 != 0; }

bool MathUtils::isEven(int64_t value) { return value % 2 == 0; }

bool MathUtils::isPrime(int64_t value) {
  if (value < 2) return false;
  if (value < 4) return true;
  if (value % 2 == 0 || value % 3 == 0) return false;
  // Every prime above 3 lies one below or one above a multiple of 6, so testing d and d + 2 in
  // steps of 6 is enough. Comparing d with value / d avoids the overflow of d * d. For 49, d = 5
  // fails to divide but d + 2 = 7 does.
  for (int64_t d = 5; d <= value / d; d += 6)
    if (value % d == 0 || value % (d + 2) == 0) return false;
  return true;
}

// The finite test is needed because the floor of an infinity equals itself.
bool MathUtils::isInteger(double value) { return std::isfinite(value) && std::floor(value) == value; }

bool MathUtils::isNatural(double value) { return isInteger(value) && value >= 1; }

uint64_t MathUtils::factorial(uint32_t n) {
  // 20! is the largest factorial that fits in 64 bits. No factorial is 0, so 0 cannot be mistaken
  // for a result.
  if (n > 20) return 0;
  uint64_t result = 1;
  for (uint32_t i = 2; i <= n; ++i) result *= i;
  return result;
}

std::vector<int64_t> MathUtils::getDivisors(int64_t n) {
  std::vector<int64_t> low, high;
  if (n == 0) return low;
  // The magnitude in unsigned arithmetic: -(n + 1) + 1 does not overflow for INT64_MIN.
  const uint64_t m = n < 0 ? static_cast<uint64_t>(-(n + 1)) + 1 : static_cast<uint64_t>(n);
  // Each divisor up to the square root brings its partner m / d. For 12, low collects 1, 2, 3 and
  // high collects 12, 6, 4; appending high backwards gives ascending order.
  for (uint64_t d = 1; d <= m / d; ++d) {
    if (m % d != 0) continue;
    low.push_back(static_cast<int64_t>(d));
    // A square root is its own partner and must be listed once, as 6 is for 36.
    if (d != m / d) high.push_back(static_cast<int64_t>(m / d));
  }
  low.insert(low.end(), high.rbegin(), high.rend());
  return low;
}

// ---- geometry

std::optional<rt::Point> MathUtils::lineIntersectLine(const rt::Point& a1, const rt::Point& a2, const rt::Point& b1,
                                                      const rt::Point& b2, bool segments) {
  const double rx = a2.x - a1.x, ry = a2.y - a1.y;
  const double sx = b2.x - b1.x, sy = b2.y - b1.y;
  // The cross product of the two directions. It is 0 for parallel lines, and also for coincident
  // lines or a line whose two points are the same, so those give no point either.
  const double denom = rx * sy - ry * sx;
  if (denom == 0) return std::nullopt;
  const double qpx = b1.x - a1.x, qpy = b1.y - a1.y;
  // t and u are the positions of the crossing along a and b, with 0 at the first point and 1 at
  // the second. For (0,0)-(4,4) and (0,4)-(4,0), denom is -32 and both are 0.5, giving (2, 2).
  const double t = (qpx * sy - qpy * sx) / denom;
  const double u = (qpx * ry - qpy * rx) / denom;
  if (segments && (t < 0 || t > 1 || u < 0 || u > 1)) return std::nullopt;
  return rt::Point{a1.x + t * rx, a1.y + t * ry};
}

double MathUtils::xyDistance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

double MathUtils::pointDistance(const rt::Point& p, const rt::Point& q) { return xyDistance(p.x, p.y, q.x, q.y); }

// The result runs from -180 to 180, as atan2 gives it; pass it through resolveAngle where 0 to 360
// is needed.
double MathUtils::getAngle(double x1, double y1, double x2, double y2) {
  return radian2angle(getRadian(x1, y1, x2, y2));
}

double MathUtils::getRadian(double x1, double y1, double x2, double y2) { return std::atan2(y2 - y1, x2 - x1); }

double MathUtils::angle2radian(double degrees) { return degrees * PI / 180; }

double MathUtils::radian2angle(double radians) { return radians * 180 / PI; }

double MathUtils::resolveAngle(double degrees) { return resolve(degrees, 0, 360); }

double MathUtils::shortRotation(double from, double to) {
  double d = resolveAngle(to - from);   // [0, 360)
  // From 10 to 350 the wrapped turn is 340, which becomes -20. An exact half turn stays +180.
  if (d > 180) d -= 360;
  return d;
}

double MathUtils::longRotation(double from, double to) {
  const double d = shortRotation(from, to);
  if (d == 0) return 0;
  // The long way has the opposite sign and completes the circle: a short turn of 20 becomes -340.
  return d > 0 ? d - 360 : d + 360;
}

rt::Point MathUtils::getPointFromDistanceAndAngle(double distance, double degrees) {
  const double r = angle2radian(degrees);
  return {distance * std::cos(r), distance * std::sin(r)};
}

// ---- bits and conversions

uint32_t MathUtils::rotateLeft(uint32_t value, uint32_t bits) {
  bits &= 31;
  // A count of 0 must return early, since the other shift would then be by 32 bits, which is
  // undefined for a 32-bit value.
  return bits == 0 ? value : (value << bits) | (value >> (32 - bits));
}

uint32_t MathUtils::rotateRight(uint32_t value, uint32_t bits) {
  bits &= 31;
  return bits == 0 ? value : (value >> bits) | (value << (32 - bits));
}

namespace {

// Digits come out lowest first, so padding is appended at the end and the final reverse brings it
// to the front: 10 in base 2 with 6 digits goes from 0101 to 010100 to 001010. The do loop makes 0
// yield one digit. The digit table limits base to 36.
std::string toBase(uint64_t value, unsigned base, size_t minDigits) {
  static const char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  do {
    out.push_back(DIGITS[value % base]);
    value /= base;
  } while (value != 0);
  while (out.size() < minDigits) out.push_back('0');
  std::reverse(out.begin(), out.end());
  return out;
}

}   // namespace

std::string MathUtils::toHex(uint64_t value, size_t minDigits) { return toBase(value, 16, minDigits); }

std::string MathUtils::toBinary(uint64_t value, size_t minDigits) { return toBase(value, 2, minDigits); }

std::optional<uint64_t> MathUtils::toDecimal(std::string_view digits, int base) {
  if (base < 2 || base > 36) return std::nullopt;
  // The prefix is dropped only when a digit follows it, so a bare 0x is rejected later at the x.
  // It must also match the base: 0b1 in base 16 is read as plain digits and gives 177.
  if (digits.size() > 2 && digits[0] == '0') {
    const char p = static_cast<char>(digits[1] | 0x20);
    if ((base == 16 && p == 'x') || (base == 2 && p == 'b')) digits.remove_prefix(2);
  }
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  const uint64_t limit = std::numeric_limits<uint64_t>::max();
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'z')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z')
      d = c - 'A' + 10;
    else
      return std::nullopt;
    if (d >= base) return std::nullopt;
    const auto b = static_cast<uint64_t>(base);
    // Checked before multiplying, because unsigned arithmetic would wrap silently. The division
    // form holds exactly when value * b + d still fits.
    if (value > (limit - static_cast<uint64_t>(d)) / b) return std::nullopt;
    value = value * b + static_cast<uint64_t>(d);
  }
  return value;
}

double MathUtils::toCelsius(double fahrenheit) { return (fahrenheit - 32) * 5 / 9; }

double MathUtils::toFahrenheit(double celsius) { return celsius * 9 / 5 + 32; }

// Trimming serves only to recognise the type: surrounding blanks do not stop a Boolean or number
// from being found, but text that is neither comes back with its blanks intact.
std::variant<bool, double, std::string> MathUtils::parseXMLAsType(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  const std::string trimmed(text.substr(b, e - b));
  if (trimmed == "true") return true;
  if (trimmed == "false") return false;
  if (!trimmed.empty()) {
    char* end = nullptr;
    const double v = std::strtod(trimmed.c_str(), &end);
    // strtod also reads "inf", "nan" and hex floats; accept only plain decimal numbers.
    const bool plain = trimmed.find_first_not_of("0123456789+-.eE") == std::string::npos;
    // The end check rejects text made of allowed characters that is not one number: for 1-2,
    // strtod stops after the 1, so the text is returned.
    if (plain && end == trimmed.c_str() + trimmed.size()) return v;
  }
  return std::string(text);
}

double MathUtils::byte2Megabyte(double bytes) { return bytes / 1048576.0; }
double MathUtils::byte2Kilobyte(double bytes) { return bytes / 1024.0; }
double MathUtils::byte2bit(double bytes) { return bytes * 8; }
// In this group ldexp multiplies by a power of two. The exponent grows by 10 for each unit prefix,
// plus 3 where bytes become bits: a megabyte is 20 + 3 = 23.
double MathUtils::kilobit2bit(double kilobits) { return std::ldexp(kilobits, 10); }
double MathUtils::kilobyte2bit(double kilobytes) { return std::ldexp(kilobytes, 13); }
double MathUtils::megabit2bit(double megabits) { return std::ldexp(megabits, 20); }
double MathUtils::megabyte2bit(double megabytes) { return std::ldexp(megabytes, 23); }
double MathUtils::gigabit2bit(double gigabits) { return std::ldexp(gigabits, 30); }
double MathUtils::gigabyte2bit(double gigabytes) { return std::ldexp(gigabytes, 33); }
double MathUtils::terabit2bit(double terabits) { return std::ldexp(terabits, 40); }
double MathUtils::terabyte2bit(double terabytes) { return std::ldexp(terabytes, 43); }
double MathUtils::petaabit2bit(double petabits) { return std::ldexp(petabits, 50); }
double MathUtils::petabyte2bit(double petabytes) { return std::ldexp(petabytes, 53); }
double MathUtils::exabit2bit(double exabits) { return std::ldexp(exabits, 60); }
double MathUtils::exabyte2bit(double exabytes) { return std::ldexp(exabytes, 63); }
