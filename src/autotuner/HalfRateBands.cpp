#include "autotuner/HalfRateBands.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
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
// up to 9.5 kHz, -1.7 dB at 10 kHz, at least 79 dB down from 11,025 Hz (the half rate's Nyquist) on. (81
// taps, flat to 8.7 kHz only, cost 10 % of the conversion's time less but moved a few notes of the
// voice check.)
std::array<float, HalfRateBands::PADDED_TAPS> designLowPass() {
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
  std::array<float, HalfRateBands::PADDED_TAPS> out{};   // zeros after the TAPS coefficients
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

const std::array<float, HalfRateBands::PADDED_TAPS>& HalfRateBands::lowPass() {
  static const std::array<float, PADDED_TAPS> h = designLowPass();
  return h;
}

HalfRateBands::HalfRateBands(uint32_t moduleLatency) : _delay(2 * FILTER_DELAY + 2 * moduleLatency) {
  const auto& h = lowPass();
  // Output float 2m takes the even coefficients, 2m + 1 the odd ones; doubled, since only every second
  // float of the zero-stuffed stream carries a sample.
  for (int k = 0; 2 * k < TAPS; ++k) _even[k] = 2.0f * h[2 * k];
  for (int k = 0; 2 * k + 1 < TAPS; ++k) _odd[k + 1] = 2.0f * h[2 * k + 1];
  setHighPass(RUMBLE_HZ, HALF_RATE, _rumble.b0, _rumble.b1, _rumble.b2, _rumble.a1, _rumble.a2);
  constexpr double MAINS[HUM_LINES] = {50, 100, 150, 60, 120, 180};
  for (int k = 0; k < HUM_LINES; ++k) {
    _lines[k].rc = std::cos(2 * std::numbers::pi * MAINS[k] / HALF_RATE);
    _lines[k].rs = std::sin(2 * std::numbers::pi * MAINS[k] / HALF_RATE);
  }
  // A weight moves by mu / 2 of its error a sample (the reference's power is 1/2).
  _mu = 2.0 / (HUM_SECONDS * HALF_RATE);
  _x.assign(TAPS - 1, 0.0f);
  _v.assign(V_HISTORY, 0.0f);
  _dry.assign(_delay, 0.0f);
  _fed.assign(moduleLatency, 0.0f);
}

namespace {

// The filters' inner loops over n floats (n a multiple of 8): one dot product, or two on the same window.
// On x86 processors with AVX2 and FMA (checked once, at run time) eight lanes at a time with fused
// multiply-adds, else the portable four-lane form.
using Dot1 = double (*)(const float*, const float*, int);
using Dot2 = void (*)(const float*, const float*, const float*, int, double&, double&);

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
typedef float Float8 __attribute__((vector_size(32)));

__attribute__((target("avx2,fma"))) double sum8(Float8 v) {
  return ((double(v[0]) + double(v[1])) + (double(v[2]) + double(v[3]))) +
         ((double(v[4]) + double(v[5])) + (double(v[6]) + double(v[7])));
}

__attribute__((target("avx2,fma"))) double dotAvx(const float* a, const float* x, int n) {
  Float8 s0 = {}, s1 = {};
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    Float8 a0, a1, x0, x1;
    std::memcpy(&a0, a + i, 32);
    std::memcpy(&a1, a + i + 8, 32);
    std::memcpy(&x0, x + i, 32);
    std::memcpy(&x1, x + i + 8, 32);
    s0 += a0 * x0;
    s1 += a1 * x1;
  }
  for (; i + 8 <= n; i += 8) {
    Float8 a0, x0;
    std::memcpy(&a0, a + i, 32);
    std::memcpy(&x0, x + i, 32);
    s0 += a0 * x0;
  }
  return sum8(s0 + s1);
}

__attribute__((target("avx2,fma"))) void dot2Avx(const float* a, const float* b, const float* x, int n, double& sa, double& sb) {
  Float8 s0 = {}, s1 = {};
  for (int i = 0; i + 8 <= n; i += 8) {
    Float8 a0, b0, x0;
    std::memcpy(&a0, a + i, 32);
    std::memcpy(&b0, b + i, 32);
    std::memcpy(&x0, x + i, 32);
    s0 += a0 * x0;
    s1 += b0 * x0;
  }
  sa = sum8(s0);
  sb = sum8(s1);
}

bool hasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
const Dot1 DOT = hasAvx2() ? &dotAvx : &dotProduct;
const Dot2 DOT2 = hasAvx2() ? &dot2Avx : &dotProduct2;
#else
const Dot1 DOT = &dotProduct;
const Dot2 DOT2 = &dotProduct2;
#endif

// Drops what a FIFO has handed out once that is the larger part of it (amortised, no shifting per call).
void compact(std::vector<float>& fifo, size_t& read) {
  if (read > 4096 && read * 2 > fifo.size()) {
    fifo.erase(fifo.begin(), fifo.begin() + static_cast<std::ptrdiff_t>(read));
    read = 0;
  }
}

}   // namespace

