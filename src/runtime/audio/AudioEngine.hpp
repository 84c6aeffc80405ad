// AudioEngine: the runtime's sound output. A mixer of a fixed number of voices, each playing
// one clip (a channel), one generated sound fed by the app, and a soft limiter on the master bus.
//
// Reach it through Runtime::get().audio(). Everything here is called on the app thread; end
// listeners and the generated sound's fill callback are called on the app thread too, at their
// steps of the loop turn (sample requests of generated sounds, then sound completions).
//
//   auto& audio = Runtime::get().audio();
//   ClipRef clip = audio.loadClip(path);                     // nullptr if the file is no OGG Vorbis
//   if (auto ch = audio.play(clip, 0.8f, -0.5f)) {           // none when every clip voice is busy
//     audio.setEndListener(*ch, [](ChannelId) { ... });      // the clip played to its end
//   }
//   ChannelId voice = audio.startGenerated([&](float* frames, size_t capacity) {
//     return fillStereoFrames(frames, capacity);             // fewer than capacity: the last batch
//   });
//
// Output: 44,100 stereo frames a second. Where the samples go depends on the backend:
//  - the SDL backend opens a real device and the device thread mixes (attachDevice);
//  - otherwise the mixer runs on the app clock, exactly 44.1 frames per ms (N ms of clock are
//    round(N * 44.1) frames since the runtime began), into a sink: the session runner collects
//    them for audio.wav; with no sink they are dropped (no device: silent, but every end
//    event still comes at its time).
// In clock mode an end event is delivered in the loop turn at the first ms whose rendered frame
// count covers the clip's last sample (the runtime runs a turn at that ms).
//
// Gains: 0 silent, 1 the clip's own level, above 1 louder (up to MAX_GAIN). Each channel plays on
// one of two buses (its clip's AudioBus; the generated sound's is given at its start), and each
// bus has a gain of its own that scales all its channels (setBusGain: the family's volumes). Pan -1 left .. +1
// right is a constant-power balance: at 0 both sides play at their own level; towards one
// side the other side is scaled by cos(|pan| * pi/2). The master bus's limiter keeps every
// sample within -1 .. 1 (docs/audio.md).
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runtime/audio/AudioClip.hpp"
#include "runtime/core/Handle.hpp"

namespace rt {

class Mixer;
struct MixCommand;
class ClipDecoder;

// A channel: one voice playing one clip or the generated sound. 0 is never a channel.
using ChannelId = Handle<struct ChannelTag, uint32_t>;

enum class PlaybackMode { Media,
                          Ambient };
// When a loaded clip is decoded: on the decoder thread right away (Ahead), or only when it is
// first played, then ahead of its channel (OnFirstPlay: long music that may never be asked for).
enum class ClipDecode { Ahead,
                        OnFirstPlay };
enum class SoundOp { Play,
                     Stop,
                     Update };

class AudioEngine {
 public:
  static constexpr uint32_t SAMPLE_RATE = 44100;
  static constexpr int MAX_VOICES = 32;                    // all voices, the generated one included
  static constexpr int CLIP_VOICES = MAX_VOICES - 1;       // one voice is kept for the generated sound
  static constexpr size_t GENERATED_BATCH_FRAMES = 2048;   // default capacity of one sample request
  static constexpr int QUEUED_BATCHES = 3;                 // batches kept queued ahead of the mixer
  static constexpr float MAX_GAIN = 16.0f;

  using EndListener = std::function<void(ChannelId)>;
  using FillFn = std::function<size_t(float* frames, size_t capacity)>;   // stereo frames written
  using SinkFn = std::function<void(const float* interleaved, size_t frames)>;
  using SoundLogFn = std::function<void(uint32_t ms, SoundOp op, std::string_view key)>;

  AudioEngine();
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  // ---- clips
  // Checks the file's signature now; nullptr (logged) if it is no OGG file. Ahead clips are
  // queued for the decoder thread (where there is none they decode when first played).
  ClipRef loadClip(const std::filesystem::path& path, ClipDecode when = ClipDecode::Ahead,
                   AudioBus bus = AudioBus::Sounds);
  void waitForDecoding();   // until every queued clip is decoded
  // Frames decoded in front of a playing channel: its first block is decoded when it starts,
  // the rest is kept this far ahead of the mixer by the app thread and the decoder thread.
  static constexpr uint64_t DECODE_AHEAD_FRAMES = 16384;
  uint64_t clipStalls() const;   // clip frames the mixer found not yet decoded
  // A clip of at least this many bytes of samples gives them back when its last channel ends or
  // is stopped, and is decoded again when played next (AudioClip::unload).
  static constexpr size_t UNLOAD_MIN_BYTES = 128 * 1024;

