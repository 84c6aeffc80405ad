/*
 * Keeps the run's sounds by key and turns calls on a key, a group or all sounds into calls on the
 * SoundObject that plays them. The public play, stop and update log the call and then use an
 * unlogged form; composite steps such as resume and crossFade log by themselves and use the
 * unlogged forms, so their inner steps add no entries. A registration that fails still occupies
 * its key, which is why group calls and several queries ask whether a sound is usable first. The
 * mute flag is shared state, copied into each sound when it is added and whenever it changes.
 */
#include "lib/sound/SoundManager.hpp"

#include <map>
#include <memory>

#include "lib/sound/SoundObject.hpp"
#include "runtime/core/PerRun.hpp"
#include "runtime/audio/AudioEngine.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"

namespace {

constexpr const char* VERSION_TEXT = "SoundManager 1.0.0";

// Owns the sound objects; the pointers handed out by find, getSoundVars and the like are borrowed
// from here. Nothing in SoundManager's own code erases an entry.
struct Registry {
  std::map<std::string, std::unique_ptr<SoundObject>> sounds;
  bool mute = false;
};

// The sounds registered in this run; a new run starts with none.
Registry& registry() { return rt::perRun<Registry>(); }

SoundObject* find(const std::string& key) {
  auto& sounds = registry().sounds;
  auto it = sounds.find(key);
  return it == sounds.end() ? nullptr : it->second.get();
}

void logCall(rt::SoundOp op, const std::string& key) {
  // Logging is skipped when no runtime exists, since there is then no audio engine to ask.
  if (rt::Runtime::exists()) rt::Runtime::get().audio().logSound(op, key);
}

// The unlogged forms, used by the library's own steps.
void playSound(const std::string& key, const SoundOptions& o) {
  // An unknown key is ignored without a message, here and in the two functions below.
  if (SoundObject* s = find(key)) s->play(o);
}
void stopSound(const std::string& key, const SoundOptions& o) {
  if (SoundObject* s = find(key)) s->stop(o);
}
void updateSound(const std::string& key, const SoundOptions& o) {
  if (SoundObject* s = find(key)) s->update(o);
}

// Calls fn with the key of each usable sound, limited to one group unless group is null. Keys come
// in the map's sorted order, not in order of registration.
template <class Fn>
void forEach(const std::string* group, Fn&& fn) {
  // Collect the keys first: a callback may register sounds while we walk.
  std::vector<std::string> keys;
  for (auto& [key, sound] : registry().sounds) {
    // Must come before the group test, which dereferences settings: addSound stores null settings
    // when the options were rejected.
    if (!sound->usable()) continue;
    if (group && sound->settings()->group != *group) continue;
    keys.push_back(key);
  }
  for (const std::string& key : keys) fn(key);
}

}   // namespace

void SoundManager::addSound(const rt::ClipRef& clip, const std::string& key, const SoundOptions& options) {
  Registry& reg = registry();
  // A record is needed even when no options were given, because the mute state is passed to the
  // new sound through it.
  SoundOptions record = options ? options : soundOptions();
  (*record)["muteAll"] = reg.mute;
  // The first registration of a key wins. A repeated one returns here, without a message and
  // without calling onError.
  if (reg.sounds.count(key)) return;
  std::unique_ptr<SoundVars> settings;
  std::string problem;
  // A wrongly typed option is turned into text instead of leaving the function as an exception;
  // settings then stays null. This problem takes precedence over a missing clip in the message.
  try {
    settings = std::make_unique<SoundVars>(record);
  } catch (const SoundTypeError& e) {
    problem = e.what();
  }
  if (problem.empty() && !clip) problem = "no sound for \"" + key + "\"";
  if (!problem.empty()) {
    rt::log("[SoundManager] cannot register \"%s\": %s", key.c_str(), problem.c_str());
    // The callbacks are read from the raw record because no SoundVars exists when its constructor
    // threw. Parameters that are not a list are passed as null.
    auto onError = record->find("onError");
    if (onError != record->end() && onError->second.isFunction()) {
      auto params = record->find("onErrorParams");
      const SoundList* args = params != record->end() && params->second.isList() ? &params->second.list() : nullptr;
      callSoundCallback(onError->second.function(), args);
    }
  }
  // Reached after a problem as well, so the key counts as registered and a sound without a clip
  // can receive one through setClip. If onError has itself registered this key, emplace keeps that
  // entry.
  reg.sounds.emplace(key, std::make_unique<SoundObject>(key, clip, std::move(settings)));
}

void SoundManager::setClip(const std::string& key, const rt::ClipRef& clip) {
  Registry& reg = registry();
  auto it = reg.sounds.find(key);
  // An empty clip is ignored, so a clip can be replaced here but not taken away.
  if (it == reg.sounds.end() || !clip) return;
  it->second->setClip(clip);
}

void SoundManager::play(const std::string& key, const SoundOptions& options) {
  // Logged before the lookup, so a call for an unknown key appears in the log too; stop and update
  // do the same.
  logCall(rt::SoundOp::Play, key);
  playSound(key, options);
}

