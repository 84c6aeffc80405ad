#include "app/controller/androidtuner/AndroidTuner.hpp"

#include <algorithm>
#include <cassert>

#include "app/model/datastore/LocalStorage.hpp"
#include "runtime/core/PerRun.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/audio/AudioEngine.hpp"
#include "runtime/core/Runtime.hpp"

struct AndroidTuner::Replay {
  rt::ChannelId channel;     // the generated sound's channel; null before the first replay
  uint64_t runId = 0;        // the runtime the channel belongs to
  uint64_t generation = 0;   // which replay the channel belongs to (a stopped one reports no end)

  bool ours() const { return channel && rt::Runtime::exists() && rt::Runtime::get().runId() == runId; }
  void stop() {
    if (ours()) rt::Runtime::get().audio().stop(channel);
  }
  bool playing() const { return ours() && rt::Runtime::get().audio().isPlaying(channel); }
};

// ---- the state

const char* voiceStateName(VoiceState state) {
  switch (state) {
    case VoiceState::Idle: return "idle";
    case VoiceState::Recording: return "recording";
    case VoiceState::Converting: return "converting";
    case VoiceState::SoundboardRecording: return "soundboard_recording";
    case VoiceState::SoundboardConverting: return "soundboard_converting";
    case VoiceState::Replaying: return "replaying";
    case VoiceState::ReplayTail: return "replay_tail";
  }
  return "idle";
}

void AndroidTuner::setState(VoiceState state) {
  if (state == _state) return;
  rt::log("AndroidTuner: %s -> %s", voiceStateName(_state), voiceStateName(state));
  _state = state;
  applyMicGate();
}

bool AndroidTuner::isPlaying() const {
  return _state == VoiceState::Converting || _state == VoiceState::SoundboardConverting ||
         _state == VoiceState::Replaying || _state == VoiceState::ReplayTail;
}

// ---- the microphone's gate

MicGate AndroidTuner::micGate() const {
  // A recording under way is the microphone's own business: detection goes on for it (the
  // silence that ends it) unless a caller's mute holds, as before.
  if (!_isLiveRecording) return {false, "listening_off"};
  if (_policy) {
    if (const char* reason = _policy()) return {false, reason};
  }
  switch (_state) {
    case VoiceState::Converting:
    case VoiceState::Replaying:
    case VoiceState::ReplayTail: return {false, "replay"};
    case VoiceState::SoundboardRecording:
    case VoiceState::SoundboardConverting: return {false, "soundboard"};
    case VoiceState::Idle:
    case VoiceState::Recording: break;
  }
  if (_muteRequested) return {false, "muted", _mutedBy};
  return {true, "open"};
}

bool AndroidTuner::isMicMuted() const {
  const MicGate gate = micGate();
  if (gate.open) return false;
  if (_isLiveRecording) return true;
  // Listening off: muted as the callers left it (detection does not run either way).
  return _muteRequested;
}

void AndroidTuner::applyMicGate() {
  if (!_mic) return;
  const MicGate gate = micGate();
  if (_mic->isMuted == !gate.open) return;
  _mic->isMuted = !gate.open;
  // Every change is logged with its reason, so a session shows why the microphone was open.
  if (gate.open)
    rt::log("AndroidTuner: the microphone opens");
  else
    rt::log("AndroidTuner: the microphone shuts (%s%s%s)", gate.reason, *gate.by ? " by " : "", gate.by);
}

// ---- the one engine

AndroidTuner& AndroidTuner::getInstance() { return rt::perRun<AndroidTuner>(); }

AndroidTuner::AndroidTuner() {
  _mic = std::make_unique<Mic>();
  _mic->liveRecordBegin.add([this] { onRecordingBegin(); });
  _mic->liveRecordStop.add([this] { onRecordingStop(); });
  _tuner = std::make_unique<Tuner>();
  _tuner->complete.add([this] { onConversionComplete(); });
  _tailTimer.setListener([this] {
    rt::log("AndroidTuner: playing ended");
    stopStep();
  });
  _isSoundboardAvailable = LocalStorage::getInstance().saveFile.recordedSoundByteArray.has_value();
}

AndroidTuner::~AndroidTuner() {
  unsubscribeFrames();
  _tailTimer.stop();
}

// ---- operations

TunerSettings AndroidTuner::defaultSettings() {
  return {{"num_samples", 2048.0}, {"sample_rate", 44100.0}, {"concert_a", 440.0}, {"fixed_pitch", 1.0}, {"pitchPull", 0.1}, {"strength", 1.0}, {"smooth", 0.0}, {"pitchShift", 1.0}, {"output_rotate", 0.0}, {"lfo_depth", 0.1}, {"lfo_rate", 1.0}, {"lfo_shape", 0.0}, {"lfo_sym", 0.0}, {"lfo_quant", 1.0}, {"form_corr", 0.0}, {"formant_warp", 0.0}, {"mix", 1.0}, {"key", std::string("C")}};
}

void AndroidTuner::init() {
  for (auto& [key, value] : defaultSettings()) _settings[key] = value;
}

