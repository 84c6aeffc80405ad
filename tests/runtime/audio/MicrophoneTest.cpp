#include "runtime/audio/Microphone.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/audio/AudioEngine.hpp"
#include "runtime/backend/sim/SimMicSource.hpp"
#include "runtime/core/Runtime.hpp"

namespace {

using rt::Microphone;

class MicrophoneTest : public ::testing::Test {
 protected:
  MicrophoneTest() {
    auto src = std::make_unique<rt::SimMicSource>();
    // The microphone takes ownership on the next line, so the pointer must be taken before the
    // move; tests use it to script what is heard.
    sim = src.get();
    mic().attachSource(std::move(src));
    mic().addBlockListener([this](const float* s, size_t n) {
      heard.insert(heard.end(), s, s + n);
      ++blocks;
    });
  }
  Microphone& mic() { return runtime.microphone(); }
  // `seconds` of a sine at `dbfs` RMS with a little noise, as a recording.
  static std::vector<float> sine(double dbfs, double seconds, double hz = 220) {
    // A sine's RMS is its peak divided by sqrt(2), hence the factor: -10 dBFS is an RMS of 0.316
    // and a peak of 0.447, and -3.01 dBFS just reaches a peak of 1.
    const double amp = std::pow(10.0, dbfs / 20.0) * std::sqrt(2.0);
    std::vector<float> s(static_cast<size_t>(seconds * 44100));
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(amp * std::sin(2 * M_PI * hz * i / 44100.0));
    return s;
  }

