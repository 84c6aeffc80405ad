#include "app/controller/androidtuner/Tuner.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "runtime/core/Runtime.hpp"

namespace {

// What the fake modules saw, shared by every module a tuner makes.
struct ModuleLog {
  int made = 0;
  int cleared = 0;
  uint32_t askedSamples = 0;
  uint32_t askedRate = 0;
  TunerProcessingValues values;
  std::vector<std::vector<float>> blocks;   // each block as written into the module
};

// Keeps its block at a non-zero offset and turns every sample x into -x, so the tests can tell
// samples read back from the module from the ones written into it.
class FakeModule : public TunerModule {
 public:
  static constexpr uint32_t OFFSET = 64;
  explicit FakeModule(ModuleLog& log) : _log(log) { ++_log.made; }
  uint32_t initByteArray(uint32_t numSamples, uint32_t sampleRate) override {
    _log.askedSamples = numSamples;
    _log.askedRate = sampleRate;
    _memory.assign(OFFSET + numSamples * sizeof(float) + 32, 0xAB);
    return OFFSET;
  }
  void setSettings(const TunerProcessingValues& v) override { _log.values = v; }
  std::span<uint8_t> memory() override { return _memory; }
  void writeData() override {
    std::vector<float> block(Tuner::BLOCK_SAMPLES);
    std::memcpy(block.data(), _memory.data() + OFFSET, block.size() * sizeof(float));
    _log.blocks.push_back(block);
    for (float& f : block) f = -f;
    std::memcpy(_memory.data() + OFFSET, block.data(), block.size() * sizeof(float));
  }
  void clearByteArray() override { ++_log.cleared; }

 private:
  ModuleLog& _log;
  std::vector<uint8_t> _memory;
};

class TunerTest : public ::testing::Test {
 protected:
  TunerTest() {
    tuner.complete.add([this] {
      ++completes;
      completedAt = runtime.now();
    });
    tuner.progress.add([this](double p) { progress.push_back(p); });
  }

  // Input floats 1, 2, 3, ... so that every position is recognisable.
  static std::vector<float> counting(size_t n) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<float>(i + 1);
    return v;
  }

  rt::Runtime runtime;
  ModuleLog log;
  Tuner tuner{[this] { return std::make_unique<FakeModule>(log); }};
  TunerSettings settings;
  int completes = 0;
  uint32_t completedAt = 0;
  std::vector<double> progress;
};

TEST_F(TunerTest, BlockCountTicksAndResultLength) {
  struct Case {
    size_t floats;
    uint64_t blocks;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {4095, 1}, {4096, 1}, {4097, 2}, {8192, 2}, {441000, 108}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.floats);
    log = ModuleLog();
    completes = 0;
    progress.clear();
    const uint32_t start = runtime.now();
    tuner.TuneByteArray(counting(c.floats), settings);
    EXPECT_TRUE(tuner.running());
    // The run takes one tick more than it has blocks, a tick every 16 ms.
    const uint32_t ticks = static_cast<uint32_t>(c.blocks + 1);
    runtime.advance(ticks * Tuner::TICK_MS - 1);
    EXPECT_EQ(completes, 0);
    runtime.advance(1);
    ASSERT_EQ(completes, 1);
    EXPECT_EQ(completedAt - start, ticks * Tuner::TICK_MS);
    EXPECT_FALSE(tuner.running());
    EXPECT_EQ(tuner.tunedBytes.size(), c.blocks * 4096);
    EXPECT_EQ(log.blocks.size(), c.blocks);
    EXPECT_EQ(progress.size(), ticks);
    runtime.advance(100);
    EXPECT_EQ(completes, 1) << "the run's timer must stop with it";
  }
}

TEST_F(TunerTest, ProgressRunsFromZeroToOne) {
  tuner.TuneByteArray(counting(3 * 4096), settings);
  runtime.advance(10 * Tuner::TICK_MS);
  EXPECT_EQ(progress, (std::vector<double>{0.0, 1.0 / 3, 2.0 / 3, 1.0}));

  // An empty recording reports 0 once and completes on that tick.
  progress.clear();
  tuner.TuneByteArray({}, settings);
  runtime.advance(10 * Tuner::TICK_MS);
  EXPECT_EQ(progress, std::vector<double>{0.0});
  EXPECT_EQ(completes, 2);
  EXPECT_TRUE(tuner.tunedBytes.empty());
}

