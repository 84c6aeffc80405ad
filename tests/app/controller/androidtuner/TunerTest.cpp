#include "app/controller/androidtuner/Tuner.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <vector>

#include "autotuner/AubioPitch.hpp"
#include "autotuner/RealFft.hpp"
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
    // The recording's blocks, then on the completing tick one of zeros that brings out the filters' tail.
    EXPECT_EQ(log.blocks.size(), c.blocks == 0 ? 0 : c.blocks + 1);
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

// Tones of the given frequencies and amplitudes at 44,100, faded in and out over 3 ms so that their
// edges add nothing far from the tones themselves.
std::vector<float> tones(size_t n, std::initializer_list<std::pair<double, double>> parts) {
  std::vector<float> v(n);
  const double fade = 0.003 * 44100;
  for (size_t i = 0; i < n; ++i) {
    double s = 0;
    for (const auto& [hz, amplitude] : parts) s += amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / 44100);
    const double edge = std::min({1.0, double(i) / fade, double(n - 1 - i) / fade});
    v[i] = static_cast<float>(s * 0.5 * (1 - std::cos(std::numbers::pi * edge)));
  }
  return v;
}

// Amplitude of the tone at `hz` in `n` samples at `rate` (projection on a cosine and a sine).
double amplitudeAt(const float* v, size_t n, double hz, double rate) {
  double c = 0, s = 0;
  for (size_t i = 0; i < n; ++i) {
    c += v[i] * std::cos(2 * std::numbers::pi * hz * double(i) / rate);
    s += v[i] * std::sin(2 * std::numbers::pi * hz * double(i) / rate);
  }
  return 2 * std::hypot(c, s) / double(n);
}

