// WavFile: the WAV files voicetool works on, read and written by the app's own WAV code
// (runtime/audio/WavFile): any format it reads, mixed down to mono; written as mono 32-bit float.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct WavAudio {
  uint32_t sampleRate = 44100;
  std::vector<float> samples;   // mono
};

// Reads path into audio; on failure returns false and sets error.
bool readWav(const std::string& path, WavAudio& audio, std::string& error);
bool writeWav(const std::string& path, const WavAudio& audio, std::string& error);
