/*
 * Turns a sound's merged settings into calls on the run's audio engine. A play merges its options,
 * starts a channel and then has perform bring the channels in line with the settings; stop and
 * update share the merge and perform steps. Two listeners come back later: the fade timer's
 * rewrites volume and panning in the settings, and the engine's end listener repeats or completes
 * the sound. Both check the alive flag before they use the object.
 */
#include "lib/sound/SoundObject.hpp"

#include <algorithm>

#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"

namespace {

rt::AudioEngine& audio() { return rt::Runtime::get().audio(); }

const SoundValue* held(const SoundRecord& r, const char* key) {
  auto it = r.find(key);
  return it == r.end() || it->second.isNull() ? nullptr : &it->second;
}

double numberIn(const SoundRecord& r, const char* key) {
  const SoundValue* v = held(r, key);
  return v && v->isNumber() ? v->number() : 0.0;
}

}   // namespace

SoundObject::SoundObject(std::string key, rt::ClipRef clip, std::unique_ptr<SoundVars> settings)
    : _key(std::move(key)), _clip(std::move(clip)), _settings(std::move(settings)), _current(std::make_shared<Channel>()), _alive(std::make_shared<bool>(true)) {}

SoundObject::~SoundObject() { *_alive = false; }

double SoundObject::positionSeconds() const {
  if (!_current->id) return 0;
  return audio().position(_current->id) / 1000.0;
}

std::vector<float> SoundObject::liveGains() const {
  std::vector<float> gains;
  for (const ChannelRef& c : _channels)
    if (audio().isPlaying(c->id)) gains.push_back(audio().gain(c->id));
  // A current channel started with overwrite is not in the collection; the find keeps one that is
  // from being listed twice.
  if (_current->id && std::find(_channels.begin(), _channels.end(), _current) == _channels.end() &&
      audio().isPlaying(_current->id))
    gains.push_back(audio().gain(_current->id));
  return gains;
}

// ---- play, stop, update

void SoundObject::play(const SoundOptions& options) {
  if (!usable()) return;
  _settings->merge(options);
  // Must come before startChannel, which takes a count of 0 as the first pass: it then applies
  // startTime and calls onInit.
  _playCount = 0;
  startChannel();
  perform(true);
}

void SoundObject::stop(const SoundOptions& options) {
  if (!usable()) return;
  _settings->merge(options);
  _playing = false;
  if (_settings->stopAll) {
    if (_current->id) audio().stop(_current->id);
    for (const ChannelRef& c : _channels) audio().stop(c->id);
    _channels.clear();
  } else if (_current->id) {
    audio().stop(_current->id);
    std::erase(_channels, _current);
  }
  // Runs even when no channel was playing.
  if (_settings->onStop) callSoundCallback(_settings->onStop, _settings->onStopParams ? &*_settings->onStopParams : nullptr);
  stopFadeTimer();
  // Without the fade step, since that would restart the timer just stopped.
  perform(false);
}

void SoundObject::update(const SoundOptions& options) {
  if (!usable()) return;
  _settings->merge(options);
  perform(true);
}

// ---- channels

void SoundObject::startChannel() {
  const SoundVars& s = *_settings;
  // With loopFromStart, a startTime of 2 skips 2000 ms on the first pass only and repeats begin at
  // 0; without it every pass skips them.
  const double offsetMs = (!s.loopFromStart || _playCount == 0) ? s.startTime * 1000.0 : 0.0;
  const double gain = muted() ? 0.0 : s.volume;
  if (s.overwrite && _current->id) audio().stop(_current->id);
  auto id = audio().play(_clip, static_cast<float>(gain), static_cast<float>(s.panning), std::max(0.0, offsetMs));
  if (!id) {
    rt::log("[SoundManager] no channel for \"%s\": every voice is busy", _key.c_str());
    reportError();
    return;
  }
  auto channel = std::make_shared<Channel>(Channel{*id, gain, s.panning});
  _current = channel;
  if (!s.overwrite) _channels.push_back(channel);
  _playing = true;
  if (_playCount == 0 && s.onInit) callSoundCallback(s.onInit, s.onInitParams ? &*s.onInitParams : nullptr);
  // The listener holds both weakly. A channel that neither _current nor the collection still holds
  // has expired, so its end is ignored.
  std::weak_ptr<bool> alive = _alive;
  std::weak_ptr<Channel> weak = channel;
  audio().setEndListener(*id, [this, alive, weak](rt::ChannelId) {
    auto a = alive.lock();
    auto c = weak.lock();
    if (a && *a && c) channelEnded(c);
  });
}

void SoundObject::channelEnded(const ChannelRef& channel) {
  // Ended channels leave the collection: nothing can be heard from them any more.
  std::erase(_channels, channel);
  SoundVars& s = *_settings;
  // With loop 2 the count passes at 0 and 1 and fails at 2, giving three passes in all. The
  // sound's channels share this one count.
  if (_playCount < s.loop) {
    if (s.onLoop) callSoundCallback(s.onLoop, s.onLoopParams ? &*s.onLoopParams : nullptr);
    ++_playCount;
    startChannel();
    return;
  }
  // Both are reset before onComplete, so a play made inside the callback is not undone afterwards.
  _playCount = 0;
  _playing = false;
  if (s.onComplete) callSoundCallback(s.onComplete, s.onCompleteParams ? &*s.onCompleteParams : nullptr);
}

