#include "autotuner/PitchDetector.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <numbers>

#include "autotuner/DotProduct.hpp"

namespace autotuner {

namespace {

size_t nextPowerOfTwo(size_t n) {
  size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

// Vertex of the parabola through (-1, a), (0, b), (1, c), as an offset in [-0.5, 0.5].
double parabolicOffset(double a, double b, double c) {
  const double den = a - 2.0 * b + c;
  if (den <= 1e-12) return 0.0;
  return std::clamp(0.5 * (a - c) / den, -0.5, 0.5);
}

}   // namespace

PitchDetector::PitchDetector() = default;
PitchDetector::~PitchDetector() = default;

void PitchDetector::configure(uint32_t sampleRate) {
  assert(sampleRate > 0);
  _sampleRate = sampleRate;
  _decimation = std::max(1, int(std::lround(double(sampleRate) / 11025.0)));
  const double decimatedRate = double(sampleRate) / _decimation;
  _hop = 24 * _decimation;
  _minLag = std::max(2, int(std::floor(decimatedRate / MAX_HZ)));
  _maxLag = int(std::ceil(decimatedRate / MIN_HZ));
  _window = 2 * _maxLag + 32;
  _fftSize = int(nextPowerOfTwo(size_t(_window + _maxLag + 1)));
  _lookBehind = (_window / 2) * _decimation;

  // Hann-windowed sinc low-pass at 0.3 of the decimated rate: pitches up to MAX_HZ pass, most of what would
  // fold back does not.
  _lowPass.clear();
  if (_decimation > 1) {
    const int taps = 4 * _decimation + 1;
    const double cutoff = 0.3 / _decimation;   // in cycles per full-rate sample
    double sum = 0.0;
    for (int k = 0; k < taps; ++k) {
      const double t = k - (taps - 1) / 2.0;
      const double sinc = t == 0.0 ? 2.0 * cutoff : std::sin(2.0 * std::numbers::pi * cutoff * t) / (std::numbers::pi * t);
      const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (k + 1) / (taps + 1));
      _lowPass.push_back(float(sinc * window));
      sum += sinc * window;
    }
    for (float& h : _lowPass) h = float(h / sum);
    std::reverse(_lowPass.begin(), _lowPass.end());   // oldest sample first, as fullStretch gives them
  }
  _decimated.assign(nextPowerOfTwo(size_t(_fftSize) * 2), 0.0f);
  _decimatedMask = _decimated.size() - 1;
  // The full-rate ring is kept twice over (each sample at i and i + size), so any stretch up to its
  // size lies in one piece: the low-pass and the period searches read it without wrapping.
  const size_t fullSize = nextPowerOfTwo(size_t(_window + _maxLag + 8) * size_t(_decimation) + 2048);
  _full.assign(2 * fullSize, 0.0f);
  _fullMask = fullSize - 1;

