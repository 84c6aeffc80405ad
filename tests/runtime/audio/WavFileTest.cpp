// The one WAV reader and writer: what each format writes reads back, a streamed file's unset
// data size still gives its samples, and the tools' unclamped reading keeps the peaks. Recordings
// at other rates come to 44,100 without folding or mirroring anything into the voice.
#include "runtime/audio/WavFile.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "autotuner/RealFft.hpp"

#include "support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(WavFile, EachFormatReadsBackWhatWasWritten) {
  testing_support::TempDir tmp("wav");
  const std::vector<float> samples = {0.0f, 0.5f, -0.25f, 1.5f, -1.0f, 0.125f};   // three stereo frames
  struct Case {
    const char* name;
    rt::WavFormat format;
    float tolerance;
    bool clamp;
    float peak;   // what 1.5 reads back as
  };
  // The tolerance of 1/16384 is two 16-bit steps, which leaves room for rounding and for full
  // scale reading back as 32767/32768. The float rows allow no error at all, since each of these
  // values is exact in a float32.
  const Case cases[] = {
      {"16-bit PCM", rt::WavFormat::PCM16, 1.0f / 16384, true, 1.0f},
      {"32-bit float, clamped", rt::WavFormat::FLOAT32, 0.0f, true, 1.0f},
      {"32-bit float, peaks kept", rt::WavFormat::FLOAT32, 0.0f, false, 1.5f},
  };
  for (const Case& c : cases) {
    const fs::path file = tmp / "out.wav";
    rt::WavWriter w;
    ASSERT_TRUE(w.open(file, 22050, 2, c.format)) << c.name;
    // The count is in frames, not floats: 3 frames of 2 channels cover all 6 samples.
    ASSERT_TRUE(w.write(samples.data(), 3)) << c.name;
    ASSERT_TRUE(w.close()) << c.name;
    rt::WavData back;
    std::string error;
    rt::WavLimits limits;
    limits.clamp = c.clamp;
    ASSERT_TRUE(rt::readWav(file, back, &error, limits)) << c.name << ": " << error;
    EXPECT_EQ(back.rate, 22050u) << c.name;
    EXPECT_EQ(back.channels, 2) << c.name;
    ASSERT_EQ(back.samples.size(), samples.size()) << c.name;
    for (size_t i = 0; i < samples.size(); ++i) {
      // Index 3 holds 1.5, the only sample outside -1..1 and so the only one that clamping can
      // change.
      const float want = i == 3 ? c.peak : samples[i];
      EXPECT_NEAR(back.samples[i], want, c.tolerance) << c.name << " sample " << i;
    }
  }
}

TEST(WavFile, AStreamedFileWithoutItsDataSizeIsReadToTheEnd) {
  testing_support::TempDir tmp("wav");
  const fs::path file = tmp / "streamed.wav";
  const std::vector<int16_t> pcm = {1000, -1000, 2000, -2000};
  {
    rt::WavWriter w;
    ASSERT_TRUE(w.open(file, 44100, 1));
    ASSERT_TRUE(w.writePcm16(pcm.data(), pcm.size()));
    // Closing first matters: the size field is patched below, on a finished file that the writer
    // no longer touches.
    ASSERT_TRUE(w.close());
  }
  // Both values stand for a size that was not filled in. The second pass overwrites the same four
  // bytes, so the samples stay as written.
  for (uint32_t unset : {0u, 0xFFFFFFFFu}) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    // The data size sits at byte 40 of the plain PCM header: 12 bytes of RIFF header, 24 of fmt
    // chunk, then the 4-byte "data" tag.
    f.seekp(40);
    // WAV sizes are little-endian, so the lowest byte goes first whatever the host's byte order.
    const char b[4] = {static_cast<char>(unset), static_cast<char>(unset >> 8), static_cast<char>(unset >> 16),
                       static_cast<char>(unset >> 24)};
    f.write(b, 4);
    f.close();
    rt::WavData back;
    std::string error;
    ASSERT_TRUE(rt::readWav(file, back, &error)) << error;
    ASSERT_EQ(back.samples.size(), pcm.size()) << unset;
    EXPECT_NEAR(back.samples[2], 2000.0f / 32768.0f, 1e-6) << unset;
  }
}

