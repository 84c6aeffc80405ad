// Mixer: the part of the audio engine that runs wherever the samples are made (the device
// thread, or the app thread in clock mode). It owns the voices' playback state and the master
// limiter. The app side (AudioEngine) talks to it only through its command and event rings and
// reads the voices' positions from atomics, so the two sides never lock each other.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "runtime/audio/AudioClip.hpp"
#include "runtime/audio/SpscRing.hpp"

namespace rt {

// The generated sound's stream: the app writes stereo frames, the mixer reads them.
struct GeneratedStream {
  explicit GeneratedStream(size_t capacityFrames) : ring(capacityFrames * 2) {}
  SampleRing ring;                  // interleaved stereo floats
  std::atomic<bool> final{false};   // the short batch has been written: nothing more comes
};

struct MixCommand {
  enum Type : uint8_t { PLAY,
                        STOP,
                        GAIN,
                        PAN,
                        GENERATE,
                        BUS_GAIN };
  Type type = PLAY;
  uint8_t voice = 0;
  uint32_t generation = 0;
  const int16_t* data = nullptr;                      // PLAY: the clip's samples (kept alive by the app side)
  const std::atomic<uint64_t>* available = nullptr;   // PLAY: frames decoded so far (grows)
  uint8_t channels = 2;                               // PLAY: 1 (played on both sides) or 2
  uint64_t frames = 0;
  uint64_t start = 0;   // PLAY: first frame
  uint32_t loops = 0;
  float gain = 1, pan = 0;             // BUS_GAIN: the bus's gain
  AudioBus bus = AudioBus::Sounds;     // PLAY, GENERATE: the voice's bus; BUS_GAIN: which
  GeneratedStream* stream = nullptr;   // GENERATE
};

struct MixEvent {
  enum Type : uint8_t { ENDED,
                        RELEASED };
  Type type = ENDED;
  uint8_t voice = 0;
  uint32_t generation = 0;
  uint64_t frame = 0;   // ENDED: the mixer frame count just after the last sample
};

class Mixer {
 public:
  static constexpr int VOICES = 32;
  static constexpr float LIMIT = 0.891f;             // -1 dBFS: the limiter's ceiling
  static constexpr float RELEASE_MS = 80.0f;         // how fast the limiter lets go after a peak
  static constexpr uint32_t GAIN_RAMP_FRAMES = 64;   // gain and pan changes glide over this many frames

  Mixer();

  // Mixes `frames` stereo frames into `out` (overwritten). Runs the pending commands first.
  void render(float* out, size_t frames);
  // Runs the pending commands without mixing (clock mode, after each app call).
  void processCommands();

  SpscRing<MixCommand>& commands() { return _commands; }
  SpscRing<MixEvent>& events() { return _events; }
  SampleRing& loopBack() { return _loopBack; }
  // The film's tap: while on, every mixed block (what is played, after the limiter, without the
  // microphone's loop-back) is copied into tap() as interleaved stereo. Turned on and off by the
  // app thread, which also reads the ring; a block with no room left is dropped (tapDropped).
  void setTapOn(bool on) { _tapOn.store(on, std::memory_order_release); }
  SampleRing& tap() { return _tap; }
  uint64_t tapDropped() const { return _tapDropped.load(std::memory_order_relaxed); }

  uint64_t framesRendered() const { return _rendered.load(std::memory_order_acquire); }
  uint64_t position(int voice) const { return _positions[voice].load(std::memory_order_acquire); }
  float outputLevel() const { return _level.load(std::memory_order_relaxed); }
  uint64_t underruns() const { return _underruns.load(std::memory_order_relaxed); }     // generated sound
  uint64_t clipStalls() const { return _clipStalls.load(std::memory_order_relaxed); }   // clip frames not decoded in time
  // Clock mode only (same thread as render): the frame count at which the next voice ends.
  uint64_t nextEndFrame() const;
  bool silent() const;   // nothing plays and the limiter has settled

 private:
  struct Voice {
    bool active = false;
    uint32_t generation = 0;
    const int16_t* data = nullptr;
    const std::atomic<uint64_t>* available = nullptr;
    uint8_t channels = 2;
    uint64_t frames = 0, pos = 0;
    uint32_t loopsLeft = 0;
    float gainL = 1, gainR = 1;   // targets from gain and pan
    float curL = 1, curR = 1;     // current values, gliding to the targets
    float stepL = 0, stepR = 0;
    uint32_t rampLeft = 0;
    GeneratedStream* stream = nullptr;   // the generated sound's voice
    bool primed = false;                 // the generated sound has delivered its first frames
    uint64_t played = 0;                 // generated: frames played
    float gain = 1, pan = 0;
    AudioBus bus = AudioBus::Sounds;
  };
  void apply(const MixCommand& c);
  void mixClip(Voice& v, int index, float* out, size_t frames);
  void mixGenerated(Voice& v, int index, float* out, size_t frames);
  void end(Voice& v, int index, uint64_t frame);
  void targets(Voice& v) const;
  void glide(Voice& v) const;   // new targets, reached over GAIN_RAMP_FRAMES

  std::array<Voice, VOICES> _voices;
  std::array<float, AUDIO_BUSES> _busGain{1.0f, 1.0f};
  SpscRing<MixCommand> _commands{4096};
  SpscRing<MixEvent> _events{4096};
  SampleRing _loopBack{16384};
  std::array<std::atomic<uint64_t>, VOICES> _positions{};
  std::atomic<uint64_t> _rendered{0};
  std::atomic<float> _level{0};
  std::atomic<uint64_t> _underruns{0};
  std::atomic<uint64_t> _clipStalls{0};
  float _envelope = 0;
  float _releaseCoef;
  std::vector<float> _genScratch, _loopScratch, _tapScratch;
  // About 1.5 s of stereo: the app thread empties it every loop turn.
  SampleRing _tap{1 << 17};
  std::atomic<bool> _tapOn{false};
  std::atomic<uint64_t> _tapDropped{0};
};

}   // namespace rt
