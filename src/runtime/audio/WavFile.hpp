// WavFile: reading WAV files (PCM 8, 16, 24 and 32 bit, float 32 and 64, any rate and channel
// count) and writing the session's stereo 16-bit output as it is mixed.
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

bool readWav(const std::filesystem::path& path, WavData& out, std::string* error);
// Averages the channels and converts to 44,100 samples a second.
std::vector<float> toMono44100(const WavData& wav);

// Streams 16-bit PCM to a file; the header's sizes are filled in by close().
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() { close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool open(const std::filesystem::path& path, uint32_t rate, int channels);
  void write(const float* interleaved, size_t frames);   // samples clamped to -1 .. 1
  void close();
  uint64_t framesWritten() const { return _frames; }

 private:
  std::FILE* _file = nullptr;
  int _channels = 2;
  uint64_t _frames = 0;
  std::vector<int16_t> _buf;
};

}  // namespace rt