// Power per bin of 16384 samples from `from`, Blackman-Harris window (side lobes 92 dB down).
std::vector<double> power(const std::vector<float>& v, size_t from) {
  constexpr size_t N = 16384;
  std::vector<float> x(N), re(N / 2 + 1), im(N / 2 + 1);
  for (size_t i = 0; i < N; ++i) {
    const double a = 2 * std::numbers::pi * double(i) / double(N - 1);
    x[i] = static_cast<float>((0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a)) * v[from + i]);
  }
  autotuner::RealFft fft(N);
  fft.forward(x.data(), re.data(), im.data());
  std::vector<double> p(N / 2 + 1);
  for (size_t k = 0; k < p.size(); ++k) p[k] = double(re[k]) * re[k] + double(im[k]) * im[k];
  return p;
}

rt::WavData monoAt(uint32_t rate, size_t frames, const std::function<double(size_t)>& sample) {
  rt::WavData wav;
  wav.rate = rate;
  wav.channels = 1;
  wav.samples.resize(frames);
  for (size_t i = 0; i < frames; ++i) wav.samples[i] = static_cast<float>(sample(i));
  return wav;
}

TEST(WavFile, OtherRatesComeTo44100InTimeAndAtFullLength) {
  // A 440 Hz tone at each rate lands on the same tone at 44,100, sample for sample (no delay, no
  // stretch), the file's length times the ratio.
  for (const uint32_t rate : {8000u, 11025u, 22050u, 32000u, 48000u, 96000u}) {
    SCOPED_TRACE(rate);
    const size_t frames = rate;   // one second
    const rt::WavData wav = monoAt(rate, frames, [&](size_t i) { return 0.5 * std::sin(2 * std::numbers::pi * 440 * double(i) / rate); });
    const std::vector<float> out = rt::toMono44100(wav);
    ASSERT_EQ(out.size(), 44100u);
    double worst = 0;
    for (size_t i = 2000; i < out.size() - 2000; ++i)
      worst = std::max(worst, std::abs(double(out[i]) - 0.5 * std::sin(2 * std::numbers::pi * 440 * double(i) / 44100)));
    EXPECT_LT(worst, 1e-3);
  }
}

TEST(WavFile, ALowRateRecordingGainsNothingAboveItsOwnBand) {
  // White noise at 8 kHz fills 0 to 4 kHz; an interpolator that mirrors it adds copies at 4 to 8 kHz.
  std::mt19937 random(5);
  std::normal_distribution<double> noise(0.0, 0.2);
  const rt::WavData wav = monoAt(8000, 8000, [&](size_t) { return noise(random); });
  const std::vector<double> p = power(rt::toMono44100(wav), 10000);
  const double binHz = 44100.0 / 16384;
  double total = 0, above = 0;
  for (size_t k = 0; k < p.size(); ++k) {
    total += p[k];
    if (double(k) * binHz > 4100) above += p[k];
  }
  EXPECT_LT(10 * std::log10(above / total), -50) << "content above 4 kHz, re the whole";
}

TEST(WavFile, AToneAboveTheNewNyquistFrequencyLeavesNothing) {
  // 23 kHz at 48 kHz cannot exist at 44,100: it must go, not fold to 21.1 kHz or come back as a whistle,
  // nor ring at the file's abrupt ends.
  for (const double hz : {22500.0, 23000.0}) {
    SCOPED_TRACE(hz);
    const rt::WavData wav = monoAt(48000, 48000, [&](size_t i) { return 0.9 * std::sin(2 * std::numbers::pi * hz * double(i) / 48000); });
    const std::vector<float> out = rt::toMono44100(wav);
    double sum = 0, peak = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      sum += double(out[i]) * out[i];
      peak = std::max(peak, std::abs(double(out[i])));
    }
    EXPECT_LT(20 * std::log10(peak), -60) << "peak, dBFS";
    EXPECT_LT(10 * std::log10(sum / double(out.size()) + 1e-30), -70) << "RMS, dBFS";
  }
}

}   // namespace
