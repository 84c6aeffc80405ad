// AutotunerModule: the pitch-correction module that turns a child's words into the robot's voice.
//
// Pure DSP, standard library only. One instance serves one run: it is created with its working memory
// (a byte buffer), asked for a sample block in that memory, given its sixteen processing settings, then fed
// one block at a time; each writeData processes the block in place. Its state (pitch track, grains, LFO,
// delay lines) carries from one block to the next, so blocks must come in order on the same instance.
//
//   AutotunerModule module;
//   std::vector<uint8_t>& memory = module.memory();            // fixed size, never moves
//   uint32_t offset = module.initByteArray(2048, 44100);
//   module.setSettings(1, "C", 0.1, 1, 0, 1, 0.1, 1, 1, 0, 0, 1, 0, 0, 440, 0);
//   for (each block) {
//     std::memcpy(memory.data() + offset, in, 2048 * sizeof(float));    // floats in the machine's byte order
//     module.writeData();
//     std::memcpy(out, memory.data() + offset, 2048 * sizeof(float));
//   }
//   module.clearByteArray();
//
// What it does to a block: it tracks the pitch (a normalised-difference detector computed with FFTs on a
// decimated copy, with a voicing decision and hysteresis against octave jumps), works out a target pitch on a
// musical scale, and moves the voiced parts to it with pitch-synchronous overlap-add; unvoiced sounds and
// silence pass through unchanged. The output lags the input by latencySamples() samples; the dry path of `mix`
// is delayed by the same amount so the two line up. writeData allocates nothing and takes no lock.
//
// Rates: every time and frequency below is counted in samples of the rate given to initByteArray. The app tells
// the module 44100 but feeds it every second sample of a 44,100 capture, so to the module a voice sounds one
// octave higher than it is (a child's 250 to 450 Hz shows as 500 to 900 Hz) and an LFO of 1 Hz runs at 0.5 Hz
// of real time. Octaves do not change pitch classes, so the scale logic is the same either way. The detector
// accepts 70 to 2100 Hz, which covers real voices of 80 to 1000 Hz at either rate.
//
// The sixteen settings, in setSettings' order (pitch positions are in semitones; "scale steps" count notes of
// the scale, so in C major one step up from E is F and from F is G):
//    1 pitchShift     scale steps, any real (app: 1). The corrected note is moved by this many steps of the
//                     output scale; a fraction lands between two neighbouring notes.
//    2 key            text naming the scale (app: "C"). A tonic "C", "C#", "Db", ... "B" (letters in either
//                     case; '#' or 's' sharp, 'b' flat), optionally followed by a mode: nothing, "maj" or
//                     "major" for major; "m", "min" or "minor" for natural minor; "harm" or "harmonic" for
//                     harmonic minor; "pent" or "pentatonic" for the major pentatonic; "blues" for the blues
//                     scale. "chromatic" (or "chrom") is all twelve notes. Spaces are ignored. An unknown text
//                     falls back to C major (unknownKey() tells so).
//    3 pitchPull      0..1, fraction (app: 0.1). Before the detected pitch is snapped to the scale it is pulled
//                     this far towards fixed_pitch (0 leaves it, 1 puts it on fixed_pitch), which makes the
//                     choice of note lean towards that pitch. It never moves the output off the scale.
//    4 strength       0..1 (app: 1). Share of the snap applied: 1 lands exactly on the note, 0 keeps the
//                     voice's own pitch (the shift of pitchShift and the LFO still apply).
//    5 smooth         milliseconds >= 0 (app: 0). Time constant of the glide of the correction; 0 is
//                     instant, 50 makes notes slide audibly.
//    6 mix            0..1 (app: 1). 0 gives the dry input (delayed by latencySamples()), 1 the processed
//                     voice only.
//    7 lfo_depth      scale steps, peak, >= 0 (app: 0.1). Depth of the pitch LFO added to the shift.
//    8 lfo_rate       Hz >= 0 (app: 1). Rate of the LFO.
//    9 lfo_quant      0 or 1 (app: 1); >= 0.5 counts as 1. With 1 the LFO's offset is rounded to whole
//                     scale steps, so the voice stays on notes of the scale (the app's 0.1 steps round to 0);
//                     with 0 it sweeps freely between them.
//   10 form_corr      0..1 (app: 0). 1 keeps the formants (the vowel colour) where they are while the pitch
//                     moves; 0 lets them move with the pitch, as a sped-up tape would; values between blend.
//   11 formant_warp   semitones, -12..12 (app: 0). Moves the formants up (positive) or down on top of that.
//   12 fixed_pitch    semitones from concert_a, any real (app: 1, the B flat above A).
//   13 lfo_shape      -1..1 (app: 0). -1 square, 0 sine, 1 triangle; values between blend the two neighbours.
//   14 lfo_sym        -1..1 (app: 0). Skew of the LFO: the rising part takes (1 + lfo_sym) / 2 of a period.
//   15 concert_a      Hz > 0 (app: 440). Frequency of A above middle C, the tuning of every scale.
//   16 output_rotate  whole scale steps (app: 0; a fraction is rounded). The output scale is the key's scale
//                     with its pattern of intervals rotated by this many steps on the same tonic, so
//                     "C" with 5 sings C natural minor and with 1 C Dorian. Notes keep their degree number.
// Values outside their range are clamped; a NaN or infinite value keeps that setting's default (the app's).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace autotuner {
class VoiceProcessor;
}

