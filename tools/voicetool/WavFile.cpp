#include "WavFile.hpp"

#include "runtime/audio/WavFile.hpp"

// The tool reads and writes through the app's own WAV code; only the mix-down to mono is its own.
bool readWav(const std::string& path, WavAudio& audio, std::string& error) {
  rt::WavData wav;
  rt::WavLimits limits;
  limits.clamp = false;   // the tool measures what the file holds
  if (!rt::readWav(path, wav, &error, limits)) return false;
  const size_t channels = static_cast<size_t>(wav.channels);
  const size_t frames = wav.samples.size() / channels;
  audio.sampleRate = wav.rate;
  audio.samples.assign(frames, 0.0f);
  for (size_t f = 0; f < frames; ++f) {
    double sum = 0;
    for (size_t c = 0; c < channels; ++c) sum += wav.samples[f * channels + c];
    audio.samples[f] = static_cast<float>(sum / static_cast<double>(channels));
  }
  return true;
}

bool writeWav(const std::string& path, const WavAudio& audio, std::string& error) {
  rt::WavWriter out;
  const bool ok = out.open(path, audio.sampleRate, 1, rt::WavFormat::FLOAT32) &&
                  out.write(audio.samples.data(), audio.samples.size());
  if (!out.close() || !ok) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}
