/*
 * Generates the scripted sound from absolute frame numbers, so the size of each read does not
 * change the samples. speak() and level() each replace the current segment, and read() moves a
 * cursor up to the app clock.
 */
#include "runtime/backend/sim/SimMicSource.hpp"

#include <algorithm>

#include "runtime/audio/AudioEngine.hpp"
#include "runtime/core/Runtime.hpp"

namespace rt {

namespace {
constexpr uint64_t SQUARE_HALF_PERIOD = 110;   // about 200 Hz: an audible hum if looped back
}

void SimMicSource::speak(std::vector<float> mono44100, uint64_t nowMs) {
  _segmentStart = AudioEngine::framesAt(nowMs);
  _samples = std::move(mono44100);
  _steady = false;
}

void SimMicSource::level(int level, uint32_t ms, uint64_t nowMs) {
  _segmentStart = AudioEngine::framesAt(nowMs);
  _samples.clear();
  _steady = true;
  _steadyFrames = AudioEngine::framesAt(nowMs + ms) - _segmentStart;
  _amplitude = static_cast<float>(Microphone::rmsForLevel(level));
  _level = std::clamp(level, 0, 100);
}

int SimMicSource::scriptedLevel() const {
  if (!_steady || _cursor <= _segmentStart) return -1;
  // The cursor is one past the last delivered frame, hence <=: a 4410-frame signal still reports
  // its level when exactly 4410 frames are out.
  return _cursor - _segmentStart <= _steadyFrames ? _level : -1;
}

bool SimMicSource::start() {
  _running = true;
  // Starts at the present, so sound from before the start is skipped, not delivered late.
  _cursor = AudioEngine::framesAt(Runtime::exists() ? Runtime::get().now64() : 0);
  return true;
}

float SimMicSource::sampleAt(uint64_t frame) const {
  if (frame < _segmentStart) return 0;
  const uint64_t i = frame - _segmentStart;
  if (_steady) {
    if (i >= _steadyFrames) return 0;
    // A square wave has the same RMS over any window: the level reads exactly.
    return (i / SQUARE_HALF_PERIOD) % 2 ? -_amplitude : _amplitude;
  }
  return i < _samples.size() ? _samples[i] : 0.0f;
}

size_t SimMicSource::read(float* out, size_t max, uint64_t nowMs) {
  if (!_running) return 0;
  const uint64_t end = AudioEngine::framesAt(nowMs);
  if (end <= _cursor) return 0;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(end - _cursor, max));
  for (size_t k = 0; k < n; ++k) out[k] = sampleAt(_cursor + k);
  // Advances by what was given, not to end, so frames beyond max wait for the next read.
  _cursor += n;
  return n;
}

}   // namespace rt
