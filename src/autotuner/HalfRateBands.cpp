#include "autotuner/HalfRateBands.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "autotuner/DotProduct.hpp"

namespace {
constexpr double HALF_RATE = 22050.0;
}

namespace autotuner {

namespace {

// The zeroth-order modified Bessel function of the first kind, by its power series (converges fast
// for the window's arguments, below 10).
double besselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 64; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
    if (term < 1e-17 * sum) break;
  }
  return sum;
}

// A windowed-sinc low-pass at 44,100: cut-off 10,250 Hz, Kaiser window with beta 7.9. Flat to 0.001 dB
// up to 9.5 kHz, -1.7 dB at 10 kHz, at least 79 dB down from 11,025 Hz (the half rate's Nyquist) on.
std::array<float, HalfRateBands::TAPS> designLowPass() {
  constexpr double RATE = 44100.0, CUTOFF = 10250.0, BETA = 7.9;
  constexpr int N = HalfRateBands::TAPS;
  const double fc = CUTOFF / RATE;
  double h[N];
  double sum = 0.0;
  for (int i = 0; i < N; ++i) {
    const double n = i - (N - 1) / 2.0;
    const double sinc = n == 0 ? 2.0 * fc : std::sin(2.0 * std::numbers::pi * fc * n) / (std::numbers::pi * n);
    const double r = 2.0 * i / (N - 1) - 1.0;
    h[i] = sinc * besselI0(BETA * std::sqrt(std::max(0.0, 1.0 - r * r))) / besselI0(BETA);
    sum += h[i];
  }
  std::array<float, N> out{};
  for (int i = 0; i < N; ++i) out[i] = static_cast<float>(h[i] / sum);
  // Exactly symmetric in float too, so the filter's phase is exactly linear.
  for (int i = 0; i < N / 2; ++i) out[N - 1 - i] = out[i];
  return out;
}

// Second-order Butterworth high-pass at f0 Hz.
void setHighPass(double f0, double rate, double& b0, double& b1, double& b2, double& a1, double& a2) {
  const double w = 2 * std::numbers::pi * f0 / rate, alpha = std::sin(w) / std::numbers::sqrt2, a0 = 1 + alpha;
  b0 = (1 + std::cos(w)) / 2 / a0;
  b1 = -(1 + std::cos(w)) / a0;
  b2 = b0;
  a1 = -2 * std::cos(w) / a0;
  a2 = (1 - alpha) / a0;
}

}   // namespace

const std::array<float, HalfRateBands::TAPS>& HalfRateBands::lowPass() {
  static const std::array<float, TAPS> h = designLowPass();
  return h;
}

HalfRateBands::HalfRateBands(uint32_t moduleLatency) : _delay(2 * FILTER_DELAY + 2 * moduleLatency) {
  const auto& h = lowPass();
  // Output float 2m takes the even coefficients, 2m + 1 the odd ones; doubled, since only every second
  // float of the zero-stuffed stream carries a sample.
  for (size_t k = 0; k < _even.size(); ++k) _even[k] = 2.0f * h[2 * k];
  for (size_t k = 0; k < _odd.size(); ++k) _odd[k] = 2.0f * h[2 * k + 1];
  setHighPass(RUMBLE_HZ, HALF_RATE, _rumble.b0, _rumble.b1, _rumble.b2, _rumble.a1, _rumble.a2);
  constexpr double MAINS[HUM_LINES] = {50, 100, 150, 60, 120, 180};
  for (int k = 0; k < HUM_LINES; ++k) {
    _lines[k].rc = std::cos(2 * std::numbers::pi * MAINS[k] / HALF_RATE);
    _lines[k].rs = std::sin(2 * std::numbers::pi * MAINS[k] / HALF_RATE);
  }
  // A weight moves by mu / 2 of its error a sample (the reference's power is 1/2).
  _mu = 2.0 / (HUM_SECONDS * HALF_RATE);
  _x.assign(TAPS - 1, 0.0f);
  _v.assign(_odd.size(), 0.0f);
  // The high band leaves the splitter already FILTER_DELAY behind the capture; it waits for the module's
  // latency and the interpolation's delay on top.
  _high.assign(FILTER_DELAY + 2 * size_t(moduleLatency), 0.0f);
}

void HalfRateBands::split(const float* in, size_t n, float* low) {
  const auto& h = lowPass();
  constexpr size_t HISTORY = TAPS - 1;
  _x.resize(HISTORY + n);
  for (size_t i = 0; i < n; ++i) _x[HISTORY + i] = std::isfinite(in[i]) ? in[i] : 0.0f;
  const size_t start = _high.size();
  _high.resize(start + n);
  for (size_t i = 0; i < n; ++i) {
    const float lp = static_cast<float>(dotProduct(h.data(), _x.data() + i, TAPS));
    if (i % 2 == 0) low[i / 2] = static_cast<float>(_rumble.run(cancelHum(lp)));
    _high[start + i] = _x[i + FILTER_DELAY] - lp;
  }
  // Keep the newest TAPS - 1 floats for the next block.
  for (size_t i = 0; i < HISTORY; ++i) _x[i] = _x[n + i];
  _x.resize(HISTORY);
}

