#include "runtime/audio/Microphone.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/audio/AudioEngine.hpp"
#include "runtime/audio/Resampler.hpp"
#include "runtime/core/Log.hpp"

namespace rt {

namespace {
// Echo suppression: while the app's own output is louder than this RMS (-40 dBFS), the input is
// turned down by ECHO_DUCK (-20 dB), so the speaker's sound does not read as the child talking.
constexpr float ECHO_THRESHOLD = 0.01f;
constexpr float ECHO_DUCK = 0.1f;

// The noise floor's follower, in dB: towards a quieter level it moves with FLOOR_FALL_S, towards a
// level up to FLOOR_QUIET_SPAN_DB above it with FLOOR_RISE_S, and towards one far above it (speech,
// a knock: not the room) only with FLOOR_CREEP_S, so a room that has become louder for good is
// still learnt. The first whole window seeds it, but never above FLOOR_SEED_CAP_DB: a voice heard
// from the very first moment must not be taken for the room.
constexpr double FLOOR_FALL_S = 0.5;
constexpr double FLOOR_RISE_S = 1.0;
constexpr double FLOOR_CREEP_S = 8.0;
constexpr double FLOOR_QUIET_SPAN_DB = 20.0;
constexpr double FLOOR_SEED_CAP_DB = -50.0;
}   // namespace

Microphone::Microphone(AudioEngine& audio) : _audio(audio), _window(ACTIVITY_WINDOW, 0.0f), _in(BLOCK_SAMPLES) {}

Microphone::~Microphone() { close(); }

void Microphone::attachSource(std::unique_ptr<MicSource> source) {
  close();
  _source = std::move(source);
}

bool Microphone::open() {
  if (_open) return true;
  if (!_source) {
    if (!_loggedUnavailable) log("Microphone: none on this device; the app cannot hear");
    _loggedUnavailable = true;
    return false;
  }
  if (!_source->start()) {
    log("Microphone: the capture device refused to start");
    return false;
  }
  _open = true;
  std::fill(_window.begin(), _window.end(), 0.0f);
  _windowPos = 0;
  _heardSinceOpen = 0;
  _floorDb = FLOOR_MIN_DB;
  if (_rateConverter) _rateConverter->reset();
  _quiet = false;
  _quietSince = 0;
  return true;
}

void Microphone::close() {
  if (!_open) return;
  if (_source) _source->stop();
  _open = false;
}

void Microphone::setRate(uint32_t rate) {
  static constexpr uint32_t RATES[] = {8000, 11025, 16000, 22050, 44100};
  if (std::find(std::begin(RATES), std::end(RATES), rate) == std::end(RATES)) {
    log("Microphone: rate %u is not supported; keeping %u", rate, _settings.rate);
    return;
  }
  _settings.rate = rate;
  _rateConverter.reset();
  if (rate != CAPTURE_RATE) _rateConverter = std::make_unique<Resampler>(double(CAPTURE_RATE), double(rate));
}

void Microphone::setGain(int gain) { _settings.gain = std::clamp(gain, 0, 100); }

void Microphone::setSilenceLevel(int level, uint32_t timeoutMs) {
  _settings.silenceLevel = std::clamp(level, 0, 100);
  _settings.silenceTimeoutMs = timeoutMs;
  _quiet = false;
  _quietSince = 0;
}

void Microphone::setLoopBackVolume(double volume) {
  _settings.loopBackVolume = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 0.0;
}

uint64_t Microphone::addBlockListener(BlockListener fn) {
  _listeners.push_back({_nextId, std::move(fn)});
  return _nextId++;
}

void Microphone::removeBlockListener(uint64_t id) {
  std::erase_if(_listeners, [id](const Listener& l) { return l.id == id; });
}

int Microphone::levelForRms(double rms) {
  if (!(rms > 0)) return 0;
  const double db = 20.0 * std::log10(rms);
  const double level = (db - LEVEL_FLOOR_DB) / (LEVEL_CEIL_DB - LEVEL_FLOOR_DB) * 100.0;
  return static_cast<int>(std::lround(std::clamp(level, 0.0, 100.0)));
}

double Microphone::rmsForLevel(int level) {
  if (level <= 0) return 0;
  const double db = LEVEL_FLOOR_DB + std::min(level, 100) / 100.0 * (LEVEL_CEIL_DB - LEVEL_FLOOR_DB);
  return std::pow(10.0, db / 20.0);
}

double Microphone::windowPower() const {
  double sum = 0;
  for (float s : _window) sum += static_cast<double>(s) * s;
  return sum / static_cast<double>(_window.size());
}

int Microphone::activityLevel() const {
  if (!_open) return 0;
  if (_source) {
    if (const int scripted = _source->scriptedLevel(); scripted >= 0) return std::min(scripted, 100);
  }
  // Until a whole window has been heard the room is not known yet: nothing counts as activity.
  if (_heardSinceOpen < _window.size()) return 0;
  const double above = windowPower() - FLOOR_MARGIN * std::pow(10.0, _floorDb / 10.0);
  return above > 0 ? levelForRms(std::sqrt(above)) : 0;
}

void Microphone::followNoiseFloor(size_t samples) {
  const double db = std::max(FLOOR_MIN_DB, 10.0 * std::log10(windowPower() + 1e-30));
  if (_heardSinceOpen < _window.size()) {
    _heardSinceOpen = std::min(_window.size(), _heardSinceOpen + samples);
    if (_heardSinceOpen == _window.size()) _floorDb = std::min(db, FLOOR_SEED_CAP_DB);
    return;
  }
  if (_floorHeld || (_source && _source->scriptedLevel() >= 0)) return;
  const double tau = db < _floorDb ? FLOOR_FALL_S : db < _floorDb + FLOOR_QUIET_SPAN_DB ? FLOOR_RISE_S
                                                                                        : FLOOR_CREEP_S;
  const double seconds = static_cast<double>(samples) / CAPTURE_RATE;
  _floorDb += (db - _floorDb) * (1.0 - std::exp(-seconds / tau));
}

bool Microphone::isSilent() const { return _open && _quiet; }

void Microphone::pump(uint64_t nowMs) {
  if (!_source || !_open) return;
  for (;;) {
    const size_t n = _source->read(_in.data(), _in.size(), nowMs);
    if (n > 0) deliver(_in.data(), n, nowMs);
    if (n < _in.size() || !_open) break;
  }
}

void Microphone::deliver(const float* samples, size_t n, uint64_t nowMs) {
  // Gain: 50 is unity, linear in between, so 0 is silent and 100 doubles the signal (+6 dB).
  float gain = static_cast<float>(_settings.gain) / 50.0f;
  if (_settings.echoSuppression && _audio.outputLevel() > ECHO_THRESHOLD) gain *= ECHO_DUCK;
  std::vector<float> scaled(samples, samples + n);
  for (float& s : scaled) {
    s = std::clamp(s * gain, -1.0f, 1.0f);
    _window[_windowPos] = s;
    _windowPos = (_windowPos + 1) % _window.size();
  }

  followNoiseFloor(n);

  if (_settings.loopBack) _audio.feedLoopBack(scaled.data(), n, static_cast<float>(_settings.loopBackVolume));

  const int level = activityLevel();
  if (_settings.silenceLevel > 0 && level <= _settings.silenceLevel) {
    if (_quietSince == 0) _quietSince = nowMs + 1;   // +1 so that a quiet start at 0 ms counts
    _quiet = nowMs + 1 - _quietSince >= _settings.silenceTimeoutMs;
  } else {
    _quietSince = 0;
    _quiet = false;
  }

  // Lower rates: converted from the 44,100 capture through an anti-aliasing filter, carried across
  // blocks (the filter holds back a few ms, so the first block after open may come out shorter).
  const float* out = scaled.data();
  size_t count = n;
  if (_rateConverter) {
    _out.clear();
    _rateConverter->process(scaled.data(), n, _out);
    out = _out.data();
    count = _out.size();
  }
  if (count == 0) return;
  auto listeners = _listeners;   // listeners added or removed while delivering wait for the next block
  for (auto& l : listeners)
    if (l.fn) l.fn(out, count);
}

}   // namespace rt
