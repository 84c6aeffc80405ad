// MusicalScale: the notes the corrected voice may land on, and the key texts that name them.
//
// Pitches are MIDI note numbers as reals (60 is middle C, 69 the A of concert_a; one unit is a semitone).
// A scale is a tonic pitch class and an ascending pattern of 1 to 12 intervals within an octave. Notes are
// numbered by degree across all octaves: degree 0 is the tonic of octave 0 (MIDI tonic + 0), degree n (the
// pattern's length) is the tonic one octave up, negative degrees go down. So in C major degree 35 is MIDI 60.
//
//   MusicalScale scale;
//   bool known = MusicalScale::parse("F# minor", scale);
//   int degree = scale.nearestDegree(61.3);        // the note nearest to MIDI 61.3
//   double above = scale.note(degree + 1);         // one scale step up from it
#pragma once
#include <array>
#include <string_view>

namespace autotuner {

class MusicalScale {
 public:
  MusicalScale() = default;   // C major

  // Reads a key text (see AutotunerModule.hpp for the accepted forms). On an unknown text the scale becomes
  // C major and false is returned.
  static bool parse(std::string_view text, MusicalScale& scale);

  static MusicalScale fromPattern(int tonic, const int* intervals, int count);
  MusicalScale rotated(int steps) const;   // the same tonic with the pattern of intervals rotated by steps

  int tonic() const { return _tonic; }
  int size() const { return _count; }
  int interval(int i) const { return _intervals[size_t(i)]; }

  double note(int degree) const;          // MIDI pitch of a degree
  double noteAt(double degree) const;     // a fractional degree lands between its two neighbours, linearly
  int nearestDegree(double midi) const;   // the degree whose note is nearest to midi (the lower one on a tie)

 private:
  int _tonic = 0;
  int _count = 7;
  std::array<int, 12> _intervals{0, 2, 4, 5, 7, 9, 11};
};

}   // namespace autotuner
