// TimeStringFormat: a duration in milliseconds as two-digit texts for hours, minutes, seconds
// and hundredths.
//
// Each field is the decimal number with a "0" in front when it is below 10 (hours from 100 on
// have three digits or more). Hundredths drop the last millisecond digit rather than round it.
// The sign goes into `negative`; the fields hold the magnitude.
//
//   TimeStringFormat clock(45000);
//   clock.update(msLeft);
//   label = clock.secs() + ":" + clock.hunds().substr(0, 2);   // "45:00"
//   clock.toString();                                          // "00:00:45:00"
#pragma once
#include <cstdint>
#include <string>

class TimeStringFormat {
 public:
  explicit TimeStringFormat(int32_t ms = 0) { update(ms); }

  void update(int32_t ms);   // recomputes every field from this duration

  const std::string& hours() const { return _hours; }
  const std::string& mins() const { return _mins; }
  const std::string& secs() const { return _secs; }
  const std::string& hunds() const { return _hunds; }
  bool negative() const { return _negative; }

  // "-" when negative, then hours, mins, secs and hunds joined by ":" (01:02:03:45).
  std::string toString() const;

 private:
  std::string _hours;
  std::string _mins;
  std::string _secs;
  std::string _hunds;
  bool _negative = false;
};
