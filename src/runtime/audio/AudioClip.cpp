#include "runtime/audio/AudioClip.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>
#include <soxr.h>

#include "runtime/core/Log.hpp"

namespace rt {

namespace {

// Frames decoded per step: small enough that the first block of a channel costs well under a
// millisecond, large enough that the stream's per-call cost does not matter.
constexpr uint64_t BLOCK_FRAMES = 4096;

// The mixer reads a sample s as s / 32768, so powers of two such as 0.5 and 0.25 come back exactly.
inline int16_t toInt16(float v) {
  const long x = std::lround(static_cast<double>(std::isfinite(v) ? v : 0.0f) * 32768.0);
  return static_cast<int16_t>(std::clamp<long>(x, -32768, 32767));
}

stb_vorbis* vorbis(void* p) { return static_cast<stb_vorbis*>(p); }

// A whole file, refused when it is too large for stb_vorbis to address.
bool readFileBytes(const std::filesystem::path& path, std::vector<unsigned char>& out) {
  std::FILE* f = std::fopen(path.string().c_str(), "rb");
  if (!f) return false;
  out.clear();
  unsigned char buf[1 << 16];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && out.size() < static_cast<size_t>(INT32_MAX))
    out.insert(out.end(), buf, buf + n);
  const bool ok = !std::ferror(f) && out.size() < static_cast<size_t>(INT32_MAX);
  std::fclose(f);
  return ok;
}

}   // namespace

std::vector<float> resampleTo44100(const float* samples, size_t frames, int channels, int keep, uint32_t rate) {
  std::vector<float> out;
  if (frames == 0 || channels <= 0 || keep <= 0 || rate == 0) return out;
  const int outCh = std::min(channels, keep);
  if (rate == AudioClip::RATE) {
    out.resize(frames * static_cast<size_t>(outCh));
    for (size_t i = 0; i < frames; ++i)
      for (int c = 0; c < outCh; ++c) out[i * outCh + c] = samples[i * channels + c];
    return out;
  }
  // Through libsoxr at its high quality (linear phase, 20-bit): going down, everything above 22,050 Hz is
  // filtered out before it could fold back as a whistle; going up (an 8 kHz recording), nothing is mirrored
  // above the file's own Nyquist frequency. One call with the whole signal: the library lines its output up
  // with the input (its filter's delay taken out) and flushes the tail, so the length is frames x the ratio.
  // The first and last 5 ms fade in and out (raised cosine): a file that starts or ends in the middle of a
  // sound has an abrupt edge, whose splatter reaches below the new Nyquist frequency and would ring through
  // the filter (a 23 kHz tone cut at the ends of a 48 kHz file would leave peaks at -16 dBFS at 44,100).
  std::vector<float> in(frames * static_cast<size_t>(outCh));
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < outCh; ++c) in[i * outCh + c] = samples[i * channels + c];
  const size_t fade = std::min<size_t>(frames / 4, rate / 200);
  for (size_t i = 0; i < fade; ++i) {
    const auto g = static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * (static_cast<double>(i) + 0.5) / static_cast<double>(fade)));
    for (int c = 0; c < outCh; ++c) {
      in[i * outCh + c] *= g;
      in[(frames - 1 - i) * outCh + c] *= g;
    }
  }
  const size_t outFrames =
      static_cast<size_t>(std::llround(static_cast<double>(frames) * AudioClip::RATE / static_cast<double>(rate)));
  out.resize(outFrames * static_cast<size_t>(outCh));
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  size_t odone = 0;
  const soxr_error_t error = soxr_oneshot(rate, AudioClip::RATE, static_cast<unsigned>(outCh), in.data(), frames,
                                          nullptr, out.data(), outFrames, &odone, &io, &quality, nullptr);
  if (error) {
    log("Audio: cannot convert %u Hz to %u Hz (%s)", rate, AudioClip::RATE, error);
    return {};
  }
  out.resize(odone * static_cast<size_t>(outCh));
  return out;
}

AudioClip::AudioClip(std::filesystem::path path, AudioBus bus) : _name(path.string()), _path(std::move(path)), _bus(bus) {}

AudioClip::~AudioClip() {
  if (_stream) stb_vorbis_close(vorbis(_stream));
}

ClipRef AudioClip::fromFrames(const std::vector<float>& interleavedStereo, std::string name, AudioBus bus) {
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->_bus = bus;
  const size_t frames = interleavedStereo.size() / 2;   // a half frame is no frame
  clip->_samples.resize(frames * 2);
  for (size_t i = 0; i < frames * 2; ++i) clip->_samples[i] = toInt16(interleavedStereo[i]);
  clip->_frames = frames;
  clip->_channels = 2;
  clip->_name = std::move(name);
  clip->_available.store(frames, std::memory_order_release);
  clip->_state.store(READY, std::memory_order_release);
  return clip;
}

ClipRef AudioClip::decodeFile(const std::filesystem::path& path, std::string* error) {
  auto clip = std::make_shared<AudioClip>(path);
  if (!clip->ensureDecoded()) {
    if (error) *error = "cannot decode " + path.string();
    return nullptr;
  }
  return clip;
}

void AudioClip::failLocked(const std::string& why) const {
  log("Audio: cannot decode %s: %s", _name.c_str(), why.c_str());
  closeLocked();
  _state.store(FAILED, std::memory_order_release);
}

