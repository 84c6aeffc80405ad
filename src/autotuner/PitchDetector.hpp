// PitchDetector: streaming pitch tracker for speech, the ears of the autotuner.
//
// Samples are pushed as they come; every HOP samples (at the given rate) the detector analyses the most recent
// stretch and appends one Estimate to its track. An analysis low-passes and decimates the signal to about
// 11 kHz (a windowed-sinc FIR evaluated only at the kept samples), computes the normalised difference function of the stretch with one FFT and one
// inverse FFT of its autocorrelation (aperiodicity = difference / energy of the two stretches compared, 0 for
// a perfectly periodic signal, 1 for noise), picks the first clear dip (with a bias towards the previous period, which
// keeps the track from jumping an octave on one weak frame), refines the period on the full-rate signal, and
// decides voicing with hysteresis: a frame becomes voiced below a lower aperiodicity than the one it needs to
// stay voiced. A three-frame median then removes lone outliers from the periods one frame later.
//
//   PitchDetector detector;
//   detector.configure(44100);
//   detector.push(samples, count);
//   const PitchDetector::Estimate* e = detector.at(time);   // the analysis nearest to an absolute sample time
//
// configure allocates; push and the queries do not.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "autotuner/RealFft.hpp"

namespace autotuner {

class PitchDetector {
 public:
  static constexpr double MIN_HZ = 70.0;
  static constexpr double MAX_HZ = 2100.0;
  static constexpr double SILENCE_DB = -65.0;          // stretches quieter than this (RMS, dBFS) are unvoiced
  static constexpr double VOICED_ENTER = 0.35;         // aperiodicity below which an unvoiced track turns voiced
  static constexpr double VOICED_STAY = 0.6;           // aperiodicity below which a voiced track stays voiced
  static constexpr double OCTAVE_BIAS = 0.25;          // how much worse the dip near the previous period may be
  static constexpr double SUBHARMONIC_MARGIN = 0.15;   // how much worse a dip at half the period may be
  static constexpr int FULL_SEARCH_EVERY = 16;         // while voiced, the analyses between full searches follow
  static constexpr size_t PUSH_PIECE = 1024;           // samples written to the ring at a time

  struct Estimate {
    int64_t centre = 0;          // absolute sample time the analysis is centred on
    double period = 0.0;         // in samples at the configured rate; 0 when unvoiced
    double aperiodicity = 1.0;   // the normalised difference at the chosen period (0 perfectly periodic)
    double levelDb = -200.0;     // RMS of the stretch
    bool voiced = false;
  };

  PitchDetector();
  ~PitchDetector();

  void configure(uint32_t sampleRate);   // clears the track
  void reset();                          // clears the track and the signal history, keeps the rate

  void push(const float* samples, size_t count);

  uint32_t sampleRate() const { return _sampleRate; }
  int hop() const { return _hop; }                 // samples between analyses
  int lookBehind() const { return _lookBehind; }   // how far an analysis' centre lies behind its newest sample
  int64_t samplesPushed() const { return _pushed; }

  size_t trackSize() const;                         // analyses kept (the newest ones)
  const Estimate& track(size_t fromNewest) const;   // 0 is the newest
  const Estimate* latest() const;                   // nullptr before the first analysis
  // The analysis whose centre is nearest to time; nullptr if none is kept.
  const Estimate* at(int64_t time) const;
  // Period at time, interpolated between the two analyses around it when both are voiced; 0 when unvoiced.
  double periodAt(int64_t time) const;

 private:
  void analyse();                                      // the full search for the period
  void follow();                                       // a voiced period followed from the previous one
  void record(const Estimate& e);                      // appends to the track and tidies the one before
  double refinePeriod(double coarse, double& value);   // value: normalised difference at the result
  // The full-rate samples from absolute time `from` on, in one piece (at most the ring's size of them).
  const float* fullStretch(int64_t from) const { return _full.data() + (size_t(from) & _fullMask); }

  uint32_t _sampleRate = 0;
  int _decimation = 4;
  int _hop = 256;      // in full-rate samples
  int _window = 352;   // decimated samples per analysis
  int _fftSize = 512;
  int _minLag = 5, _maxLag = 160;   // decimated lags searched
  int _lookBehind = 0;

  std::vector<float> _lowPass;   // FIR taps of the low-pass evaluated at each decimated sample
  int _phase = 0;                // position within one decimation step
  int _sinceAnalysis = 0;
  int _sinceFullSearch = 0;   // analyses since the last full search

  std::vector<float> _decimated;   // ring of decimated samples
  size_t _decimatedMask = 0;
  int64_t _decimatedCount = 0;
  std::vector<float> _full;   // ring of full-rate samples, twice over
  size_t _fullMask = 0;
  int64_t _pushed = 0;

  std::unique_ptr<RealFft> _fft;
  std::vector<float> _frame, _re, _im, _corr, _diff, _stretch;

  static constexpr size_t TRACK_SIZE = 256;   // analyses kept (a power of two: positions wrap by a mask)
  static constexpr size_t TRACK_MASK = TRACK_SIZE - 1;
  std::vector<Estimate> _track;   // ring of analyses
  size_t _trackHead = 0;          // index of the next slot to write
  size_t _trackCount = 0;
  double _lastPeriod = 0.0;   // raw period of the previous voiced analysis, for the octave bias
  bool _lastVoiced = false;
  double _raw[2] = {0.0, 0.0};   // raw periods of the two previous analyses (0 unvoiced), for the median
};

}   // namespace autotuner
