#include "autotuner/VoiceProcessor.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <numbers>

#include "autotuner/DotProduct.hpp"

namespace autotuner {

namespace {

constexpr double UNVOICED_STEP_MS = 0.75;   // how often an unvoiced stretch is looked at again for an onset
constexpr double MIX_GLIDE_MS = 5.0;        // a change of mix fades in over about this time

size_t nextPowerOfTwo(size_t n) {
  size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

}   // namespace

void VoiceProcessor::configure(uint32_t sampleRate) {
  assert(sampleRate > 0);
  _sampleRate = sampleRate;
  _detector.configure(sampleRate);
  // The output lags by enough for the longest grain (about two periods of the lowest voice) to be read whole
  // and added before the first of its samples is due.
  _latency = std::max<int64_t>(256, int64_t(std::lround(2048.0 * sampleRate / 44100.0)));
  _grainBound = double(_latency) / 2.0;
  const size_t ring = nextPowerOfTwo(size_t(_latency) * 4 + 8192 + 4096);
  _input.assign(2 * ring, 0.0f);   // twice over: any stretch of it lies in one piece (see inputAt)
  _wet.assign(ring, 0.0f);
  _cover.assign(ring, 0.0f);
  // A grain spans at most twice the longest half-grain, plus rounding and the window's last group of four.
  _window.assign(size_t(2.0 * _grainBound) + 8, 0.0f);
  _mask = ring - 1;
  _written = 0;
  _synth = -double(_latency);
  _anchor = 0.0;
  _voicedRun = false;
  _heldDegree = NO_DEGREE;
  _delta = 0.0;
  _lfoPhase = 0.0;
  _mixNow = _settings.mix;
  _lastTargetHz = 0.0;
}

void VoiceProcessor::setSettings(const Settings& settings) {
  // Before the first block a new mix applies at once; later it glides in.
  if (_written == 0) _mixNow = settings.mix;
  _settings = settings;
}

double VoiceProcessor::lfoValue(double phase, double shape, double sym) {
  phase -= std::floor(phase);
  // Skew: the rising half of the wave takes a share (1 + sym) / 2 of the period.
  const double rise = std::clamp((1.0 + sym) / 2.0, 0.01, 0.99);
  const double q = phase < rise ? 0.5 * phase / rise : 0.5 + 0.5 * (phase - rise) / (1.0 - rise);
  const double sine = -std::cos(2.0 * std::numbers::pi * q);
  const double triangle = q < 0.5 ? -1.0 + 4.0 * q : 3.0 - 4.0 * q;
  const double square = q < 0.5 ? -1.0 : 1.0;
  if (shape < 0.0) {
    const double a = std::min(1.0, -shape);
    return a * square + (1.0 - a) * sine;
  }
  const double a = std::min(1.0, shape);
  return a * triangle + (1.0 - a) * sine;
}

double VoiceProcessor::targetPitch(const Settings& s, double detectedMidi, double lfoSteps, int& heldDegree) {
  return targetPitch(s, detectedMidi, detectedMidi, lfoSteps, heldDegree);
}

double VoiceProcessor::targetPitch(const Settings& s, double detectedMidi, double choiceMidi, double lfoSteps,
                                   int& heldDegree) {
  const double pulled = choiceMidi + s.pitchPull * ((69.0 + s.fixedPitch) - choiceMidi);
  int degree = s.scale.nearestDegree(pulled);
  if (heldDegree != NO_DEGREE && heldDegree != degree &&
      std::fabs(pulled - s.scale.note(heldDegree)) <= std::fabs(pulled - s.scale.note(degree)) + NOTE_HYSTERESIS)
    degree = heldDegree;
  heldDegree = degree;
  const double steps = s.pitchShift + (s.lfoQuant ? std::round(lfoSteps) : lfoSteps);
  const double snapped = s.scale.note(degree);
  const double target = s.outputScale.noteAt(double(degree) + steps);
  return detectedMidi + s.strength * (snapped - detectedMidi) + (target - snapped);
}

void VoiceProcessor::process(float* block, size_t count) {
  if (_sampleRate == 0 || count == 0) return;
  // Into the ring and its second copy, in at most two pieces each.
  for (size_t done = 0; done < count;) {
    const size_t at = size_t(_written + int64_t(done)) & _mask;
    const size_t n = std::min(count - done, _mask + 1 - at);
    std::memcpy(&_input[at], block + done, n * sizeof(float));
    std::memcpy(&_input[at + _mask + 1], block + done, n * sizeof(float));
    done += n;
  }
  _detector.push(block, count);
  _written += int64_t(count);

  // Add every grain that can reach the outputs of this block; each one's input is in the ring by now.
  const double lastMark = double(_written - _latency) + _grainBound;
  while (_synth < lastMark) synthesiseMark();

  const double mixGlide = 1.0 - std::exp(-1000.0 / (MIX_GLIDE_MS * _sampleRate));
  const int64_t first = _written - int64_t(count);
  // While mix holds still (the usual case) no sample depends on the one before it.
  const bool steady = _mixNow == _settings.mix;
  const float mix = float(_mixNow);
  for (size_t i = 0; i < count; ++i) {
    const size_t o = size_t(first + int64_t(i)) & _mask;
    const float dry = _input[size_t(first + int64_t(i) - _latency) & _mask];
    const float cover = _cover[o];
    const float wet = _wet[o] / std::max(cover, 1.0f) + std::max(0.0f, 1.0f - cover) * dry;
    _wet[o] = 0.0f;
    _cover[o] = 0.0f;
    if (steady) {
      block[i] = dry + mix * (wet - dry);
    } else {
      _mixNow += (_settings.mix - _mixNow) * mixGlide;
      block[i] = float(dry + _mixNow * (wet - dry));
    }
  }
  if (std::fabs(_mixNow - _settings.mix) < 1e-9) _mixNow = _settings.mix;
}

// One synthesis mark: either an unvoiced step forward or one grain of the shifted voice.
void VoiceProcessor::synthesiseMark() {
  const Settings& s = _settings;
  const double sr = double(_sampleRate);
  const int64_t at = int64_t(std::floor(_synth));
  const double periodIn = at < 0 ? 0.0 : _detector.periodAt(at);
  if (periodIn <= 0.0) {
    const double step = std::max(1.0, UNVOICED_STEP_MS * sr / 1000.0);
    _voicedRun = false;
    _heldDegree = NO_DEGREE;
    _lastTargetHz = 0.0;
    _synth += step;
    _lfoPhase += step * s.lfoRate / sr;
    _lfoPhase -= std::floor(_lfoPhase);
    return;
  }
  if (!_voicedRun) {
    _anchor = _synth;
  } else {
    // Move along the analysis marks to the one nearest this synthesis mark.
    for (;;) {
      const double here = _detector.periodAt(int64_t(_anchor));
      const double step = here > 0.0 ? here : periodIn;
      if (_anchor + 0.5 * step > _synth) break;
      _anchor = nextAnalysisMark(_anchor, step);
    }
  }

  const double detectedMidi = 69.0 + 12.0 * std::log2(sr / periodIn / s.concertA);
  const double choiceMidi = 69.0 + 12.0 * std::log2(sr / choicePeriod(at, periodIn) / s.concertA);
  const double lfo = s.lfoDepth * lfoValue(_lfoPhase, s.lfoShape, s.lfoSym);
  const double target = targetPitch(s, detectedMidi, choiceMidi, lfo, _heldDegree);
  const double wanted = std::clamp(target - detectedMidi, -24.0, 24.0);
  if (!_voicedRun || s.smoothMs <= 0.0) {
    _delta = wanted;
  } else {
    const double stepOut = periodIn / std::exp2(_delta / 12.0);
    _delta += (wanted - _delta) * (1.0 - std::exp(-stepOut / (s.smoothMs * sr / 1000.0)));
  }
  _voicedRun = true;

  const double ratio = std::exp2(_delta / 12.0);
  const double periodOut = periodIn / ratio;
  _lastTargetHz = sr / periodOut;
  // Formants: 1 keeps them (grains read at the input's own speed), 0 lets them follow the pitch.
  const double formant = std::pow(ratio, 1.0 - s.formCorr) * std::exp2(s.formantWarp / 12.0);
  double halfOut = std::min(_grainBound, std::max(periodOut, periodIn / formant));
  const double inputRoom = double(_latency) - _grainBound - 0.5 * periodIn - 2.0;
  if (halfOut * formant > inputRoom) halfOut = inputRoom / formant;
  addGrain(_synth + double(_latency), _anchor, halfOut, formant, std::min(1.0, periodOut / halfOut));

  _synth += periodOut;
  _lfoPhase += periodOut * s.lfoRate / sr;
  _lfoPhase -= std::floor(_lfoPhase);
}

// The period the note is chosen on: the median of the track at a few hops before and after `at` (the
// track runs ahead of the synthesis), so one hop's wobble near the middle between two notes does not
// switch the note back and forth, and a real change is taken as soon as most of the hops around show it.
double VoiceProcessor::choicePeriod(int64_t at, double periodIn) const {
  double p[2 * CHOICE_HOPS + 1];
  int n = 0;
  for (int k = -CHOICE_HOPS; k <= CHOICE_HOPS; ++k) {
    const double v = _detector.periodAt(at + int64_t(k) * _detector.hop());
    if (v > 0.0) p[n++] = v;
  }
  if (n == 0) return periodIn;
  std::nth_element(p, p + n / 2, p + n);
  return p[n / 2];
}

// The analysis mark one period after `mark`. The tracked period is an average over a few periods; the
// step is set by the two cycles themselves: the stretch of one period around the mark is compared with
// the stretches a period later, within a few per cent of the tracked one, and the closest match wins.
// So consecutive grains hold consecutive cycles of the voice, whatever the track's small errors: the
// output repeats exactly one synthesis period apart and its pitch is the target's. Where no stretch
// matches well (noise, a cycle unlike the last) the tracked period is taken as it is.
double VoiceProcessor::nextAnalysisMark(double mark, double period) const {
  const int guess = int(std::lround(period));
  const int span = std::max(2, int(std::ceil(period * MARK_SEARCH)));
  const int half = std::max(8, guess / 2);
  const int width = 2 * half;
  const int64_t start = int64_t(std::lround(mark)) - half;
  // The stretches compared must have come in already (only the lowest voices reach that far ahead).
  if (guess - span < 2 || width + guess + span + 1 > int(_mask) || start + width + guess + span + 1 > _written)
    return mark + period;
  const float* x = inputAt(start);
  const double energyA = dotProduct(x, x, width);
  double values[64];
  const int from = guess - std::min(span, 31), to = guess + std::min(span, 31);
  int best = -1;
  double energyB = dotProduct(x + from, x + from, width);   // slides along with the lag
  for (int lag = from; lag <= to; ++lag) {
    const float* y = x + lag;
    if (lag > from) energyB += double(y[width - 1]) * y[width - 1] - double(y[-1]) * y[-1];
    const double m = energyA + std::max(0.0, energyB);
    const double v = m > 1e-12 ? std::max(0.0, m - 2.0 * dotProduct(x, y, width)) / m : 1.0;
    values[lag - from] = v;
    if (best < 0 || v < values[best - from]) best = lag;
  }
  if (values[best - from] > MARK_MATCH || best == from || best == to) return mark + period;
  const double a = values[best - 1 - from], b = values[best - from], c = values[best + 1 - from];
  const double den = a - 2.0 * b + c;
  const double offset = den > 1e-12 ? std::clamp(0.5 * (a - c) / den, -0.5, 0.5) : 0.0;
  return mark + double(best) + offset;
}

// Adds a Hann-windowed grain read around centreIn (input time) at rate formantFactor, centred on centreOut
// (output time); its window, scaled by gain, goes into the coverage so overlaps can be normalised.
void VoiceProcessor::addGrain(double centreOut, double centreIn, double halfOut, double formantFactor,
                              double gain) {
  if (halfOut < 1.0) return;
  const int64_t from = int64_t(std::floor(centreOut - halfOut)) + 1;
  const int64_t to = int64_t(std::ceil(centreOut + halfOut)) - 1;
  const int count = int(std::min<int64_t>(to - from + 1, int64_t(_window.size()) - 4));
  if (count <= 0) return;

  // The window first, on its own: four rotations a quarter of the samples apart step cos and sin of its
  // angle, so no sample waits for the one before it.
  const double u0 = double(from) - centreOut;
  const double angleStep = std::numbers::pi / halfOut;
  const double halfGain = 0.5 * gain;
  const double c1 = std::cos(angleStep), s1 = std::sin(angleStep);
  double c[4], sn[4];
  c[0] = std::cos(angleStep * u0);
  sn[0] = std::sin(angleStep * u0);
  for (int k = 1; k < 4; ++k) {
    c[k] = c[k - 1] * c1 - sn[k - 1] * s1;
    sn[k] = sn[k - 1] * c1 + c[k - 1] * s1;
  }
  const double c2 = c1 * c1 - s1 * s1, s2 = 2.0 * c1 * s1;
  const double cd = c2 * c2 - s2 * s2, sd = 2.0 * c2 * s2;   // four steps at once
  float* window = _window.data();
  for (int i = 0; i < count; i += 4) {
    for (int k = 0; k < 4; ++k) {
      window[i + k] = float(halfGain * (1.0 + c[k]));
      const double nc = c[k] * cd - sn[k] * sd;
      sn[k] = sn[k] * cd + c[k] * sd;
      c[k] = nc;
    }
  }

  // Then the grain: the read position in 32.32 fixed point, so each step is one exact integer addition.
  const double readPos = centreIn + u0 * formantFactor;
  const int64_t base = int64_t(std::floor(readPos));
  uint64_t position = uint64_t((readPos - double(base)) * double(FIXED_ONE));   // past base
  const uint64_t step = uint64_t(std::llround(formantFactor * double(FIXED_ONE)));
  const float* in = _input.data();
  float* wet = _wet.data();
  float* cover = _cover.data();
  for (int i = 0; i < count; ++i) {
    const int64_t index = base + int64_t(position >> FIXED_BITS);
    const float frac = float(position & (FIXED_ONE - 1)) * (1.0f / float(FIXED_ONE));
    const float a = in[size_t(index) & _mask], b = in[size_t(index + 1) & _mask];
    const size_t oi = size_t(from + i) & _mask;
    wet[oi] += window[i] * (a + frac * (b - a));
    cover[oi] += window[i];
    position += step;
  }
}

}   // namespace autotuner
