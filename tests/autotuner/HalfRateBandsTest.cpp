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

}   // namespace
