#include "app/controller/androidtuner/AndroidTuner.hpp"

#include <algorithm>
#include <cassert>

#include "app/model/datastore/LocalStorage.hpp"
#include "runtime/core/PerRun.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/audio/AudioEngine.hpp"
#include "runtime/core/Runtime.hpp"

struct AndroidTuner::Replay {
  rt::ChannelId channel = 0;   // the generated sound's channel; 0 before the first replay
  uint64_t runId = 0;          // the runtime the channel belongs to
  uint64_t generation = 0;     // which replay the channel belongs to (a stopped one reports no end)

  bool ours() const { return channel != 0 && rt::Runtime::exists() && rt::Runtime::get().runId() == runId; }
  void stop() {
    if (ours()) rt::Runtime::get().audio().stop(channel);
  }
  bool playing() const { return ours() && rt::Runtime::get().audio().isPlaying(channel); }
};

// ---- the one engine

AndroidTuner& AndroidTuner::getInstance() { return rt::perRun<AndroidTuner>(); }

AndroidTuner::AndroidTuner() {
  _mic = std::make_unique<Mic>();
  _mic->liveRecordBegin.add([this] { onRecordingBegin(); });
  _mic->liveRecordStop.add([this] { onRecordingStop(); });
  _tuner = std::make_unique<Tuner>();
  _tuner->complete.add([this] { onConversionComplete(); });
  _soundboardStartTimer.setListener([this] {
    _soundboardPending = false;
    _mic->recordStart(false);
  });
  _tailTimer.setListener([this] {
    rt::log("AndroidTuner: playing ended");
    stopStep();
  });
  _isSoundboardAvailable = LocalStorage::getInstance().saveFile.recordedSoundByteArray.has_value();
}

AndroidTuner::~AndroidTuner() {
  unsubscribeFrames();
  _soundboardStartTimer.stop();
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
}

void AndroidTuner::endLiveRecord() {
  _isLiveRecording = false;
  unsubscribeFrames();
  discardLiveRecording();
}

void AndroidTuner::beginSoundboardRecord() {
  // Listening ends as with endLiveRecord, detection included: otherwise, on a soundboard opened
  // while listening was on, the child's first words would start a live recording in the 500 ms
  // before the soundboard's own recording begins.
  endLiveRecord();
  _soundboardPending = true;
  _soundboardStartTimer.reset();
  _soundboardStartTimer.start();
}

void AndroidTuner::endSoundboardRecord() {
  if (_soundboardPending) {
    // Stopped before the recording began: without this the recording would start afterwards
    // and run, unseen, until its 10 s limit.
    _soundboardPending = false;
    _soundboardStartTimer.stop();
    return;
  }
  _mic->recordStop();
}

void AndroidTuner::playSoundboardFile() {
  const SaveFile& save = LocalStorage::getInstance().saveFile;
  if (!save.recordedSoundByteArray) return;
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
  if (isSoundboardConverting()) {
    // The conversion under way would store what was just deleted: end it with nothing kept.
    _tuner->cancel();
    _conversionIsSoundboard = false;
    if (!isReplaying()) _isPlaying = false;
  }
  if (_toPlay == &_storedFloats) {
    _storedFloats.clear();
    _playPosition = 0;
  }
}

void AndroidTuner::muteMicrophone() { _mic->isMuted = true; }
void AndroidTuner::unMuteMicrophone() { _mic->isMuted = false; }

double AndroidTuner::micVolume() const { return _mic->recordLevel(); }

bool AndroidTuner::isReplaying() const { return _replay && _replay->playing(); }

bool AndroidTuner::isSoundboardConverting() const { return _conversionIsSoundboard && _tuner->running(); }

// ---- detection and conversion

void AndroidTuner::subscribeFrames() {
  if (_frameListener != 0) return;
  rt::Runtime& runtime = rt::Runtime::get();
  _frameListener = runtime.addFrameListener([this] { _mic->detectLiveRecord(); });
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
  _isRecording = false;
}

void AndroidTuner::onRecordingBegin() {
  rt::log("AndroidTuner: recording started");
  _isRecording = true;
}

void AndroidTuner::onRecordingStop() {
  const bool soundboard = !_mic->recordingIsLive;
  _isRecording = false;
  if (!soundboard && isSoundboardConverting()) {
    // The child's soundboard recording is being converted: it is not given up for a live one.
    rt::log("AndroidTuner: live recording stopped during a soundboard conversion; it is dropped");
    return;
  }
  rt::log("AndroidTuner: recording stopped with %zu samples; converting (%s)", _mic->liveData.size(),
          soundboard ? "soundboard" : "live");
  _isPlaying = true;
  _conversionIsSoundboard = soundboard;
  _tuner->TuneByteArray(_mic->liveData, _settings);
}

void AndroidTuner::onConversionComplete() {
  // Where the recording came from decides its fate, not whether listening is on right now: a
  // soundboard recording is never replayed as a live answer, and a live one is never kept.
  if (!_conversionIsSoundboard) {
    if (_isLiveRecording) {
      _liveCopy = _tuner->tunedBytes;
      _toPlay = &_liveCopy;
      startReplay();
    } else {
      rt::log("AndroidTuner: listening ended during a live conversion; it is dropped");
      if (!isReplaying()) _isPlaying = false;
    }
    return;
  }
  _conversionIsSoundboard = false;
  LocalStorage& storage = LocalStorage::getInstance();
  if (!storage.saveFile.recordedSoundByteArray) {
    storage.saveFile.setRecording(_tuner->tunedBytes);
    storage.writeFile();
    rt::log("AndroidTuner: soundboard recording of %zu floats stored", _tuner->tunedBytes.size());
  } else {
    rt::log("AndroidTuner: a soundboard recording is stored already; the new one is dropped");
  }
  _isSoundboardAvailable = true;
  // A live answer still playing (the soundboard was opened while the robot spoke) plays on to its
  // end from its own buffer: taking the buffer to play away from it would cut it off or go on
  // with the stored recording from the answer's position. Its end clears isPlaying as usual.
  const bool answerPlaying = isReplaying() && _toPlay != &_storedFloats;
  _storedFloats = storage.saveFile.recordingSamples();
  if (answerPlaying) return;
  if (_toPlay == &_storedFloats) _playPosition = 0;
  _toPlay = &_storedFloats;
  _isPlaying = false;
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
  _isPlaying = true;
  _replayEverStarted = true;
  rt::log("AndroidTuner: replay of %zu frames started", _toPlay ? _toPlay->size() : 0);
  const uint64_t generation = _replay->generation;
  rt::Runtime& runtime = rt::Runtime::get();
  rt::AudioEngine& audio = runtime.audio();
  static_assert(rt::AudioEngine::SAMPLE_RATE == REPLAY_RATE, "the replay plays one float per output frame");
  _replay->channel = audio.startGenerated(
      [this](float* frames, size_t capacity) { return fillReplayBatch(frames, capacity); }, REPLAY_BATCH_FRAMES);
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
  _tailTimer.reset();
  _tailTimer.start();
}

void AndroidTuner::stopStep() {
  _isPlaying = false;
  _isRecording = false;
}
