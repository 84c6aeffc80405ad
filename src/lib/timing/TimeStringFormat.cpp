/*
 * Splits a duration into padded text fields, taking out the largest unit first and passing the
 * remainder down, and joins them on request.
 */
#include "lib/timing/TimeStringFormat.hpp"

namespace {

std::string twoDigits(uint32_t n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

}   // namespace

void TimeStringFormat::update(int32_t ms) {
  _negative = ms < 0;
  // The magnitude in 64 bits: the magnitude of INT32_MIN does not fit a signed 32-bit number.
  uint32_t rest = static_cast<uint32_t>(ms < 0 ? -static_cast<int64_t>(ms) : static_cast<int64_t>(ms));
  // 3723450 ms leaves 123450 after 1 hour, 3450 after 2 minutes and 450 after 3 seconds, so 45
  // hundredths: 01:02:03:45.
  const uint32_t hours = rest / 3600000;
  rest -= hours * 3600000;
  const uint32_t minutes = rest / 60000;
  rest -= minutes * 60000;
  const uint32_t seconds = rest / 1000;
  rest -= seconds * 1000;
  const uint32_t hundredths = rest / 10;
  _hours = twoDigits(hours);
  _mins = twoDigits(minutes);
  _secs = twoDigits(seconds);
  _hunds = twoDigits(hundredths);
}

std::string TimeStringFormat::toString() const {
  return (_negative ? "-" : "") + _hours + ":" + _mins + ":" + _secs + ":" + _hunds;
}
