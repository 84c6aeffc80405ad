/*
 * Turns key texts into scales and converts between scale degrees and MIDI pitches. Parsing picks a
 * tonic and one of the interval tables and hands both to fromPattern, which copies them into the
 * object. The note method then defines the pitch of a degree, and both noteAt and nearestDegree
 * are built on it. Rounding down instead of towards zero keeps degrees and tonics below zero in
 * the same pattern.
 */
#include "autotuner/MusicalScale.hpp"

#include <cassert>
#include <cctype>
#include <cmath>
#include <string>

namespace autotuner {

namespace {

constexpr int MAJOR[] = {0, 2, 4, 5, 7, 9, 11};
constexpr int MINOR[] = {0, 2, 3, 5, 7, 8, 10};
constexpr int HARMONIC_MINOR[] = {0, 2, 3, 5, 7, 8, 11};
constexpr int PENTATONIC[] = {0, 2, 4, 7, 9};
constexpr int BLUES[] = {0, 3, 5, 6, 7, 10};
constexpr int CHROMATIC[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// C++ division truncates towards zero, so the quotient drops by one when there is a remainder and
// the signs differ: -1 / 7 gives 0, corrected to -1.
int floorDiv(int a, int b) {
  int q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int floorMod(int a, int b) { return a - floorDiv(a, b) * b; }

}   // namespace

MusicalScale MusicalScale::fromPattern(int tonic, const int* intervals, int count) {
  assert(count >= 1 && count <= 12);
  MusicalScale s;
  // Folds the tonic into 0 to 11: C flat arrives as -1 and becomes 11, B sharp as 12 and becomes
  // 0.
  s._tonic = floorMod(tonic, 12);
  s._count = count;
  for (int i = 0; i < count; ++i) s._intervals[size_t(i)] = intervals[i];
  return s;
}

bool MusicalScale::parse(std::string_view text, MusicalScale& scale) {
  std::string t;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) t += c;
  std::string lower;
  for (char c : t) lower += char(std::tolower(static_cast<unsigned char>(c)));

  if (lower == "chromatic" || lower == "chrom") {
    scale = fromPattern(0, CHROMATIC, 12);
    return true;
  }
  // Set before the text is checked, so each failing return below leaves C major behind.
  scale = fromPattern(0, MAJOR, 7);
  if (lower.empty()) return false;

  static constexpr int LETTER_PC[] = {9, 11, 0, 2, 4, 5, 7};   // a b c d e f g
  char letter = lower[0];
  if (letter < 'a' || letter > 'g') return false;
  int tonic = LETTER_PC[letter - 'a'];
  size_t pos = 1;
  // An accidental: '#' or 's' sharp, 'b' flat. A lone "b" after the letter is a flat, never the note B.
  if (pos < lower.size() && (lower[pos] == '#' || (lower[pos] == 's' && lower.compare(pos, 3, "sus") != 0))) {
    ++tonic;
    ++pos;
  } else if (pos < lower.size() && lower[pos] == 'b' && lower.compare(pos, 5, "blues") != 0) {
    // Skipped when the rest starts with "blues": "Ablues" is A blues, while "Abblues" is A flat
    // blues.
    --tonic;
    ++pos;
  }
  std::string_view mode = std::string_view(lower).substr(pos);
  const int* pattern = nullptr;
  int count = 0;
  if (mode.empty() || mode == "maj" || mode == "major") {
    pattern = MAJOR;
    count = 7;
  } else if (mode == "m" || mode == "min" || mode == "minor") {
    pattern = MINOR;
    count = 7;
  } else if (mode == "harm" || mode == "harmonic" || mode == "harmonicminor" || mode == "mharm") {
    pattern = HARMONIC_MINOR;
    count = 7;
  } else if (mode == "pent" || mode == "pentatonic") {
    pattern = PENTATONIC;
    count = 5;
  } else if (mode == "blues") {
    pattern = BLUES;
    count = 6;
  } else {
    return false;
  }
  scale = fromPattern(tonic, pattern, count);
  return true;
}

MusicalScale MusicalScale::rotated(int steps) const {
  MusicalScale s = *this;
  const int r = floorMod(steps, _count);
  // Subtracting this interval makes the new pattern start at 0; C major rotated by 5 has base 9
  // and becomes 0 2 3 5 7 8 10.
  const int base = _intervals[size_t(r)];
  for (int i = 0; i < _count; ++i)
    s._intervals[size_t(i)] = floorMod(_intervals[size_t((i + r) % _count)] - base, 12);
  return s;
}

double MusicalScale::note(int degree) const {
  // Degree -1 in C major gives octave -1 and step 6, so the pitch is -12 + 11 = -1.
  const int octave = floorDiv(degree, _count);
  const int step = degree - octave * _count;
  return double(12 * octave + _tonic + _intervals[size_t(step)]);
}

double MusicalScale::noteAt(double degree) const {
  const double lowD = std::floor(degree);
  const int low = int(lowD);
  const double frac = degree - lowD;
  const double a = note(low);
  if (frac <= 0.0) return a;
  return a + frac * (note(low + 1) - a);
}

int MusicalScale::nearestDegree(double midi) const {
  const int octave = int(std::floor((midi - _tonic) / 12.0));
  int best = octave * _count;
  double bestDist = 1e300;
  // The range reaches an octave or more past the estimate on both sides, as the nearest note may
  // be the tonic above.
  for (int d = (octave - 1) * _count; d <= (octave + 1) * _count + _count; ++d) {
    const double dist = std::fabs(note(d) - midi);
    // Strictly less, so the lower degree keeps a tie: in C major, MIDI 61 gives degree 35 (60),
    // not 36 (62).
    if (dist < bestDist) {
      bestDist = dist;
      best = d;
    }
  }
  return best;
}

}   // namespace autotuner
