#include "runtime/audio/Mixer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace rt {

namespace {
constexpr float HALF_PI = 1.57079632679489661923f;
constexpr double RATE = 44100.0;
}   // namespace

Mixer::Mixer() {
  // One-pole release: the envelope falls by a factor e in RELEASE_MS.
  _releaseCoef = static_cast<float>(std::exp(-1.0 / (RELEASE_MS * 0.001 * RATE)));
  for (auto& p : _positions) p.store(0);
}

// Pan as a constant-power balance: the centre leaves both sides at the gain; moving to one side
// scales the other by cos(|pan| * pi / 2), so at -1 only the left plays and at +1 only the right.
// The voice's bus scales both.
void Mixer::targets(Voice& v) const {
  const float side = std::cos(std::fabs(v.pan) * HALF_PI);
  const float gain = v.gain * _busGain[static_cast<size_t>(v.bus)];
  v.gainL = gain * (v.pan > 0 ? side : 1.0f);
  v.gainR = gain * (v.pan < 0 ? side : 1.0f);
}

void Mixer::glide(Voice& v) const {
  targets(v);
  v.rampLeft = GAIN_RAMP_FRAMES;
  v.stepL = (v.gainL - v.curL) / GAIN_RAMP_FRAMES;
  v.stepR = (v.gainR - v.curR) / GAIN_RAMP_FRAMES;
}

void Mixer::apply(const MixCommand& c) {
  Voice& v = _voices[c.voice];
  switch (c.type) {
    case MixCommand::PLAY:
    case MixCommand::GENERATE:
      v = Voice{};
      v.active = true;
      v.generation = c.generation;
      v.data = c.data;
      v.available = c.available;
      v.channels = c.channels;
      v.frames = c.frames;
      v.pos = c.start;
      v.loopsLeft = c.loops;
      v.stream = c.stream;
      v.gain = c.gain;
      v.pan = c.pan;
      v.bus = c.bus;
      targets(v);
      v.curL = v.gainL;
      v.curR = v.gainR;
      _positions[c.voice].store(c.type == MixCommand::PLAY ? c.start : 0, std::memory_order_release);
      break;
    case MixCommand::STOP:
      if (v.active && v.generation == c.generation) {
        v.active = false;
        v.stream = nullptr;
        v.data = nullptr;
      }
      // Released either way: the app side may now drop what this voice was reading.
      _events.push({MixEvent::RELEASED, c.voice, c.generation, framesRendered()});
      break;
    case MixCommand::GAIN:
    case MixCommand::PAN:
      if (!v.active || v.generation != c.generation) break;
      if (c.type == MixCommand::GAIN)
        v.gain = c.gain;
      else
        v.pan = c.pan;
      glide(v);
      break;
    case MixCommand::BUS_GAIN:
      // Every voice of the bus glides to its new level, as after a gain change of its own.
      _busGain[static_cast<size_t>(c.bus)] = c.gain;
      for (Voice& each : _voices)
        if (each.active && each.bus == c.bus) glide(each);
      break;
  }
}

void Mixer::processCommands() {
  MixCommand c;
  while (_commands.pop(c)) apply(c);
}

void Mixer::end(Voice& v, int index, uint64_t frame) {
  v.active = false;
  v.data = nullptr;
  v.stream = nullptr;
  _events.push({MixEvent::ENDED, static_cast<uint8_t>(index), v.generation, frame});
}

void Mixer::mixClip(Voice& v, int index, float* out, size_t frames) {
  constexpr float SCALE = 1.0f / 32768.0f;
  // The clip may still be decoding: only what is decoded can be played. The engine decodes ahead
  // of every channel, so a voice waits here only if that fell behind (counted, never skipped).
  const uint64_t ready = v.available ? std::min(v.frames, v.available->load(std::memory_order_acquire)) : v.frames;
  const int ch = v.channels;
  const int right = ch >= 2 ? 1 : 0;
  size_t i = 0;
  while (i < frames) {
    if (v.pos >= v.frames) {
      if (v.loopsLeft > 0) {
        --v.loopsLeft;
        v.pos = 0;
      } else {
        end(v, index, framesRendered() + i);
        return;
      }
    }
    if (v.pos >= ready) {
      _clipStalls.fetch_add(frames - i, std::memory_order_relaxed);
      return;
    }
    const size_t run = static_cast<size_t>(std::min<uint64_t>(frames - i, ready - v.pos));
    const int16_t* src = v.data + static_cast<size_t>(ch) * v.pos;
    float* dst = out + 2 * i;
    size_t k = 0;
    for (; k < run && v.rampLeft > 0; ++k, --v.rampLeft) {
      v.curL += v.stepL;
      v.curR += v.stepR;
      dst[2 * k] += static_cast<float>(src[ch * k]) * SCALE * v.curL;
      dst[2 * k + 1] += static_cast<float>(src[ch * k + right]) * SCALE * v.curR;
    }
    if (v.rampLeft == 0) {
      v.curL = v.gainL;
      v.curR = v.gainR;
    }
    const float gl = v.curL * SCALE, gr = v.curR * SCALE;
    if (ch == 1) {
      for (; k < run; ++k) {
        const float x = static_cast<float>(src[k]);
        dst[2 * k] += x * gl;
        dst[2 * k + 1] += x * gr;
      }
    } else {
      for (; k < run; ++k) {
        dst[2 * k] += static_cast<float>(src[2 * k]) * gl;
        dst[2 * k + 1] += static_cast<float>(src[2 * k + 1]) * gr;
      }
    }
    v.pos += run;
    i += run;
  }
  // A clip whose last sample falls on the block's last frame ends here, not a block later.
  if (v.pos >= v.frames && v.loopsLeft == 0) end(v, index, framesRendered() + frames);
}

