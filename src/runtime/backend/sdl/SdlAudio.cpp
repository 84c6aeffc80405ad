#include "runtime/backend/sdl/SdlAudio.hpp"

#include <algorithm>

#include "runtime/audio/AudioEngine.hpp"
#include "runtime/core/Log.hpp"

namespace rt {

namespace {
bool initAudio() {
  // Output and microphone both come through here: whichever is first starts the subsystem, and the
  // other finds it running.
  if (SDL_WasInit(SDL_INIT_AUDIO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
  log("Audio: SDL's audio is unavailable (%s)", SDL_GetError());
  return false;
}
}   // namespace

// ---- output

SdlAudioOutput::SdlAudioOutput(AudioEngine& engine) : _engine(engine) {
  if (!initAudio()) {
    log("Audio: no audio device; the app runs silent");
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = static_cast<int>(AudioEngine::SAMPLE_RATE);
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = BUFFER_FRAMES;
  want.callback = &SdlAudioOutput::callback;
  want.userdata = this;
  // No changes allowed: SDL converts to whatever the hardware wants, so the mixer's format holds.
  _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (_device == 0) {
    log("Audio: no audio device (%s); the app runs silent", SDL_GetError());
    return;
  }
  // Attached while the device is still paused, so no callback asks for sound before the engine
  // knows of it.
  _engine.attachDevice();
  SDL_PauseAudioDevice(_device, 0);
  log("Audio: output on SDL's %s driver, %d frames a buffer", SDL_GetCurrentAudioDriver(), have.samples);
}

SdlAudioOutput::~SdlAudioOutput() {
  if (_device == 0) return;
  SDL_CloseAudioDevice(_device);   // waits for the callback to return
  // Must follow the close, or the engine could be detached while a callback is still rendering.
  _engine.detachDevice();
}

void SdlAudioOutput::callback(void* self, Uint8* stream, int len) {
  auto* out = static_cast<SdlAudioOutput*>(self);
  // len counts bytes and a stereo float frame takes 8, so 8192 bytes are 1024 frames.
  out->_engine.renderFromDevice(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / (2 * sizeof(float)));
}

// ---- microphone

SdlMicSource::SdlMicSource(int deviceRate) : _wantRate(deviceRate) {}

SdlMicSource::~SdlMicSource() { stop(); }

bool SdlMicSource::start() {
  if (_device != 0) return true;
  if (!initAudio()) return false;
  int rate = _wantRate;
  if (rate <= 0) {
    // The device's own rate, so that SDL does not convert: its converter in this version cuts at the
    // input's Nyquist frequency and folds 22.05 to 24 kHz of a 48 kHz device back into the voice.
    SDL_AudioSpec preferred{};
    char* name = nullptr;
    rate = (SDL_GetDefaultAudioInfo(&name, &preferred, 1) == 0 && preferred.freq > 0) ? preferred.freq
                                                                                      : int(Microphone::CAPTURE_RATE);
    SDL_free(name);
  }
  SDL_AudioSpec want{}, have{};
  want.freq = rate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = BUFFER_SAMPLES;
  want.callback = &SdlMicSource::callback;
  want.userdata = this;
  _device = SDL_OpenAudioDevice(nullptr, 1, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (_device == 0) {
    log("Microphone: cannot open the capture device (%s)", SDL_GetError());
    return false;
  }
  _openRate = have.freq;
  _resampler.reset();
  if (_openRate != int(Microphone::CAPTURE_RATE)) {
    _resampler = std::make_unique<Resampler>(double(_openRate), double(Microphone::CAPTURE_RATE));
    if (!_resampler->ok()) {
      SDL_CloseAudioDevice(_device);
      _device = 0;
      _resampler.reset();
      return false;
    }
  }
  SDL_PauseAudioDevice(_device, 0);
  log("Microphone: capture on SDL's %s driver at %d Hz%s", SDL_GetCurrentAudioDriver(), _openRate,
      _resampler ? ", converted to 44100" : "");
  return true;
}

void SdlMicSource::stop() {
  if (_device == 0) return;
  SDL_CloseAudioDevice(_device);
  _device = 0;
  float sink[256];   // what was captured before the stop is not delivered later
  while (_ring.read(sink, 256) > 0) {
  }
  if (_resampler) _resampler->dropReady();
}

void SdlMicSource::callback(void* self, Uint8* stream, int len) {
  auto* src = static_cast<SdlMicSource*>(self);
  const size_t n = static_cast<size_t>(len) / sizeof(float);
  const size_t written = src->_ring.write(reinterpret_cast<const float*>(stream), n);
  // Samples that do not fit are dropped and counted. The count orders no other data, so relaxed is
  // enough.
  if (written < n) src->_dropped.fetch_add(n - written, std::memory_order_relaxed);
}

size_t SdlMicSource::read(float* out, size_t max, uint64_t) {
  if (!_resampler) return _ring.read(out, max);
  return _resampler->pull(out, max, BUFFER_SAMPLES, [this](float* raw, size_t cap) { return _ring.read(raw, cap); });
}

bool attachSdlMicrophone(Microphone& mic) {
  // -1: SDL cannot list capture devices here; trying to open the default one is still worth it.
  if (!initAudio() || SDL_GetNumAudioDevices(1) == 0) {
    log("Microphone: none on this device; the app cannot hear");
    mic.attachSource(nullptr);
    return false;
  }
  // This opens no device; that waits for the source's start().
  mic.attachSource(std::make_unique<SdlMicSource>());
  return true;
}

}   // namespace rt