TEST_F(TunerTest, KeepsTheFirstFloatOfEachPairAndWritesEachOutputTwice) {
  // 4096 + 5 floats: a full block, then a last block holding an odd number of input floats.
  const std::vector<float> input = counting(4096 + 5);
  tuner.TuneByteArray(input, settings);
  runtime.advance(3 * Tuner::TICK_MS);
  ASSERT_EQ(completes, 1);
  ASSERT_EQ(log.blocks.size(), 2u);

  for (uint32_t j = 0; j < Tuner::BLOCK_SAMPLES; ++j) ASSERT_EQ(log.blocks[0][j], input[2 * j]) << j;
  // The lone last float goes in like any other; the rest of the block is zeros.
  EXPECT_EQ(log.blocks[1][0], 4097.0f);
  EXPECT_EQ(log.blocks[1][1], 4099.0f);
  EXPECT_EQ(log.blocks[1][2], 4101.0f);
  for (uint32_t j = 3; j < Tuner::BLOCK_SAMPLES; ++j) ASSERT_EQ(log.blocks[1][j], 0.0f) << j;

  // The output is what the module left in its block (negated here), each sample twice.
  ASSERT_EQ(tuner.tunedBytes.size(), 8192u);
  for (size_t k = 0; k < 2; ++k) {
    for (uint32_t j = 0; j < Tuner::BLOCK_SAMPLES; ++j) {
      const size_t at = k * 4096 + 2 * j;
      ASSERT_EQ(tuner.tunedBytes[at], -log.blocks[k][j]) << at;
      ASSERT_EQ(tuner.tunedBytes[at + 1], -log.blocks[k][j]) << at;
    }
  }
}

TEST_F(TunerTest, EachRunHasItsOwnModuleSetUpFromTheSettings) {
  settings = {{"num_samples", 2048.0}, {"sample_rate", 44100.0}, {"pitchShift", 3.0}, {"key", std::string("F#m")}, {"pitchPull", 0.25}, {"mix", 0.5}, {"lfo_depth", 0.2}, {"form_corr", 0.75}, {"fixed_pitch", -2.0}, {"concert_a", 432.0}, {"output_rotate", 5.0}};
  tuner.TuneByteArray(counting(100), settings);
  EXPECT_EQ(log.made, 1);
  EXPECT_EQ(log.askedSamples, 2048u);
  EXPECT_EQ(log.askedRate, 44100u);
  EXPECT_EQ(log.values.pitchShift, 3.0);
  EXPECT_EQ(log.values.key, "F#m");
  EXPECT_EQ(log.values.pitchPull, 0.25);
  EXPECT_EQ(log.values.mix, 0.5);
  EXPECT_EQ(log.values.lfoDepth, 0.2);
  EXPECT_EQ(log.values.formCorr, 0.75);
  EXPECT_EQ(log.values.fixedPitch, -2.0);
  EXPECT_EQ(log.values.concertA, 432.0);
  EXPECT_EQ(log.values.outputRotate, 5.0);
  EXPECT_EQ(log.values.strength, 1.0) << "a setting left out keeps the app's value";
  runtime.advance(2 * Tuner::TICK_MS);
  EXPECT_EQ(log.cleared, 1);

  tuner.TuneByteArray(counting(100), settings);
  EXPECT_EQ(log.made, 2);
  runtime.advance(2 * Tuner::TICK_MS);
  EXPECT_EQ(log.cleared, 2);
}

TEST_F(TunerTest, ANewRunReplacesTheOneUnderWay) {
  tuner.TuneByteArray(counting(10 * 4096), settings);
  runtime.advance(3 * Tuner::TICK_MS);
  tuner.TuneByteArray(std::vector<float>(4096, 0.5f), settings);
  EXPECT_EQ(log.cleared, 1) << "the abandoned run releases its module";
  runtime.advance(20 * Tuner::TICK_MS);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(log.cleared, 2);
  ASSERT_EQ(tuner.tunedBytes.size(), 4096u);
  EXPECT_EQ(tuner.tunedBytes[0], -0.5f);
}

TEST_F(TunerTest, CancelEndsTheRunWithoutComplete) {
  tuner.TuneByteArray(counting(5 * 4096), settings);
  runtime.advance(2 * Tuner::TICK_MS);
  tuner.cancel();
  EXPECT_FALSE(tuner.running());
  EXPECT_EQ(log.cleared, 1);
  runtime.advance(20 * Tuner::TICK_MS);
  EXPECT_EQ(completes, 0);
  tuner.cancel();   // nothing under way: nothing happens
  EXPECT_EQ(log.cleared, 1);
}

TEST_F(TunerTest, TheCallersBufferMayChangeDuringTheRun) {
  std::vector<float> recording = counting(3 * 4096);
  tuner.TuneByteArray(recording, settings);
  runtime.advance(Tuner::TICK_MS);
  recording.clear();   // the microphone discards its recording
  runtime.advance(10 * Tuner::TICK_MS);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(tuner.tunedBytes.size(), 3u * 4096);
}

// A module that only delays: output sample k is the input sample k - delay (zeros before).
class DelayModule : public TunerModule {
 public:
  explicit DelayModule(uint32_t delay) : _delay(delay), _line(delay, 0.0f) {}
  uint32_t initByteArray(uint32_t numSamples, uint32_t) override {
    _memory.assign(16 + numSamples * sizeof(float), 0);
    return 16;
  }
  void setSettings(const TunerProcessingValues&) override {}
  std::span<uint8_t> memory() override { return _memory; }
  void writeData() override {
    for (uint32_t i = 0; i < Tuner::BLOCK_SAMPLES; ++i) {
      float x;
      std::memcpy(&x, _memory.data() + 16 + i * sizeof(float), sizeof(float));
      if (_delay > 0) {
        const float y = _line[_pos];
        _line[_pos] = x;
        _pos = (_pos + 1) % _delay;
        x = y;
      }
      std::memcpy(_memory.data() + 16 + i * sizeof(float), &x, sizeof(float));
    }
  }
  void clearByteArray() override {}
  uint32_t latencySamples() const override { return _delay; }

