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
//
// A capture that hands out converted samples on request uses pull(), which keeps what one
// request did not take for the next:
//
//   size_t n = r.pull(out, max, 1024, [&](float* raw, size_t cap) { return ring.read(raw, cap); });
#pragma once
#include <algorithm>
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

  // Writes up to `max` converted samples to `out`: first those made ready by earlier calls and
  // not yet taken, then from blocks of at most `block` input samples that `take(buffer, block)`
  // gives (it returns how many; 0 when it has none now). Returns how many were written.
  template <class Take>
  size_t pull(float* out, size_t max, size_t block, Take&& take) {
    size_t given = 0;
    while (given < max) {
      if (_readyPos < _ready.size()) {
        const size_t n = std::min(max - given, _ready.size() - _readyPos);
        std::copy_n(_ready.data() + _readyPos, n, out + given);
        given += n;
        _readyPos += n;
        continue;
      }
      _raw.resize(block);
      const size_t n = take(_raw.data(), _raw.size());
      if (n == 0) break;
      _ready.clear();
      _readyPos = 0;
      process(_raw.data(), n, _ready);
    }
    return given;
  }
  // Forgets the converted samples that pull() has not handed out yet (the stream's state stays).
  void dropReady() {
    _ready.clear();
    _readyPos = 0;
  }

 private:
  soxr* _soxr = nullptr;
  double _in, _out;
  std::vector<float> _raw, _ready;   // pull()'s scratch: input samples, and converted ones not yet taken
  size_t _readyPos = 0;
};

}   // namespace rt
