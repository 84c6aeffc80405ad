#include "autotuner/HalfRateBands.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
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
  std::array<float, HalfRateBands::TAPS> out{};
  for (int i = 0; i < N; ++i) out[i] = static_cast<float>(h[i] / sum);
  // Exactly symmetric in float too, so the filter's phase is exactly linear.
  for (int i = 0; i < N / 2; ++i) out[N - 1 - i] = out[i];
  return out;
}

}   // namespace

const std::array<float, HalfRateBands::TAPS>& HalfRateBands::lowPass() {
  static const std::array<float, TAPS> h = designLowPass();
  return h;
}

HalfRateBands::HalfRateBands(uint32_t moduleLatency) : _delay(2 * FILTER_DELAY + 2 * moduleLatency) {
  const auto& h = lowPass();
  // The decimator's phases: the even taps meet the even floats, the odd taps the odd ones.
  for (int k = 0; k < EVEN_TAPS; ++k) _evenTaps[k] = h[2 * k];
  for (int k = 0; k < ODD_TAPS; ++k) _oddTaps[k] = h[2 * k + 1];
  // The interpolator's: output float 2m takes the even coefficients, 2m + 1 the odd ones (a window one
  // sample later, so a leading 0); doubled, since only every second float of the zero-stuffed stream
  // carries a sample.
  for (int k = 0; k < EVEN_TAPS; ++k) _evenPhase[k] = 2.0f * h[2 * k];
  for (int k = 0; k < ODD_TAPS; ++k) _oddPhase[k + 1] = 2.0f * h[2 * k + 1];
  _rumble.setHighPass(RUMBLE_HZ, HALF_RATE);
  constexpr double MAINS[HUM_LINES] = {50, 100, 150, 60, 120, 180};
  for (int k = 0; k < HUM_LINES; ++k) {
    _lines[k].rc = std::cos(2 * std::numbers::pi * MAINS[k] / HALF_RATE);
    _lines[k].rs = std::sin(2 * std::numbers::pi * MAINS[k] / HALF_RATE);
  }
  // A weight moves by mu / 2 of its error a sample (the reference's power is 1/2).
  _mu = 2.0 / (HUM_SECONDS * HALF_RATE);
  _xe.assign(PHASE_HISTORY, 0.0f);
  _xo.assign(PHASE_HISTORY, 0.0f);
  _v.assign(V_HISTORY, 0.0f);
  _dry.assign(_delay, 0.0f);
  _fed.assign(moduleLatency, 0.0f);
}

void HalfRateBands::HighPass::setHighPass(double f0, double rate) {
  // Second-order Butterworth.
  const double w = 2 * std::numbers::pi * f0 / rate, alpha = std::sin(w) / std::numbers::sqrt2, a0 = 1 + alpha;
  b0 = (1 + std::cos(w)) / 2 / a0;
  b1 = -(1 + std::cos(w)) / a0;
  b2 = b0;
  a1 = -2 * std::cos(w) / a0;
  a2 = (1 - alpha) / a0;
  // y[n + k] = sum_j<=k g[j] f[n + k - j] + p[k] y[n - 1] + q[k] y[n - 2], f the feed-forward part:
  // g is the recursion's impulse response, p and q its answer to the state.
  double pm1 = 1, qm1 = 0, pm2 = 0, qm2 = 1, gm1 = 0, gm2 = 0;
  for (int k = 0; k < LOOK_AHEAD; ++k) {
    g[k] = k == 0 ? 1 : -a1 * gm1 - a2 * gm2;
    p[k] = -a1 * pm1 - a2 * pm2;
    q[k] = -a1 * qm1 - a2 * qm2;
    gm2 = gm1;
    gm1 = g[k];
    pm2 = pm1;
    pm1 = p[k];
    qm2 = qm1;
    qm1 = q[k];
  }
}

