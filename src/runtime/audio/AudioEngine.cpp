#include "runtime/audio/AudioEngine.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "runtime/audio/ClipDecoder.hpp"
#include "runtime/audio/Mixer.hpp"
#include "runtime/core/Allocator.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"

namespace rt {

namespace {
constexpr int VOICE_BITS = 5;   // 32 voices
constexpr uint32_t GENERATION_MASK = (1u << (32 - VOICE_BITS)) - 1;
constexpr int GENERATED_VOICE = AudioEngine::MAX_VOICES - 1;
constexpr size_t RENDER_CHUNK = 1024;   // frames mixed at a time in clock mode
constexpr size_t MAX_BATCH_FRAMES = 1 << 16;
static_assert(AudioEngine::MAX_VOICES == Mixer::VOICES);
static_assert(AudioEngine::MAX_VOICES <= (1 << VOICE_BITS));

int voiceOf(ChannelId id) { return static_cast<int>(id.value() & ((1u << VOICE_BITS) - 1)); }
uint32_t generationOf(ChannelId id) { return id.value() >> VOICE_BITS; }
}   // namespace

// The app side of one voice.
struct AudioEngine::Slot {
  enum State { FREE,
               PLAYING,
               ENDING };   // ENDING: its end is known, the event not yet delivered
  State state = FREE;
  ChannelId id;
  ClipRef clip;
  uint64_t frames = 0;
  float gain = 1, pan = 0;
  EndListener onEnd;
  std::unique_ptr<GeneratedStream> stream;
};

struct AudioEngine::Generated {
  FillFn fill;
  size_t batch = GENERATED_BATCH_FRAMES;
  bool finished = false;   // the short batch has been handed over
  std::vector<float> buffer;
};

struct AudioEngine::Retired {
  int voice;
  uint32_t generation;
  ClipRef clip;
  std::unique_ptr<GeneratedStream> stream;
};

AudioEngine::AudioEngine() : _mixer(std::make_unique<Mixer>()), _decoder(std::make_unique<ClipDecoder>()), _slots(MAX_VOICES) {
  _scratch.resize(RENDER_CHUNK * 2);
}

AudioEngine::~AudioEngine() {
  assert(!_device && "the backend must close its audio device before the runtime ends");
}

uint64_t AudioEngine::msCovering(uint64_t frame) {
  if (frame == 0) return 0;
  return (10 * frame - 5 + 440) / 441;
}

// ---- clips

ClipRef AudioEngine::loadClip(const std::filesystem::path& path, ClipDecode when, AudioBus bus) {
  // Only the file's signature is checked now (a missing or foreign file is found at once);
  // opening the stream costs about a millisecond a file, so that and the samples wait for the
  // decoder thread, and a stream broken past its signature is logged when it is decoded.
  char magic[4] = {};
  std::FILE* f = std::fopen(path.string().c_str(), "rb");
  const bool ogg = f && std::fread(magic, 1, 4, f) == 4 && std::memcmp(magic, "OggS", 4) == 0;
  if (f) std::fclose(f);
  if (!ogg) {
    log("Audio: cannot load %s: %s", path.string().c_str(), f ? "not an OGG file" : "no such file");
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>(path, bus);
  if (when == ClipDecode::Ahead) _decoder->enqueue(clip);
  return clip;
}

uint64_t AudioEngine::clipStalls() const { return _mixer->clipStalls(); }

// Decodes each half-decoded playing clip `frames` past its channel's position. `wait`: block on
// a clip the decoder thread holds (clock mode, where the mixer must find every frame decoded);
// otherwise skip it (the device's mixer runs ahead of the app thread, the decoder thread too).
void AudioEngine::decodeAhead(uint64_t frames, bool wait) {
  for (int i = 0; i < CLIP_VOICES; ++i) {
    const Slot& s = _slots[i];
    if (s.state != Slot::PLAYING || !s.clip || s.clip->isDecoded()) continue;
    const uint64_t until = _mixer->position(i) + frames;
    if (wait)
      s.clip->decodeUntil(until);
    else
      s.clip->tryDecodeUntil(until);
  }
}

void AudioEngine::waitForDecoding() { _decoder->waitIdle(); }

// ---- commands and events

void AudioEngine::send(const MixCommand& c) {
  if (!_pending.empty() || !_mixer->commands().push(c)) {
    if (_pending.empty()) log("Audio: the mixer is behind; commands wait for it");
    _pending.push_back(c);
  }
  applyInline();
}

void AudioEngine::flushPending() {
  size_t i = 0;
  while (i < _pending.size() && _mixer->commands().push(_pending[i])) ++i;
  _pending.erase(_pending.begin(), _pending.begin() + static_cast<long>(i));
}

// In clock mode the mixer lives on this thread: commands take effect at once.
void AudioEngine::applyInline() {
  if (_device) return;
  flushPending();
  _mixer->processCommands();
  drainEvents();
}

void AudioEngine::drainEvents() {
  MixEvent e;
  while (_mixer->events().pop(e)) {
    if (e.type == MixEvent::RELEASED) {
      std::vector<ClipRef> clips;
      for (const Retired& r : _retired)
        if (r.voice == e.voice && r.generation == e.generation && r.clip) clips.push_back(r.clip);
      std::erase_if(_retired, [&](const Retired& r) { return r.voice == e.voice && r.generation == e.generation; });
      for (const ClipRef& clip : clips) letGo(clip);
      continue;
    }
    Slot& s = _slots[e.voice];
    if (s.state == Slot::PLAYING && generationOf(s.id) == e.generation) {
      s.state = Slot::ENDING;
      _ended.push_back(s.id);
    }
  }
}

// A long clip that no voice plays any more, nor a stopped voice still reads, gives its samples
// back until it is played again; short ones (most effects, played often) keep theirs.
void AudioEngine::letGo(const ClipRef& clip) {
  if (!clip || clip->bytes() < UNLOAD_MIN_BYTES) return;
  for (const Slot& s : _slots)
    if (s.state != Slot::FREE && s.clip == clip) return;
  for (const Retired& r : _retired)
    if (r.clip == clip) return;
  if (clip->unload()) giveBackFreeMemory();
}

void AudioEngine::release(Slot& s) {
  s.state = Slot::FREE;
  s.id = ChannelId();
  s.clip.reset();
  s.stream.reset();
  s.onEnd = nullptr;
}

AudioEngine::Slot* AudioEngine::slotFor(ChannelId id) {
  if (!id) return nullptr;
  Slot& s = _slots[voiceOf(id)];
  return s.state != Slot::FREE && s.id == id ? &s : nullptr;
}

const AudioEngine::Slot* AudioEngine::slotFor(ChannelId id) const {
  return const_cast<AudioEngine*>(this)->slotFor(id);
}

// ---- channels

std::optional<ChannelId> AudioEngine::play(const ClipRef& clip, float gain, float pan, double startMs, uint32_t loops) {
  if (!clip || clip->frames() == 0) return std::nullopt;
  const double startFrame = std::isfinite(startMs) ? std::llround(std::max(0.0, startMs) * SAMPLE_RATE / 1000.0) : 0;
  const uint64_t first = std::min<uint64_t>(static_cast<uint64_t>(startFrame), clip->frames());
  // The first block is decoded here, so the sound starts on this very turn; the rest follows.
  // A looping clip needs its beginning too, which is decoded first anyway.
  if (!clip->decodeUntil(first + DECODE_AHEAD_FRAMES)) return std::nullopt;
  int voice = -1;
  for (int i = 0; i < CLIP_VOICES; ++i)
    if (_slots[i].state == Slot::FREE) {
      voice = i;
      break;
    }
  if (voice < 0) return std::nullopt;
  const uint32_t generation = _nextGeneration;
  _nextGeneration = (_nextGeneration + 1) & GENERATION_MASK;
  if (_nextGeneration == 0) _nextGeneration = 1;
  Slot& s = _slots[voice];
  s.state = Slot::PLAYING;
  s.id = ChannelId((generation << VOICE_BITS) | static_cast<uint32_t>(voice));
  s.clip = clip;
  s.frames = clip->frames();
  s.gain = std::isfinite(gain) ? std::clamp(gain, 0.0f, MAX_GAIN) : 0.0f;
  s.pan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
  MixCommand c;
  c.type = MixCommand::PLAY;
  c.voice = static_cast<uint8_t>(voice);
  c.generation = generation;
  c.data = clip->data();
  c.channels = static_cast<uint8_t>(clip->channels());
  c.available = clip->isDecoded() ? nullptr : &clip->availableCounter();
  c.frames = s.frames;
  c.start = first;
  c.loops = loops;
  c.gain = s.gain;
  c.pan = s.pan;
  c.bus = clip->bus();
  const ChannelId id = s.id;
  if (!clip->isDecoded()) _decoder->prioritise(clip);
  send(c);
  return id;
}

void AudioEngine::stop(ChannelId id) {
  Slot* s = slotFor(id);
  if (!s) return;
  const int voice = voiceOf(id);
  if (s->state == Slot::PLAYING) {
    // The mixer may be reading the clip or stream right now: keep them until it lets go.
    _retired.push_back({voice, generationOf(id), std::move(s->clip), std::move(s->stream)});
    MixCommand c;
    c.type = MixCommand::STOP;
    c.voice = static_cast<uint8_t>(voice);
    c.generation = generationOf(id);
    release(*s);
    if (voice == GENERATED_VOICE) _gen.reset();
    send(c);
    return;
  }
  // Ended but not yet reported: the mixer is done with it; the event is dropped.
  release(*s);
  if (voice == GENERATED_VOICE) _gen.reset();
}

void AudioEngine::setGain(ChannelId id, float gain) {
  Slot* s = slotFor(id);
  if (!s) return;
  s->gain = std::isfinite(gain) ? std::clamp(gain, 0.0f, MAX_GAIN) : 0.0f;
  if (s->state != Slot::PLAYING) return;
  MixCommand c;
  c.type = MixCommand::GAIN;
  c.voice = static_cast<uint8_t>(voiceOf(id));
  c.generation = generationOf(id);
  c.gain = s->gain;
  send(c);
}

void AudioEngine::setPan(ChannelId id, float pan) {
  Slot* s = slotFor(id);
  if (!s) return;
  s->pan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
  if (s->state != Slot::PLAYING) return;
  MixCommand c;
  c.type = MixCommand::PAN;
  c.voice = static_cast<uint8_t>(voiceOf(id));
  c.generation = generationOf(id);
  c.pan = s->pan;
  send(c);
}

float AudioEngine::gain(ChannelId id) const {
  const Slot* s = slotFor(id);
  return s ? s->gain : 0.0f;
}

float AudioEngine::pan(ChannelId id) const {
  const Slot* s = slotFor(id);
  return s ? s->pan : 0.0f;
}

double AudioEngine::position(ChannelId id) const {
  const Slot* s = slotFor(id);
  if (!s) return 0;
  const bool generated = voiceOf(id) == GENERATED_VOICE;
  uint64_t frames = _mixer->position(voiceOf(id));
  if (!generated && s->state == Slot::ENDING) frames = s->frames;
  return static_cast<double>(frames) * 1000.0 / SAMPLE_RATE;
}

bool AudioEngine::isPlaying(ChannelId id) const { return slotFor(id) != nullptr; }

void AudioEngine::setEndListener(ChannelId id, EndListener fn) {
  if (Slot* s = slotFor(id)) s->onEnd = std::move(fn);
}

int AudioEngine::busyClipVoices() const {
  return static_cast<int>(std::count_if(_slots.begin(), _slots.begin() + CLIP_VOICES,
                                        [](const Slot& s) { return s.state != Slot::FREE; }));
}

// ---- the generated sound

ChannelId AudioEngine::startGenerated(FillFn fill, size_t batchFrames, AudioBus bus) {
  assert(fill && "a generated sound needs a fill callback");
  Slot& s = _slots[GENERATED_VOICE];
  if (s.state != Slot::FREE) stop(s.id);
  const size_t batch = std::clamp<size_t>(batchFrames, 1, MAX_BATCH_FRAMES);
  const uint32_t generation = _nextGeneration;
  _nextGeneration = (_nextGeneration + 1) & GENERATION_MASK;
  if (_nextGeneration == 0) _nextGeneration = 1;
  s.state = Slot::PLAYING;
  s.id = ChannelId((generation << VOICE_BITS) | static_cast<uint32_t>(GENERATED_VOICE));
  s.gain = 1;
  s.pan = 0;
  s.stream = std::make_unique<GeneratedStream>((QUEUED_BATCHES + 1) * batch);
  _gen = std::make_unique<Generated>();
  _gen->fill = std::move(fill);
  _gen->batch = batch;
  _gen->buffer.resize(batch * 2);
  MixCommand c;
  c.type = MixCommand::GENERATE;
  c.voice = static_cast<uint8_t>(GENERATED_VOICE);
  c.generation = generation;
  c.stream = s.stream.get();
  c.bus = bus;
  const ChannelId id = s.id;
  send(c);
  return id;
}

void AudioEngine::setBusGain(AudioBus bus, float gain) {
  const float g = std::isfinite(gain) ? std::clamp(gain, 0.0f, MAX_GAIN) : 0.0f;
  float& kept = _busGain[static_cast<size_t>(bus)];
  if (g == kept) return;
  kept = g;
  MixCommand c;
  c.type = MixCommand::BUS_GAIN;
  c.bus = bus;
  c.gain = g;
  send(c);
}

// Asks for batches while fewer than QUEUED_BATCHES are waiting in front of the mixer.
void AudioEngine::serviceGenerated() {
  drainEvents();
  for (;;) {
    Slot& s = _slots[GENERATED_VOICE];
    if (s.state != Slot::PLAYING || !_gen || _gen->finished || !s.stream) return;
    GeneratedStream& stream = *s.stream;
    const size_t batch = _gen->batch;
    if (stream.ring.available() / 2 >= QUEUED_BATCHES * batch || stream.ring.space() < 2 * batch) return;
    const ChannelId id = s.id;
    Generated* gen = _gen.get();
    const FillFn fill = gen->fill;   // the callback may stop this sound or start another
    size_t n = fill(gen->buffer.data(), batch);
    if (_slots[GENERATED_VOICE].id != id || _gen.get() != gen || s.state != Slot::PLAYING) continue;
    if (n > batch) {
      log("Audio: a generated sound delivered %zu frames for a request of %zu; the rest is dropped", n, batch);
      n = batch;
    }
    stream.ring.write(gen->buffer.data(), 2 * n);
    if (n < batch) {
      gen->finished = true;
      stream.final.store(true, std::memory_order_release);
      applyInline();
      return;
    }
  }
}

uint64_t AudioEngine::generatedUnderruns() const { return _mixer->underruns(); }

// ---- completions

void AudioEngine::deliverCompletions() {
  if (_device) flushPending();
  drainEvents();
  if (_ended.empty()) return;
  std::vector<ChannelId> ended;
  ended.swap(_ended);
  for (ChannelId id : ended) {
    Slot* s = slotFor(id);
    if (!s || s->state != Slot::ENDING) continue;   // stopped after it ended: no event
    EndListener fn = std::move(s->onEnd);
    const ClipRef clip = s->clip;
    release(*s);
    if (voiceOf(id) == GENERATED_VOICE) _gen.reset();
    if (fn) fn(id);
    letGo(clip);   // after the listener, which may play it again
  }
}

// ---- output

void AudioEngine::setSink(SinkFn sink) { _sink = std::move(sink); }

uint64_t AudioEngine::framesRendered() const { return _mixer->framesRendered(); }

float AudioEngine::outputLevel() const { return _mixer->outputLevel(); }

void AudioEngine::renderTo(uint64_t nowMs) {
  if (_device) {
    // The device thread mixes; this thread keeps the half-decoded clips ahead of it.
    decodeAhead(DECODE_AHEAD_FRAMES, false);
    return;
  }
  flushPending();
  const uint64_t target = framesAt(nowMs);
  while (_mixer->framesRendered() < target) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(target - _mixer->framesRendered(), RENDER_CHUNK));
    decodeAhead(n, true);
    _mixer->render(_scratch.data(), n);
    if (_sink) _sink(_scratch.data(), n);
  }
  // A sound that ends exactly here (or one that delivered nothing at all) is reported by a
  // mix of no frames.
  if (_mixer->nextEndFrame() <= _mixer->framesRendered()) _mixer->render(_scratch.data(), 0);
  drainEvents();
}

