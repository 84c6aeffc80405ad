#include "app/controller/androidtuner/Mic.hpp"

#include "runtime/audio/Microphone.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"

// ---- detection and recording

void Mic::detectLiveRecord() {
  if (!_device) bindDevice();
  if (!hasMicrophone()) return;
  if (isMuted) return;
  // A soundboard recording is ended by its caller or its 10 s limit, never by a pause in the speech.
  if (isRecording && !recordingIsLive) return;
  const double level = recordLevel();
  const uint32_t now = rt::Runtime::get().now();

  if (level > START_LEVEL && !isRecording) {
    liveRecordBegin.dispatch();
    // A live recordStart does not clear old samples itself, so they go here.
    deleteRecordData();
    recordStart(true);
    return;
  }
  // Quiet frames count only after the window has passed. A louder frame restarts the window, and
  // frames inside it clear the count below, so a short pause does not end the recording.
  if (isRecording && now - _intervalTime > WINDOW_MS) {
    const bool overTime = now - static_cast<uint32_t>(startTime) > maxRecordTime;
    if (level <= QUIET_LEVEL || overTime) {
      ++_silenceCount;
      if (_silenceCount >= QUIET_FRAMES_TO_STOP || overTime) {
        _silenceCount = 0;
        recordStop();
      }
    } else {
      _intervalTime = now;
    }
    return;
  }
  _silenceCount = 0;
}

void Mic::recordStart(bool live) {
  if (!_device) bindDevice();
  if (!hasMicrophone()) return;
  if (live) {
    if (isRecording || isMuted) return;
  } else {
    // A soundboard start ignores the mute and begins again from empty, even during another
    // recording.
    deleteRecordData();
  }
  const uint32_t now = rt::Runtime::get().now();
  isRecording = true;
  recordingIsLive = live;
  startTime = static_cast<int32_t>(now);
  _intervalTime = now;
  // The room's slow follower is held while somebody is recorded; the microphone's quietest
  // unvoiced moments still follow a steady noise that began with the speech.
  holdNoiseFloor(true);
}

void Mic::recordStop() {
  if (!isRecording) return;
  // The state is closed before the dispatch, so listeners see isRecording false, while liveData
  // and recordingIsLive still describe the finished recording.
  endRecording();
  liveRecordStop.dispatch();
  // No live recording can start after this until somebody unmutes.
  isMuted = true;
}

void Mic::recordDiscard() {
  // Nothing is dispatched here, so the dropped samples are never converted.
  if (!isRecording) return;
  endRecording();
  deleteRecordData();
}

void Mic::endRecording() {
  startTime = 0;
  isRecording = false;
  _silenceCount = 0;
  holdNoiseFloor(false);   // the room is learnt again, however the recording ended
}

void Mic::deleteRecordData() { liveData = std::vector<float>(); }

void Mic::onSampleBlock(std::span<const float> samples) {
  if (!isRecording) return;
  liveData.insert(liveData.end(), samples.begin(), samples.end());
  const uint32_t now = rt::Runtime::get().now();
  // This check also covers soundboard and muted recordings, for which detectLiveRecord returns
  // early. The unsigned difference survives a clock wrap: from 4294967290 to 10 is 16 ms.
  if (now - static_cast<uint32_t>(startTime) > maxRecordTime) recordStop();
}

// ---- the capture device

// The runtime's default microphone, bound once it is available: with the capture settings
// applied and every delivered block handed to the Mic.
struct Mic::Device {
  uint64_t runId = 0;
  uint64_t blockListener = 0;

  // The listener id has meaning only in the runtime that issued it.
  bool ours() const { return rt::Runtime::exists() && rt::Runtime::get().runId() == runId; }
  rt::Microphone* microphone() const { return ours() ? &rt::Runtime::get().microphone() : nullptr; }
};

// If no microphone is available yet, detectLiveRecord and recordStart try the binding again.
Mic::Mic() { bindDevice(); }

Mic::Mic(std::function<double()> level) : _level(std::move(level)) {}

Mic::~Mic() {
  if (_device) {
    if (rt::Microphone* m = _device->microphone()) m->removeBlockListener(_device->blockListener);
  }
}

bool Mic::bindDevice() {
  if (_device) return true;
  if (_level || !rt::Runtime::exists()) return false;
  rt::Runtime& runtime = rt::Runtime::get();
  rt::Microphone& microphone = runtime.microphone();
  if (!microphone.available()) return false;
  microphone.setRate(CAPTURE_RATE);
  microphone.setGain(50);
  microphone.setEchoSuppression(false);
  microphone.setSilenceLevel(0, microphone.settings().silenceTimeoutMs);
  microphone.setLoopBack(true);
  microphone.setLoopBackVolume(0);
  _device = std::make_unique<Device>();
  _device->runId = runtime.runId();
  _device->blockListener =
      microphone.addBlockListener([this](const float* samples, size_t n) { onSampleBlock({samples, n}); });
  if (!microphone.isOpen() && !microphone.open()) rt::log("Mic: the microphone could not be opened");
  return true;
}

void Mic::holdNoiseFloor(bool held) {
  if (!_device) return;
  if (rt::Microphone* m = _device->microphone()) m->holdNoiseFloor(held);
}

bool Mic::hasMicrophone() const {
  if (_level) return true;
  return _device && _device->microphone() != nullptr;
}

double Mic::recordLevel() const {
  if (_level) return _level();
  if (!hasMicrophone()) return 0;
  return _device->microphone()->activityLevel();
}
