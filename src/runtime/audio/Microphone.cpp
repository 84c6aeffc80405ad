#include "runtime/audio/Microphone.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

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

// The quietest moment: the lowest level of the last QUIET_SPAN_S among the windows that hold no
// voice, once at least half of the newest 0.4 s holds none. A steady noise never pauses, while
// speech does (one window's pause in 0.8 s brings it back to the room underneath), fluent speech is
// voiced most of the time and a held or sung note throughout, so the quietest moment follows a
// noise that begins with or during a recording and not a child's voice. Once it lies more than
// QUIET_LOUDER_DB above the follower (a soft voice's unvoiced consonants over a learnt noise lie
// closer) the room has become louder than learnt, and the room's level is taken as QUIET_BIAS_DB
// above it (a steady noise's quietest 46 ms in 0.8 s lie up to 4.4 dB under its usual level, brown
// noise's most: its peaks are then still under the margin). For a room as learnt the follower's
// level holds. The span is short enough that a noise switched on is learnt before the first test of
// the recording it started, 1 s in.
constexpr double QUIET_SPAN_S = 0.8;
constexpr double QUIET_BIAS_DB = 4.0;
constexpr double QUIET_LOUDER_DB = 6.0;

// A fluctuating room (several people talking, a television): its level swings far more than a
// steady noise's, so its peaks would read as a child's voice. The levels heard between recordings
// while the app is silent, over the last ROOM_SPAN_S, tell: when the loudest lies ROOM_SWING_DB or
// more above the quietest tenth, the room's peaks reach up to the loudest and a little beyond
// (ROOM_PEAK_MARGIN_DB), and only what rises above that reads as activity. A level is learnt only
// once it is ROOM_DELAY_S old: a recording begins within a few tens of ms of the speech, and the
// speech heard before it began is dropped, not learnt. Nothing is learnt while the app's own output
// sounds (a device's microphone hears the robot's replay, which must not become the room). The peaks
// are believed up to ROOM_PEAK_SPAN_DB above the quietest tenth: a voice heard but not recorded
// (while a screen keeps the microphone shut) raises the threshold only so far, and for 5 s.
constexpr double ROOM_SPAN_S = 5.0;
constexpr double ROOM_SWING_DB = 10.0;
constexpr double ROOM_PEAK_MARGIN_DB = 3.0;
constexpr double ROOM_DELAY_S = 0.25;
constexpr double ROOM_PEAK_SPAN_DB = 30.0;
constexpr double APP_ECHO_S = 0.3;

// A room that starts babbling while a recording runs (the recording it started would otherwise run
// to its limit): when, for HELD_ROOM_S, no moment of the last 0.8 s has come back to within
// HELD_LOUDER_DB of the room learnt before (a child's words pause, babble of several voices never
// does), and the recording's levels swing like babble (ROOM_SWING_DB to HELD_SWING_MAX_DB between the
// quietest tenth and the loudest: speech over a steady noise swings 25 dB and more), its peaks are
// learnt as the room's.
constexpr double HELD_ROOM_S = 2.5;
constexpr double HELD_LOUDER_DB = 8.0;
constexpr double HELD_SWING_MAX_DB = 22.0;

// A window holds a voice when, at a quarter of the rate and differenced (so that the rumble of
// brown or pink noise, correlated from sample to sample, does not pass for a period), it repeats
// itself with a period of 1 to 14 ms (a fundamental of 70 to 1,000 Hz) at a normalised
// correlation of VOICED_CORRELATION or more. Measured on 46 ms windows: white, pink and brown noise
// stay under 0.22; the loud windows of a man's and a woman's sentences have a median of 0.55 and
// 0.82; mains hum with four harmonics reads 0.53 at 50 Hz, 0.36 at 60 Hz.
constexpr size_t VOICE_DECIMATION = 4;
constexpr double VOICE_MIN_PERIOD_S = 0.001;
constexpr double VOICE_MAX_PERIOD_S = 1.0 / 70.0;
constexpr double VOICED_CORRELATION = 0.45;

constexpr size_t samplesOf(double seconds) { return static_cast<size_t>(seconds * Microphone::CAPTURE_RATE); }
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
  _recent.clear();
  _recentSamples = 0;
  _pending.clear();
  _pendingSamples = 0;
  _roomHeard.clear();
  _roomSamples = 0;
  _roomPeakDb = FLOOR_MIN_DB;
  _sinceAppSounded = samplesOf(APP_ECHO_S);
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

uint64_t Microphone::addBlockListener(BlockListener fn) { return _listeners.add(std::move(fn)); }

void Microphone::removeBlockListener(uint64_t id) { _listeners.remove(id); }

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
  const double above = windowPower() - FLOOR_MARGIN * std::pow(10.0, noiseFloorDb() / 10.0);
  return above > 0 ? levelForRms(std::sqrt(above)) : 0;
}