 private:
  uint32_t _delay;
  std::vector<float> _line;
  size_t _pos = 0;
  std::vector<uint8_t> _memory;
};

TEST(TunerFlushTest, TheModulesDelayIsDroppedAndItsTailFlushedOnTheCompletingTick) {
  struct Case {
    uint32_t delay;
    size_t floats;
  };
  // Delays of none, part of a block, exactly one block (the app's module) and more than one; recordings
  // ending mid-block, on a block edge and on an odd float.
  // Each once copied in, once moved in with room to spare, where the result is written over the
  // recording's own samples as they are fed.
  const Case cases[] = {{0, 5000}, {700, 4096}, {2048, 9001}, {2048, 8192}, {5000, 3 * 4096 - 2}};
  for (const Case& c : cases) {
    for (const bool room : {false, true}) {
      SCOPED_TRACE(testing::Message() << "delay " << c.delay << ", " << c.floats << " floats"
                                      << (room ? ", in place" : ""));
      rt::Runtime runtime;
      Tuner tuner{[&] { return std::make_unique<DelayModule>(c.delay); }};
      int completes = 0;
      uint32_t completedAt = 0;
      tuner.complete.add([&] {
        ++completes;
        completedAt = runtime.now();
      });
      std::vector<float> input(c.floats);
      for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<float>(i + 1);
      const float* storage = nullptr;
      if (room) {
        std::vector<float> recording;
        recording.reserve(c.floats + 2 * Tuner::INPUT_FLOATS_PER_BLOCK);
        recording.assign(input.begin(), input.end());
        storage = recording.data();
        tuner.TuneByteArray(std::move(recording), {});
      } else {
        tuner.TuneByteArray(input, {});
      }
      const uint64_t blocks = Tuner::blocksFor(c.floats);
      runtime.advance(static_cast<uint32_t>(blocks + 1) * Tuner::TICK_MS);
      ASSERT_EQ(completes, 1);
      if (room) {
        EXPECT_EQ(tuner.tunedBytes.data(), storage) << "the result was not written in place";
      }
      EXPECT_EQ(completedAt, static_cast<uint32_t>(blocks + 1) * Tuner::TICK_MS) << "the flush takes no extra tick";
      ASSERT_EQ(tuner.tunedBytes.size(), blocks * 4096);
      // Every kept input float (the first of each pair) is there, twice, at its own place; zeros after.
      for (size_t k = 0; k < tuner.tunedBytes.size() / 2; ++k) {
        const float want = 2 * k < input.size() ? input[2 * k] : 0.0f;
        ASSERT_EQ(tuner.tunedBytes[2 * k], want) << k;
        ASSERT_EQ(tuner.tunedBytes[2 * k + 1], want) << k;
      }
    }
  }
}

TEST(TunerWithModuleTest, TheAppsModuleTurnsAVoiceIntoAFullResult) {
  rt::Runtime runtime;
  Tuner tuner;
  bool done = false;
  tuner.complete.add([&] { done = true; });
  // 1 s of a voiced, vowel-like tone at 220 Hz with a few harmonics.
  std::vector<float> voice(44100);
  for (size_t i = 0; i < voice.size(); ++i) {
    const double t = static_cast<double>(i) / 44100.0;
    double s = 0;
    for (int h = 1; h <= 4; ++h) s += std::sin(2 * std::numbers::pi * 220.0 * h * t) / h;
    voice[i] = static_cast<float>(0.3 * s);
  }
  tuner.TuneByteArray(voice, {});
  runtime.advance(12 * Tuner::TICK_MS);
  ASSERT_TRUE(done);
  ASSERT_EQ(tuner.tunedBytes.size(), 11u * 4096);
  double energy = 0;
  for (float f : tuner.tunedBytes) {
    ASSERT_TRUE(std::isfinite(f));
    energy += static_cast<double>(f) * f;
  }
  EXPECT_GT(energy / static_cast<double>(tuner.tunedBytes.size()), 1e-4) << "the voice came out silent";

  // The voice runs to the recording's last float; its last 50 ms come out at the same place, as loud.
  auto rms = [](const std::vector<float>& v, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(v[i]) * v[i];
    return std::sqrt(sum / static_cast<double>(to - from));
  };
  const size_t end = voice.size(), from = end - 2205;
  EXPECT_NEAR(20 * std::log10(rms(tuner.tunedBytes, from, end) / rms(voice, from, end)), 0.0, 2.0);
  EXPECT_LT(rms(tuner.tunedBytes, end + 200, tuner.tunedBytes.size()), 1e-3) << "the padding stays quiet";
}

}   // namespace