namespace {

// The filters' inner loops: output-parallel FIR blocks. Each lane of a vector accumulates one output
// over all the taps (a coefficient broadcast against the window of the next lanes' outputs), so no
// output needs a horizontal sum and every tap is an independent multiply-add per lane; four vectors
// of outputs share each coefficient. On x86 processors with AVX2 and FMA (checked once, at run time)
// eight lanes with fused multiply-adds, else four (the portable vector form, plain loops without GNU
// vectors).
//
//   firPair: y[j] = sum_k<ta ca[k] xa[j + k] + sum_k<tb cb[k] xb[j + k]   (the decimator's two phases)
//   firTwo:  ya[j] = sum_k<t ca[k] x[j + k],  yb[j] = sum_k<t cb[k] x[j + k]   (the interpolator's two phases)
//
// x holds n + taps - 1 floats; nothing is read beyond that.
#if defined(__GNUC__)
#define HRB_INLINE inline __attribute__((always_inline))

// (Loads go through a reference: returning an eight-lane vector from a function not itself built for
// AVX would change the calling convention. The accumulators are named variables, not an array, so
// they stay in registers.)
template <typename V>
HRB_INLINE void loadV(V& v, const float* p) {
  std::memcpy(&v, p, sizeof v);
}

// Four vectors of outputs: s0..s3 += sum_k c[k] x[k + lane].
template <typename V>
HRB_INLINE void accumulate4(V& s0, V& s1, V& s2, V& s3, const float* c, const float* x, int taps) {
  constexpr int W = sizeof(V) / sizeof(float);
  V a0 = s0, a1 = s1, a2 = s2, a3 = s3;
  for (int k = 0; k < taps; ++k) {
    const float ck = c[k];
    V v0, v1, v2, v3;
    loadV(v0, x + k);
    loadV(v1, x + k + W);
    loadV(v2, x + k + 2 * W);
    loadV(v3, x + k + 3 * W);
    a0 += ck * v0;
    a1 += ck * v1;
    a2 += ck * v2;
    a3 += ck * v3;
  }
  s0 = a0;
  s1 = a1;
  s2 = a2;
  s3 = a3;
}

template <typename V>
HRB_INLINE void accumulate1(V& s, const float* c, const float* x, int taps) {
  V a = s;
  for (int k = 0; k < taps; ++k) {
    V v;
    loadV(v, x + k);
    a += c[k] * v;
  }
  s = a;
}

template <typename V>
HRB_INLINE void firPairKernel(const float* ca, const float* xa, int ta, const float* cb, const float* xb, int tb, float* y, int n) {
  constexpr int W = sizeof(V) / sizeof(float);
  int j = 0;
  for (; j + 4 * W <= n; j += 4 * W) {
    V s0 = {}, s1 = {}, s2 = {}, s3 = {};
    accumulate4(s0, s1, s2, s3, ca, xa + j, ta);
    accumulate4(s0, s1, s2, s3, cb, xb + j, tb);
    std::memcpy(y + j, &s0, sizeof s0);
    std::memcpy(y + j + W, &s1, sizeof s1);
    std::memcpy(y + j + 2 * W, &s2, sizeof s2);
    std::memcpy(y + j + 3 * W, &s3, sizeof s3);
  }
  for (; j + W <= n; j += W) {
    V s = {};
    accumulate1(s, ca, xa + j, ta);
    accumulate1(s, cb, xb + j, tb);
    std::memcpy(y + j, &s, sizeof s);
  }
  for (; j < n; ++j) {
    float s = 0;
    for (int k = 0; k < ta; ++k) s += ca[k] * xa[j + k];
    for (int k = 0; k < tb; ++k) s += cb[k] * xb[j + k];
    y[j] = s;
  }
}

template <typename V>
HRB_INLINE void firTwoKernel(const float* ca, const float* cb, int taps, const float* x, float* ya, float* yb, int n) {
  constexpr int W = sizeof(V) / sizeof(float);
  int j = 0;
  for (; j + 4 * W <= n; j += 4 * W) {
    V a0 = {}, a1 = {}, a2 = {}, a3 = {}, b0 = {}, b1 = {}, b2 = {}, b3 = {};
    const float* xj = x + j;
    for (int k = 0; k < taps; ++k) {
      const float ak = ca[k], bk = cb[k];
      V v0, v1, v2, v3;
      loadV(v0, xj + k);
      loadV(v1, xj + k + W);
      loadV(v2, xj + k + 2 * W);
      loadV(v3, xj + k + 3 * W);
      a0 += ak * v0;
      a1 += ak * v1;
      a2 += ak * v2;
      a3 += ak * v3;
      b0 += bk * v0;
      b1 += bk * v1;
      b2 += bk * v2;
      b3 += bk * v3;
    }
    std::memcpy(ya + j, &a0, sizeof a0);
    std::memcpy(ya + j + W, &a1, sizeof a1);
    std::memcpy(ya + j + 2 * W, &a2, sizeof a2);
    std::memcpy(ya + j + 3 * W, &a3, sizeof a3);
    std::memcpy(yb + j, &b0, sizeof b0);
    std::memcpy(yb + j + W, &b1, sizeof b1);
    std::memcpy(yb + j + 2 * W, &b2, sizeof b2);
    std::memcpy(yb + j + 3 * W, &b3, sizeof b3);
  }
  for (; j + W <= n; j += W) {
    V a = {}, b = {};
    for (int k = 0; k < taps; ++k) {
      V v;
      loadV(v, x + j + k);
      a += ca[k] * v;
      b += cb[k] * v;
    }
    std::memcpy(ya + j, &a, sizeof a);
    std::memcpy(yb + j, &b, sizeof b);
  }
  for (; j < n; ++j) {
    float a = 0, b = 0;
    for (int k = 0; k < taps; ++k) {
      a += ca[k] * x[j + k];
      b += cb[k] * x[j + k];
    }
    ya[j] = a;
    yb[j] = b;
  }
}

typedef float Float4 __attribute__((vector_size(16)));
void firPairPortable(const float* ca, const float* xa, int ta, const float* cb, const float* xb, int tb, float* y, int n) {
  firPairKernel<Float4>(ca, xa, ta, cb, xb, tb, y, n);
}
void firTwoPortable(const float* ca, const float* cb, int taps, const float* x, float* ya, float* yb, int n) {
  firTwoKernel<Float4>(ca, cb, taps, x, ya, yb, n);
}
#else
void firPairPortable(const float* ca, const float* xa, int ta, const float* cb, const float* xb, int tb, float* y, int n) {
  for (int j = 0; j < n; ++j) {
    float s = 0;
    for (int k = 0; k < ta; ++k) s += ca[k] * xa[j + k];
    for (int k = 0; k < tb; ++k) s += cb[k] * xb[j + k];
    y[j] = s;
  }
}
void firTwoPortable(const float* ca, const float* cb, int taps, const float* x, float* ya, float* yb, int n) {
  for (int j = 0; j < n; ++j) {
    float a = 0, b = 0;
    for (int k = 0; k < taps; ++k) {
      a += ca[k] * x[j + k];
      b += cb[k] * x[j + k];
    }
    ya[j] = a;
    yb[j] = b;
  }
}
#endif

using FirPair = void (*)(const float*, const float*, int, const float*, const float*, int, float*, int);
using FirTwo = void (*)(const float*, const float*, int, const float*, float*, float*, int);

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
typedef float Float8 __attribute__((vector_size(32)));
__attribute__((target("avx2,fma"))) void firPairAvx(const float* ca, const float* xa, int ta, const float* cb, const float* xb, int tb, float* y, int n) {
  firPairKernel<Float8>(ca, xa, ta, cb, xb, tb, y, n);
}
__attribute__((target("avx2,fma"))) void firTwoAvx(const float* ca, const float* cb, int taps, const float* x, float* ya, float* yb, int n) {
  firTwoKernel<Float8>(ca, cb, taps, x, ya, yb, n);
}
bool hasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
const FirPair FIR_PAIR = hasAvx2() ? &firPairAvx : &firPairPortable;
const FirTwo FIR_TWO = hasAvx2() ? &firTwoAvx : &firTwoPortable;
#else
const FirPair FIR_PAIR = &firPairPortable;
const FirTwo FIR_TWO = &firTwoPortable;
#endif

// Drops what a FIFO has handed out once that is the larger part of it (amortised, no shifting per call).
void compact(std::vector<float>& fifo, size_t& read) {
  if (read > 4096 && read * 2 > fifo.size()) {
    fifo.erase(fifo.begin(), fifo.begin() + static_cast<std::ptrdiff_t>(read));
    read = 0;
  }
}

// A sample as the filters take it: a non-finite one (a broken capture) becomes silence. Written as a
// range test, without a branch.
inline float finite(float v) { return std::fabs(v) <= std::numeric_limits<float>::max() ? v : 0.0f; }

}   // namespace

