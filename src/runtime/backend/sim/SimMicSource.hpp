// SimMicSource: the headless session's microphone. It hears what the script tells it to, in
// virtual time: `speak FILE.wav` plays a recording into it from that moment, `level L MS` a
// steady signal that reads as activity level L for MS ms; before, between and after them it
// hears silence. Samples are produced as the app clock passes, 44.1 per ms, so the microphone
// delivers exactly the same blocks on every run.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/audio/Microphone.hpp"

namespace rt {

class SimMicSource : public MicSource {
 public:
  // From `nowMs` on the microphone hears these mono 44,100 samples, then silence.
  void speak(std::vector<float> mono44100, uint64_t nowMs);
  // From `nowMs` on a square wave whose RMS reads as `level`, for `ms` ms, then silence.
  void level(int level, uint32_t ms, uint64_t nowMs);

  bool start() override;
  void stop() override { _running = false; }
  size_t read(float* out, size_t max, uint64_t nowMs) override;
  // While a `level` signal is heard, the activity is its level exactly: the script's L is the value
  // the voice detection reads, whatever the room's noise floor.
  int scriptedLevel() const override;

 private:
  float sampleAt(uint64_t frame) const;

  uint64_t _segmentStart = 0;    // absolute frame where the current sound begins
  std::vector<float> _samples;   // speak: the recording
  uint64_t _steadyFrames = 0;    // level: how long the steady signal lasts
  float _amplitude = 0;
  int _level = 0;
  bool _steady = false;
  bool _running = false;
  uint64_t _cursor = 0;   // the next absolute frame to deliver
};

}   // namespace rt