void AndroidTuner::initialiseAudioSession() {}

void AndroidTuner::beginLiveRecord() {
  _isLiveRecording = true;
  subscribeFrames();
  applyMicGate();
}

void AndroidTuner::endLiveRecord() {
  _isLiveRecording = false;
  unsubscribeFrames();
  discardLiveRecording();
  applyMicGate();
}

void AndroidTuner::beginSoundboardRecord() {
  // Listening ends as with endLiveRecord, detection included: a child's words on the soundboard
  // belong to its recording, not to a live exchange.
  endLiveRecord();
  // A live exchange still under way is given up: its conversion would be dropped with listening
  // off anyway, and an answer still sounding would be recorded into the child's own line.
  if (_state == VoiceState::Converting) {
    rt::log("AndroidTuner: the soundboard records; the live conversion under way is dropped");
    _tuner->cancel();
  } else if (_state == VoiceState::Replaying || _state == VoiceState::ReplayTail) {
    rt::log("AndroidTuner: the soundboard records; the replay under way is stopped");
    _replay->generation++;
    _replay->stop();
    _tailTimer.stop();
  }
  // The record press plays no click, so the capture starts with the press: the child's first
  // word, spoken at the tap, is kept.
  _soundboardRecordedMs = 0;
  setState(VoiceState::SoundboardRecording);
  _mic->recordStart(false);
  if (!_mic->isRecording) {
    rt::log("AndroidTuner: no microphone; the soundboard records nothing");
    setState(VoiceState::Idle);
  }
}

void AndroidTuner::endSoundboardRecord() { _mic->recordStop(); }

void AndroidTuner::playSoundboardFile() {
  const SaveFile& save = LocalStorage::getInstance().saveFile;
  if (!save.recordedSoundByteArray) return;
  if (_state != VoiceState::Idle && _state != VoiceState::Replaying && _state != VoiceState::ReplayTail) {
    rt::log("AndroidTuner: playSoundboardFile while %s; nothing is played", voiceStateName(_state));
    return;
  }
  _storedFloats = save.recordingSamples();
  _toPlay = &_storedFloats;
  startReplay();
}

void AndroidTuner::stopPlayback() {
  if (!_replayEverStarted) return;
  _replay->generation++;   // the stopped sound's end is not this replay's end
  _replay->stop();
  _tailTimer.stop();
  stopStep();
}

void AndroidTuner::deleteSoundboardFile() {
  LocalStorage& storage = LocalStorage::getInstance();
  if (storage.saveFile.recordedSoundByteArray) {
    storage.saveFile.recordedSoundByteArray->clear();
    storage.saveFile.recordedSoundByteArray.reset();
  }
  _isSoundboardAvailable = false;
  _mic->deleteRecordData();
  if (_state == VoiceState::SoundboardConverting) {
    // The conversion under way would store what was just deleted: end it with nothing kept.
    _tuner->cancel();
    setState(VoiceState::Idle);
  }
  if (_toPlay == &_storedFloats) {
    _storedFloats.clear();
    _playPosition = 0;
  }
}

void AndroidTuner::muteMicrophone(const char* by) {
  _muteRequested = true;
  _mutedBy = by;
  applyMicGate();
}

void AndroidTuner::unMuteMicrophone(const char* /*by*/) {
  _muteRequested = false;
  _mutedBy = "open";
  applyMicGate();
}

double AndroidTuner::micVolume() const { return _mic->recordLevel(); }

bool AndroidTuner::isReplaying() const { return _replay && _replay->playing(); }

bool AndroidTuner::isSoundboardConverting() const { return _state == VoiceState::SoundboardConverting; }

// ---- detection and conversion

void AndroidTuner::subscribeFrames() {
  if (_frameListener != 0) return;
  rt::Runtime& runtime = rt::Runtime::get();
  _frameListener = runtime.addFrameListener([this] {
    applyMicGate();   // the app's policy may have changed since the last frame
    _mic->detectLiveRecord();
  });
  _frameListenerRun = runtime.runId();
}

void AndroidTuner::unsubscribeFrames() {
  if (_frameListener == 0) return;
  // A subscription of an earlier runtime went with it.
  if (rt::Runtime::exists() && rt::Runtime::get().runId() == _frameListenerRun)
    rt::Runtime::get().removeFrameListener(_frameListener);
  _frameListener = 0;
}

void AndroidTuner::discardLiveRecording() {
  // Whatever the child was saying when listening was turned off (the HUD's soundboard and game
  // buttons, the app going to the background) belongs to no one: it is neither replayed nor kept
  // as the soundboard recording. A soundboard recording under way is left alone.
  if (!_mic->isRecording || !_mic->recordingIsLive) return;
  rt::log("AndroidTuner: listening ended during a live recording; it is discarded");
  _mic->recordDiscard();
  if (_state == VoiceState::Recording) setState(VoiceState::Idle);
}

