#include "autotuner/RealFft.hpp"

#include <cassert>
#include <cmath>
#include <cstring>
#include <numbers>

namespace autotuner {

namespace {
#if defined(__GNUC__)
typedef float Float4 __attribute__((vector_size(16)));
#else
struct Float4 {
  float v[4];
  friend Float4 operator*(Float4 a, Float4 b) { return {a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}; }
  friend Float4 operator+(Float4 a, Float4 b) { return {a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}; }
  friend Float4 operator-(Float4 a, Float4 b) { return {a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]}; }
};
#endif
}   // namespace

RealFft::RealFft(size_t size) : _size(size), _half(size / 2) {
  assert(size >= 4 && (size & (size - 1)) == 0);
  _bitReverse.resize(_half);
  unsigned bits = 0;
  while ((size_t{1} << bits) < _half) ++bits;
  for (size_t i = 0; i < _half; ++i) {
    unsigned r = 0;
    for (unsigned b = 0; b < bits; ++b)
      if (i & (size_t{1} << b)) r |= 1u << (bits - 1 - b);
    _bitReverse[i] = r;
  }
  // Stage with butterflies of span h (h = 1, 2, 4, ...) uses e^(-2 pi i k / 2h) for k < h, stored at [h - 1 + k].
  _stageCos.resize(_half);
  _stageSin.resize(_half);
  _stageSinNeg.resize(_half);
  for (size_t h = 1; h < _half; h <<= 1) {
    for (size_t k = 0; k < h; ++k) {
      double a = -std::numbers::pi * double(k) / double(h);
      _stageCos[h - 1 + k] = float(std::cos(a));
      _stageSin[h - 1 + k] = float(std::sin(a));
      _stageSinNeg[h - 1 + k] = -float(std::sin(a));
    }
  }
  _splitCos.resize(_half + 1);
  _splitSin.resize(_half + 1);
  for (size_t k = 0; k <= _half; ++k) {
    double a = -2.0 * std::numbers::pi * double(k) / double(_size);
    _splitCos[k] = float(std::cos(a));
    _splitSin[k] = float(std::sin(a));
  }
  _workRe.resize(_half);
  _workIm.resize(_half);
}

// In-place iterative radix-2 transform of length _half on split real/imaginary arrays, input in natural order.
void RealFft::complexTransform(float* re, float* im, bool inverseDirection) const {
  const size_t n = _half;
  for (size_t i = 0; i < n; ++i) {
    size_t j = _bitReverse[i];
    if (j > i) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  // The first stage has only trivial twiddles.
  for (size_t a = 0; a + 1 < n; a += 2) {
    const float tr = re[a + 1], ti = im[a + 1];
    re[a + 1] = re[a] - tr;
    im[a + 1] = im[a] - ti;
    re[a] += tr;
    im[a] += ti;
  }
  for (size_t h = 2; h <= n / 2; h <<= 1) {
    const float* __restrict wc = _stageCos.data() + h - 1;
    const float* __restrict ws = (inverseDirection ? _stageSinNeg.data() : _stageSin.data()) + h - 1;
    for (size_t start = 0; start < n; start += 2 * h) {
      float* __restrict ar = re + start;
      float* __restrict ai = im + start;
      float* __restrict br = ar + h;
      float* __restrict bi = ai + h;
      size_t k = 0;
      // Four butterflies at a time with the compiler's vector types (plain scalar code where they are missing).
      for (; k + 4 <= h; k += 4) {
        Float4 wr, wi, xr, xi, yr, yi;
        std::memcpy(&wr, wc + k, 16);
        std::memcpy(&wi, ws + k, 16);
        std::memcpy(&xr, ar + k, 16);
        std::memcpy(&xi, ai + k, 16);
        std::memcpy(&yr, br + k, 16);
        std::memcpy(&yi, bi + k, 16);
        const Float4 tr = yr * wr - yi * wi;
        const Float4 ti = yr * wi + yi * wr;
        const Float4 nbr = xr - tr, nbi = xi - ti, nar = xr + tr, nai = xi + ti;
        std::memcpy(br + k, &nbr, 16);
        std::memcpy(bi + k, &nbi, 16);
        std::memcpy(ar + k, &nar, 16);
        std::memcpy(ai + k, &nai, 16);
      }
      for (; k < h; ++k) {
        const float wr = wc[k], wi = ws[k];
        const float tr = br[k] * wr - bi[k] * wi;
        const float ti = br[k] * wi + bi[k] * wr;
        br[k] = ar[k] - tr;
        bi[k] = ai[k] - ti;
        ar[k] += tr;
        ai[k] += ti;
      }
    }
  }
}

void RealFft::forward(const float* input, float* re, float* im) {
  float* zr = _workRe.data();
  float* zi = _workIm.data();
  for (size_t k = 0; k < _half; ++k) {
    zr[k] = input[2 * k];
    zi[k] = input[2 * k + 1];
  }
  complexTransform(zr, zi, false);
  // Split the packed transform into the spectra of the even and odd samples and combine them.
  re[0] = zr[0] + zi[0];
  im[0] = 0.0f;
  re[_half] = zr[0] - zi[0];
  im[_half] = 0.0f;
  for (size_t k = 1; k < _half; ++k) {
    const float ar = zr[k], ai = zi[k];
    const float br = zr[_half - k], bi = -zi[_half - k];   // conj(Z[half - k])
    const float er = 0.5f * (ar + br), ei = 0.5f * (ai + bi);
    // O = (Z[k] - conj(Z[half-k])) / 2i
    const float dr = 0.5f * (ar - br), di = 0.5f * (ai - bi);
    const float orr = di, oi = -dr;
    const float wr = _splitCos[k], wi = _splitSin[k];
    re[k] = er + (orr * wr - oi * wi);
    im[k] = ei + (orr * wi + oi * wr);
  }
}

void RealFft::inverse(const float* re, const float* im, float* output) {
  float* zr = _workRe.data();
  float* zi = _workIm.data();
  for (size_t k = 0; k < _half; ++k) {
    // X[k + half] = conj(X[half - k]) for a real signal.
    const float xr = re[k], xi = im[k];
    const float yr = re[_half - k], yi = -im[_half - k];
    const float er = xr + yr, ei = xi + yi;
    // O = (X[k] - X[k+half]) / W^k, W^k = e^(-2 pi i k / size): multiply by its conjugate.
    const float dr = xr - yr, di = xi - yi;
    const float wr = _splitCos[k], wi = -_splitSin[k];
    const float orr = dr * wr - di * wi, oi = dr * wi + di * wr;
    // Z = E + i O
    zr[k] = er - oi;
    zi[k] = ei + orr;
  }
  complexTransform(zr, zi, true);
  for (size_t k = 0; k < _half; ++k) {
    output[2 * k] = zr[k];
    output[2 * k + 1] = zi[k];
  }
}

}   // namespace autotuner
