#include "autotuner/HalfRateBands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double RATE = 44100;

// A low man's voice-like melody: four notes of 0.6 s (110 to 147 Hz), falling harmonics.
std::vector<float> melody(double scale = 1.0) {
  const double notes[] = {110, 123.5, 131, 147};
  std::vector<float> out(size_t(2.4 * RATE));
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double hz = scale * notes[std::min<size_t>(3, size_t(double(i) / RATE / 0.6))];
    phase += 2 * std::numbers::pi * hz / RATE;
    double v = 0;
    for (int h = 1; h <= 10; ++h) v += std::sin(h * phase) / h;
    out[i] = float(0.25 * v);
  }
  return out;
}

double rms(const std::vector<float>& v) {
  double sum = 0;
  for (float f : v) sum += double(f) * f;
  return std::sqrt(sum / double(v.size()));
}

// Mains hum: the line and its second and third harmonics (half and a quarter as strong), `db` under `level`.
std::vector<float> hum(size_t n, double mains, double level, double db) {
  std::vector<float> out(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / RATE;
    out[i] = float(std::sin(2 * std::numbers::pi * mains * t) + 0.5 * std::sin(2 * std::numbers::pi * 2 * mains * t + 0.3) +
                   0.25 * std::sin(2 * std::numbers::pi * 3 * mains * t + 1.1));
  }
  const double gain = level * std::pow(10, db / 20) / rms(out);
  for (float& f : out) f = float(f * gain);
  return out;
}

// Amplitude of `hz` in v from `from` on, at `rate`.
double amplitudeAt(const std::vector<float>& v, size_t from, double hz, double rate) {
  double c = 0, s = 0;
  for (size_t i = from; i < v.size(); ++i) {
    c += v[i] * std::cos(2 * std::numbers::pi * hz * double(i) / rate);
    s += v[i] * std::sin(2 * std::numbers::pi * hz * double(i) / rate);
  }
  return 2 * std::hypot(c, s) / double(v.size() - from);
}

// The low band the module would be fed, split in the app's blocks of 4096 floats after learning the hum.
std::vector<float> lowBand(const std::vector<float>& capture, int* lines = nullptr) {
  autotuner::HalfRateBands bands(2048);
  bands.learnHum(capture.data(), capture.size());
  if (lines) *lines = bands.humLines();
  std::vector<float> padded = capture, low(capture.size() / 2 + 2048);
  padded.resize((capture.size() / 4096 + 1) * 4096, 0.0f);
  low.resize(padded.size() / 2);
  for (size_t at = 0; at < padded.size(); at += 4096) bands.split(padded.data() + at, 4096, low.data() + at / 2);
  return low;
}

TEST(HalfRateBands, MainsHumUnderAVoiceIsTakenOutOfTheLowBand) {
  struct Case {
    double mains, db, scale;
  };
  // 50 and 60 Hz with their harmonics, 4 and 10 dB under a low man's voice, and under the lowest
  // voices (85 Hz and up), whose fundamental lies just above the mains line.
  const Case cases[] = {{50, -4, 1.0}, {60, -4, 1.0}, {50, -10, 1.0}, {60, -6, 0.77}, {50, -6, 0.77}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mains << " Hz hum " << c.db << " dB, voice from " << 110 * c.scale << " Hz");
    const std::vector<float> voice = melody(c.scale);
    const std::vector<float> h = hum(voice.size(), c.mains, rms(voice), c.db);
    std::vector<float> mixed(voice.size());
    for (size_t i = 0; i < voice.size(); ++i) mixed[i] = voice[i] + h[i];
    int lines = 0;
    const std::vector<float> low = lowBand(mixed, &lines), clean = lowBand(voice);
    EXPECT_GE(lines, 2);
    // What the hum leaves in the low band: the low band less that of the clean voice. From the first
    // word on (after the filters' first 10 ms), the mains line itself at least 30 dB down; the harmonics,
    // which a voice may cross or hold, are taken out where they stand out from it, so the whole hum and
    // what the canceller takes from the voice stay at least 6 dB under the hum that came in.
    const size_t from = 220;
    std::vector<float> left(low.size());
    for (size_t m = 0; m < low.size(); ++m) left[m] = m < from ? 0.0f : low[m] - clean[m];
    EXPECT_LT(amplitudeAt(left, from, c.mains, 22050), 0.03 * amplitudeAt(h, 2 * from, c.mains, RATE));
    EXPECT_LT(rms(left), 0.5 * rms(h));
  }
}

