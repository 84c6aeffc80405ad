/*
 * Checks a musical scale as a tonic plus semitone offsets: key texts are parsed into one, degrees
 * are turned into note numbers and back, and the pattern is rotated. Degrees count scale steps
 * across octaves and may be negative. The expected notes come from a default-constructed scale, C
 * major.
 */
#include "autotuner/MusicalScale.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using autotuner::MusicalScale;

namespace {

std::vector<int> pattern(const MusicalScale& s) {
  std::vector<int> out;
  out.reserve(static_cast<size_t>(s.size()));
  for (int i = 0; i < s.size(); ++i) out.push_back(s.interval(i));
  return out;
}

const std::vector<int> MAJOR{0, 2, 4, 5, 7, 9, 11};
const std::vector<int> MINOR{0, 2, 3, 5, 7, 8, 10};

TEST(MusicalScaleTest, ParsesKeyTexts) {
  struct Case {
    const char* text;
    bool known;
    int tonic;
    std::vector<int> intervals;
  };
  const Case cases[] = {
      {"C", true, 0, MAJOR},
      {"c major", true, 0, MAJOR},
      {"F#", true, 6, MAJOR},
      {"Gb", true, 6, MAJOR},
      {"Bb", true, 10, MAJOR},
      {"B", true, 11, MAJOR},
      {"Am", true, 9, MINOR},
      {"A minor", true, 9, MINOR},
      {"Ebmin", true, 3, MINOR},
      {"Cs", true, 1, MAJOR},
      {"A harm", true, 9, {0, 2, 3, 5, 7, 8, 11}},
      {"G pentatonic", true, 7, {0, 2, 4, 7, 9}},
      {"E blues", true, 4, {0, 3, 5, 6, 7, 10}},
      {"chromatic", true, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"H", false, 0, MAJOR},
      {"", false, 0, MAJOR},
      {"C lydian", false, 0, MAJOR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts from tonic 5 with the minor pattern, so a rejected text such as "H" must visibly
    // reset the scale to tonic 0 and major rather than leave it as it was.
    MusicalScale s = MusicalScale::fromPattern(5, MINOR.data(), 7);
    EXPECT_EQ(MusicalScale::parse(c.text, s), c.known);
    EXPECT_EQ(s.tonic(), c.tonic);
    EXPECT_EQ(pattern(s), c.intervals);
  }
}

TEST(MusicalScaleTest, NotesAndNearestDegreesAcrossOctaves) {
  MusicalScale c;
  // Seven degrees make an octave, so degree 35 is 5 * 12 = 60.
  EXPECT_EQ(c.note(35), 60.0);   // middle C
  EXPECT_EQ(c.note(36), 62.0);
  EXPECT_EQ(c.note(34), 59.0);   // B below
  EXPECT_EQ(c.note(-1), -1.0);
  // The midpoint between 60 and 62 is 61, so 60.9 and 61.1 fall to different degrees.
  EXPECT_EQ(c.nearestDegree(60.9), 35);
  EXPECT_EQ(c.nearestDegree(61.1), 36);
  EXPECT_EQ(c.nearestDegree(59.4), 34);   // B is nearer than C
  EXPECT_EQ(c.nearestDegree(-0.7), -1);
  EXPECT_DOUBLE_EQ(c.noteAt(35.5), 61.0);
}

TEST(MusicalScaleTest, RotationKeepsTheTonicAndRotatesThePattern) {
  MusicalScale c;
  // From offset 9 the steps run 9, 11, 12, 14, 16, 17, 19; less 9 they give the minor pattern.
  EXPECT_EQ(pattern(c.rotated(5)), MINOR);
  EXPECT_EQ(pattern(c.rotated(1)), (std::vector<int>{0, 2, 3, 5, 7, 9, 10}));   // Dorian
  EXPECT_EQ(pattern(c.rotated(7)), MAJOR);
  EXPECT_EQ(pattern(c.rotated(-2)), MINOR);
  EXPECT_EQ(c.rotated(3).tonic(), 0);
}

}   // namespace
