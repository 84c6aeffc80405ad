/*
 * Keeps the grown-ups' settings in the save file and carries them over to the audio buses, the
 * analytics and the voice engine. A setter returns early when nothing changes; otherwise it
 * updates the save file in memory, applies the new value and ends in store(), which writes the
 * file and tells the listeners. apply() pushes the stored values out without writing.
 */
#include "app/controller/ParentSettings.hpp"

#include <algorithm>

#include "app/controller/androidtuner/AndroidTuner.hpp"
#include "app/model/datastore/LocalStorage.hpp"
#include "app/model/device/AndroidSettings.hpp"
#include "runtime/audio/AudioEngine.hpp"
#include "runtime/clips/ClipStore.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/PerRun.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/services/Analytics.hpp"

ParentSettings& ParentSettings::getInstance() { return rt::perRun<ParentSettings>(); }

namespace {
SaveFile& save() { return LocalStorage::getInstance().saveFile; }
}   // namespace

// Squares the share of the maximum, so the lower part of the range changes the gain in finer
// steps: half the maximum gives 0.5 * 0.5 = 0.25. Values above the maximum count as the maximum,
// gain 1.
float ParentSettings::gainOf(uint32_t volume) {
  const float v = static_cast<float>(std::min(volume, VOLUME_MAX)) / static_cast<float>(VOLUME_MAX);
  return v * v;
}

// Clamped on reading as well, since a loaded save file may hold a number that never passed through
// the setter.
uint32_t ParentSettings::volume() const { return std::min(save().volume, VOLUME_MAX); }
uint32_t ParentSettings::voiceVolume() const { return std::min(save().voiceVolume, VOLUME_MAX); }
bool ParentSettings::listening() const { return save().listening; }
bool ParentSettings::analyticsAvailable() { return rt::Analytics::isSupported(); }
// With no choice saved yet, analytics counts as on, but only where it is supported.
bool ParentSettings::analytics() const { return analyticsAvailable() && save().analytics.value_or(true); }

void ParentSettings::apply() {
  if (rt::Runtime::exists()) {
    auto& audio = rt::Runtime::get().audio();
    audio.setBusGain(rt::AudioBus::Sounds, gainOf(volume()));
    audio.setBusGain(rt::AudioBus::Voice, gainOf(voiceVolume()));
  }
  rt::Analytics::setEnabled(analytics());
  rt::log("ParentSettings: volume %u, voice %u, listening %s, analytics %s", volume(), voiceVolume(),
          listening() ? "on" : "off", analytics() ? "on" : "off");
}

// The file is written before the signal goes out, so listeners run with the new value already
// stored.
void ParentSettings::store() {
  LocalStorage::getInstance().writeFile();
  changed.dispatch();
}

void ParentSettings::setVolume(uint32_t volume) {
  volume = std::min(volume, VOLUME_MAX);
  if (save().volume == volume) return;
  save().volume = volume;
  if (rt::Runtime::exists()) rt::Runtime::get().audio().setBusGain(rt::AudioBus::Sounds, gainOf(volume));
  store();
}

void ParentSettings::setVoiceVolume(uint32_t volume) {
  volume = std::min(volume, VOLUME_MAX);
  if (save().voiceVolume == volume) return;
  save().voiceVolume = volume;
  if (rt::Runtime::exists()) rt::Runtime::get().audio().setBusGain(rt::AudioBus::Voice, gainOf(volume));
  store();
}

// Changes only the bus gain: nothing is saved or signalled, so the stored volume comes back only
// through apply() or a setter call that changes it.
void ParentSettings::previewVolume(bool voice, uint32_t volume) {
  if (!rt::Runtime::exists()) return;
  rt::Runtime::get().audio().setBusGain(voice ? rt::AudioBus::Voice : rt::AudioBus::Sounds, gainOf(volume));
}

void ParentSettings::setListening(bool on) {
  if (save().listening == on) return;
  // Stored before the recording is stopped, so whatever asks listening() during the stop already
  // gets the new answer.
  save().listening = on;
  rt::log("ParentSettings: listening %s", on ? "on" : "off");
  if (AndroidSettings::getInstance().isAndroid) {
    AndroidTuner& voice = AndroidTuner::getInstance();
    // A soundboard recording under way stops here; its conversion keeps what was said so far.
    if (!on && voice.state() == VoiceState::SoundboardRecording) voice.endSoundboardRecord();
  }
  store();
}

void ParentSettings::setAnalytics(bool on) {
  // The saved choice is optional, and an empty one equals neither true nor false, so a first
  // choice is stored even when it matches the default.
  if (save().analytics == on) return;
  save().analytics = on;
  rt::Analytics::setEnabled(analytics());
  store();
}

void ParentSettings::deleteMemories() {
  rt::log("ParentSettings: deleting GADGEL's memories");
  SaveFile& s = save();
  if (AndroidSettings::getInstance().isAndroid) {
    AndroidTuner& voice = AndroidTuner::getInstance();
    // The recording is ended before its file is deleted, so the deletion does not come while the
    // engine is still in the recording state.
    if (voice.state() == VoiceState::SoundboardRecording) voice.endSoundboardRecord();
    voice.deleteSoundboardFile();
  }
  // Only the recording, the best score and the rosette flag are reset here; volumes, listening,
  // analytics choice and language are left as they are.
  s.recordedSoundByteArray.reset();
  s.recordedTime = 0;
  s.whackRatBestScore = 0;
  s.hideRosette = false;
  // The kept clips (every file of the clips folder, half-written ones included).
  if (rt::Runtime::exists()) rt::ClipStore(rt::Runtime::get().storageDir()).removeAll();
  // Dispatched before the write, so what listeners change in the save file still reaches the disk;
  // changed follows when all is done.
  forgetting.dispatch();
  LocalStorage::getInstance().writeFile();
  LocalStorage::getInstance().deleteKeptCopies();
  rt::Analytics::forget();
  changed.dispatch();
}
