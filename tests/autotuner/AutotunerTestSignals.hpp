// Test signals for the autotuner tests: voice-like tones, noise, and a pitch measurement of a result.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "autotuner/PitchDetector.hpp"

namespace autotuner_test {

// A tone with a falling series of harmonics (a rough glottal source), of amplitude about 0.5.
inline std::vector<float> voiceTone(double hz, double sampleRate, size_t count, int harmonics = 8) {
  std::vector<float> out(count);
  for (size_t i = 0; i < count; ++i) {
    double v = 0.0;
    for (int h = 1; h <= harmonics && h * hz < sampleRate / 2; ++h)
      v += std::sin(2.0 * std::numbers::pi * hz * h * double(i) / sampleRate) / h;
    out[i] = float(0.3 * v);
  }
  return out;
}

// A voice-like tone whose pitch follows hzAt(seconds), phase-continuous, with falling harmonics.
inline std::vector<float> gliding(double (*hzAt)(double), double sampleRate, size_t count, int harmonics = 6) {
  std::vector<float> out(count);
  double phase = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double hz = hzAt(double(i) / sampleRate);
    phase += 2.0 * std::numbers::pi * hz / sampleRate;
    double v = 0.0;
    for (int h = 1; h <= harmonics && h * hz < sampleRate / 2; ++h) v += std::sin(h * phase) / h;
    out[i] = float(0.3 * v);
  }
  return out;
}

inline std::vector<float> noise(size_t count, float amplitude, unsigned seed = 7) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-amplitude, amplitude);
  std::vector<float> out(count);
  for (float& v : out) v = d(rng);
  return out;
}

// Every second sample, as the app feeds the module.
inline std::vector<float> halved(const std::vector<float>& in) {
  std::vector<float> out;
  for (size_t i = 0; i < in.size(); i += 2) out.push_back(in[i]);
  return out;
}

// Median pitch in Hz of the voiced analyses of a signal from sample `from` on (0 if none is voiced), and the
// share of voiced analyses there.
struct Measured {
  double hz = 0.0;
  double voicedShare = 0.0;
};

inline Measured measurePitch(const std::vector<float>& signal, uint32_t sampleRate, size_t from) {
  autotuner::PitchDetector detector;
  detector.configure(sampleRate);
  std::vector<double> periods;
  size_t analyses = 0;
  for (size_t i = 0; i < signal.size(); i += 1024) {
    const size_t n = std::min<size_t>(1024, signal.size() - i);
    detector.push(signal.data() + i, n);
  }
  for (size_t k = 0; k < detector.trackSize(); ++k) {
    const auto& e = detector.track(k);
    if (e.centre < int64_t(from)) continue;
    ++analyses;
    if (e.voiced) periods.push_back(e.period);
  }
  Measured m;
  if (analyses) m.voicedShare = double(periods.size()) / double(analyses);
  if (!periods.empty()) {
    std::nth_element(periods.begin(), periods.begin() + long(periods.size() / 2), periods.end());
    m.hz = sampleRate / periods[periods.size() / 2];
  }
  return m;
}

inline double cents(double a, double b) { return 1200.0 * std::log2(a / b); }

}   // namespace autotuner_test