void HalfRateBands::split(const float* in, size_t n, float* low) {
  const size_t m = n / 2;
  _xe.resize(PHASE_HISTORY + m);
  _xo.resize(PHASE_HISTORY + m);
  const size_t dryStart = _dry.size();
  _dry.resize(dryStart + n);
  float* dry = _dry.data() + dryStart;
  float* even = _xe.data() + PHASE_HISTORY;
  float* odd = _xo.data() + PHASE_HISTORY;
  for (size_t i = 0; i < m; ++i) {
    const float a = finite(in[2 * i]), b = finite(in[2 * i + 1]);
    dry[2 * i] = a;
    dry[2 * i + 1] = b;
    even[i] = a;
    odd[i] = b;
  }
  // Only the kept samples are filtered: module sample i is the even taps on the even floats from 2 i
  // on plus the odd taps on the odd ones.
  const size_t fedStart = _fed.size();
  _fed.resize(fedStart + m);
  FIR_PAIR(_evenTaps.data(), _xe.data(), EVEN_TAPS, _oddTaps.data(), _xo.data(), ODD_TAPS, _fed.data() + fedStart, int(m));
  for (size_t i = 0; i < m; ++i) low[i] = static_cast<float>(cancelHum(_fed[fedStart + i]));
  _rumble.run(low, m);
  // Keep the newest floats of each phase for the next block.
  std::copy(_xe.end() - PHASE_HISTORY, _xe.end(), _xe.begin());
  std::copy(_xo.end() - PHASE_HISTORY, _xo.end(), _xo.begin());
  _xe.resize(PHASE_HISTORY);
  _xo.resize(PHASE_HISTORY);
}

