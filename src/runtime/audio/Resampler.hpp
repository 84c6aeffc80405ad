// Resampler: streaming sample-rate conversion of mono floats with a proper anti-aliasing filter.
//
// A thin owner of a libsoxr stream at its high quality (20-bit, linear phase): everything above
// the lower of the two Nyquist frequencies is filtered out before the rate changes, so nothing
// folds back into the voice. Blocks go in as they come; the filter's delay (a few ms) means the
// first samples come out a little later than they went in, and the stream carries its state from
// one block to the next, so block edges leave no trace.
//
//   Resampler r(48000, 44100);
//   std::vector<float> out;
//   r.process(block, n, out);   // appends what is ready
#pragma once
#include <cstddef>
#include <vector>

struct soxr;

namespace rt {

class Resampler {
 public:
  Resampler(double inRate, double outRate);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  bool ok() const { return _soxr != nullptr; }   // false if the library refused the rates (logged)
  double inRate() const { return _in; }
  double outRate() const { return _out; }
  // Appends to `out` the samples that `n` more input samples make ready.
  void process(const float* in, size_t n, std::vector<float>& out);
  void reset();   // forgets the stream: ready for a fresh signal

 private:
  soxr* _soxr = nullptr;
  double _in, _out;
};

}   // namespace rt