class AutotunerModule {
 public:
  static constexpr uint32_t MAX_BLOCK_SAMPLES = 8192;   // largest block initByteArray reserves
  static constexpr uint32_t DEFAULT_SAMPLE_RATE = 44100;

  AutotunerModule();   // makes the module and its memory
  ~AutotunerModule();
  AutotunerModule(const AutotunerModule&) = delete;
  AutotunerModule& operator=(const AutotunerModule&) = delete;

  // The module's working memory, made at creation with room for the largest block; its size and data() never
  // change. Read and write the block through it at the offset initByteArray returned.
  std::vector<uint8_t>& memory() { return _memory; }

  // Reserves a block of numSamples floats (1..MAX_BLOCK_SAMPLES; 0 counts as 1, more is cut to the maximum)
  // and resets the processing for sampleRate (8000..192000 Hz, else 44100). Returns the block's byte offset,
  // a multiple of 16. Calling it again starts afresh.
  uint32_t initByteArray(uint32_t numSamples, uint32_t sampleRate);

  // Takes the sixteen processing settings; may be called between blocks (changes glide in, no click).
  void setSettings(double pitchShift, std::string_view key, double pitchPull, double strength, double smooth,
                   double mix, double lfo_depth, double lfo_rate, double lfo_quant, double form_corr,
                   double formant_warp, double fixed_pitch, double lfo_shape, double lfo_sym, double concert_a,
                   double output_rotate);

  // Processes the block in place. Does nothing before initByteArray or after clearByteArray.
  void writeData();

  // Releases the block; writeData does nothing until the next initByteArray.
  void clearByteArray();

  // ---- for tools and tests
  uint32_t blockOffset() const { return _blockOffset; }
  uint32_t blockSamples() const { return _blockSamples; }   // 0 while no block is reserved
  uint32_t sampleRate() const { return _sampleRate; }
  uint32_t latencySamples() const;                  // how far the output lags the input
  bool unknownKey() const { return _unknownKey; }   // the last key text was not understood
  double lastPitchHz() const;                       // pitch of the latest analysis; 0 when unvoiced
  bool lastVoiced() const;                          // voicing decision of the latest analysis
  double lastTargetHz() const;                      // pitch the shifter aims at now; 0 when unvoiced

 private:
  std::vector<uint8_t> _memory;
  std::unique_ptr<autotuner::VoiceProcessor> _processor;
  uint32_t _blockOffset = 0;
  uint32_t _blockSamples = 0;
  uint32_t _sampleRate = DEFAULT_SAMPLE_RATE;
  bool _unknownKey = false;
};
