// HalfRateBands: runs the voice module at half the capture rate without folding or imaging.
//
// The module works on 22,050 samples a second (every second sample of a 44,100 capture). split()
// low-passes the capture below 11 kHz (a 149-tap linear-phase FIR, at least 79 dB down from 11,025 Hz
// on) and keeps every second sample, so nothing above the half rate's Nyquist frequency folds into
// the voice. join() adds to the capture (delayed) what the module changed in that low band: the
// module's output less the low band it was fed, brought back to the full rate through the same
// filter (zeros between the samples, doubled), so no mirror image of the voice appears above 11 kHz.
// What the module leaves alone comes out exactly as it went in, the capture's highs (hiss, the top of
// fricatives) included; a voice the module moves is moved below 10 kHz and keeps its own highs.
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
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace autotuner {

class HalfRateBands {
 public:
  static constexpr int TAPS = 149;                      // odd: linear phase, delay (TAPS - 1) / 2
  static constexpr int FILTER_DELAY = (TAPS - 1) / 2;   // full-rate floats, even: a whole module sample
  static constexpr double RUMBLE_HZ = 45;               // the low band's high-pass: below the lowest voice
  static constexpr int HUM_LINES = 6;                   // 50, 100, 150 and 60, 120, 180 Hz: mains hum and its harmonics
  static constexpr double HUM_SECONDS = 0.25;           // how fast the hum canceller follows (time constant)

  // moduleLatency: how many module samples the module's output lags its input.
  explicit HalfRateBands(uint32_t moduleLatency);

  // Full-rate floats from a capture float to the output float that answers it: both filters and
  // the module's latency (counted twice: one module sample is two floats).
  uint32_t delayFloats() const { return _delay; }

  // Low-passes n capture floats (n even) and writes their n / 2 module samples to `low`, without the
  // room's mains hum and rumble.
  void split(const float* in, size_t n, float* low);
  // Looks for mains hum in a recording before it is split (its first 2 s at most): a line is hum when
  // four stretches of the opening agree on its amplitude and phase, as a steady hum does and a voice
  // gliding through the line does not. Only the lines found are cancelled, from their measured
  // amplitude on, so the first word is already clean and a clean voice is left alone. Without it
  // (or on a recording shorter than 0.4 s) nothing is cancelled.
  void learnHum(const float* capture, size_t n);
  int humLines() const;   // how many lines learnHum found
  // Brings m module samples back to 2 m full-rate floats in `out`, the high band added back.
  void join(const float* low, size_t m, float* out);

  // The low-pass itself (TAPS coefficients summing to 1), for tests and measurements.
  static const std::array<float, TAPS>& lowPass();

 private:
  uint32_t _delay;
  // The decimator works on the capture's even and odd floats apart (its two phases): their histories
  // (PHASE_HISTORY floats each) followed by the block being split.
  static constexpr int EVEN_TAPS = (TAPS + 1) / 2, ODD_TAPS = TAPS / 2, PHASE_HISTORY = EVEN_TAPS - 1;
  std::vector<float> _xe, _xo;
  // The interpolator's window: the history (V_HISTORY samples) of the module's change, then the block
  // joined; its two phases' outputs.
  static constexpr int PHASE_TAPS = EVEN_TAPS, V_HISTORY = PHASE_TAPS - 1;
  std::vector<float> _v, _ye, _yo;
  std::vector<char> _runs;   // per run of outputs in join: whether any window in it sees a change
  // FIFOs, oldest first from their read position: the capture on its way to the output (delayFloats()
  // behind), and the low band as split, before hum and rumble were taken out (the module's latency behind).
  std::vector<float> _dry, _fed;
  size_t _dryRead = 0, _fedRead = 0;
  std::array<float, EVEN_TAPS> _evenTaps{};
  std::array<float, ODD_TAPS> _oddTaps{};
  std::array<float, PHASE_TAPS> _evenPhase{}, _oddPhase{};

  // The rumble filter on the module's samples, in double. Its recursion is worked LOOK_AHEAD samples
  // at a time from the state before them, so one sample does not wait for the one before it.
  struct HighPass {
    static constexpr int LOOK_AHEAD = 4;
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double g[LOOK_AHEAD] = {}, p[LOOK_AHEAD] = {}, q[LOOK_AHEAD] = {};
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void setHighPass(double f0, double rate);   // second-order Butterworth at f0 Hz
    void run(float* v, size_t n);               // in place
  };
  HighPass _rumble;   // at RUMBLE_HZ

  // Mains hum: an adaptive canceller of sinusoids at exactly the mains frequencies and their first
  // harmonics (LMS on a cosine and a sine per line, about 1 Hz wide). Hum holds its frequency and
  // level for seconds; a voice's harmonics glide through a line in a few ms and are hardly touched.
  struct HumLine {
    double c = 1, s = 0;     // the line's oscillator at the current module sample
    double rc = 1, rs = 0;   // its rotation per sample
    double wc = 0, ws = 0;   // the hum's amplitude on the cosine and the sine
    bool on = false;         // found by learnHum
  };
  std::array<HumLine, HUM_LINES> _lines{};
  double _mu = 0;
  bool _anyLine = false;
  double cancelHum(double x);   // one module sample in, without its hum out
  void resetOscillators();
};

}   // namespace autotuner