void Mixer::mixGenerated(Voice& v, int index, float* out, size_t frames) {
  GeneratedStream& s = *v.stream;
  // Read "final" before the amount available: the app sets it after its last write.
  const bool final = s.final.load(std::memory_order_acquire);
  const size_t have = s.ring.available() / 2;
  if (!v.primed) {
    if (have == 0 && !final) return;   // waiting for the first batch: not late yet
    v.primed = true;
  }
  const size_t n = std::min(have, frames);
  if (_genScratch.size() < 2 * n) _genScratch.resize(2 * n);
  s.ring.read(_genScratch.data(), 2 * n);
  for (size_t k = 0; k < n; ++k) {
    if (v.rampLeft > 0) {
      v.curL += v.stepL;
      v.curR += v.stepR;
      if (--v.rampLeft == 0) {
        v.curL = v.gainL;
        v.curR = v.gainR;
      }
    }
    out[2 * k] += _genScratch[2 * k] * v.curL;
    out[2 * k + 1] += _genScratch[2 * k + 1] * v.curR;
  }
  v.played += n;
  if (final && s.ring.available() == 0) {
    end(v, index, framesRendered() + n);   // its last delivered frame has now been played
    return;
  }
  if (n < frames) _underruns.fetch_add(frames - n, std::memory_order_relaxed);
}

void Mixer::render(float* out, size_t frames) {
  processCommands();
  std::memset(out, 0, frames * 2 * sizeof(float));
  for (int i = 0; i < VOICES; ++i) {
    Voice& v = _voices[i];
    if (!v.active) continue;
    if (v.stream)
      mixGenerated(v, i, out, frames);
    else
      mixClip(v, i, out, frames);
    _positions[i].store(v.stream ? v.played : v.pos, std::memory_order_release);
  }
  // The film's tap takes what is played without the microphone: the mix before the loop-back is
  // added, limited below by the same gain as the output.
  const bool tapOn = _tapOn.load(std::memory_order_acquire);
  const size_t lb = std::min(_loopBack.available(), frames);
  const bool tapApart = tapOn && lb > 0;
  if (tapApart) _tapScratch.assign(out, out + 2 * frames);
  // The microphone's loop-back, already scaled by its volume, on both sides.
  if (lb > 0) {
    if (_loopScratch.size() < lb) _loopScratch.resize(lb);
    _loopBack.read(_loopScratch.data(), lb);
    for (size_t k = 0; k < lb; ++k) {
      out[2 * k] += _loopScratch[k];
      out[2 * k + 1] += _loopScratch[k];
    }
  }
  // Master limiter: a stereo-linked peak envelope with instant attack and a smooth release.
  // While the envelope stays under LIMIT the samples pass untouched; above it the gain is
  // LIMIT / envelope, and since the envelope is never below the current peak no sample leaves
  // -LIMIT .. LIMIT.
  double energy = 0;
  float env = _envelope;
  for (size_t k = 0; k < frames; ++k) {
    float l = out[2 * k], r = out[2 * k + 1];
    if (!std::isfinite(l)) l = 0;
    if (!std::isfinite(r)) r = 0;
    const float peak = std::max(std::fabs(l), std::fabs(r));
    env = peak > env ? peak : peak + (env - peak) * _releaseCoef;
    if (env > LIMIT) {
      const float g = LIMIT / env;
      l *= g;
      r *= g;
      if (tapApart) {
        _tapScratch[2 * k] *= g;
        _tapScratch[2 * k + 1] *= g;
      }
    }
    out[2 * k] = l;
    out[2 * k + 1] = r;
    energy += static_cast<double>(l) * l + static_cast<double>(r) * r;
  }
  if (tapOn) {
    const float* tapped = tapApart ? _tapScratch.data() : out;
    if (_tap.space() >= 2 * frames)
      _tap.write(tapped, 2 * frames);
    else
      _tapDropped.fetch_add(frames, std::memory_order_relaxed);
  }
  if (env < 1e-9f) env = 0;   // keep denormals out of the envelope
  _envelope = env;
  _level.store(frames ? static_cast<float>(std::sqrt(energy / (2.0 * frames))) : 0.0f, std::memory_order_relaxed);
  _rendered.fetch_add(frames, std::memory_order_acq_rel);
}

uint64_t Mixer::nextEndFrame() const {
  uint64_t best = std::numeric_limits<uint64_t>::max();
  const uint64_t now = framesRendered();
  for (const Voice& v : _voices) {
    if (!v.active) continue;
    if (v.stream) {
      if (!v.stream->final.load(std::memory_order_acquire)) continue;
      if (!v.primed && v.stream->ring.available() == 0) {
        best = std::min(best, now);   // ended before it began: the next render says so
        continue;
      }
      best = std::min<uint64_t>(best, now + v.stream->ring.available() / 2);
    } else {
      const uint64_t left = (v.frames - std::min(v.pos, v.frames)) + static_cast<uint64_t>(v.loopsLeft) * v.frames;
      best = std::min(best, now + left);
    }
  }
  return best;
}

bool Mixer::silent() const {
  if (_envelope != 0 || _loopBack.available() > 0) return false;
  return std::none_of(_voices.begin(), _voices.end(), [](const Voice& v) { return v.active; });
}

}   // namespace rt
