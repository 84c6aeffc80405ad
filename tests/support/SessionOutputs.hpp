// Readers of what a headless session leaves in its output folder: its JSON dumps, the times of
// its log lines, and where a known sound is heard in its audio.wav.
//
//   const long long replay = testing_support::logTime(out / "log.txt", "AndroidTuner: replay of");
//   const auto heard = testing_support::findOnLeftChannel(wav.samples, sound, span, std::llround(replay * 44.1));
//   EXPECT_GT(heard.correlation, 0.9);
#pragma once
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

inline nlohmann::json readJson(const std::filesystem::path& p) {
  std::ifstream in(p);
  return nlohmann::json::parse(in);
}

// The time of the first log line that contains `text` (the number the line starts with), or -1.
inline long long logTime(const std::filesystem::path& log, const std::string& text) {
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.find(text) != std::string::npos) return std::stoll(line);
  return -1;
}

struct HeardAt {
  double soundEnergy = 0;    // the sum of squares of the sound looked for
  double correlation = -1;   // the best normalised correlation (-1: no place to look)
  long long at = 0;          // the frame where it is best
  double energy = 0;         // the sum of squares of the left channel over the sound's span there
};

// Where the first `span` samples of `sound` are best matched on the left channel of the
// interleaved stereo `samples`, from 441 frames (10 ms) before `expectedAt` to 2646 frames
// (60 ms) after it.
inline HeardAt findOnLeftChannel(const std::vector<float>& samples, const std::vector<float>& sound, size_t span,
                                 long long expectedAt) {
  HeardAt heard;
  const size_t frames = samples.size() / 2;
  for (size_t i = 0; i < span; ++i) heard.soundEnergy += static_cast<double>(sound[i]) * sound[i];
  for (long long at = expectedAt - 441; at <= expectedAt + 2646; ++at) {
    if (at < 0 || static_cast<size_t>(at) + span > frames) continue;
    double dot = 0, energy = 0;
    for (size_t i = 0; i < span; ++i) {
      const double v = samples[2 * (static_cast<size_t>(at) + i)];
      dot += v * sound[i];
      energy += v * v;
    }
    const double c = energy > 0 ? dot / std::sqrt(energy * heard.soundEnergy) : 0;
    if (c > heard.correlation) {
      heard.correlation = c;
      heard.at = at;
      heard.energy = energy;
    }
  }
  return heard;
}

}   // namespace testing_support