double Microphone::quietestDb() const {
  if (_recentSamples < samplesOf(QUIET_SPAN_S)) return FLOOR_MIN_DB;   // not heard for a whole span yet
  double db = 0;
  bool any = false;
  size_t newest = 0, newestUnvoiced = 0;   // over the newest half of the span
  for (auto h = _recent.rbegin(); h != _recent.rend(); ++h) {
    if (newest * 2 < _recentSamples) {
      newest += h->samples;
      if (!h->voiced) newestUnvoiced += h->samples;
    }
    if (h->voiced) continue;
    db = any ? std::min(db, h->db) : h->db;
    any = true;
  }
  // Mostly voiced of late (someone speaking on, with only a consonant's unvoiced moment between the
  // vowels): no sign of a louder room.
  return any && newestUnvoiced * 2 >= newest ? db : FLOOR_MIN_DB;
}

bool Microphone::windowIsVoiced() const {
  const size_t rate = CAPTURE_RATE / VOICE_DECIMATION;
  const size_t n = ACTIVITY_WINDOW / VOICE_DECIMATION;
  // Oldest first: the ring's next write position holds its oldest sample.
  std::array<double, ACTIVITY_WINDOW / VOICE_DECIMATION> d{};
  double previous = 0;
  for (size_t k = 0; k < n; ++k) {
    double sum = 0;
    for (size_t j = 0; j < VOICE_DECIMATION; ++j) sum += _window[(_windowPos + k * VOICE_DECIMATION + j) % _window.size()];
    d[k] = sum - previous;
    previous = sum;
  }
  d[0] = 0;
  const size_t minLag = static_cast<size_t>(VOICE_MIN_PERIOD_S * static_cast<double>(rate));
  const size_t maxLag = static_cast<size_t>(VOICE_MAX_PERIOD_S * static_cast<double>(rate));
  // The early stretch's energy for every lag at once: energyTo[m] sums d[1..m] in the order the
  // lag loop would add them.
  std::array<double, ACTIVITY_WINDOW / VOICE_DECIMATION> energyTo{};
  for (size_t k = 1; k < n; ++k) energyTo[k] = energyTo[k - 1] + d[k] * d[k];
  for (size_t lag = minLag; lag <= maxLag && lag < n / 2; ++lag) {
    const double early = energyTo[n - lag - 1];
    double cross = 0, late = 0;
    for (size_t k = 1; k + lag < n; ++k) {
      cross += d[k] * d[k + lag];
      late += d[k + lag] * d[k + lag];
    }
    if (early > 0 && late > 0 && cross >= VOICED_CORRELATION * std::sqrt(early * late)) return true;
  }
  return false;
}

double Microphone::louderRoomDb() const {
  // Up to QUIET_LOUDER_DB above the follower the room is as learnt (a soft voice's unvoiced
  // consonants lie there too); from QUIET_LOUDER_DB + QUIET_BIAS_DB on the room's level is
  // QUIET_BIAS_DB above the quietest moment; in between it rises steeply but without a step.
  const double above = quietestDb() - _floorDb;
  if (above <= QUIET_LOUDER_DB) return FLOOR_MIN_DB;
  const double share = std::min(1.0, (above - QUIET_LOUDER_DB) / QUIET_BIAS_DB);
  return _floorDb + share * (above + QUIET_BIAS_DB);
}

double Microphone::noiseFloorDb() const {
  double db = std::max(_floorDb, louderRoomDb());
  if (_roomPeakDb > FLOOR_MIN_DB) db = std::max(db, _roomPeakDb - 10.0 * std::log10(FLOOR_MARGIN));
  return db;
}

void Microphone::holdNoiseFloor(bool held) {
  if (held && !_floorHeld) {
    _pending.clear();   // the speech's first moments, heard before the recording began
    _pendingSamples = 0;
    _heldHeard.clear();
    _heldSamples = 0;
    _heldLouderSamples = 0;
    _heldLearnt = false;
  }
  // A babbling room learnt while held stays learnt: what was heard then becomes the room's record.
  if (!held && _floorHeld && _heldLearnt) {
    _roomHeard = _heldHeard;
    _roomSamples = _heldSamples;
  }
  // A steady noise that began during the recording stays learnt: the follower goes on from it.
  if (!held && _floorHeld) _floorDb = std::max(_floorDb, louderRoomDb());
  _floorHeld = held;
}

void Microphone::learnRoomPeaks(double db, size_t samples, bool learnable) {
  if (!learnable) return;
  _pending.push_back({db, samples});
  _pendingSamples += samples;
  bool changed = false;
  while (!_pending.empty() && _pendingSamples - _pending.front().samples >= samplesOf(ROOM_DELAY_S)) {
    _roomHeard.push_back(_pending.front());
    _roomSamples += _pending.front().samples;
    _pendingSamples -= _pending.front().samples;
    _pending.pop_front();
    changed = true;
  }
  while (!_roomHeard.empty() && _roomSamples - _roomHeard.front().samples >= samplesOf(ROOM_SPAN_S)) {
    _roomSamples -= _roomHeard.front().samples;
    _roomHeard.pop_front();
  }
  if (changed) _roomPeakDb = peaksOf(_roomHeard, std::numeric_limits<double>::infinity());
}