TEST(HalfRateBands, AVoiceWithoutHumIsLeftAlone) {
  // Voices whose harmonics pass through the mains lines (a man from 110 Hz, one from 85 Hz, a child's
  // 300 Hz): no line is taken for hum, and the low band is the voice.
  for (const double scale : {1.0, 0.77, 2.7}) {
    SCOPED_TRACE(scale);
    const std::vector<float> voice = melody(scale);
    int lines = -1;
    const std::vector<float> low = lowBand(voice, &lines);
    EXPECT_EQ(lines, 0);
    std::vector<float> decimated(voice.size() / 2);
    for (size_t m = 0; m < decimated.size(); ++m) decimated[m] = voice[2 * m];
    EXPECT_NEAR(20 * std::log10(rms(low) / rms(decimated)), 0.0, 0.3);
  }
  // Too short to tell hum from a voice: nothing is cancelled.
  const std::vector<float> h = hum(size_t(0.3 * RATE), 50, 0.1, 0);
  int lines = -1;
  lowBand(h, &lines);
  EXPECT_EQ(lines, 0);
}

// A stand-in for the module that changes everything it hears (halves it) with no latency, so the
// interpolator runs wherever the capture is not silent.
std::vector<float> halvedThroughBlocks(const std::vector<float>& capture, const std::vector<size_t>& lengths) {
  autotuner::HalfRateBands bands(0);
  std::vector<float> out(capture.size());
  std::vector<float> low;
  size_t at = 0;
  for (size_t k = 0; at < capture.size(); ++k) {
    const size_t n = std::min(lengths[k % lengths.size()], capture.size() - at);
    low.resize(n / 2);
    bands.split(capture.data() + at, n, low.data());
    for (float& f : low) f *= 0.5f;
    bands.join(low.data(), n / 2, out.data() + at);
    at += n;
  }
  return out;
}

TEST(HalfRateBands, BlockLengthsLeaveNoTrace) {
  // A voice with rumble, a stretch of digital silence (the filters are skipped there) and the voice again.
  std::vector<float> capture = melody(0.8);
  for (size_t i = 0; i < capture.size(); ++i) capture[i] += float(0.05 * std::sin(2 * std::numbers::pi * 20 * double(i) / RATE));
  std::fill(capture.begin() + 30000, capture.begin() + 42000, 0.0f);
  capture.resize(capture.size() / 2 * 2);
  const std::vector<float> reference = halvedThroughBlocks(capture, {4096});
  // Lengths that leave every kind of remainder: single module samples, tails short of a vector and of
  // four vectors, windows of change that begin and end inside a block.
  const std::vector<std::vector<size_t>> cases = {{2}, {6, 14, 62}, {64, 66, 130, 4098}, {18, 1000, 4096, 2}};
  for (const auto& lengths : cases) {
    SCOPED_TRACE(lengths.front());
    const std::vector<float> out = halvedThroughBlocks(capture, lengths);
    double worst = 0;
    size_t where = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      if (std::fabs(out[i] - reference[i]) > worst) {
        worst = std::fabs(out[i] - reference[i]);
        where = i;
      }
    }
    EXPECT_LT(worst, 1e-6) << "at float " << where;
  }
  // The halving shows: the low band comes back at half strength, less the rumble the high-pass takes.
  const size_t delay = autotuner::HalfRateBands(0).delayFloats();
  std::vector<float> in(capture.begin() + 50000, capture.end() - long(delay)), back(reference.begin() + 50000 + long(delay), reference.end());
  EXPECT_NEAR(rms(back) / rms(in), 0.5, 0.03);
}

}   // namespace
