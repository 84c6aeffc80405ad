// WebAudio: the page's own sound path, on the browser's AudioWorklet (web/audio-worklet.js).
//
// What this backend supports:
//  - output: the runtime's mixer at 44,100 stereo, mixed by the page's loop a little ahead of the audio thread
//    (TARGET_AHEAD_MS) and posted to the worklet; an AudioContext at 44,100 where the browser makes one (it
//    converts to the hardware's rate itself), otherwise the worklet steps through at the ratio;
//  - capture: getUserMedia into a worklet that hands the samples back in blocks, converted to 44,100 by our
//    Resampler (libsoxr, as on the desktop) when the context runs at another rate;
//  - a browser without AudioWorklet (an http:// page on the home network is not a secure context) takes the
//    same queues through a ScriptProcessorNode;
//  - stop() of the capture stops the microphone's tracks, so the browser shows it as no longer in use.
// Both contexts are made inside the start screen's tap when the page can (Module.gadgelAudioContexts), since a
// browser lets sound start only from a tap.
//
//   WebAudioOutput out(runtime.audio());   // silent (logged once) without Web Audio
//   out.pump();                            // every loop turn: keeps the worklet fed
//   attachWebMicrophone(runtime.microphone());
#pragma once
#include <memory>
#include <vector>

#include "runtime/audio/Microphone.hpp"
#include "runtime/audio/Resampler.hpp"

namespace rt {

class AudioEngine;

class WebAudioOutput {
 public:
  static constexpr int TARGET_AHEAD_MS = 70;   // mixed ahead of the audio thread: a slow frame is not heard
  explicit WebAudioOutput(AudioEngine& engine);
  ~WebAudioOutput();
  WebAudioOutput(const WebAudioOutput&) = delete;
  WebAudioOutput& operator=(const WebAudioOutput&) = delete;
  bool ok() const { return _ok; }
  void pump();   // mixes what the audio thread will need next and hands it over

 private:
  AudioEngine& _engine;
  bool _ok = false;
  std::vector<float> _block;
};

class WebMicSource : public MicSource {
 public:
  WebMicSource() = default;
  ~WebMicSource() override;
  bool start() override;
  void stop() override;
  size_t read(float* out, size_t max, uint64_t nowMs) override;

 private:
  bool _started = false;
  int _rate = 0;   // the capture context's rate, once samples come
  std::unique_ptr<Resampler> _resampler;
};

// Gives the microphone the page's capture when the browser has getUserMedia; otherwise it stays unavailable.
bool attachWebMicrophone(Microphone& mic);

}   // namespace rt