void SoundManager::stop(const std::string& key, const SoundOptions& options) {
  logCall(rt::SoundOp::Stop, key);
  stopSound(key, options);
}

void SoundManager::update(const std::string& key, const SoundOptions& options) {
  logCall(rt::SoundOp::Update, key);
  updateSound(key, options);
}

void SoundManager::playAll(const SoundOptions& options) {
  // Goes through the public play, which gives one log entry for each sound; the other group calls
  // work the same way.
  forEach(nullptr, [&](const std::string& k) { play(k, options); });
}
void SoundManager::playGroup(const std::string& group, const SoundOptions& options) {
  forEach(&group, [&](const std::string& k) { play(k, options); });
}
void SoundManager::stopAll(const SoundOptions& options) {
  forEach(nullptr, [&](const std::string& k) { stop(k, options); });
}
void SoundManager::stopGroup(const std::string& group, const SoundOptions& options) {
  forEach(&group, [&](const std::string& k) { stop(k, options); });
}
void SoundManager::updateAll(const SoundOptions& options) {
  forEach(nullptr, [&](const std::string& k) { update(k, options); });
}
void SoundManager::updateGroup(const std::string& group, const SoundOptions& options) {
  forEach(&group, [&](const std::string& k) { update(k, options); });
}

void SoundManager::pause(const std::string& key) {
  if (!find(key)) return;
  logCall(rt::SoundOp::Stop, key);
  // The position is read while the options are being built, before the stop takes effect, and is
  // stored as pauseTime for resume.
  stopSound(key, soundOptions({{"pauseTime", getPosition(key)}}));
}

void SoundManager::resume(const std::string& key) {
  SoundObject* s = find(key);
  if (!s || !s->usable()) return;
  logCall(rt::SoundOp::Play, key);
  // The order matters: the stored position becomes startTime, the sound is played, and both times
  // are then cleared so that they do not carry over to a later play. A sound paused at 2.5 seconds
  // is played with startTime 2.5.
  updateSound(key, soundOptions({{"startTime", s->settings()->pauseTime}}));
  playSound(key, nullptr);
  updateSound(key, soundOptions({{"startTime", 0}, {"pauseTime", 0}}));
}

bool SoundManager::mute() { return registry().mute; }

// The flag is stored for sounds added later, and the present usable ones are updated at once. No
// log entries are made.
void SoundManager::mute(bool on) {
  registry().mute = on;
  forEach(nullptr, [&](const std::string& k) { updateSound(k, soundOptions({{"muteAll", on}})); });
}

rt::ClipRef SoundManager::getSound(const std::string& key) {
  SoundObject* s = find(key);
  return s ? s->clip() : nullptr;
}

// Null for an unknown key and also for a sound whose options were rejected, so callers must check
// it.
SoundVars* SoundManager::getSoundVars(const std::string& key) {
  SoundObject* s = find(key);
  return s ? s->settings() : nullptr;
}

double SoundManager::getPosition(const std::string& key) {
  SoundObject* s = find(key);
  // 0 can mean the very start, an unknown key or an unusable sound.
  return s && s->usable() ? s->positionSeconds() : 0.0;
}

bool SoundManager::isSoundPlaying(const std::string& key) {
  SoundObject* s = find(key);
  return s && s->isPlaying();
}

// True also for a key whose registration reported a problem; it does not promise that the sound
// can play.
bool SoundManager::isRegistered(const std::string& key) { return find(key) != nullptr; }

std::vector<float> SoundManager::liveChannelGains(const std::string& key) {
  SoundObject* s = find(key);
  return s && s->usable() ? s->liveGains() : std::vector<float>{};
}

bool SoundManager::isFading(const std::string& key) {
  SoundObject* s = find(key);
  return s && s->fadeRunning();
}

size_t SoundManager::soundCount() { return registry().sounds.size(); }

// Fades one sound to 0 while the other is played with a fade from 0 to toVolume, both over the
// same duration. The caller's onComplete belongs to the incoming sound's fade; the outgoing one
// uses its own callback to stop.
void SoundManager::crossFade(const std::string& fromKey, const std::string& toKey, double duration, double toVolume,
                             SoundValue onComplete, SoundValue onCompleteParams) {
  logCall(rt::SoundOp::Update, fromKey);
  // The key is captured by value because the callback can run after crossFade has returned, when a
  // reference to the parameter would dangle. It looks the sound up again by key instead of holding
  // a pointer.
  updateSound(fromKey, soundOptions({{"fade", soundRecord({{"to", 0},
                                                           {"duration", duration},
                                                           {"onComplete", SoundMethod([fromKey](const SoundList*) {
                                                              stopSound(fromKey, nullptr);
                                                            })}})}}));
  logCall(rt::SoundOp::Play, toKey);
  playSound(toKey, soundOptions({{"fade", soundRecord({{"from", 0},
                                                       {"to", toVolume},
                                                       {"duration", duration},
                                                       {"onComplete", std::move(onComplete)},
                                                       {"onCompleteParams", std::move(onCompleteParams)}})}}));
}

std::string SoundManager::version() { return VERSION_TEXT; }
