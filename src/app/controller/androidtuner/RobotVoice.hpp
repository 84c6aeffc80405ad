// RobotVoice: turns a recorded WAV file into the robot's voice, offline, the way the app does.
//
// The file (mono or stereo, 8 to 192 kHz, at most five minutes: see rt::WavLimits) is mixed
// down to mono and resampled to 44,100 samples a second, then run through Tuner with the
// engine's settings: every second float into 2048-sample blocks, each output sample written twice. The 16 ms ticks run on a
// virtual clock, so the conversion takes only as long as the processing. The result is written
// as a 16-bit mono WAV at 44,100, one sample per replay frame, exactly what the app replays
// (the last block padded with zeros). No window is opened and no art is loaded.
//
//   gadgel --robot-voice child.wav robot.wav
#pragma once
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// Converts 44,100 mono samples into the robot's voice on a virtual clock (needs no Runtime;
// it makes its own when none exists).
// Pass the samples with std::move when they are not needed afterwards: a long recording is tens of MB.
std::vector<float> robotVoice(std::vector<float> mono44100);

// Reads `in`, converts it and writes `out`. Returns 0, or 1 with a message in *error.
int convertRobotVoiceFile(const std::filesystem::path& in, const std::filesystem::path& out, std::string* error);
