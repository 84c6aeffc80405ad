#include "autotuner/PitchDetector.hpp"

#include <gtest/gtest.h>

#include "AutotunerTestSignals.hpp"

using namespace autotuner_test;

namespace {

constexpr uint32_t RATE = 44100;

// Voices from 80 to 1000 Hz, fed at the rate the detector is told (direct) and with every second sample
// dropped as in the app (the detector then hears twice the pitch).
TEST(PitchDetectorTest, FindsThePitchOfVoiceTonesAcrossTheRange) {
  struct Case {
    double hz;
    int harmonics;
  };
  const Case cases[] = {{80, 10}, {110, 10}, {170, 8}, {250, 8}, {330, 6}, {450, 6}, {600, 4}, {800, 3}, {1000, 3}, {300, 1}, {1000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    const auto direct = voiceTone(c.hz, RATE, RATE / 2, c.harmonics);
    const Measured m = measurePitch(direct, RATE, 4096);
    EXPECT_GT(m.voicedShare, 0.95);
    EXPECT_NEAR(cents(m.hz, c.hz), 0.0, 10.0);

    const auto capture = voiceTone(c.hz, RATE, RATE, c.harmonics);
    const Measured h = measurePitch(halved(capture), RATE, 4096);
    EXPECT_GT(h.voicedShare, 0.95);
    EXPECT_NEAR(cents(h.hz, 2.0 * c.hz), 0.0, 10.0);
  }
}

TEST(PitchDetectorTest, NoiseAndSilenceAreUnvoiced) {
  const Measured loudNoise = measurePitch(noise(RATE, 0.5f), RATE, 0);
  EXPECT_LT(loudNoise.voicedShare, 0.05);
  const Measured silence = measurePitch(std::vector<float>(RATE, 0.0f), RATE, 0);
  EXPECT_EQ(silence.voicedShare, 0.0);
  // A tone far below the silence level is not a voice either.
  auto faint = voiceTone(300, RATE, RATE);
  for (float& v : faint) v *= 1e-4f;
  EXPECT_EQ(measurePitch(faint, RATE, 0).voicedShare, 0.0);
}

// A voice whose every second period is slightly different (as in creaky or processed speech) has its deepest
// dip at twice the period; the detector must still report the true pitch.
TEST(PitchDetectorTest, DoesNotDropAnOctaveOnAlternatingPeriods) {
  auto tone = voiceTone(600, RATE, RATE / 2, 5);
  const auto sub = voiceTone(300, RATE, RATE / 2, 1);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] += 0.06f * sub[i];
  const Measured m = measurePitch(tone, RATE, 4096);
  EXPECT_NEAR(cents(m.hz, 600.0), 0.0, 15.0);
}

TEST(PitchDetectorTest, TracksAGlideWithoutLag) {
  // 300 Hz rising to 600 Hz over one second; the analysis at time t must report the pitch at t.
  std::vector<float> glide(RATE);
  double phase = 0.0;
  for (size_t i = 0; i < glide.size(); ++i) {
    const double hz = 300.0 * std::exp2(double(i) / RATE);
    phase += hz / RATE;
    glide[i] = float(0.4 * std::sin(2 * std::numbers::pi * phase) + 0.2 * std::sin(4 * std::numbers::pi * phase));
  }
  autotuner::PitchDetector detector;
  detector.configure(RATE);
  detector.push(glide.data(), glide.size());
  int checked = 0;
  for (size_t k = 0; k < detector.trackSize(); ++k) {
    const auto& e = detector.track(k);
    if (e.centre < 4096 || e.centre > int64_t(RATE) - 4096) continue;
    const double expected = 300.0 * std::exp2(double(e.centre) / RATE);
    ASSERT_TRUE(e.voiced);
    EXPECT_NEAR(cents(RATE / e.period, expected), 0.0, 15.0) << "at " << e.centre;
    ++checked;
  }
  EXPECT_GT(checked, 50);
}

}   // namespace
