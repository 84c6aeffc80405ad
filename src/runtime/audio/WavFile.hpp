// WavFile: the one WAV reader and writer of the app and its tools. Reads PCM 8, 16, 24 and 32 bit
// and float 32 and 64 (plain or extensible header, a streamed file's unset data size too);
// writes 16-bit PCM or 32-bit float as it is produced (the session's stereo output, the robot
// voice's mono file, the sound build's clips, the voice tool's output).
//
// Reading is bounded: the file must be a regular file of at most WavLimits::maxBytes, its rate
// within minRate..maxRate, its length at most maxSeconds; anything else is refused with a
// message naming the file and the limit. Writing reports every failed write, including the
// ones a full disk only shows when the file is flushed and closed.
//
//   WavData w; if (readWav(path, w, &error)) auto mono = toMono44100(w);
//   WavWriter out; out.open(dir / "audio.wav", 44100, 2); out.write(frames, n); out.close();
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace rt {

struct WavData {
  uint32_t rate = 0;
  int channels = 0;
  std::vector<float> samples;   // interleaved, -1 .. 1
};

struct WavLimits {
  uint64_t maxBytes = 64ull << 20;
  uint32_t minRate = 8000;
  uint32_t maxRate = 192000;
  double maxSeconds = 300;   // five minutes; the app records ten seconds at most
  int maxChannels = 8;
  bool clamp = true;   // samples clamped to -1 .. 1; a tool that normalises later keeps its peaks
  // Room reserved after the samples (address space only, no pages until used), for a caller that
  // grows the buffer or writes a longer result over it without moving it.
  size_t spareSamples = 0;
};

// On failure returns false and sets *error to "cannot read PATH" (no such file) or "PATH: why".
bool readWav(const std::filesystem::path& path, WavData& out, std::string* error, const WavLimits& limits = {});
// Averages the channels and converts to 44,100 samples a second.
std::vector<float> toMono44100(const WavData& wav);

enum class WavFormat { PCM16,
                       FLOAT32 };

// Streams samples to a file; the header's sizes are filled in by close().
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() { close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Each returns false once any write of this file has failed.
  bool open(const std::filesystem::path& path, uint32_t rate, int channels, WavFormat format = WavFormat::PCM16);
  bool write(const float* interleaved, size_t frames);          // PCM16: clamped to -1 .. 1 and rounded
  bool writePcm16(const int16_t* interleaved, size_t frames);   // samples already quantised (PCM16 only)
  bool close();                                                 // fills in the sizes, flushes, closes
  uint64_t framesWritten() const { return _frames; }
  bool failed() const { return _failed; }

 private:
  std::FILE* _file = nullptr;
  int _channels = 2;
  WavFormat _format = WavFormat::PCM16;
  uint64_t _frames = 0;
  bool _failed = false;
  std::vector<int16_t> _buf;
  std::vector<float> _floats;
};

}   // namespace rt
