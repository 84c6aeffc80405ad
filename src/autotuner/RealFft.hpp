// RealFft: a small radix-2 FFT for real signals of a fixed power-of-two length, used by the pitch detector.
//
// The length and every table are fixed at construction; forward and inverse allocate nothing, so they may be
// called from writeData. The spectrum of a length-N signal is kept as N/2 + 1 bins (re, im), bin 0 and bin N/2
// having a zero imaginary part. The inverse does not scale: inverse(forward(x)) gives N * x.
//
//   RealFft fft(512);
//   fft.forward(signal, re, im);     // signal: 512 floats; re, im: 257 floats each
//   fft.inverse(re, im, signal);
#pragma once
#include <cstddef>
#include <vector>

namespace autotuner {

class RealFft {
 public:
  explicit RealFft(size_t size);   // size: a power of two, at least 4

  size_t size() const { return _size; }
  size_t bins() const { return _size / 2 + 1; }

  void forward(const float* input, float* re, float* im);
  void inverse(const float* re, const float* im, float* output);

 private:
  void complexTransform(float* re, float* im, bool inverseDirection) const;

  size_t _size;
  size_t _half;                                            // length of the complex transform inside
  std::vector<unsigned> _bitReverse;                       // permutation of the half-length transform
  std::vector<float> _stageCos, _stageSin, _stageSinNeg;   // twiddles of every stage, one after another
  std::vector<float> _splitCos, _splitSin;                 // e^(-2 pi i k / size) for k <= half
  std::vector<float> _workRe, _workIm;
};

}   // namespace autotuner
