#include "runtime/audio/WavFile.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/audio/AudioClip.hpp"
#include "runtime/storage/FileStore.hpp"

namespace rt {

namespace {

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool put32(std::FILE* f, uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
  return std::fwrite(b, 1, 4, f) == 4;
}
bool put16(std::FILE* f, uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  return std::fwrite(b, 1, 2, f) == 2;
}

}   // namespace

bool readWav(const std::filesystem::path& path, WavData& out, std::string* error, const WavLimits& limits) {
  auto fail = [&](const std::string& why) {
    if (error) *error = path.string() + ": " + why;
    return false;
  };
  const FileReadResult file = readRegularFile(path, limits.maxBytes);
  switch (file.status) {
    case FileReadResult::Status::OK: break;
    case FileReadResult::Status::MISSING:
      if (error) *error = "cannot read " + path.string();
      return false;
    case FileReadResult::Status::TOO_LARGE:
      return fail("too large (" + std::to_string(file.size) + " bytes; a WAV file may have at most " +
                  std::to_string(limits.maxBytes) + ")");
    case FileReadResult::Status::ERROR: return fail("cannot be read (" + file.error + ")");
  }
  const std::vector<uint8_t>& d = file.bytes;
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0)
    return fail("not a WAV file");
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  for (size_t p = 12; p + 8 <= d.size();) {
    const uint32_t size = le32(&d[p + 4]);
    const size_t body = p + 8;
    const size_t avail = std::min<size_t>(size, d.size() - body);
    if (std::memcmp(&d[p], "fmt ", 4) == 0 && avail >= 16) {
      format = le16(&d[body]);
      channels = le16(&d[body + 2]);
      rate = le32(&d[body + 4]);
      bits = le16(&d[body + 14]);
      if (format == 0xFFFE && avail >= 26) format = le16(&d[body + 24]);   // WAVE_FORMAT_EXTENSIBLE
    } else if (std::memcmp(&d[p], "data", 4) == 0) {
      data = &d[body];
      // A truncated file keeps what it has; a streamed writer may leave the size unset (0 or
      // all ones): then the rest of the file is the data.
      dataSize = (size == 0 || size == 0xFFFFFFFFu) ? d.size() - body : avail;
      if (size == 0 || size == 0xFFFFFFFFu) break;
    }
    p = body + size + (size & 1);
  }
  if (!format) return fail("no fmt chunk");
  if (!data) return fail("no data chunk");
  if (channels == 0 || rate == 0) return fail("no channels or no rate");
  if (rate < limits.minRate || rate > limits.maxRate)
    return fail("sample rate of " + std::to_string(rate) + " Hz is outside " + std::to_string(limits.minRate) + " to " +
                std::to_string(limits.maxRate) + " Hz");
  if (channels > limits.maxChannels)
    return fail(std::to_string(channels) + " channels; at most " + std::to_string(limits.maxChannels) + " are read");
  const bool pcm = format == 1, flt = format == 3;
  if (!(pcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !(flt && (bits == 32 || bits == 64)))
    return fail("unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits");
  const size_t bytes = bits / 8;
  const size_t count = dataSize / bytes / channels * channels;
  const size_t frames = count / channels;
  const double seconds = static_cast<double>(frames) / rate;
  if (seconds > limits.maxSeconds)
    return fail("lasts " + std::to_string(static_cast<long>(seconds)) + " s; at most " +
                std::to_string(static_cast<long>(limits.maxSeconds)) + " s are read");
  out.rate = rate;
  out.channels = channels;
  out.samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* s = data + i * bytes;
    float v = 0;
    if (flt && bits == 32) {
      std::memcpy(&v, s, 4);
    } else if (flt) {
      double x;
      std::memcpy(&x, s, 8);
      v = static_cast<float>(x);
    } else if (bits == 8) {
      v = (static_cast<int>(s[0]) - 128) / 128.0f;
    } else if (bits == 16) {
      v = static_cast<int16_t>(le16(s)) / 32768.0f;
    } else if (bits == 24) {
      const int32_t x = static_cast<int32_t>((s[0] << 8) | (s[1] << 16) | (static_cast<uint32_t>(s[2]) << 24)) >> 8;
      v = static_cast<float>(x / 8388608.0);
    } else {
      v = static_cast<float>(static_cast<int32_t>(le32(s)) / 2147483648.0);
    }
    out.samples[i] = !std::isfinite(v) ? 0.0f : limits.clamp ? std::clamp(v, -1.0f, 1.0f)
                                                             : v;
  }
  return true;
}

