#include "runtime/audio/WavFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/audio/AudioClip.hpp"
#include "runtime/core/Allocator.hpp"

namespace rt {

namespace {

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// ---- writing little-endian fields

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

namespace {

// ---- reading: the source and the sample formats

// The file being read, piece by piece at given offsets; closed when it goes.
class WavSource {
 public:
  explicit WavSource(const std::string& path) : _fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~WavSource() {
    if (_fd >= 0) ::close(_fd);
  }
  WavSource(const WavSource&) = delete;
  WavSource& operator=(const WavSource&) = delete;

  int fd() const { return _fd; }
  // Reads up to n bytes at offset; returns how many came (fewer only at the end of the file), or -1.
  ssize_t readAt(uint64_t offset, void* into, size_t n) const {
    size_t got = 0;
    while (got < n) {
      const ssize_t r = ::pread(_fd, static_cast<uint8_t*>(into) + got, n - got, static_cast<off_t>(offset + got));
      if (r < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (r == 0) break;
      got += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(got);
  }

 private:
  int _fd;
};

// Converts count samples of one format to floats. The integer formats give -1 .. 1 exactly; the float
// formats are checked: what is not finite becomes 0, and with clamp the rest is kept within -1 .. 1.
void convertSamples(const uint8_t* s, size_t count, bool flt, unsigned bits, bool clamp, float* out) {
  if (!flt && bits == 16) {
    for (size_t i = 0; i < count; ++i) {
      int16_t v;
      std::memcpy(&v, s + 2 * i, 2);   // little-endian, like the rest
      out[i] = static_cast<float>(v) * (1.0f / 32768.0f);
    }
  } else if (!flt && bits == 8) {
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<float>(static_cast<int>(s[i]) - 128) * (1.0f / 128.0f);
  } else if (!flt && bits == 24) {
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* p = s + 3 * i;
      const int32_t x = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<uint32_t>(p[2]) << 24)) >> 8;
      out[i] = static_cast<float>(x) * (1.0f / 8388608.0f);
    }
  } else if (!flt) {
    for (size_t i = 0; i < count; ++i)
      out[i] = static_cast<float>(static_cast<int32_t>(le32(s + 4 * i)) / 2147483648.0);
  } else {
    for (size_t i = 0; i < count; ++i) {
      float v;
      if (bits == 32) {
        std::memcpy(&v, s + 4 * i, 4);
      } else {
        double x;
        std::memcpy(&x, s + 8 * i, 8);
        v = static_cast<float>(x);
      }
      out[i] = !std::isfinite(v) ? 0.0f : clamp ? std::clamp(v, -1.0f, 1.0f)
                                                : v;
    }
  }
}

// ---- 16-bit output

// One sample as 16-bit PCM: NaN is silence, the rest is clamped to -1 .. 1, scaled by 32767 and
// rounded half away from zero (as lround does). Rounding goes through truncation: the fraction it
// leaves is exact in float.
int16_t quantiseOne(float x) {
  const float v = std::clamp(std::isnan(x) ? 0.0f : x, -1.0f, 1.0f) * 32767.0f;
  const int32_t whole = static_cast<int32_t>(v);
  const float rest = v - static_cast<float>(whole);
  return static_cast<int16_t>(whole + (rest >= 0.5f ? 1 : 0) - (rest <= -0.5f ? 1 : 0));
}

// quantiseOne over n samples; on x86 four at a time, with the same steps.
void quantise16(const float* in, size_t n, int16_t* out) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128 low = _mm_set1_ps(-1.0f), high = _mm_set1_ps(1.0f), scale = _mm_set1_ps(32767.0f);
  const __m128 half = _mm_set1_ps(0.5f), minusHalf = _mm_set1_ps(-0.5f);
  for (; i + 4 <= n; i += 4) {
    __m128 x = _mm_loadu_ps(in + i);
    x = _mm_and_ps(x, _mm_cmpord_ps(x, x));   // NaN -> 0
    const __m128 v = _mm_mul_ps(_mm_min_ps(_mm_max_ps(x, low), high), scale);
    __m128i whole = _mm_cvttps_epi32(v);
    const __m128 rest = _mm_sub_ps(v, _mm_cvtepi32_ps(whole));
    // A true comparison is all ones (-1): subtracting it adds one.
    whole = _mm_sub_epi32(whole, _mm_castps_si128(_mm_cmpge_ps(rest, half)));
    whole = _mm_add_epi32(whole, _mm_castps_si128(_mm_cmple_ps(rest, minusHalf)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(whole, whole));
  }
#endif
  for (; i < n; ++i) out[i] = quantiseOne(in[i]);
}

}   // namespace

// ---- reading a file

// The file is read in pieces: the chunk headers where they lie, then the samples a piece at a time straight
// into the result, so a long recording passes through no second copy of the whole file.
bool readWav(const std::filesystem::path& path, WavData& out, std::string* error, const WavLimits& limits) {
  auto fail = [&](const std::string& why) {
    if (error) *error = path.string() + ": " + why;
    return false;
  };
  const WavSource file(path.string());
  if (file.fd() < 0) {
    if (errno == ENOENT) {
      if (error) *error = "cannot read " + path.string();
      return false;
    }
    return fail(std::string("cannot be read (open: ") + std::strerror(errno) + ")");
  }
  struct stat st;
  if (::fstat(file.fd(), &st) != 0) return fail(std::string("cannot be read (stat: ") + std::strerror(errno) + ")");
  // Only regular files are read (not FIFOs, devices or folders).
  if (!S_ISREG(st.st_mode)) return fail("cannot be read (not a regular file)");
  const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
  if (fileSize > limits.maxBytes)
    return fail("too large (" + std::to_string(fileSize) + " bytes; a WAV file may have at most " +
                std::to_string(limits.maxBytes) + ")");

  uint8_t head[12];
  if (file.readAt(0, head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    return fail("not a WAV file");
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  bool haveData = false;
  uint64_t dataOffset = 0, dataSize = 0;
  for (uint64_t p = 12; p + 8 <= fileSize;) {
    uint8_t chunk[8];
    if (file.readAt(p, chunk, 8) != 8) break;
    const uint32_t size = le32(chunk + 4);
    const uint64_t body = p + 8;
    const uint64_t avail = std::min<uint64_t>(size, fileSize - body);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && avail >= 16) {
      uint8_t fmt[26] = {};
      const ssize_t got = file.readAt(body, fmt, static_cast<size_t>(std::min<uint64_t>(avail, sizeof fmt)));
      if (got < 0) return fail(std::string("cannot be read (read: ") + std::strerror(errno) + ")");
      if (got < 16) break;   // the file became shorter while it was read
      format = le16(fmt);
      channels = le16(fmt + 2);
      rate = le32(fmt + 4);
      bits = le16(fmt + 14);
      if (format == 0xFFFE && got >= 26) format = le16(fmt + 24);   // WAVE_FORMAT_EXTENSIBLE
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      haveData = true;
      dataOffset = body;
      // A truncated file keeps what it has; a streamed writer may leave the size unset (0 or
      // all ones): then the rest of the file is the data.
      dataSize = (size == 0 || size == 0xFFFFFFFFu) ? fileSize - body : avail;
      if (size == 0 || size == 0xFFFFFFFFu) break;
    }
    p = body + size + (size & 1);
  }
  if (!format) return fail("no fmt chunk");
  if (!haveData) return fail("no data chunk");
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
  const size_t count = static_cast<size_t>(dataSize / bytes / channels * channels);
  const size_t frames = count / channels;
  const double seconds = static_cast<double>(frames) / rate;
  if (seconds > limits.maxSeconds)
    return fail("lasts " + std::to_string(static_cast<long>(seconds)) + " s; at most " +
                std::to_string(static_cast<long>(limits.maxSeconds)) + " s are read");

  std::vector<float> samples;
  samples.reserve(count + limits.spareSamples);
  preferHugePages(samples.data(), samples.capacity() * sizeof(float));
  samples.resize(count);
  constexpr size_t PIECE_SAMPLES = 65536;
  std::vector<uint8_t> piece(PIECE_SAMPLES * bytes);
  size_t done = 0;
  while (done < count) {
    const size_t want = std::min(PIECE_SAMPLES, count - done);
    const ssize_t got = file.readAt(dataOffset + done * bytes, piece.data(), want * bytes);
    if (got < 0) return fail(std::string("cannot be read (read: ") + std::strerror(errno) + ")");
    const size_t n = static_cast<size_t>(got) / bytes;
    convertSamples(piece.data(), n, flt, bits, limits.clamp, samples.data() + done);
    done += n;
    if (n < want) break;   // the file became shorter while it was read: keep what it had
  }
  samples.resize(done / channels * channels);
  out.rate = rate;
  out.channels = channels;
  out.samples = std::move(samples);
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

// ---- writing a file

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
  // Converted a piece at a time: a long recording needs no second copy of itself.
  constexpr size_t PIECE = 65536;
  if (_format == WavFormat::FLOAT32) {
    _floats.resize(std::min(n, PIECE));
    for (size_t at = 0; at < n && !_failed; at += PIECE) {
      const size_t m = std::min(PIECE, n - at);
      for (size_t i = 0; i < m; ++i) {
        const float v = interleaved[at + i];
        _floats[i] = std::isfinite(v) ? v : 0.0f;
      }
      if (std::fwrite(_floats.data(), sizeof(float), m, _file) != m) _failed = true;   // little-endian, like the rest
    }
    _frames += frames;
    return !_failed;
  }
  _buf.resize(std::min(n, PIECE));
  for (size_t at = 0; at < n && !_failed; at += PIECE) {
    const size_t m = std::min(PIECE, n - at);
    quantise16(interleaved + at, m, _buf.data());
    // little-endian machines only, like the rest
    if (std::fwrite(_buf.data(), sizeof(int16_t), m, _file) != m) _failed = true;
  }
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