TEST_F(TunerTest, FeedsTheModuleTheBandBelowItsNyquistFrequencyAtHalfRate) {
  // 1 kHz, which the module's half rate carries, and 15 kHz, which it cannot: dropping every second
  // sample would fold the 15 kHz into the block as 7.05 kHz at full strength.
  const std::vector<float> input = tones(3 * 4096, {{1000, 0.4}, {15000, 0.4}});
  tuner.TuneByteArray(input, settings);
  runtime.advance(5 * Tuner::TICK_MS);
  ASSERT_EQ(completes, 1);
  ASSERT_GE(log.blocks.size(), 3u);
  // The second block, well inside the recording, at the module's 22,050 samples a second.
  const std::vector<float>& block = log.blocks[1];
  EXPECT_NEAR(amplitudeAt(block.data(), block.size(), 1000, 22050), 0.4, 0.01);
  EXPECT_LT(amplitudeAt(block.data(), block.size(), 7050, 22050), 0.4e-3) << "15 kHz folded into the module's band";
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
  tuner.TuneByteArray(tones(4096, {{3000, 0.5}}), settings);
  EXPECT_EQ(log.cleared, 1) << "the abandoned run releases its module";
  runtime.advance(20 * Tuner::TICK_MS);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(log.cleared, 2);
  ASSERT_EQ(tuner.tunedBytes.size(), 4096u);
  // The new recording's 3 kHz tone (the old one counted up to 40960).
  EXPECT_NEAR(amplitudeAt(tuner.tunedBytes.data() + 1000, 2048, 3000, 44100), 0.5, 0.02);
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

TEST(TunerFlushTest, TheDelayIsDroppedAndTheTailFlushedOnTheCompletingTick) {
  struct Case {
    uint32_t delay;
    size_t floats;
  };
  // Module delays of none, part of a block, exactly one block (the app's module) and more than one;
  // recordings ending mid-block, on a block edge and on an odd float.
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
      // Tones the module's band carries and a high one added back beside it, up to the last float (above
      // the few hundred Hz whose phase the low band's high-pass turns).
      const std::vector<float> input = tones(c.floats, {{2000, 0.2}, {7000, 0.2}, {14000, 0.2}});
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
      // A module that only delays gives the recording back: every float at its own place, the last ones
      // included, and silence after.
      for (size_t k = 0; k < tuner.tunedBytes.size(); ++k) {
        const float want = k < input.size() ? input[k] : 0.0f;
        ASSERT_NEAR(tuner.tunedBytes[k], want, 1e-2) << k;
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
  // (the low band's high-pass rings for a few ms after the abrupt end)
  EXPECT_LT(rms(tuner.tunedBytes, end + 1000, tuner.tunedBytes.size()), 1e-3) << "the padding stays quiet";
}

// Runs a recording through the app's own module, as the app does.
std::vector<float> throughTheAppsModule(const std::vector<float>& recording) {
  rt::Runtime runtime;
  Tuner tuner;
  tuner.TuneByteArray(recording, {});
  runtime.advance(static_cast<uint32_t>(Tuner::blocksFor(recording.size()) + 1) * Tuner::TICK_MS);
  return tuner.tunedBytes;
}

// Power spectrum (dB, 16384 bins of 2.7 Hz) of 32768 floats from `from`, Blackman-Harris window
// (side lobes 92 dB down).
std::vector<double> spectrumDb(const std::vector<float>& v, size_t from) {
  constexpr size_t N = 32768;
  std::vector<float> x(N), re(N / 2 + 1), im(N / 2 + 1);
  for (size_t i = 0; i < N; ++i) {
    const double a = 2 * std::numbers::pi * double(i) / double(N - 1);
    const double w = 0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
    x[i] = static_cast<float>(w * v[from + i]);
  }
  autotuner::RealFft fft(N);
  fft.forward(x.data(), re.data(), im.data());
  std::vector<double> db(N / 2 + 1);
  for (size_t k = 0; k < db.size(); ++k) db[k] = 10 * std::log10(double(re[k]) * re[k] + double(im[k]) * im[k] + 1e-30);
  return db;
}

TEST(TunerWithModuleTest, ToneSweepComesBackWithoutAliasOrImage) {
  // Tones above the voice's range (the module moves lower ones to a note): below the module's Nyquist
  // frequency (images would appear at 22,050 - f), near it, and above it (aliases would fold to 22,050 - f).
  for (const double hz : {5000.0, 7000.0, 9000.0, 10000.0, 11500.0, 13000.0, 15000.0, 19000.0, 21000.0}) {
    SCOPED_TRACE(testing::Message() << hz << " Hz");
    const std::vector<float> tone = tones(44100, {{hz, 0.5}});
    const std::vector<float> out = throughTheAppsModule(tone);
    const std::vector<double> db = spectrumDb(out, 6000);
    const double binHz = 44100.0 / 32768;
    double toneDb = -300, other = -300, otherHz = 0;
    for (size_t k = 1; k < db.size(); ++k) {
      const double f = double(k) * binHz;
      if (std::abs(f - hz) < 60) {
        toneDb = std::max(toneDb, db[k]);
      } else if (db[k] > other) {
        other = db[k];
        otherHz = f;
      }
    }
    EXPECT_GT(toneDb, spectrumDb(tone, 6000)[static_cast<size_t>(std::lround(hz / binHz))] - 3) << "the tone itself came back weaker";
    EXPECT_LT(other - toneDb, -60) << "strongest other component at " << otherHz << " Hz";
  }
}

TEST(TunerWithModuleTest, MainsHumUnderTheVoiceLeavesItsNotes) {
  // A man's melody (110 to 147 Hz, and the lowest voices from 85 Hz) with mains hum and its harmonics
  // 6 dB under it: aubio hears the same notes in the robot's voice as without the hum.
  for (const double mains : {50.0, 60.0}) {
    for (const double low : {110.0, 85.0}) {
      SCOPED_TRACE(testing::Message() << mains << " Hz hum, voice from " << low << " Hz");
      const double notes[] = {low, low * 1.122, low * 1.19, low * 1.335};
      std::vector<float> voice(size_t(2.4 * 44100)), humming(voice.size());
      double phase = 0, sum = 0;
      for (size_t i = 0; i < voice.size(); ++i) {
        const double t = double(i) / 44100;
        phase += 2 * std::numbers::pi * notes[std::min<size_t>(3, size_t(t / 0.6))] / 44100;
        double v = 0;
        for (int h = 1; h <= 10; ++h) v += std::sin(h * phase) / h;
        voice[i] = float(0.25 * v);
        sum += double(voice[i]) * voice[i];
      }
      const double level = std::sqrt(sum / double(voice.size())) * std::pow(10, -6.0 / 20) / std::sqrt(1 + 0.25 + 0.0625) * std::sqrt(2.0);
      for (size_t i = 0; i < voice.size(); ++i) {
        const double t = double(i) / 44100, w = 2 * std::numbers::pi * mains * t;
        humming[i] = voice[i] + float(level * (std::sin(w) + 0.5 * std::sin(2 * w + 0.3) + 0.25 * std::sin(3 * w + 1.1)));
      }
      const auto clean = autotuner_test::aubioTrack(throughTheAppsModule(voice), 44100);
      const auto hummed = autotuner_test::aubioTrack(throughTheAppsModule(humming), 44100);
      int pitched = 0, same = 0;
      for (size_t k = 0; k < clean.size() && k < hummed.size(); ++k) {
        if (clean[k].hz <= 0) continue;
        ++pitched;
        if (hummed[k].hz > 0 && std::abs(12 * std::log2(hummed[k].hz / clean[k].hz)) < 1) ++same;
      }
      ASSERT_GT(pitched, 300);
      EXPECT_GE(double(same) / pitched, 0.97) << same << " of " << pitched << " frames on the same note";
    }
  }
}

}   // namespace