  rt::Runtime runtime;
  rt::SimMicSource* sim = nullptr;
  std::vector<float> heard;
  int blocks = 0;
};

struct LevelCase {
  const char* what;
  double dbfs;
  int low, high;   // the activity level must read within [low, high]
};

class ActivityLevels : public MicrophoneTest, public ::testing::WithParamInterface<LevelCase> {};

// In a silent room the scale is fixed: -60 dBFS and below read 0, 0 dBFS reads 100, linear in dB
// between.
TEST_P(ActivityLevels, FollowTheRmsInDbfs) {
  ASSERT_TRUE(mic().open());
  runtime.advance(1000);   // the microphone hears the (silent) room first
  sim->speak(sine(GetParam().dbfs, 1.0), runtime.now64());
  // Halfway through the one-second tone, so the level is read while it still sounds.
  runtime.advance(500);
  EXPECT_GE(mic().activityLevel(), GetParam().low) << GetParam().what;
  EXPECT_LE(mic().activityLevel(), GetParam().high) << GetParam().what;
}

// The expected level is (dBFS + 60) / 60 * 100: -55 gives 8.3, -30 gives 50 and -10 gives 83.3,
// with a small margin on each side.
INSTANTIATE_TEST_SUITE_P(
    Table, ActivityLevels,
    ::testing::Values(LevelCase{"digital silence", -200, 0, 0}, LevelCase{"a quiet room", -62, 0, 2},
                      LevelCase{"a loud room hum", -55, 7, 9}, LevelCase{"soft speech at arm's length", -40, 32, 35},
                      LevelCase{"speech at arm's length", -30, 49, 51}, LevelCase{"shouting close by", -10, 82, 84},
                      LevelCase{"full-scale sine", -3.01, 94, 96}));

TEST_F(MicrophoneTest, LevelMappingRoundTripsAndScriptedLevelsReadExactly) {
  for (int level : {1, 10, 11, 25, 26, 50, 99, 100}) EXPECT_EQ(Microphone::levelForRms(Microphone::rmsForLevel(level)), level);
  // Zero has no finite decibel value, so it needs a defined result of its own.
  EXPECT_EQ(Microphone::levelForRms(0), 0);
  ASSERT_TRUE(mic().open());
  sim->level(26, 300, runtime.now64());
  runtime.advance(200);
  EXPECT_EQ(mic().activityLevel(), 26);
  runtime.advance(200);   // the steady signal is over: silence
  EXPECT_EQ(mic().activityLevel(), 0);
}

TEST_F(MicrophoneTest, BlocksCarryEverySampleOnceAtTheClockRate) {
  ASSERT_TRUE(mic().open());
  runtime.advance(1000);
  EXPECT_EQ(heard.size(), 44100u);
  EXPECT_GE(blocks, 44);   // at most BLOCK_SAMPLES a block
  for (int r : {22050, 8000}) {
    mic().setRate(static_cast<uint32_t>(r));
    // Drops what was delivered at the previous rate, so the count covers the new rate alone: 88200
    // samples expected at 22050, 32000 at 8000.
    heard.clear();
    runtime.advance(4000);
    // The conversion filter holds back a little (most at the lowest rate) and hands its output on in
    // bursts: within 100 ms.
    EXPECT_NEAR(static_cast<double>(heard.size()), 4 * r, 0.1 * r) << r;
  }
  mic().setRate(12345);   // not a microphone rate: ignored
  EXPECT_EQ(mic().settings().rate, 8000u);
}

TEST_F(MicrophoneTest, LowerRatesKeepTheVoiceAndFilterOutWhatTheyCannotCarry) {
  struct Case {
    uint32_t rate;
    double hz;
    double wantDb;   // level of the delivered samples; a tone above the rate's Nyquist must vanish
  };
  // The Nyquist limits are 11025 and 4000 Hz. Unfiltered, 15000 Hz would fold to 7050 and 5500 Hz
  // to 2500, both audible in the band. The -200 only marks a tone that must vanish; the actual
  // bound is 60 dB below the input.
  const Case cases[] = {{22050, 1000, -10}, {22050, 15000, -200}, {8000, 3000, -10}, {8000, 5500, -200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz at " << c.rate);
    mic().close();
    mic().setRate(c.rate);
    ASSERT_TRUE(mic().open());
    sim->speak(sine(-10, 2.0, c.hz), runtime.now64());
    // This half second is discarded: it holds the filter's start-up and the time left on the
    // previous case's two-second tone. The second measured next ends before the current tone does.
    runtime.advance(500);
    heard.clear();
    runtime.advance(1000);
    double sum = 0;
    for (float v : heard) sum += double(v) * v;
    // The tiny addend keeps the logarithm finite when the samples are all zero.
    const double db = 10 * std::log10(sum / double(heard.size()) + 1e-30);
    if (c.wantDb > -100) {
      EXPECT_NEAR(db, c.wantDb, 0.5);
    } else {
      EXPECT_LT(db, -10 - 60) << "folded back into the band instead of filtered out";
    }
  }
}

TEST_F(MicrophoneTest, GainFiftyIsUnityAndScalesLinearly) {
  ASSERT_TRUE(mic().open());
  sim->speak(std::vector<float>(44100, 0.25f), runtime.now64());
  // The factor is gain / 50, so 25 turns 0.25 into 0.125; 150 gives the same 0.5 as 100 because
  // gain is capped there. The five 50 ms steps fit inside the one-second signal.
  for (auto [gain, expected] : {std::pair{50, 0.25f}, {100, 0.5f}, {25, 0.125f}, {0, 0.0f}, {150, 0.5f}}) {
    mic().setGain(gain);
    heard.clear();
    runtime.advance(50);
    ASSERT_FALSE(heard.empty());
    EXPECT_FLOAT_EQ(heard.back(), expected) << gain;
  }
}

TEST_F(MicrophoneTest, LoopBackPlaysTheInputAtItsVolumeAndZeroIsNeverHeard) {
  std::vector<float> out;
  runtime.audio().setSink([&](const float* f, size_t n) { out.insert(out.end(), f, f + 2 * n); });
  ASSERT_TRUE(mic().open());
  sim->speak(std::vector<float>(44100, 0.4f), runtime.now64());
  mic().setLoopBack(true);
  mic().setLoopBackVolume(0.0);
  runtime.advance(100);
  // Compared exactly over the whole stretch, so even a faint leak at volume zero fails.
  for (float s : out) ASSERT_EQ(s, 0.0f);
  mic().setLoopBackVolume(0.5);
  out.clear();
  runtime.advance(100);
  ASSERT_FALSE(out.empty());
  // The last frame's left and right samples: 0.4 at volume 0.5 gives 0.2 on both sides.
  EXPECT_FLOAT_EQ(out[out.size() - 2], 0.2f);
  EXPECT_FLOAT_EQ(out.back(), 0.2f);
}

TEST_F(MicrophoneTest, SilenceNeedsItsTimeoutAndLevelZeroNeverCallsItSilent) {
  ASSERT_TRUE(mic().open());
  mic().setSilenceLevel(10, 500);
  // Quiet for 400 ms is short of the 500 ms timeout; the next 200 ms pass it.
  runtime.advance(400);
  EXPECT_FALSE(mic().isSilent());
  runtime.advance(200);
  EXPECT_TRUE(mic().isSilent());
  sim->level(50, 1000, runtime.now64());
  runtime.advance(100);
  EXPECT_FALSE(mic().isSilent());
  mic().setSilenceLevel(0, 0);
  sim->level(0, 10, runtime.now64());
  // Long enough for the level-50 sound, with 900 ms left, to run out as well, so the input is
  // quiet at the check.
  runtime.advance(1000);
  EXPECT_FALSE(mic().isSilent());
}

TEST(MicrophoneUnavailable, NoSourceMeansDeafButHarmless) {
  rt::Runtime runtime;
  auto& mic = runtime.microphone();
  EXPECT_FALSE(mic.available());
  EXPECT_FALSE(mic.open());
  int blocks = 0;
  mic.addBlockListener([&](const float*, size_t) { ++blocks; });
  runtime.advance(1000);
  EXPECT_EQ(blocks, 0);
  EXPECT_EQ(mic.activityLevel(), 0);
}

}   // namespace

namespace {

// A capture that never runs dry, as SDL's disk driver or a device after a stall can be: every read
// fills the whole block.
class EndlessSource : public rt::MicSource {
 public:
  bool start() override { return true; }
  void stop() override {}
  size_t read(float* out, size_t max, uint64_t) override {
    std::fill(out, out + max, 0.01f);
    return max;
  }
};

// A loop turn takes at most a second of such a capture and leaves the rest for later turns, so
// the app thread is never held in the microphone's step.
TEST(Microphone, AnEndlessCaptureIsTakenASecondATurn) {
  rt::Runtime runtime;
  rt::Microphone& mic = runtime.microphone();
  mic.attachSource(std::make_unique<EndlessSource>());
  size_t heard = 0;
  mic.addBlockListener([&heard](const float*, size_t n) { heard += n; });
  ASSERT_TRUE(mic.open());
  runtime.advanceFrames(1);
  EXPECT_GT(heard, 0u);
  EXPECT_LE(heard, 2 * size_t{rt::Microphone::CAPTURE_RATE}) << "one or two turns of a frame, a second each at most";
}

}   // namespace