double HalfRateBands::cancelHum(double x) {
  if (!_anyLine) return x;
  double hum = 0;
  for (const HumLine& l : _lines)
    if (l.on) hum += l.wc * l.c + l.ws * l.s;
  const double e = x - hum;
  for (HumLine& l : _lines) {
    if (l.on) {
      l.wc += _mu * e * l.c;
      l.ws += _mu * e * l.s;
    }
    const double c = l.c * l.rc - l.s * l.rs;
    l.s = l.s * l.rc + l.c * l.rs;
    l.c = c;
  }
  return e;
}

void HalfRateBands::resetOscillators() {
  for (HumLine& l : _lines) {
    l.c = 1;
    l.s = 0;
  }
}

int HalfRateBands::humLines() const {
  int n = 0;
  for (const HumLine& l : _lines) n += l.on ? 1 : 0;
  return n;
}

void HalfRateBands::learnHum(const float* capture, size_t n) {
  // Module sample m of the split holds the capture around float 2 m - FILTER_DELAY: so does the learning
  // (a pair's mean is low-pass enough for lines at 50 to 180 Hz).
  constexpr size_t LAG = FILTER_DELAY / 2;
  constexpr int STRETCHES = 6;
  const size_t pairs = std::min<size_t>(n, size_t(2 * 44100)) / 2;
  if (pairs < size_t(0.4 * HALF_RATE)) return;
  const size_t length = pairs / STRETCHES;
  double wc[HUM_LINES][STRETCHES] = {}, ws[HUM_LINES][STRETCHES] = {};
  resetOscillators();
  for (size_t m = 0; m < LAG + STRETCHES * length; ++m) {
    double x = 0;
    if (m >= LAG) {
      const float a = capture[2 * (m - LAG)], b = capture[2 * (m - LAG) + 1];
      if (std::isfinite(a) && std::isfinite(b)) x = 0.5 * (double(a) + b);
    }
    const size_t j = m < LAG ? 0 : (m - LAG) / length;
    for (int k = 0; k < HUM_LINES; ++k) {
      HumLine& l = _lines[k];
      if (m >= LAG) {
        wc[k][j] += x * l.c;
        ws[k][j] += x * l.s;
      }
      const double c = l.c * l.rc - l.s * l.rs;
      l.s = l.s * l.rc + l.c * l.rs;
      l.c = c;
    }
  }
  resetOscillators();
  _anyLine = false;
  for (int k = 0; k < HUM_LINES; ++k) {
    double mc = 0, ms = 0;
    for (int j = 0; j < STRETCHES; ++j) {
      wc[k][j] *= 2.0 / double(length);
      ws[k][j] *= 2.0 / double(length);
      mc += wc[k][j] / STRETCHES;
      ms += ws[k][j] / STRETCHES;
    }
    double spread = 0;
    for (int j = 0; j < STRETCHES; ++j) spread += ((wc[k][j] - mc) * (wc[k][j] - mc) + (ws[k][j] - ms) * (ws[k][j] - ms)) / STRETCHES;
    const double amplitude2 = mc * mc + ms * ms;
    HumLine& l = _lines[k];
    // Steady (the stretches' spread well under the amplitude) and above the faintest the ear would notice.
    l.on = amplitude2 > 1.5 * spread && amplitude2 > 1e-8;
    l.wc = l.on ? mc : 0;
    l.ws = l.on ? ms : 0;
    _anyLine = _anyLine || l.on;
  }
}

void HalfRateBands::join(const float* low, size_t m, float* out) {
  const size_t history = _odd.size();
  _v.resize(history + m);
  for (size_t i = 0; i < m; ++i) _v[history + i] = std::isfinite(low[i]) ? low[i] : 0.0f;
  for (size_t i = 0; i < m; ++i) {
    const float even = static_cast<float>(dotProduct(_even.data(), _v.data() + i, int(_even.size())));
    const float odd = static_cast<float>(dotProduct(_odd.data(), _v.data() + i + 1, int(_odd.size())));
    // The high band holds at least the delay's worth; a join that outruns its splits gets silence.
    const float h0 = _highRead < _high.size() ? _high[_highRead] : 0.0f;
    const float h1 = _highRead + 1 < _high.size() ? _high[_highRead + 1] : 0.0f;
    _highRead = std::min(_high.size(), _highRead + 2);
    out[2 * i] = even + h0;
    out[2 * i + 1] = odd + h1;
  }
  for (size_t i = 0; i < history; ++i) _v[i] = _v[m + i];
  _v.resize(history);
  // Drop what has been added back once it is the larger part of the buffer (amortised, no shifting per call).
  if (_highRead > 4096 && _highRead * 2 > _high.size()) {
    _high.erase(_high.begin(), _high.begin() + static_cast<std::ptrdiff_t>(_highRead));
    _highRead = 0;
  }
}

}   // namespace autotuner
