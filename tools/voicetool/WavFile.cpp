#include "WavFile.hpp"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xff);
}
void put16(std::string& s, uint16_t v) {
  s += char(v & 0xff);
  s += char(v >> 8);
}

}  // namespace

bool readWav(const std::string& path, WavAudio& audio, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = path + " is not a RIFF/WAVE file";
    return false;
  }
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + pos;
    const uint32_t size = le32(chunk + 4);
    const size_t body = pos + 8;
    const size_t available = bytes.size() - body;
    const size_t usable = size < available ? size : available;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && usable >= 16) {
      format = le16(chunk + 8);
      channels = le16(chunk + 10);
      rate = le32(chunk + 12);
      bits = le16(chunk + 22);
      if (format == 0xFFFE && usable >= 26) format = le16(chunk + 8 + 24);   // extensible: the sub-format
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = chunk + 8;
      dataSize = usable;
    }
    pos = body + size + (size & 1);
  }
  if (!data || channels == 0 || rate == 0) {
    error = path + ": no fmt or data chunk";
    return false;
  }
  const bool isFloat = format == 3;
  if (!(format == 1 || isFloat) || !(bits == 8 || bits == 16 || bits == 24 || bits == 32 || (isFloat && bits == 64))) {
    error = path + ": unsupported sample format";
    return false;
  }
  const size_t frameBytes = size_t(bits / 8) * channels;
  const size_t frames = dataSize / frameBytes;
  audio.sampleRate = rate;
  audio.samples.assign(frames, 0.0f);
  for (size_t f = 0; f < frames; ++f) {
    double sum = 0.0;
    for (uint16_t c = 0; c < channels; ++c) {
      const uint8_t* p = data + f * frameBytes + size_t(c) * (bits / 8);
      double v = 0.0;
      if (isFloat && bits == 32) {
        float x;
        uint32_t u = le32(p);
        std::memcpy(&x, &u, 4);
        v = x;
      } else if (isFloat) {
        uint64_t u = uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32;
        double x;
        std::memcpy(&x, &u, 8);
        v = x;
      } else if (bits == 8) {
        v = (double(p[0]) - 128.0) / 128.0;
      } else if (bits == 16) {
        v = double(int16_t(le16(p))) / 32768.0;
      } else if (bits == 24) {
        int32_t x = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        v = double(x) / 8388608.0;
      } else {
        v = double(int32_t(le32(p))) / 2147483648.0;
      }
      sum += v;
    }
    audio.samples[f] = float(sum / channels);
  }
  return true;
}

bool writeWav(const std::string& path, const WavAudio& audio, std::string& error) {
  std::string out;
  const uint32_t dataBytes = uint32_t(audio.samples.size() * 4);
  out += "RIFF";
  put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 3);   // IEEE float
  put16(out, 1);
  put32(out, audio.sampleRate);
  put32(out, audio.sampleRate * 4);
  put16(out, 4);
  put16(out, 32);
  out += "data";
  put32(out, dataBytes);
  for (float v : audio.samples) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    put32(out, u);
  }
  std::ofstream file(path, std::ios::binary);
  if (!file.write(out.data(), std::streamsize(out.size()))) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}