double Microphone::peaksOf(const std::deque<Heard>& heard, double widestSwingDb) {
  if (heard.empty()) return FLOOR_MIN_DB;
  std::vector<double> levels;
  levels.reserve(heard.size());
  for (const Heard& h : heard) levels.push_back(h.db);
  // Only the tenth from the bottom and the loudest are needed, not the whole order.
  const auto tenth = levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 10);
  std::nth_element(levels.begin(), tenth, levels.end());
  const double quietTenth = *tenth;
  const double loudest = *std::max_element(tenth, levels.end());
  const double swing = loudest - quietTenth;
  if (swing < ROOM_SWING_DB || swing > widestSwingDb) return FLOOR_MIN_DB;
  return std::min(loudest + ROOM_PEAK_MARGIN_DB, quietTenth + ROOM_PEAK_SPAN_DB);
}

void Microphone::learnWhileHeld(double db, size_t samples) {
  _heldHeard.push_back({db, samples});
  _heldSamples += samples;
  while (_heldSamples - _heldHeard.front().samples >= samplesOf(ROOM_SPAN_S)) {
    _heldSamples -= _heldHeard.front().samples;
    _heldHeard.pop_front();
  }
  double quietest = 0;
  for (const Heard& h : _recent) quietest = &h == &_recent.front() ? h.db : std::min(quietest, h.db);
  const bool louder = _recentSamples >= samplesOf(QUIET_SPAN_S) && quietest >= _floorDb + HELD_LOUDER_DB;
  _heldLouderSamples = louder ? _heldLouderSamples + samples : 0;
  if (_heldLouderSamples < samplesOf(HELD_ROOM_S)) return;
  const double peaks = peaksOf(_heldHeard, HELD_SWING_MAX_DB);
  if (peaks <= FLOOR_MIN_DB) return;
  _roomPeakDb = std::max(_roomPeakDb, peaks);
  _heldLearnt = true;
}

void Microphone::followNoiseFloor(size_t samples) {
  const double db = std::max(FLOOR_MIN_DB, 10.0 * std::log10(windowPower() + 1e-30));
  if (_heardSinceOpen < _window.size()) {
    _heardSinceOpen = std::min(_window.size(), _heardSinceOpen + samples);
    if (_heardSinceOpen == _window.size()) _floorDb = std::min(db, FLOOR_SEED_CAP_DB);
    return;
  }
  if (_source && _source->scriptedLevel() >= 0) return;   // a script's level is not the room
  _recent.push_back({db, samples, windowIsVoiced()});
  _recentSamples += samples;
  while (_recentSamples - _recent.front().samples >= samplesOf(QUIET_SPAN_S)) {
    _recentSamples -= _recent.front().samples;
    _recent.pop_front();
  }
  // The app counts as sounding until APP_ECHO_S after its output went quiet: a room's echo of the
  // robot's voice, and a device's capture that runs a little behind its output, outlast it.
  _sinceAppSounded = _audio.outputLevel() > ECHO_THRESHOLD ? 0 : _sinceAppSounded + samples;
  const bool appSounding = _sinceAppSounded < samplesOf(APP_ECHO_S);
  learnRoomPeaks(db, samples, !_floorHeld && !appSounding);
  if (_floorHeld && !appSounding) learnWhileHeld(db, samples);
  if (_floorHeld) return;
  // While the app's own sound plays, the follower only falls: what the microphone hears may be the
  // app itself.
  if (appSounding && db > _floorDb) return;
  const double tau = db < _floorDb ? FLOOR_FALL_S : db < _floorDb + FLOOR_QUIET_SPAN_DB ? FLOOR_RISE_S
                                                                                        : FLOOR_CREEP_S;
  const double seconds = static_cast<double>(samples) / CAPTURE_RATE;
  _floorDb += (db - _floorDb) * (1.0 - std::exp(-seconds / tau));
}

bool Microphone::isSilent() const { return _open && _quiet; }

void Microphone::pump(uint64_t nowMs) {
  if (!_source || !_open) return;
  // At most a second of sound a turn: a source that delivers faster than the app measures it
  // (a device's capture after a stall, SDL's disk driver) leaves the rest for the next turns
  // instead of keeping the app thread in this loop for good.
  size_t delivered = 0;
  while (delivered < CAPTURE_RATE) {
    const size_t n = _source->read(_in.data(), _in.size(), nowMs);
    if (n > 0) deliver(_in.data(), n, nowMs);
    delivered += n;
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
  _listeners.dispatch(out, count);   // listeners added while delivering wait for the next block
}

}   // namespace rt
