// SdlAudio: the SDL side of sound. SdlAudioOutput opens the default output device (float32
// stereo 44,100, 1024-frame buffers) and lets its thread mix into it through the runtime's
// AudioEngine; SdlMicSource captures the default microphone (float32 mono, at the device's own
// rate) into a lock-free ring that the app thread drains and converts to 44,100 with a proper
// anti-aliasing filter (Resampler; SDL's own converter would fold the top of a 48 kHz capture
// back into the voice). Neither thread runs app code.
//
//   SdlAudioOutput out(runtime.audio());     // silent (logged once) when there is no device
//   attachSdlMicrophone(runtime.microphone()); // unavailable (logged once) without a microphone
#pragma once
#include <SDL.h>

#include <memory>

#include "runtime/audio/Microphone.hpp"
#include "runtime/audio/Resampler.hpp"
#include "runtime/audio/SpscRing.hpp"

namespace rt {

class AudioEngine;

class SdlAudioOutput {
 public:
  static constexpr int BUFFER_FRAMES = 1024;
  explicit SdlAudioOutput(AudioEngine& engine);   // initialises SDL's audio subsystem if needed
  ~SdlAudioOutput();                              // closes the device; the engine goes back to the clock
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;
  bool ok() const { return _device != 0; }

 private:
  static void callback(void* self, Uint8* stream, int len);
  AudioEngine& _engine;
  SDL_AudioDeviceID _device = 0;
};

class SdlMicSource : public MicSource {
 public:
  static constexpr int BUFFER_SAMPLES = 1024;
  // deviceRate 0 opens the capture device at its own preferred rate (44,100 when it tells none);
  // another value asks for that rate (the disk driver in tests takes whatever it is asked).
  explicit SdlMicSource(int deviceRate = 0);
  ~SdlMicSource() override;
  bool start() override;
  void stop() override;
  size_t read(float* out, size_t max, uint64_t nowMs) override;
  uint64_t dropped() const { return _dropped; }   // samples lost because the app thread fell behind
  int deviceRate() const { return _openRate; }    // the rate the device captures at, once started

 private:
  static void callback(void* self, Uint8* stream, int len);
  int _wantRate = 0;
  int _openRate = 0;
  std::unique_ptr<Resampler> _resampler;   // device rate to 44,100; none when they agree
  SDL_AudioDeviceID _device = 0;
  SampleRing _ring{1 << 16};   // about 1.5 s of capture
  std::atomic<uint64_t> _dropped{0};
};

// Gives the microphone an SDL capture source when the system has a capture device. Returns
// whether it did; otherwise the microphone stays unavailable and it says so once in the log.
bool attachSdlMicrophone(Microphone& mic);

}   // namespace rt