uint64_t AudioEngine::nextEventDue() const {
  if (!_ended.empty()) return 0;
  if (_device) return std::numeric_limits<uint64_t>::max();
  const uint64_t frame = _mixer->nextEndFrame();
  if (frame == std::numeric_limits<uint64_t>::max()) return frame;
  return msCovering(frame);
}

void AudioEngine::attachDevice() {
  flushPending();
  _device = true;
}

void AudioEngine::detachDevice() {
  _device = false;
  applyInline();
}

void AudioEngine::renderFromDevice(float* interleaved, size_t frames) { _mixer->render(interleaved, frames); }

void AudioEngine::feedLoopBack(const float* mono, size_t count, float volume) {
  if (!(volume > 0) || count == 0) return;
  std::vector<float>& buf = _scratch;
  size_t done = 0;
  while (done < count) {
    const size_t n = std::min(count - done, buf.size());
    for (size_t i = 0; i < n; ++i) buf[i] = mono[done + i] * volume;
    if (_mixer->loopBack().write(buf.data(), n) < n) return;   // the output is behind: drop the rest
    done += n;
  }
}

void AudioEngine::setTap(bool on) { _mixer->setTapOn(on); }

size_t AudioEngine::readTap(float* interleaved, size_t maxFrames) {
  return _mixer->tap().read(interleaved, maxFrames * 2) / 2;
}

// ---- mode and log

void AudioEngine::setPlaybackMode(PlaybackMode mode) {
  if (mode == _mode) return;
  _mode = mode;
  log("Audio: playback mode %s", mode == PlaybackMode::Ambient ? "ambient (mixes with other programs' sound)" : "media");
}

void AudioEngine::logSound(SoundOp op, std::string_view key) {
  if (!_soundLog) return;
  _soundLog(Runtime::exists() ? Runtime::get().now() : 0, op, key);
}

}   // namespace rt
