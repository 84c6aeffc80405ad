// WavFile: reading and writing the WAV files voicetool works on.
//
// Reads RIFF/WAVE with 8, 16, 24 or 32-bit integer PCM or 32/64-bit float samples (plain or extensible
// header), any channel count (mixed down to mono); writes mono 32-bit float WAV.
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
