// Sample clips for the clips tests, made with the ffmpeg program (a test pattern and a steady tone),
// so the app's reader is checked against files it did not write itself.
//
//   fs::path clip = testing_support::sampleClip(tmp.path() / "a.webm", 1.0, 440);
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support {

// A WebM of `seconds` of a moving test pattern (160 x 120 at 30 frames a second, VP8) and, when
// toneHz > 0, a sine tone of that pitch (Opus at 48 kHz). Empty path when ffmpeg failed.
inline std::filesystem::path sampleClip(const std::filesystem::path& out, double seconds, int toneHz,
                                        const std::string& size = "160x120") {
  std::string cmd = "ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=" + size + ":rate=30";
  if (toneHz > 0) cmd += " -f lavfi -i sine=frequency=" + std::to_string(toneHz) + ":sample_rate=48000";
  cmd += " -t " + std::to_string(seconds) + " -c:v libvpx -b:v 400k";
  if (toneHz > 0) cmd += " -c:a libopus";
  cmd += " -y '" + out.string() + "'";
  if (std::system(cmd.c_str()) != 0) return {};
  return out;
}

inline std::vector<char> fileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& p, const std::vector<char>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}   // namespace testing_support