  // ---- channels
  // Starts a clip at `startMs` into it; `loops` repeats follow the first pass without a gap.
  // Returns none when every clip voice is busy or the clip is empty or could not be decoded.
  std::optional<ChannelId> play(const ClipRef& clip, float gain = 1.0f, float pan = 0.0f, double startMs = 0,
                                uint32_t loops = 0);
  void stop(ChannelId id);                  // no end event; unknown or ended ids are ignored
  void setGain(ChannelId id, float gain);   // clamped to 0 .. MAX_GAIN
  void setPan(ChannelId id, float pan);     // clamped to -1 .. 1
  float gain(ChannelId id) const;           // 0 for an unknown channel
  float pan(ChannelId id) const;
  double position(ChannelId id) const;   // ms into the clip's current pass (generated: ms played)
  bool isPlaying(ChannelId id) const;    // until its end event is delivered or it is stopped
  // Called once on the app thread when the channel has played to its end (not after stop).
  void setEndListener(ChannelId id, EndListener fn);
  int busyClipVoices() const;

  // ---- the generated sound (one at a time; starting another stops the one playing)
  // `fill` is asked for up to `batchFrames` stereo frames at a time; a batch that comes short
  // (none included) is the last, and the end listener is called once its last frame has played.
  ChannelId startGenerated(FillFn fill, size_t batchFrames = GENERATED_BATCH_FRAMES, AudioBus bus = AudioBus::Sounds);

  // ---- the buses: a gain over every channel of the bus, now and later (clamped to 0 .. MAX_GAIN;
  // playing channels glide to it as after setGain)
  void setBusGain(AudioBus bus, float gain);
  float busGain(AudioBus bus) const { return _busGain[static_cast<size_t>(bus)]; }
  uint64_t generatedUnderruns() const;   // frames of silence played while it starved

  // ---- playback mode (on desktop it is recorded and changes no mixing; docs/audio.md)
  void setPlaybackMode(PlaybackMode mode);
  PlaybackMode playbackMode() const { return _mode; }

  // ---- the play/stop/update log of sounds by key (sounds.jsonl of headless sessions)
  void logSound(SoundOp op, std::string_view key);
  void setSoundLog(SoundLogFn fn) { _soundLog = std::move(fn); }

  // ---- output
  void setSink(SinkFn sink);   // clock mode: receives every rendered frame
  bool deviceAttached() const { return _device; }
  uint64_t framesRendered() const;   // stereo frames mixed since the runtime began
  float outputLevel() const;         // RMS of the last mixed block (echo suppression)

  // ---- the film's tap (FilmRecorder): a copy of every frame played, without the microphone
  void setTap(bool on);                                   // off: the mixer stops copying
  size_t readTap(float* interleaved, size_t maxFrames);   // stereo frames read (app thread)

  // ---- the backend's side
  // Switches to device mode: from now on the device thread calls renderFromDevice.
  void attachDevice();
  void detachDevice();                                        // back to clock mode (after the device stopped)
  void renderFromDevice(float* interleaved, size_t frames);   // device thread only
  // The microphone's loop-back: mono samples mixed into the output at `volume` (app thread).
  void feedLoopBack(const float* mono, size_t count, float volume);

  // ---- steps of the runtime's loop turn (Runtime::runUntil calls them, in this order)
  void renderTo(uint64_t nowMs);   // clock mode: mix the frames due by nowMs
  void serviceGenerated();         // sample requests of the generated sound
  void deliverCompletions();       // end events
  uint64_t nextEventDue() const;   // clock mode: ms of the next end (UINT64_MAX: none)
  // Frames due by `ms` of the clock: round(ms * 44.1).
  static uint64_t framesAt(uint64_t ms) { return (ms * 441 + 5) / 10; }
  // First ms whose framesAt covers `frame` frames.
  static uint64_t msCovering(uint64_t frame);

 private:
  struct Slot;
  struct Generated;
  Slot* slotFor(ChannelId id);
  const Slot* slotFor(ChannelId id) const;
  struct Retired;
  void send(const MixCommand& c);
  void flushPending();
  void applyInline();
  void drainEvents();
  void release(Slot& slot);
  void letGo(const ClipRef& clip);
  void decodeAhead(uint64_t frames, bool wait);

  std::unique_ptr<Mixer> _mixer;
  std::unique_ptr<ClipDecoder> _decoder;
  std::vector<Slot> _slots;           // one per voice; the last is the generated sound's
  std::unique_ptr<Generated> _gen;    // the generated sound's fill callback and progress
  std::vector<ChannelId> _ended;      // end events drained, waiting for their step
  std::vector<Retired> _retired;      // what stopped voices read until the mixer lets go
  std::vector<MixCommand> _pending;   // commands the ring had no room for yet
  bool _device = false;
  PlaybackMode _mode = PlaybackMode::Media;
  SinkFn _sink;
  SoundLogFn _soundLog;
  std::vector<float> _scratch;
  uint32_t _nextGeneration = 1;
  std::array<float, AUDIO_BUSES> _busGain{1.0f, 1.0f};
};

}   // namespace rt
