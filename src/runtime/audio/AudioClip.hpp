// AudioClip: a sound's samples, shared by every channel that plays it.
//
// Clips hold 16-bit samples at 44,100 frames a second in the file's own channel count (mono or
// stereo: a mono clip takes a quarter of what float stereo would); the mixer converts them to
// its float stereo as it mixes. Files are OGG Vorbis; files at other rates are resampled when
// decoded, files of more than two channels keep the first two.
//
// A clip that has played to its end with no other channel on it gives its samples back
// (AudioEngine calls unload) and is decoded again when it is played next, the way it was the
// first time.
//
// Decoding is incremental: the clip is opened (its length and channels read, the sample buffer
// reserved at its full size) and then decoded front to back, the frames decoded so far
// published through an atomic count that the mixer reads. So a channel can start as soon as
// the first block is there, and the rest follows ahead of the mixer (AudioEngine decodes ahead
// of every playing channel; the decoder thread, where there is one, finishes the clip).
// Load clips through AudioEngine::loadClip(path): it checks the file's signature at once and,
// unless the clip is to be decoded only when first played, queues it for the decoder thread.
//
//   ClipRef boing = Runtime::get().audio().loadClip("build/assets/sounds/sfx_boing.ogg");
//   if (boing) Runtime::get().audio().play(boing, 1.0f);
//
// AudioClip::fromFrames builds a clip from float samples already in memory (tests, generated clips).
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rt {

class AudioClip;
using ClipRef = std::shared_ptr<const AudioClip>;

// The mixer's two buses, each with a gain of its own on top of every channel's (the family's two
// volume settings): the app's sounds and the robot's voice (its spoken lines and the replayed,
// converted voice of the child).
enum class AudioBus : uint8_t { Sounds,
                                Voice };
inline constexpr int AUDIO_BUSES = 2;

class AudioClip {
 public:
  static constexpr uint32_t RATE = 44100;

  // A clip of interleaved stereo float frames at 44,100 (a trailing half frame is dropped).
  static ClipRef fromFrames(const std::vector<float>& interleavedStereo, std::string name = "memory",
                            AudioBus bus = AudioBus::Sounds);
  // Decodes a whole OGG Vorbis file now, on the calling thread. nullptr (and *error) on failure.
  static ClipRef decodeFile(const std::filesystem::path& path, std::string* error = nullptr);

  // Decodes what is left here (or waits for whoever decodes it). True if the samples are good.
  bool ensureDecoded() const;
  // Decodes until at least `frame` frames (or all of them) are there. False if the file failed.
  bool decodeUntil(uint64_t frame) const;
  // Like decodeUntil, but gives up at once when another thread holds the decoder.
  void tryDecodeUntil(uint64_t frame) const;
  bool isDecoded() const { return _state.load(std::memory_order_acquire) == READY; }
  // Drops the samples of a clip decoded from its file; they are decoded again, the same, when it
  // is next played. Its length and channels stay known. Only for a clip no channel plays (the
  // engine calls it when the last one has let go). False, with nothing dropped, for a clip made
  // in memory or one never opened or failed.
  bool unload() const;
  // Its samples were dropped by unload and it has not been opened again since.
  bool unloaded() const { return _state.load(std::memory_order_acquire) == PENDING && _known.load(std::memory_order_acquire); }
  bool failed() const { return _state.load(std::memory_order_acquire) == FAILED; }

  uint64_t frames() const;   // length in frames (opens the file if needed)
  int channels() const;      // 1 or 2 (opens the file if needed)
  double durationMs() const { return static_cast<double>(frames()) * 1000.0 / RATE; }
  // Frames decoded so far: data() is good up to here. Safe to read from any thread.
  uint64_t available() const { return _available.load(std::memory_order_acquire); }
  const std::atomic<uint64_t>& availableCounter() const { return _available; }
  const int16_t* data() const { return _samples.data(); }   // interleaved at channels()
  size_t bytes() const { return _samples.size() * sizeof(int16_t); }
  const std::string& name() const { return _name; }   // the file path or the given name
  AudioBus bus() const { return _bus; }               // the bus its channels play on

  // ---- internals shared with the engine's decoder; not for app code
  enum State : int { PENDING = 0,
                     OPEN = 1,
                     READY = 2,
                     FAILED = 3 };
  explicit AudioClip(std::filesystem::path path, AudioBus bus = AudioBus::Sounds);   // decoded later
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

 private:
  AudioClip() = default;
  bool openLocked() const;                   // PENDING -> OPEN (or READY / FAILED); _decodeMutex held
  void decodeLocked(uint64_t frame) const;   // OPEN: decode blocks until `frame`; _decodeMutex held
  void failLocked(const std::string& why) const;
  void closeLocked() const;   // closes the stream and drops the file's bytes

  std::string _name;
  std::filesystem::path _path;
  AudioBus _bus = AudioBus::Sounds;
  mutable std::mutex _decodeMutex;            // one decoder at a time; guards the stream and the writes
  mutable void* _stream = nullptr;            // the open stb_vorbis stream while OPEN
  mutable std::vector<unsigned char> _file;   // the file's bytes the stream decodes from
  mutable std::vector<int16_t> _samples;      // sized once when opened; written front to back
  mutable uint64_t _frames = 0;
  mutable int _channels = 2;
  mutable std::atomic<uint64_t> _available{0};
  mutable std::atomic<int> _state{PENDING};
  mutable std::atomic<bool> _known{false};   // _frames and _channels are read (kept by unload)
};

// Resamples interleaved frames of `channels` channels at `rate` to 44,100, keeping at most
// `keep` of the channels (the first ones). Through libsoxr's high quality: nothing folds or is
// mirrored; the output lines up with the input, round(frames x 44,100 / rate) frames, its first
// and last 5 ms faded (see the code). Empty if the library refuses (logged).
std::vector<float> resampleTo44100(const float* samples, size_t frames, int channels, int keep, uint32_t rate);

}   // namespace rt
