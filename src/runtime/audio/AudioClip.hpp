// AudioClip: a decoded sound, immutable once decoded and shared by every channel that plays it.
//
// Clips hold interleaved stereo 32-bit float frames at 44,100 frames a second. Files are OGG
// Vorbis; mono files are doubled to both sides and other rates are resampled when decoded.
// Load clips through AudioEngine::loadClip(path): it checks the file's headers at once and
// decodes the samples on the engine's decoder thread, so registering many clips at start-up
// does not hold up the first frame. Anything that needs the samples (play, frames()) waits for
// that one clip's decoding, or decodes it right there if the decoder has not reached it yet.
//
//   ClipRef boing = Runtime::get().audio().loadClip("build/assets/sounds/sfx_boing.ogg");
//   if (boing) Runtime::get().audio().play(boing, 1.0f);
//
// AudioClip::fromFrames builds a clip from samples already in memory (tests, generated clips).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rt {

class AudioClip;
using ClipRef = std::shared_ptr<const AudioClip>;

class AudioClip {
 public:
  static constexpr uint32_t RATE = 44100;

  // A clip of interleaved stereo frames at 44,100 (size must be even).
  static ClipRef fromFrames(std::vector<float> interleavedStereo, std::string name = "memory");
  // Decodes a whole OGG Vorbis file now, on the calling thread. nullptr (and *error) on failure.
  static ClipRef decodeFile(const std::filesystem::path& path, std::string* error = nullptr);

  // Waits for the samples (decoding them here if nobody has started). True if they are good.
  bool ensureDecoded() const;
  bool isDecoded() const { return _state.load(std::memory_order_acquire) >= READY; }
  bool failed() const { return _state.load(std::memory_order_acquire) == FAILED; }

  uint64_t frames() const;                               // number of stereo frames (waits for decoding)
  double durationMs() const { return static_cast<double>(frames()) * 1000.0 / RATE; }
  const float* data() const;                             // interleaved L R L R ... (waits for decoding)
  const std::string& name() const { return _name; }      // the file path or the given name

  // ---- internals shared with the engine's decoder; not for app code
  enum State : int { PENDING = 0, DECODING = 1, READY = 2, FAILED = 3 };
  explicit AudioClip(std::filesystem::path path);   // a clip whose file is decoded later
  bool tryDecodeNow() const;                        // decodes if still pending; false if someone else has it

 private:
  AudioClip() = default;
  void decodeInto() const;

  std::string _name;
  std::filesystem::path _path;
  mutable std::vector<float> _samples;   // written once while DECODING, read-only after READY
  mutable std::atomic<int> _state{PENDING};
  mutable std::mutex _mutex;
  mutable std::condition_variable _done;
};

// Decodes OGG Vorbis bytes into interleaved stereo 44,100 floats. False (and *error) on failure.
bool decodeVorbis(const std::filesystem::path& path, std::vector<float>& out, std::string* error);
// Converts interleaved frames of `channels` channels at `rate` into stereo at 44,100.
std::vector<float> toStereo44100(const float* samples, size_t frames, int channels, uint32_t rate);

}  // namespace rt
