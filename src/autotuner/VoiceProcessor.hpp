// VoiceProcessor: the signal path behind AutotunerModule (pitch tracking, choice of note, grain shifting).
//
// The path keeps three rings indexed by absolute sample time: the input, and the wet signal with the grain
// coverage that the overlap-add builds up ahead of the output. The output lags the input by latency() samples.
// For each synthesis mark (one output period apart) it asks the pitch track for the input period there,
// maps the detected pitch to a target (VoiceProcessor::targetPitch), takes the grain around the nearest
// analysis mark (marks one input period apart), windows it with a Hann window and adds it, resampled for the
// formant setting, centred on the synthesis mark. Where grains cover less than fully (unvoiced stretches,
// voicing edges) the delayed dry input fills the rest, so unvoiced sounds pass unchanged and voicing changes
// crossfade. Finally the output is blended with the delayed dry input by `mix`.
//
// configure allocates; setSettings and process do not.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "autotuner/MusicalScale.hpp"
#include "autotuner/PitchDetector.hpp"

namespace autotuner {

// The processing settings in their working units (AutotunerModule.hpp explains each one).
struct Settings {
  double pitchShift = 1.0;   // scale steps
  double pitchPull = 0.1;    // 0..1
  double strength = 1.0;     // 0..1
  double smoothMs = 0.0;     // ms
  double mix = 1.0;          // 0..1
  double lfoDepth = 0.1;     // scale steps, peak
  double lfoRate = 1.0;      // Hz
  bool lfoQuant = true;
  double formCorr = 0.0;      // 0..1
  double formantWarp = 0.0;   // semitones
  double fixedPitch = 1.0;    // semitones from concert_a
  double lfoShape = 0.0;      // -1 square, 0 sine, 1 triangle
  double lfoSym = 0.0;        // -1..1
  double concertA = 440.0;    // Hz
  int outputRotate = 0;       // scale steps
  MusicalScale scale;         // the key's scale
  MusicalScale outputScale;   // scale rotated by outputRotate
};

class VoiceProcessor {
 public:
  void configure(uint32_t sampleRate);   // allocates and clears every state but the settings
  void setSettings(const Settings& settings);
  void process(float* block, size_t count);

  uint32_t latency() const { return uint32_t(_latency); }
  const PitchDetector& detector() const { return _detector; }
  double lastTargetHz() const { return _lastTargetHz; }

  // The target pitch (MIDI) for a detected pitch (MIDI) with an LFO offset of lfoSteps scale steps.
  // heldDegree carries the chosen note from one call to the next (INT32_MIN for none): the note only changes
  // once the pulled pitch is clearly nearer another one, so a voice between two notes does not flutter.
  static double targetPitch(const Settings& s, double detectedMidi, double lfoSteps, int& heldDegree);
  // The same with the note chosen on choiceMidi (a steadier view of the same voice) and the correction
  // measured from detectedMidi.
  static double targetPitch(const Settings& s, double detectedMidi, double choiceMidi, double lfoSteps,
                            int& heldDegree);
  // The LFO's value in -1..1 at phase 0..1 for a shape and skew.
  static double lfoValue(double phase, double shape, double sym);

  static constexpr int NO_DEGREE = INT32_MIN;
  static constexpr double NOTE_HYSTERESIS = 0.3;   // semitones a new note must be nearer than the held one

 private:
  void synthesiseMark();
  void addGrain(double centreOut, double centreIn, double halfOut, double formantFactor, double gain);
  double nextAnalysisMark(double mark, double period) const;
  double choicePeriod(int64_t at, double periodIn) const;
  static constexpr int CHOICE_HOPS = 3;   // hops on each side whose median period chooses the note
  // The input from absolute time `from` on, in one piece (at most the ring's size of it).
  const float* inputAt(int64_t from) const { return _input.data() + (size_t(from) & _mask); }

  static constexpr double MARK_SEARCH = 0.12;   // how far (share of the period) a cycle may move from the track
  static constexpr double MARK_MATCH = 0.5;     // a worse match (normalised difference) keeps the tracked period

  uint32_t _sampleRate = 0;
  int64_t _latency = 2048;
  double _grainBound = 1024;   // longest half-grain on the output side
  Settings _settings;
  PitchDetector _detector;

  static constexpr int FIXED_BITS = 32;   // fraction bits of a grain's read position
  static constexpr uint64_t FIXED_ONE = uint64_t(1) << FIXED_BITS;

  std::vector<float> _input, _wet, _cover;
  std::vector<float> _window;   // the grain being added: its window, one value per output sample
  size_t _mask = 0;
  int64_t _written = 0;   // input samples received

  double _synth = 0.0;    // next synthesis mark, on the input's time axis
  double _anchor = 0.0;   // latest analysis mark
  bool _voicedRun = false;
  int _heldDegree = NO_DEGREE;
  double _delta = 0.0;   // current shift in semitones (after the glide)
  double _lfoPhase = 0.0;
  double _mixNow = 1.0;
  double _lastTargetHz = 0.0;
};

}   // namespace autotuner