void AudioClip::closeLocked() const {
  if (_stream) stb_vorbis_close(vorbis(_stream));
  _stream = nullptr;
  std::vector<unsigned char>().swap(_file);
}

bool AudioClip::openLocked() const {
  const int state = _state.load(std::memory_order_acquire);
  if (state != PENDING) return state != FAILED;
  // The stream decodes from the file read whole: stb_vorbis reads a file a byte at a time
  // through stdio, which costs as much as decoding. The bytes go when the stream closes.
  if (!readFileBytes(_path, _file)) {
    failLocked("the file cannot be read");
    return false;
  }
  int err = 0;
  stb_vorbis* v = stb_vorbis_open_memory(_file.data(), static_cast<int>(_file.size()), &err, nullptr);
  if (!v) {
    failLocked("not a readable OGG Vorbis file (stb_vorbis error " + std::to_string(err) + ")");
    return false;
  }
  _stream = v;
  const stb_vorbis_info info = stb_vorbis_get_info(v);
  if (info.channels <= 0 || info.sample_rate == 0) {
    failLocked("the file has no audio channels");
    return false;
  }
  _channels = std::min(info.channels, 2);
  const unsigned length = stb_vorbis_stream_length_in_samples(v);
  if (info.sample_rate != RATE || length == 0) {
    // Another rate (or a length the stream does not tell): decode it all now and resample.
    std::vector<float> raw, chunk(4096 * static_cast<size_t>(info.channels));
    for (;;) {
      const int got = stb_vorbis_get_samples_float_interleaved(v, info.channels, chunk.data(), static_cast<int>(chunk.size()));
      if (got <= 0) break;
      raw.insert(raw.end(), chunk.begin(), chunk.begin() + static_cast<long>(got) * info.channels);
    }
    closeLocked();
    const std::vector<float> out =
        resampleTo44100(raw.data(), raw.size() / static_cast<size_t>(info.channels), info.channels, 2, info.sample_rate);
    _samples.resize(out.size());
    for (size_t i = 0; i < out.size(); ++i) _samples[i] = toInt16(out[i]);
    _frames = out.size() / static_cast<size_t>(_channels);
    _available.store(_frames, std::memory_order_release);
    _state.store(READY, std::memory_order_release);
    return true;
  }
  _frames = length;
  _samples.assign(static_cast<size_t>(length) * static_cast<size_t>(_channels), 0);   // reserved once: never moves
  _state.store(OPEN, std::memory_order_release);
  return true;
}

void AudioClip::decodeLocked(uint64_t frame) const {
  if (_state.load(std::memory_order_acquire) != OPEN) return;
  stb_vorbis* v = vorbis(_stream);
  uint64_t done = _available.load(std::memory_order_relaxed);
  const uint64_t goal = std::min(frame, _frames);
  while (done < goal) {
    const uint64_t want = std::min<uint64_t>(BLOCK_FRAMES, _frames - done);
    const int got = stb_vorbis_get_samples_short_interleaved(v, _channels, _samples.data() + done * _channels,
                                                             static_cast<int>(want * static_cast<uint64_t>(_channels)));
    if (got <= 0) break;   // the stream ended early: the rest stays silent
    done += static_cast<uint64_t>(got);
    _available.store(done, std::memory_order_release);
  }
  if (done < _frames && done < goal) {
    // Shorter than its header said: what is missing plays as silence.
    done = _frames;
    _available.store(done, std::memory_order_release);
  }
  if (done >= _frames) {
    closeLocked();
    _state.store(READY, std::memory_order_release);
  }
}

bool AudioClip::decodeUntil(uint64_t frame) const {
  if (_state.load(std::memory_order_acquire) == READY || available() >= frame) return !failed();
  std::lock_guard lock(_decodeMutex);
  if (!openLocked()) return false;
  decodeLocked(frame);
  return true;
}

void AudioClip::tryDecodeUntil(uint64_t frame) const {
  if (_state.load(std::memory_order_acquire) >= READY || available() >= frame) return;
  std::unique_lock lock(_decodeMutex, std::try_to_lock);
  if (!lock.owns_lock()) return;   // the decoder thread is at it, and ahead of the mixer
  if (openLocked()) decodeLocked(frame);
}

bool AudioClip::ensureDecoded() const { return decodeUntil(std::numeric_limits<uint64_t>::max()); }

bool AudioClip::unload() const {
  std::lock_guard lock(_decodeMutex);
  const int state = _state.load(std::memory_order_acquire);
  if (_path.empty() || (state != READY && state != OPEN)) return false;
  closeLocked();   // a clip stopped before it was wholly decoded
  std::vector<int16_t>().swap(_samples);
  _available.store(0, std::memory_order_release);
  _known.store(true, std::memory_order_release);
  _state.store(PENDING, std::memory_order_release);
  return true;
}

uint64_t AudioClip::frames() const {
  if (_state.load(std::memory_order_acquire) == PENDING && !_known.load(std::memory_order_acquire)) {
    std::lock_guard lock(_decodeMutex);
    openLocked();
  }
  return _frames;
}

int AudioClip::channels() const {
  frames();
  return _channels;
}

}   // namespace rt