void HalfRateBands::split(const float* in, size_t n, float* low) {
  const auto& h = lowPass();
  constexpr size_t HISTORY = TAPS - 1;
  // The last window reaches PADDED_TAPS - 1 floats on: zeros past the block (the history is
  // exactly TAPS - 1 floats here, so the floats resize adds are zeros).
  _x.resize(HISTORY + n + (PADDED_TAPS - TAPS));
  const size_t dryStart = _dry.size();
  _dry.resize(dryStart + n);
  for (size_t i = 0; i < n; ++i) {
    const float v = std::isfinite(in[i]) ? in[i] : 0.0f;
    _x[HISTORY + i] = v;
    _dry[dryStart + i] = v;
  }
  const size_t fedStart = _fed.size();
  _fed.resize(fedStart + n / 2);
  // Only the kept samples are filtered.
  for (size_t i = 0; i < n; i += 2) {
    const float lp = static_cast<float>(DOT(h.data(), _x.data() + i, PADDED_TAPS));
    _fed[fedStart + i / 2] = lp;
    low[i / 2] = static_cast<float>(_rumble.run(cancelHum(lp)));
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
  const size_t history = V_HISTORY;
  // The window of the last sample reaches PHASE_TAPS - 1 samples on: zeros past the block (the
  // history is exactly V_HISTORY samples here, so the samples resize adds are zeros).
  _v.resize(history + m + PHASE_TAPS);
  for (size_t i = 0; i < m; ++i) {
    // The module's change: its output less what it was fed that long ago (0 where it passed it through).
    const float fed = _fedRead < _fed.size() ? _fed[_fedRead] : 0.0f;
    _fedRead = std::min(_fed.size(), _fedRead + 1);
    _v[history + i] = (std::isfinite(low[i]) ? low[i] : 0.0f) - fed;
  }
  // Where the change is exactly 0 over a whole window (digital silence: the zero padding, the
  // flush at the end) there is nothing to filter. `last` is the newest sample with a change up to
  // the window's last tap, or -1.
  long last = -1;
  for (size_t j = 0; j < history; ++j)
    if (_v[j] != 0.0f) last = long(j);
  for (size_t i = 0; i < m; ++i) {
    if (_v[i + history] != 0.0f) last = long(i + history);
    double even = 0, odd = 0;
    if (last >= long(i)) DOT2(_even.data(), _odd.data(), _v.data() + i, PHASE_TAPS, even, odd);
    // The capture holds at least the delay's worth; a join that outruns its splits gets silence.
    const float d0 = _dryRead < _dry.size() ? _dry[_dryRead] : 0.0f;
    const float d1 = _dryRead + 1 < _dry.size() ? _dry[_dryRead + 1] : 0.0f;
    _dryRead = std::min(_dry.size(), _dryRead + 2);
    out[2 * i] = d0 + static_cast<float>(even);
    out[2 * i + 1] = d1 + static_cast<float>(odd);
  }
  for (size_t i = 0; i < history; ++i) _v[i] = _v[m + i];
  _v.resize(history);
  compact(_dry, _dryRead);
  compact(_fed, _fedRead);
}

}   // namespace autotuner
