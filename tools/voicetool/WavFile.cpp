#include "WavFile.hpp"

#include "runtime/audio/WavFile.hpp"

// The tool reads, converts and writes through the app's own WAV code: mono at 44,100 as the app makes it.
bool readWav(const std::string& path, WavAudio& audio, std::string& error) {
  rt::WavData wav;
  rt::WavLimits limits;
  limits.clamp = false;   // the tool measures what the file holds
  if (!rt::readWav(path, wav, &error, limits)) return false;
  audio.samples = rt::toMono44100(wav);
  audio.sampleRate = 44100;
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
