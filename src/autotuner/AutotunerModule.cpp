#include "autotuner/AutotunerModule.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "autotuner/VoiceProcessor.hpp"

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#define AUTOTUNER_HAS_MXCSR 1
#endif

namespace {

constexpr uint32_t BLOCK_OFFSET = 64;   // the block starts past a small reserved head, 16-byte aligned

// Flushes denormal floats to zero for as long as it lives (on x86: flush-to-zero and denormals-are-zero).
class DenormalGuard {
 public:
  DenormalGuard() {
#ifdef AUTOTUNER_HAS_MXCSR
    _saved = _mm_getcsr();
    _mm_setcsr(_saved | 0x8040u);
#endif
  }
  ~DenormalGuard() {
#ifdef AUTOTUNER_HAS_MXCSR
    _mm_setcsr(_saved);
#endif
  }
  DenormalGuard(const DenormalGuard&) = delete;
  DenormalGuard& operator=(const DenormalGuard&) = delete;

 private:
  unsigned _saved = 0;
};

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

double clampedOr(double value, double low, double high, double fallback) {
  return std::clamp(finiteOr(value, fallback), low, high);
}

}   // namespace

AutotunerModule::AutotunerModule()
    : _memory(BLOCK_OFFSET + MAX_BLOCK_SAMPLES * sizeof(float), 0),
      _processor(std::make_unique<autotuner::VoiceProcessor>()) {}

AutotunerModule::~AutotunerModule() = default;

uint32_t AutotunerModule::initByteArray(uint32_t numSamples, uint32_t sampleRate) {
  _blockSamples = std::clamp<uint32_t>(numSamples, 1, MAX_BLOCK_SAMPLES);
  _sampleRate = (sampleRate >= 8000 && sampleRate <= 192000) ? sampleRate : DEFAULT_SAMPLE_RATE;
  _blockOffset = BLOCK_OFFSET;
  std::fill(_memory.begin(), _memory.end(), uint8_t{0});
  _processor->configure(_sampleRate);   // keeps the settings last given
  return _blockOffset;
}

void AutotunerModule::setSettings(double pitchShift, std::string_view key, double pitchPull, double strength,
                                  double smooth, double mix, double lfo_depth, double lfo_rate, double lfo_quant,
                                  double form_corr, double formant_warp, double fixed_pitch, double lfo_shape,
                                  double lfo_sym, double concert_a, double output_rotate) {
  autotuner::Settings s;   // its defaults are the app's values, kept for any value that is not a number
  s.pitchShift = clampedOr(pitchShift, -24.0, 24.0, s.pitchShift);
  s.pitchPull = clampedOr(pitchPull, 0.0, 1.0, s.pitchPull);
  s.strength = clampedOr(strength, 0.0, 1.0, s.strength);
  s.smoothMs = clampedOr(smooth, 0.0, 10000.0, s.smoothMs);
  s.mix = clampedOr(mix, 0.0, 1.0, s.mix);
  s.lfoDepth = clampedOr(lfo_depth, 0.0, 24.0, s.lfoDepth);
  s.lfoRate = clampedOr(lfo_rate, 0.0, 100.0, s.lfoRate);
  s.lfoQuant = finiteOr(lfo_quant, 1.0) >= 0.5;
  s.formCorr = clampedOr(form_corr, 0.0, 1.0, s.formCorr);
  s.formantWarp = clampedOr(formant_warp, -12.0, 12.0, s.formantWarp);
  s.fixedPitch = clampedOr(fixed_pitch, -60.0, 60.0, s.fixedPitch);
  s.lfoShape = clampedOr(lfo_shape, -1.0, 1.0, s.lfoShape);
  s.lfoSym = clampedOr(lfo_sym, -1.0, 1.0, s.lfoSym);
  s.concertA = clampedOr(concert_a, 200.0, 1000.0, s.concertA);
  s.outputRotate = int(std::lround(clampedOr(output_rotate, -100.0, 100.0, 0.0)));
  _unknownKey = !autotuner::MusicalScale::parse(key, s.scale);
  s.outputScale = s.scale.rotated(s.outputRotate);
  _processor->setSettings(s);
}

void AutotunerModule::writeData() {
  if (_blockSamples == 0) return;
  DenormalGuard guard;
  // The block is worked on through a float view of its bytes; memcpy keeps this free of aliasing issues and
  // the processor works in place on a copy the size of the block.
  float scratch[MAX_BLOCK_SAMPLES];
  std::memcpy(scratch, _memory.data() + _blockOffset, _blockSamples * sizeof(float));
  for (uint32_t i = 0; i < _blockSamples; ++i)
    if (!std::isfinite(scratch[i])) scratch[i] = 0.0f;   // a stray NaN must not poison the state
  _processor->process(scratch, _blockSamples);
  std::memcpy(_memory.data() + _blockOffset, scratch, _blockSamples * sizeof(float));
}

void AutotunerModule::clearByteArray() {
  if (_blockSamples == 0) return;
  std::fill(_memory.begin() + _blockOffset, _memory.begin() + _blockOffset + _blockSamples * sizeof(float),
            uint8_t{0});
  _blockSamples = 0;
}

uint32_t AutotunerModule::latencySamples() const { return _processor->latency(); }

double AutotunerModule::lastPitchHz() const {
  const auto* e = _processor->detector().latest();
  return (e && e->voiced && e->period > 0.0) ? double(_processor->detector().sampleRate()) / e->period : 0.0;
}

bool AutotunerModule::lastVoiced() const {
  const auto* e = _processor->detector().latest();
  return e && e->voiced;
}

double AutotunerModule::lastTargetHz() const { return _processor->lastTargetHz(); }