void SoundObject::setGain(Channel& c, double gain) {
  c.gain = gain;
  if (c.id) audio().setGain(c.id, static_cast<float>(gain));
}

void SoundObject::setPan(Channel& c, double pan) {
  c.pan = pan;
  if (c.id) audio().setPan(c.id, static_cast<float>(pan));
}

void SoundObject::reportError() {
  if (_settings->onError) callSoundCallback(_settings->onError, _settings->onErrorParams ? &*_settings->onErrorParams : nullptr);
}

// ---- the perform step: applies the settings to the channels after every call

void SoundObject::perform(bool withFade) {
  // Goes first because it may write the fade's "from" into volume, which the lines below then
  // apply.
  if (withFade && _settings->fade) startFade();
  const SoundVars& s = *_settings;
  Channel& cur = *_current;
  // Only the current channel follows volume here. If a mute left it at gain 0, a volume of 0.5
  // differs once unmuted and is applied again.
  if (s.volume != cur.gain) setGain(cur, muted() ? 0.0 : s.volume);
  if (s.panning != cur.pan) {
    setPan(cur, s.panning);
    if (muted()) setGain(cur, 0.0);
  }
  if (s.mute || s.muteAll) {
    for (const ChannelRef& c : _channels) setGain(*c, 0.0);
  }
}

// ---- fades: a 100 ms timer, interpolated on the millisecond clock

void SoundObject::stopFadeTimer() {
  if (_fadeTimer) _fadeTimer->reset();
}

// While the record stays in the settings, each later play or update starts the fade over, from the
// "from" an earlier tick may have filled in.
void SoundObject::startFade() {
  stopFadeTimer();
  SoundVars& s = *_settings;
  SoundRecordRef fade = s.fade;   // keep the record alive while we write into it
  SoundRecord& f = *fade;
  if (const SoundValue* from = held(f, "from"); from && from->isNumber()) s.volume = from->number();
  if (const SoundValue* panFrom = held(f, "panFrom"); panFrom && panFrom->isNumber())
    s.panning = panFrom->number();
  else
    f["panFrom"] = _current->pan;
  if (held(f, "to") && s.mute) f["to"] = 0.0;
  // A missing or zero duration starts no timer, which keeps fadeTick from dividing by zero.
  if (numberIn(f, "duration") != 0 && (held(f, "to") || held(f, "panTo"))) {
    _fadeStart = static_cast<int32_t>(rt::Runtime::get().now());
    if (!_fadeTimer) {
      _fadeTimer = std::make_unique<rt::RepeatingTimer>(FADE_TICK_MS);
      std::weak_ptr<bool> alive = _alive;
      _fadeTimer->setListener([this, alive] {
        auto a = alive.lock();
        if (a && *a) fadeTick();
      });
    }
    _fadeTimer->start();
  }
}

void SoundObject::fadeTick() {
  SoundVars& s = *_settings;
  if (!s.fade) {
    stopFadeTimer();
    return;
  }
  SoundRecordRef fade = s.fade;
  SoundRecord& f = *fade;
  const double elapsed = static_cast<double>(static_cast<int32_t>(rt::Runtime::get().now()) - _fadeStart);
  const double total = numberIn(f, "duration") * 1000.0;
  // Without a given start, the first tick takes the current channel's gain and keeps it for the
  // later ticks.
  if (!held(f, "from")) f["from"] = _current->gain;
  const double from = numberIn(f, "from");
  const double panFrom = numberIn(f, "panFrom");
  const bool hasTo = held(f, "to") != nullptr;
  const bool hasPanTo = held(f, "panTo") != nullptr;
  if (elapsed <= total) {
    // Linear: from 1 to 0 over 2 s, the tick at 500 ms gives 1 + 0.25 * (0 - 1) = 0.75.
    if (hasTo) s.volume = from + elapsed / total * (numberIn(f, "to") - from);
    if (hasPanTo) s.panning = panFrom + elapsed / total * (numberIn(f, "panTo") - panFrom);
  } else {
    // Ticks seldom fall exactly on the end, so the first one past it sets the exact targets.
    if (hasTo) s.volume = numberIn(f, "to");
    if (hasPanTo) s.panning = numberIn(f, "panTo");
    // Stopped before the callback, so a fade started from there keeps its timer.
    stopFadeTimer();
    const SoundValue* done = held(f, "onComplete");
    if (done && done->isFunction()) {
      const SoundValue* params = held(f, "onCompleteParams");
      callSoundCallback(done->function(), params && params->isList() ? &params->list() : nullptr);
    }
  }
  // While muted, the fade still moves volume on, but the channels get 0.
  const double gain = muted() ? 0.0 : s.volume;
  for (const ChannelRef& c : _channels) {
    setGain(*c, gain);
    setPan(*c, s.panning);
  }
}