std::vector<float> toMono44100(const WavData& wav) {
  if (wav.channels <= 0) return {};
  const size_t frames = wav.samples.size() / wav.channels;
  std::vector<float> mono(frames);
  for (size_t i = 0; i < frames; ++i) {
    float sum = 0;
    for (int c = 0; c < wav.channels; ++c) sum += wav.samples[i * wav.channels + c];
    mono[i] = sum / static_cast<float>(wav.channels);
  }
  if (wav.rate == AudioClip::RATE) return mono;
  return resampleTo44100(mono.data(), frames, 1, 1, wav.rate);
}

bool WavWriter::open(const std::filesystem::path& path, uint32_t rate, int channels, WavFormat format) {
  close();
  _failed = false;
  _file = std::fopen(path.string().c_str(), "wb");
  if (!_file) {
    _failed = true;
    return false;
  }
  _channels = channels;
  _format = format;
  _frames = 0;
  const uint16_t bytes = format == WavFormat::FLOAT32 ? 4 : 2;
  bool ok = std::fwrite("RIFF", 1, 4, _file) == 4;
  ok = put32(_file, 36) && ok;
  ok = std::fwrite("WAVEfmt ", 1, 8, _file) == 8 && ok;
  ok = put32(_file, 16) && ok;
  ok = put16(_file, format == WavFormat::FLOAT32 ? 3 : 1) && ok;   // IEEE float or PCM
  ok = put16(_file, static_cast<uint16_t>(channels)) && ok;
  ok = put32(_file, rate) && ok;
  ok = put32(_file, rate * static_cast<uint32_t>(channels) * bytes) && ok;
  ok = put16(_file, static_cast<uint16_t>(channels * bytes)) && ok;
  ok = put16(_file, static_cast<uint16_t>(bytes * 8)) && ok;
  ok = std::fwrite("data", 1, 4, _file) == 4 && ok;
  ok = put32(_file, 0) && ok;
  if (!ok) _failed = true;
  return ok;
}

bool WavWriter::write(const float* interleaved, size_t frames) {
  if (!_file) return false;
  if (frames == 0) return !_failed;
  const size_t n = frames * _channels;
  if (_format == WavFormat::FLOAT32) {
    _floats.assign(interleaved, interleaved + n);
    for (float& v : _floats)
      if (!std::isfinite(v)) v = 0.0f;
    if (std::fwrite(_floats.data(), sizeof(float), n, _file) != n) _failed = true;   // little-endian, like the rest
    _frames += frames;
    return !_failed;
  }
  _buf.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const float v = std::clamp(interleaved[i], -1.0f, 1.0f);
    _buf[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
  }
  // little-endian machines only, like the rest
  if (std::fwrite(_buf.data(), sizeof(int16_t), n, _file) != n) _failed = true;
  _frames += frames;
  return !_failed;
}

bool WavWriter::writePcm16(const int16_t* interleaved, size_t frames) {
  if (!_file || _format != WavFormat::PCM16) return false;
  const size_t n = frames * _channels;
  if (n > 0 && std::fwrite(interleaved, sizeof(int16_t), n, _file) != n) _failed = true;
  _frames += frames;
  return !_failed;
}

bool WavWriter::close() {
  if (!_file) return !_failed;
  const uint64_t dataBytes = _frames * _channels * (_format == WavFormat::FLOAT32 ? 4 : 2);
  const uint32_t data32 = static_cast<uint32_t>(std::min<uint64_t>(dataBytes, 0xFFFFFFFFull - 36));
  bool ok = std::fseek(_file, 4, SEEK_SET) == 0 && put32(_file, 36 + data32);
  ok = ok && std::fseek(_file, 40, SEEK_SET) == 0 && put32(_file, data32);
  // Buffered writes fail only here on a full disk: the flush and the close are checked too.
  ok = std::fflush(_file) == 0 && ok;
  ok = std::fclose(_file) == 0 && ok;
  _file = nullptr;
  if (!ok) _failed = true;
  return !_failed;
}

}   // namespace rt