void HalfRateBands::HighPass::run(float* v, size_t n) {
  static_assert(LOOK_AHEAD == 4, "the block below is written out for four samples");
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const double x0 = v[i], xa = v[i + 1], xb = v[i + 2], xc = v[i + 3];
    const double f0 = b0 * x0 + b1 * x1 + b2 * x2, f1 = b0 * xa + b1 * x0 + b2 * x1;
    const double f2 = b0 * xb + b1 * xa + b2 * x0, f3 = b0 * xc + b1 * xb + b2 * xa;
    x2 = xb;
    x1 = xc;
    // The feed-forward sums first, the state last: only the last multiply-adds wait for the block before.
    const double u0 = f0, u1 = f1 + g[1] * f0, u2 = f2 + g[1] * f1 + g[2] * f0, u3 = f3 + g[1] * f2 + g[2] * f1 + g[3] * f0;
    const double y0 = u0 + (p[0] * y1 + q[0] * y2), ya = u1 + (p[1] * y1 + q[1] * y2);
    const double yb = u2 + (p[2] * y1 + q[2] * y2), yc = u3 + (p[3] * y1 + q[3] * y2);
    y1 = yc;
    y2 = yb;
    v[i] = static_cast<float>(y0);
    v[i + 1] = static_cast<float>(ya);
    v[i + 2] = static_cast<float>(yb);
    v[i + 3] = static_cast<float>(yc);
  }
  for (; i < n; ++i) {
    const double x = v[i];
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    v[i] = static_cast<float>(y);
  }
  // A state decaying in silence would become subnormal, which costs a hundred times the arithmetic;
  // over one block it falls by far less than from here to there.
  for (double* z : {&x1, &x2, &y1, &y2})
    if (std::fabs(*z) < 1e-30) *z = 0;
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
  constexpr size_t RUN = 32;   // windows are judged in runs of this many outputs
  _v.resize(V_HISTORY + m);
  _ye.resize(m);
  _yo.resize(m);
  _runs.resize((m + RUN - 1) / RUN);
  // Where the change is exactly 0 over a whole window (digital silence, a stretch the module passed
  // through, the flush at the end) there is nothing to filter: runs of windows that see a change are
  // filtered, the rest is 0. `last` is the newest sample with a change so far; at the end of each run
  // it is kept: the newest change up to the run's last window's end.
  long last = -1;
  for (size_t j = 0; j < V_HISTORY; ++j)
    if (_v[j] != 0.0f) last = long(j);
  // The module's change: its output less what it was fed that long ago (0 where it passed it through).
  // What was fed runs short only when joins outrun their splits.
  const size_t fed = std::min(m, _fed.size() - _fedRead);
  const float* was = _fed.data() + _fedRead;
  _fedRead += fed;
  float* change = _v.data() + V_HISTORY;
  for (size_t r = 0; r < _runs.size(); ++r) {
    const size_t from = r * RUN, to = std::min(m, from + RUN);
    for (size_t i = from; i < to; ++i) {
      const float c = finite(low[i]) - (i < fed ? was[i] : 0.0f);
      change[i] = c;
      last = c != 0.0f ? long(V_HISTORY + i) : last;
    }
    _runs[r] = last >= long(from);
  }
  for (size_t r = 0; r < _runs.size();) {
    size_t e = r;
    while (e < _runs.size() && _runs[e] == _runs[r]) ++e;
    const size_t from = r * RUN, to = std::min(m, e * RUN);
    if (_runs[r]) {
      FIR_TWO(_evenPhase.data(), _oddPhase.data(), PHASE_TAPS, _v.data() + from, _ye.data() + from, _yo.data() + from, int(to - from));
    } else {
      std::fill(_ye.begin() + long(from), _ye.begin() + long(to), 0.0f);
      std::fill(_yo.begin() + long(from), _yo.begin() + long(to), 0.0f);
    }
    r = e;
  }
  // The capture holds at least the delay's worth; a join that outruns its splits gets silence.
  const size_t dry = std::min(2 * m, _dry.size() - _dryRead);
  const float* d = _dry.data() + _dryRead;
  _dryRead += dry;
  if (dry == 2 * m) {
    for (size_t i = 0; i < m; ++i) {
      out[2 * i] = d[2 * i] + _ye[i];
      out[2 * i + 1] = d[2 * i + 1] + _yo[i];
    }
  } else {
    for (size_t i = 0; i < m; ++i) {
      out[2 * i] = (2 * i < dry ? d[2 * i] : 0.0f) + _ye[i];
      out[2 * i + 1] = (2 * i + 1 < dry ? d[2 * i + 1] : 0.0f) + _yo[i];
    }
  }
  std::copy(_v.end() - V_HISTORY, _v.end(), _v.begin());
  _v.resize(V_HISTORY);
  compact(_dry, _dryRead);
  compact(_fed, _fedRead);
}

}   // namespace autotuner