void AndroidTuner::onRecordingBegin() {
  rt::log("AndroidTuner: recording started");
  // Detection starts a recording only through an open gate, that is from Idle or Recording.
  setState(VoiceState::Recording);
}

void AndroidTuner::onRecordingStop() {
  const bool soundboard = !_mic->recordingIsLive;
  // Every stop leaves the microphone muted until a caller opens it again (the robot once the
  // replay is over, the soundboard's next record press).
  _muteRequested = true;
  _mutedBy = "recording_ended";
  if (soundboard != (_state == VoiceState::SoundboardRecording)) {
    rt::log("AndroidTuner: a %s recording stopped while %s; it is dropped", soundboard ? "soundboard" : "live",
            voiceStateName(_state));
    return;
  }
  if (soundboard) {
    _soundboardRecordedMs =
        static_cast<uint32_t>(static_cast<uint64_t>(_mic->liveData.size()) * 1000 / Mic::CAPTURE_RATE);
    if (_mic->liveData.empty()) {
      // Stopped in the very moment it began: there is nothing of the child's to keep.
      rt::log("AndroidTuner: the soundboard recording holds no sound; nothing is stored");
      setState(VoiceState::Idle);
      return;
    }
  }
  rt::log("AndroidTuner: recording stopped with %zu samples; converting (%s)", _mic->liveData.size(),
          soundboard ? "soundboard" : "live");
  setState(soundboard ? VoiceState::SoundboardConverting : VoiceState::Converting);
  _tuner->TuneByteArray(_mic->liveData, _settings);
}

void AndroidTuner::onConversionComplete() {
  // Where the recording came from decides its fate, not whether listening is on right now: a
  // soundboard recording is never replayed as a live answer, and a live one is never kept.
  if (_state == VoiceState::Converting) {
    if (_isLiveRecording) {
      _liveCopy = _tuner->tunedBytes;
      _toPlay = &_liveCopy;
      startReplay();
    } else {
      rt::log("AndroidTuner: listening ended during a live conversion; it is dropped");
      setState(VoiceState::Idle);
    }
    return;
  }
  if (_state != VoiceState::SoundboardConverting) return;
  LocalStorage& storage = LocalStorage::getInstance();
  if (!storage.saveFile.recordedSoundByteArray) {
    storage.saveFile.setRecording(_tuner->tunedBytes);
    storage.writeFile();
    rt::log("AndroidTuner: soundboard recording of %zu floats stored", _tuner->tunedBytes.size());
  } else {
    rt::log("AndroidTuner: a soundboard recording is stored already; the new one is dropped");
  }
  _isSoundboardAvailable = true;
  _storedFloats = storage.saveFile.recordingSamples();
  _playPosition = 0;
  _toPlay = &_storedFloats;
  setState(VoiceState::Idle);
}

// ---- replay

void AndroidTuner::startReplay() {
  if (!_replay) _replay = std::make_unique<Replay>();
  // One replay at a time: a newer one takes over the sound, and an earlier replay's pending
  // tail must not end this one.
  _replay->generation++;
  _replay->stop();
  _tailTimer.stop();

  _playPosition = 0;
  setState(VoiceState::Replaying);
  _replayEverStarted = true;
  rt::log("AndroidTuner: replay of %zu frames started", _toPlay ? _toPlay->size() : 0);
  const uint64_t generation = _replay->generation;
  rt::Runtime& runtime = rt::Runtime::get();
  rt::AudioEngine& audio = runtime.audio();
  static_assert(rt::AudioEngine::SAMPLE_RATE == REPLAY_RATE, "the replay plays one float per output frame");
  _replay->channel = audio.startGenerated(
      [this](float* frames, size_t capacity) { return fillReplayBatch(frames, capacity); }, REPLAY_BATCH_FRAMES,
      rt::AudioBus::Voice);   // the robot's voice: the voice volume applies
  _replay->runId = runtime.runId();
  audio.setEndListener(_replay->channel, [this, generation](rt::ChannelId) {
    if (_replay && _replay->generation == generation) onReplayEnded();
  });
}

size_t AndroidTuner::fillReplayBatch(float* frames, size_t capacity) {
  if (_toPlay == nullptr) return 0;
  const std::vector<float>& source = *_toPlay;
  const size_t left = source.size() > _playPosition ? source.size() - _playPosition : 0;
  const size_t count = std::min({left, capacity, static_cast<size_t>(REPLAY_BATCH_FRAMES)});
  for (size_t i = 0; i < count; ++i) {
    const float v = source[_playPosition + i];
    frames[2 * i] = v;
    frames[2 * i + 1] = v;
  }
  _playPosition += count;
  return count;
}

void AndroidTuner::onReplayEnded() {
  rt::log("AndroidTuner: replay ended");
  setState(VoiceState::ReplayTail);
  _tailTimer.reset();
  _tailTimer.start();
}

void AndroidTuner::stopStep() {
  // The replay (or its tail) is over; a capture or conversion under way is not a replay and goes on.
  if (_state == VoiceState::Replaying || _state == VoiceState::ReplayTail) setState(VoiceState::Idle);
}
