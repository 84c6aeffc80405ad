#include "runtime/audio/AudioClip.hpp"

#include <cmath>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "runtime/core/Log.hpp"

namespace rt {

namespace {

// Reads one sample of channel `ch` at frame `i`, holding the edges.
inline float at(const float* s, long frames, int channels, long i, int ch) {
  if (i < 0) i = 0;
  if (i >= frames) i = frames - 1;
  return s[i * channels + ch];
}

}  // namespace

std::vector<float> toStereo44100(const float* samples, size_t frames, int channels, uint32_t rate) {
  std::vector<float> out;
  if (frames == 0 || channels <= 0 || rate == 0) return out;
  const int right = channels >= 2 ? 1 : 0;   // mono plays on both sides; extra channels are dropped
  if (rate == AudioClip::RATE) {
    out.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
      out[2 * i] = samples[i * channels];
      out[2 * i + 1] = samples[i * channels + right];
    }
    return out;
  }
  // Cubic (Catmull-Rom) interpolation: clean enough for effects and speech, and cheap at load.
  const double step = static_cast<double>(rate) / AudioClip::RATE;
  const size_t outFrames = static_cast<size_t>(std::llround(static_cast<double>(frames) / step));
  out.resize(outFrames * 2);
  const long n = static_cast<long>(frames);
  for (size_t o = 0; o < outFrames; ++o) {
    const double pos = static_cast<double>(o) * step;
    const long i = static_cast<long>(pos);
    const float t = static_cast<float>(pos - static_cast<double>(i));
    for (int c = 0; c < 2; ++c) {
      const int ch = c == 0 ? 0 : right;
      const float p0 = at(samples, n, channels, i - 1, ch), p1 = at(samples, n, channels, i, ch);
      const float p2 = at(samples, n, channels, i + 1, ch), p3 = at(samples, n, channels, i + 2, ch);
      out[2 * o + c] = p1 + 0.5f * t * (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
    }
  }
  return out;
}

bool decodeVorbis(const std::filesystem::path& path, std::vector<float>& out, std::string* error) {
  int err = 0;
  stb_vorbis* v = stb_vorbis_open_filename(path.string().c_str(), &err, nullptr);
  if (!v) {
    if (error) *error = "not a readable OGG Vorbis file (stb_vorbis error " + std::to_string(err) + ")";
    return false;
  }
  const stb_vorbis_info info = stb_vorbis_get_info(v);
  const int channels = info.channels;
  std::vector<float> raw;
  const unsigned expected = stb_vorbis_stream_length_in_samples(v);
  if (expected > 0) raw.reserve(static_cast<size_t>(expected) * channels);
  std::vector<float> chunk(4096 * static_cast<size_t>(channels));
  for (;;) {
    const int got = stb_vorbis_get_samples_float_interleaved(v, channels, chunk.data(), static_cast<int>(chunk.size()));
    if (got <= 0) break;
    raw.insert(raw.end(), chunk.begin(), chunk.begin() + static_cast<long>(got) * channels);
  }
  stb_vorbis_close(v);
  if (channels <= 0 || info.sample_rate == 0) {
    if (error) *error = "the file has no audio channels";
    return false;
  }
  out = toStereo44100(raw.data(), raw.size() / channels, channels, info.sample_rate);
  return true;
}

AudioClip::AudioClip(std::filesystem::path path) : _name(path.string()), _path(std::move(path)) {}

ClipRef AudioClip::fromFrames(std::vector<float> interleavedStereo, std::string name) {
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  if (interleavedStereo.size() % 2) interleavedStereo.pop_back();   // a half frame is no frame
  clip->_samples = std::move(interleavedStereo);
  clip->_name = std::move(name);
  clip->_state.store(READY, std::memory_order_release);
  return clip;
}

ClipRef AudioClip::decodeFile(const std::filesystem::path& path, std::string* error) {
  std::vector<float> samples;
  if (!decodeVorbis(path, samples, error)) return nullptr;
  return fromFrames(std::move(samples), path.string());
}

void AudioClip::decodeInto() const {
  std::string why;
  const bool ok = decodeVorbis(_path, _samples, &why);
  if (!ok) {
    _samples.clear();
    log("Audio: cannot decode %s: %s", _name.c_str(), why.c_str());
  }
  {
    std::lock_guard lock(_mutex);
    _state.store(ok ? READY : FAILED, std::memory_order_release);
  }
  _done.notify_all();
}

bool AudioClip::tryDecodeNow() const {
  int expected = PENDING;
  if (!_state.compare_exchange_strong(expected, DECODING, std::memory_order_acq_rel)) return false;
  decodeInto();
  return true;
}

bool AudioClip::ensureDecoded() const {
  if (_state.load(std::memory_order_acquire) == PENDING) tryDecodeNow();
  if (_state.load(std::memory_order_acquire) == DECODING) {
    std::unique_lock lock(_mutex);
    _done.wait(lock, [this] { return _state.load(std::memory_order_acquire) >= READY; });
  }
  return _state.load(std::memory_order_acquire) == READY;
}

uint64_t AudioClip::frames() const {
  ensureDecoded();
  return _samples.size() / 2;
}

const float* AudioClip::data() const {
  ensureDecoded();
  return _samples.data();
}

}  // namespace rt