  _fft = std::make_unique<RealFft>(size_t(_fftSize));
  _frame.assign(size_t(_fftSize), 0.0f);
  _re.assign(_fft->bins(), 0.0f);
  _im.assign(_fft->bins(), 0.0f);
  _corr.assign(size_t(_fftSize), 0.0f);
  _diff.assign(size_t(_maxLag) + 2, 1.0f);
  _stretch.assign(size_t(2 * _lookBehind + (_maxLag + 1) * _decimation + 64), 0.0f);
  _track.assign(TRACK_SIZE, Estimate{});
  reset();
}

void PitchDetector::reset() {
  std::fill(_decimated.begin(), _decimated.end(), 0.0f);
  std::fill(_full.begin(), _full.end(), 0.0f);
  _phase = 0;
  _sinceAnalysis = 0;
  _decimatedCount = 0;
  _pushed = 0;
  _trackHead = 0;
  _trackCount = 0;
  _sinceFullSearch = 0;
  _lastPeriod = 0.0;
  _lastVoiced = false;
  _raw[0] = _raw[1] = 0.0;
}

void PitchDetector::push(const float* samples, size_t count) {
  if (_sampleRate == 0) return;
  const int hopDecimated = _hop / _decimation;
  const size_t ringSize = _fullMask + 1;
  while (count > 0) {
    // A piece goes into the ring (and its copy) ahead of the analyses: none of them reads past _pushed,
    // and the ring keeps far more than a piece beyond the history they need.
    const size_t n = std::min(count, PUSH_PIECE);
    for (size_t done = 0; done < n;) {
      const size_t at = size_t(_pushed + int64_t(done)) & _fullMask;
      const size_t m = std::min(n - done, ringSize - at);
      std::memcpy(&_full[at], samples + done, m * sizeof(float));
      std::memcpy(&_full[at + ringSize], samples + done, m * sizeof(float));
      done += m;
    }
    // Then each decimated sample that the piece completes, with the analyses that fall due.
    const int64_t end = _pushed + int64_t(n);
    for (;;) {
      const int64_t due = _pushed + (_decimation - _phase);   // the push count that completes the next one
      if (due > end) {
        _phase += int(end - _pushed);
        _pushed = end;
        break;
      }
      _pushed = due;
      _phase = 0;
      const float y = _lowPass.empty() ? _full[size_t(_pushed - 1) & _fullMask]
                                       : float(dotProduct(_lowPass.data(), fullStretch(_pushed - int64_t(_lowPass.size())),
                                                          int(_lowPass.size())));
      _decimated[size_t(_decimatedCount) & _decimatedMask] = y;
      ++_decimatedCount;
      if (++_sinceAnalysis >= hopDecimated && _decimatedCount >= _window) {
        _sinceAnalysis = 0;
        // The full search is costly; between two of them a voiced track is followed on the full-rate
        // signal from its previous period, which a voice cannot leave far in one hop.
        if (!_lastVoiced || ++_sinceFullSearch >= FULL_SEARCH_EVERY) {
          _sinceFullSearch = 0;
          analyse();
        } else {
          follow();
        }
      }
    }
    samples += n;
    count -= n;
  }
}

void PitchDetector::analyse() {
  const int w = _window;
  float* frame = _frame.data();
  double energy = 0.0;
  for (int j = 0; j < w; ++j) {
    const float v = _decimated[size_t(_decimatedCount - w + j) & _decimatedMask];
    frame[j] = v;
    energy += double(v) * v;
  }
  std::fill(frame + w, frame + _fftSize, 0.0f);

  Estimate e;
  e.centre = _pushed - _lookBehind;
  e.levelDb = 10.0 * std::log10(energy / w + 1e-20);
  if (e.levelDb <= SILENCE_DB) {   // too quiet to be voiced: no search (pauses cost next to nothing)
    _lastVoiced = false;
    record(e);
    return;
  }

  // Autocorrelation r(tau) of the stretch through its power spectrum (zero-padded, so no wrap-around).
  _fft->forward(frame, _re.data(), _im.data());
  for (size_t k = 0; k < _re.size(); ++k) {
    _re[k] = _re[k] * _re[k] + _im[k] * _im[k];
    _im[k] = 0.0f;
  }
  _fft->inverse(_re.data(), _im.data(), _corr.data());
  const double scale = 1.0 / double(_fftSize);

  // Normalised difference: d(tau) / m(tau), with m(tau) the energy of the two overlapping parts compared.
  double m = 2.0 * energy;
  float* diff = _diff.data();
  diff[0] = 0.0f;
  for (int tau = 1; tau <= _maxLag + 1 && tau < w; ++tau) {
    const double a = frame[tau - 1], b = frame[w - tau];
    m -= a * a + b * b;
    const double r = _corr[size_t(tau)] * scale;
    diff[tau] = (m > 1e-12) ? float(std::clamp(1.0 - 2.0 * r / m, 0.0, 2.0)) : 1.0f;
  }

  // Local minima in the searched range; the best one sets the bar for the first acceptable one.
  double best = 2.0;
  for (int tau = _minLag; tau <= _maxLag; ++tau)
    if (diff[tau] <= diff[tau - 1] && diff[tau] <= diff[tau + 1]) best = std::min(best, double(diff[tau]));
  int chosen = -1;
  if (best < 1.0) {
    const double bar = 1.0 - 0.85 * (1.0 - best);
    for (int tau = _minLag; tau <= _maxLag; ++tau) {
      if (diff[tau] <= diff[tau - 1] && diff[tau] <= diff[tau + 1] && diff[tau] <= bar) {
        chosen = tau;
        break;
      }
    }
  }
  // Octave bias: while voiced, a dip near the previous period wins unless it is clearly worse.
  if (chosen > 0 && _lastVoiced && _lastPeriod > 0.0) {
    const double prev = _lastPeriod / _decimation;
    int near = -1;
    for (int tau = std::max(_minLag, int(prev / 1.25)); tau <= std::min(_maxLag, int(prev * 1.25) + 1); ++tau) {
      if (diff[tau] <= diff[tau - 1] && diff[tau] <= diff[tau + 1] &&
          (near < 0 || std::fabs(tau - prev) < std::fabs(near - prev)))
        near = tau;
    }
    if (near > 0 && near != chosen && diff[near] <= diff[chosen] + OCTAVE_BIAS && diff[near] < VOICED_STAY)
      chosen = near;
  }

  double period = 0.0;
  if (chosen > 0) {
    e.aperiodicity = diff[chosen];
    const double coarse = chosen + parabolicOffset(diff[chosen - 1], diff[chosen], diff[chosen + 1]);
    double value = 1.0;
    period = refinePeriod(coarse * _decimation, value);
    // Subharmonic check on the full-rate signal (the decimated one is too coarse for high voices): a dip at
    // half the period nearly as clear means the chosen one is an octave too low (a weak fundamental, or every
    // second period alike).
    int half = -1;
    for (int tau = std::max(_minLag, int(chosen * 0.45)); tau <= int(chosen * 0.55) + 1 && tau < chosen; ++tau)
      if (half < 0 || diff[tau] < diff[half]) half = tau;
    if (half > 0 && diff[half] < 0.7) {
      double halfValue = 1.0;
      const double halfPeriod = refinePeriod(0.5 * period, halfValue);
      if (halfValue <= value + SUBHARMONIC_MARGIN && halfValue < VOICED_STAY) {
        period = halfPeriod;
        e.aperiodicity = std::min(e.aperiodicity, halfValue);
      }
    }
  }
  const double bar = _lastVoiced ? VOICED_STAY : VOICED_ENTER;
  e.voiced = period > 0.0 && e.levelDb > SILENCE_DB && e.aperiodicity < bar;
  e.period = e.voiced ? period : 0.0;
  _lastVoiced = e.voiced;
  if (e.voiced) _lastPeriod = period;
  record(e);
}

void PitchDetector::follow() {
  Estimate e;
  e.centre = _pushed - _lookBehind;
  e.levelDb = latest() ? latest()->levelDb : -200.0;
  double value = 1.0;
  const double period = refinePeriod(_lastPeriod, value);
  e.aperiodicity = value;
  e.voiced = e.levelDb > SILENCE_DB && value < VOICED_STAY;
  e.period = e.voiced ? period : 0.0;
  _lastVoiced = e.voiced;
  if (e.voiced) _lastPeriod = period;
  record(e);
}

void PitchDetector::record(const Estimate& e) {
  const double raw0 = e.period;
  _track[_trackHead] = e;
  _trackHead = (_trackHead + 1) & TRACK_MASK;
  if (_trackCount < TRACK_SIZE) ++_trackCount;

  // Tidy the previous analysis now that its successor is known: the median of three voiced periods, and a
  // lone unvoiced frame between two voiced ones of similar pitch is bridged.
  if (_trackCount >= 3) {
    Estimate& mid = _track[(_trackHead + TRACK_SIZE - 2) & TRACK_MASK];
    const double a = _raw[1], b = _raw[0], c = raw0;
    if (a > 0.0 && b > 0.0 && c > 0.0) {
      mid.period = std::max(std::min(a, b), std::min(std::max(a, b), c));
    } else if (a > 0.0 && b == 0.0 && c > 0.0 && std::max(a, c) < 1.2 * std::min(a, c) &&
               mid.levelDb > SILENCE_DB) {
      mid.period = 0.5 * (a + c);
      mid.voiced = true;
    }
  }
  _raw[1] = _raw[0];
  _raw[0] = raw0;
}

// The period to a fraction of a sample on the full-rate signal, searched around the decimated estimate.
double PitchDetector::refinePeriod(double coarse, double& value) {
  const double lowest = double(_minLag * _decimation);
  const double highest = double((_maxLag + 1) * _decimation);
  value = 1.0;
  if (_decimation == 1) {
    value = 0.0;
    return std::clamp(coarse, lowest, highest);
  }
  const int span = _decimation / 2 + 1;
  const int centre = int(std::lround(coarse));
  const int from = std::max(2, centre - span), to = std::max(from + 2, centre + span);
  // The compared stretches are centred on the analysis' centre, so the period belongs to the same moment as
  // the coarse estimate (it matters on fast glides).
  const int wr = std::clamp(int(coarse * 2.0), 128, std::max(128, 2 * (_lookBehind - to / 2 - 1)));
  const int64_t centreTime = _pushed - _lookBehind;
  const int64_t first = centreTime - wr / 2 - to / 2;
  const int length = wr + to + 1;
  assert(size_t(length) <= _stretch.size());
  float* x = _stretch.data();
  std::memcpy(x, fullStretch(first), size_t(length) * sizeof(float));

  // d = sum (a - b)^2 = energy(a) + energy(b) - 2 sum a b. The two stretches start at `offset` and
  // `offset + lag`; from one lag to the next each start moves by at most one sample, so their energies
  // slide along instead of being summed anew.
  double bestValue = 1e300;
  int bestLag = centre;
  double values[64];
  assert(to - from + 1 <= 64);
  int startA = to / 2 - from / 2, startB = startA + from;
  double energyA = dotProduct(x + startA, x + startA, wr), energyB = dotProduct(x + startB, x + startB, wr);
  for (int lag = from; lag <= to; ++lag) {
    const int offset = to / 2 - lag / 2;
    for (; startA > offset; --startA)
      energyA += double(x[startA - 1]) * x[startA - 1] - double(x[startA - 1 + wr]) * x[startA - 1 + wr];
    for (; startB < offset + lag; ++startB)
      energyB += double(x[startB + wr]) * x[startB + wr] - double(x[startB]) * x[startB];
    const double m = std::max(0.0, energyA) + std::max(0.0, energyB);
    const double d = std::max(0.0, m - 2.0 * dotProduct(x + offset, x + offset + lag, wr));
    const double v = m > 1e-12 ? d / m : 1.0;
    values[lag - from] = v;
    if (v < bestValue) {
      bestValue = v;
      bestLag = lag;
    }
  }
  value = bestValue;
  double refined = bestLag;
  if (bestLag > from && bestLag < to)
    refined += parabolicOffset(values[bestLag - 1 - from], values[bestLag - from], values[bestLag + 1 - from]);
  return std::clamp(refined, lowest, highest);
}

size_t PitchDetector::trackSize() const { return _trackCount; }

const PitchDetector::Estimate& PitchDetector::track(size_t fromNewest) const {
  assert(fromNewest < _trackCount);
  return _track[(_trackHead + TRACK_SIZE - 1 - fromNewest) & TRACK_MASK];
}

const PitchDetector::Estimate* PitchDetector::latest() const { return _trackCount ? &track(0) : nullptr; }

const PitchDetector::Estimate* PitchDetector::at(int64_t time) const {
  if (_trackCount == 0) return nullptr;
  const int64_t newest = track(0).centre;
  int64_t k = (newest - time + _hop / 2) / _hop;
  if (newest - time + _hop / 2 < 0) k = 0;
  k = std::clamp<int64_t>(k, 0, int64_t(_trackCount) - 1);
  return &track(size_t(k));
}

double PitchDetector::periodAt(int64_t time) const {
  if (_trackCount == 0) return 0.0;
  const int64_t newest = track(0).centre;
  if (time >= newest) return track(0).period;
  const int64_t back = newest - time;
  const size_t k = size_t(back / _hop);
  if (k + 1 >= _trackCount) return track(_trackCount - 1).period;
  const Estimate& later = track(k);
  const Estimate& earlier = track(k + 1);
  const double t = double(time - earlier.centre) / double(later.centre - earlier.centre);
  if (later.period > 0.0 && earlier.period > 0.0) return earlier.period + t * (later.period - earlier.period);
  return t >= 0.5 ? later.period : earlier.period;
}

}   // namespace autotuner
