/*
 * Checks the robot voice conversion both from WAV file to WAV file and on plain vectors of floats.
 * A synthetic voice is written to a temporary directory and converted there, and the result must
 * match what robotVoice makes of the same input read back and resampled in the test. The remaining
 * tests fix what a missing input, an empty recording and a very short one give.
 */
#include "app/controller/androidtuner/RobotVoice.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "app/controller/androidtuner/Tuner.hpp"
#include "runtime/audio/WavFile.hpp"
#include "runtime/core/Runtime.hpp"
#include "support/TempDir.hpp"

namespace {

// A vowel-like voice: 180 Hz with harmonics, its pitch drifting a little, in a soft envelope.
std::vector<float> voicedTone(uint32_t rate, double seconds) {
  std::vector<float> v(static_cast<size_t>(rate * seconds));
  double phase = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // The phase is summed step by step because the pitch moves between 160 and 200 Hz; multiplying
    // the momentary pitch by t would swing it ever wider as t grows.
    phase += 2 * std::numbers::pi * (180.0 + 20.0 * std::sin(2 * std::numbers::pi * 0.7 * t)) / rate;
    double s = 0;
    for (int h = 1; h <= 5; ++h) s += std::sin(h * phase) / h;
    // The harmonics' weights add up to about 2.28, so no sample exceeds 0.57 and nothing clips.
    v[i] = static_cast<float>(0.25 * s * std::sin(std::numbers::pi * t / seconds));
  }
  return v;
}

TEST(RobotVoiceTest, ConvertsAStereoFileAtAnyRateThroughTheTunerPath) {
  const testing_support::TempDir dir("robot-voice");
  // 1.3 s of stereo at 22,050.
  const std::vector<float> mono = voicedTone(22050, 1.3);
  std::vector<float> stereo;
  for (float f : mono) stereo.insert(stereo.end(), {f, f});
  {
    rt::WavWriter w;
    ASSERT_TRUE(w.open(dir / "in.wav", 22050, 2));
    // The count is in frames, half the number of interleaved floats.
    w.write(stereo.data(), mono.size());
  }

  std::string error;
  ASSERT_EQ(convertRobotVoiceFile(dir / "in.wav", dir / "out.wav", &error), 0) << error;
  rt::WavData out;
  ASSERT_TRUE(rt::readWav(dir / "out.wav", out, &error)) << error;
  EXPECT_EQ(out.rate, 44100u);
  EXPECT_EQ(out.channels, 1);

  // The same as converting the 44,100 mono form directly, in whole blocks.
  rt::WavData in;
  ASSERT_TRUE(rt::readWav(dir / "in.wav", in, &error));
  const std::vector<float> resampled = rt::toMono44100(in);
  const std::vector<float> expected = robotVoice(resampled);
  EXPECT_EQ(expected.size(), Tuner::blocksFor(resampled.size()) * 4096);
  ASSERT_EQ(out.samples.size(), expected.size());
  double energy = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_NEAR(out.samples[i], expected[i], 1.0 / 16384) << i;
    // Two silent results would also match, so the energy is summed to rule that out.
    energy += static_cast<double>(expected[i]) * expected[i];
  }
  EXPECT_GT(energy, 10.0) << "the voice came out (nearly) silent";
}

TEST(RobotVoiceTest, AMissingInputIsReportedAndNothingIsWritten) {
  const testing_support::TempDir dir("robot-voice");
  std::string error;
  EXPECT_EQ(convertRobotVoiceFile(dir / "none.wav", dir / "out.wav", &error), 1);
  EXPECT_NE(error.find("none.wav"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.wav"));
}

TEST(RobotVoiceTest, AnEmptyRecordingGivesAnEmptyVoice) {
  EXPECT_TRUE(robotVoice({}).empty());
  rt::Runtime runtime;   // also works on a runtime that is already there
  // Ten samples are padded to one whole block.
  EXPECT_EQ(robotVoice(std::vector<float>(10, 0.1f)).size(), 4096u);
}

}   // namespace
