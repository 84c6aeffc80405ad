// HalfRateBands: runs the voice module at half the capture rate without folding or imaging.
//
// The module works on 22,050 samples a second (every second sample of a 44,100 capture). split()
// low-passes the capture below 11 kHz (a 149-tap linear-phase FIR, at least 79 dB down from 11,025
// Hz on) and keeps every second sample, so nothing above the half rate's Nyquist frequency folds
// into the voice. join() brings the module's output back to the full rate through the same filter
// (zeros between the samples, doubled), so no mirror image of the voice appears above 11 kHz, and
// adds back what lies above the module's band, taken from the capture itself (the capture less its
// low band: hiss, the top of fricatives). That high band is delayed to meet the low band it was
// split from, so output and capture keep the same highs.
//
// Both filters and the module's own latency are in the stream: output float k of join() is the
// answer to capture float k - delayFloats(). Calls go in lockstep (split n floats, the module runs
// on the n / 2 samples, join them back); state carries over, so block edges leave no trace. At the
// end, feeding zeros pushes the rest of the capture out.
//
//   HalfRateBands bands(module.latencySamples());
//   bands.split(capture, 4096, block);      // 2048 module samples
//   module.writeData();                     // on the block
//   bands.join(block, 2048, out);           // 4096 floats
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace autotuner {

class HalfRateBands {
 public:
  static constexpr int TAPS = 149;                      // odd: linear phase, delay (TAPS - 1) / 2
  static constexpr int FILTER_DELAY = (TAPS - 1) / 2;   // full-rate floats, even: a whole module sample

  // moduleLatency: how many module samples the module's output lags its input.
  explicit HalfRateBands(uint32_t moduleLatency);

  // Full-rate floats from a capture float to the output float that answers it: both filters and
  // the module's latency (counted twice: one module sample is two floats).
  uint32_t delayFloats() const { return _delay; }

  // Low-passes n capture floats (n even) and writes their n / 2 module samples to `low`.
  void split(const float* in, size_t n, float* low);
  // Brings m module samples back to 2 m full-rate floats in `out`, the high band added back.
  void join(const float* low, size_t m, float* out);

  // The low-pass itself (TAPS coefficients, summing to 1), for tests and measurements.
  static const std::array<float, TAPS>& lowPass();

 private:
  uint32_t _delay;
  std::vector<float> _x;      // capture history (TAPS - 1 floats) followed by the block being split
  std::vector<float> _v;      // module output history ((TAPS - 1) / 2 samples) then the block joined
  std::vector<float> _high;   // the high band still to be added back, oldest first from _highRead
  size_t _highRead = 0;
  std::array<float, (TAPS + 1) / 2> _even{};   // the interpolation's two phases (coefficients doubled)
  std::array<float, (TAPS - 1) / 2> _odd{};
};

}   // namespace autotuner
