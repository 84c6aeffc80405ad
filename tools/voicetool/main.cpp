// voicetool: runs a recording through AutotunerModule exactly as the app's pitch shifter does.
//
//   voicetool IN.wav OUT.wav [--set NAME=VALUE]... [--direct]
//
// The input is mixed to mono and brought to 44,100 samples a second as the app's file conversion does. Then,
// as in the app: the module is told 2048 samples a block at 44100; each block of 4096 input floats (the last
// padded with zeros) goes through autotuner::HalfRateBands into 2048 module samples and back, the filters'
// and the module's delay dropped and flushed with zeros at the end; the output WAV is mono at 44,100. The settings are the app's
// unless --set changes one (names as in the app's settings table, "key" included). --direct feeds every input
// sample and writes each output once, to hear the module at its nominal rate. It prints one line of figures.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "WavFile.hpp"
#include "autotuner/AutotunerModule.hpp"
#include "autotuner/HalfRateBands.hpp"

namespace {

constexpr uint32_t NUM_SAMPLES = 2048;
constexpr uint32_t SAMPLE_RATE = 44100;

int usage() {
  std::fprintf(stderr, "usage: voicetool IN.wav OUT.wav [--set NAME=VALUE]... [--direct]\n");
  return 2;
}

}   // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string inPath = argv[1], outPath = argv[2];
  // The app's settings table.
  std::map<std::string, double> values = {
      {"pitchShift", 1}, {"pitchPull", 0.1}, {"strength", 1}, {"smooth", 0}, {"mix", 1}, {"lfo_depth", 0.1}, {"lfo_rate", 1}, {"lfo_quant", 1}, {"form_corr", 0}, {"formant_warp", 0}, {"fixed_pitch", 1}, {"lfo_shape", 0}, {"lfo_sym", 0}, {"concert_a", 440}, {"output_rotate", 0}};
  std::string key = "C";
  bool direct = false;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--direct") {
      direct = true;
    } else if (arg == "--set" && i + 1 < argc) {
      const std::string pair = argv[++i];
      const size_t eq = pair.find('=');
      if (eq == std::string::npos) return usage();
      const std::string name = pair.substr(0, eq), value = pair.substr(eq + 1);
      if (name == "key") {
        key = value;
      } else if (values.count(name)) {
        values[name] = std::strtod(value.c_str(), nullptr);
      } else {
        std::fprintf(stderr, "voicetool: unknown setting %s\n", name.c_str());
        return 2;
      }
    } else {
      return usage();
    }
  }

  WavAudio input;
  std::string error;
  if (!readWav(inPath, input, error)) {
    std::fprintf(stderr, "voicetool: %s\n", error.c_str());
    return 1;
  }
  const std::vector<float>& in = input.samples;

  AutotunerModule module;
  std::vector<uint8_t>& memory = module.memory();
  const uint32_t offset = module.initByteArray(NUM_SAMPLES, SAMPLE_RATE);
  module.setSettings(values["pitchShift"], key, values["pitchPull"], values["strength"], values["smooth"],
                     values["mix"], values["lfo_depth"], values["lfo_rate"], values["lfo_quant"],
                     values["form_corr"], values["formant_warp"], values["fixed_pitch"], values["lfo_shape"],
                     values["lfo_sym"], values["concert_a"], values["output_rotate"]);
  if (module.unknownKey()) std::fprintf(stderr, "voicetool: key \"%s\" not understood, using C major\n", key.c_str());

  const size_t perBlock = direct ? NUM_SAMPLES : 2 * NUM_SAMPLES;
  const size_t blocks = (in.size() + perBlock - 1) / perBlock;
  const size_t length = blocks * perBlock;
  WavAudio output;
  output.sampleRate = SAMPLE_RATE;
  output.samples.reserve(length + perBlock);
  std::vector<double> blockMs;
  autotuner::HalfRateBands bands(module.latencySamples());
  if (!direct) bands.learnHum(in.data(), in.size());
  // Output floats to drop at the start: the module's latency, and with the rate change the filters' too.
  size_t skip = direct ? module.latencySamples() : bands.delayFloats();
  std::vector<float> chunk(perBlock), joined(perBlock);
  float block[NUM_SAMPLES];
  size_t read = 0;
  // The recording's blocks, then blocks of zeros until the delayed end has come out.
  while (output.samples.size() < length) {
    const size_t n = std::min(perBlock, in.size() - std::min(read, in.size()));
    std::fill(chunk.begin(), chunk.end(), 0.0f);
    std::copy(in.begin() + long(read), in.begin() + long(read + n), chunk.begin());
    read += n;
    if (direct)
      std::memcpy(block, chunk.data(), sizeof(block));
    else
      bands.split(chunk.data(), perBlock, block);
    std::memcpy(memory.data() + offset, block, sizeof(block));
    const auto t0 = std::chrono::steady_clock::now();
    module.writeData();
    const auto t1 = std::chrono::steady_clock::now();
    blockMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    std::memcpy(block, memory.data() + offset, sizeof(block));
    if (direct)
      std::memcpy(joined.data(), block, sizeof(block));
    else
      bands.join(block, NUM_SAMPLES, joined.data());
    const size_t drop = std::min(skip, perBlock);
    skip -= drop;
    output.samples.insert(output.samples.end(), joined.begin() + long(drop), joined.end());
  }
  output.samples.resize(length);
  module.clearByteArray();
  if (!writeWav(outPath, output, error)) {
    std::fprintf(stderr, "voicetool: %s\n", error.c_str());
    return 1;
  }
  std::sort(blockMs.begin(), blockMs.end());
  double total = 0.0;
  for (double v : blockMs) total += v;
  const double latencyOutMs = 1000.0 * double(direct ? module.latencySamples() : bands.delayFloats()) / SAMPLE_RATE;
  std::printf("voicetool: %zu input samples, %zu blocks, output latency %.1f ms, writeData median %.4f ms, total %.2f ms\n",
              in.size(), blocks, latencyOutMs, blockMs.empty() ? 0.0 : blockMs[blockMs.size() / 2], total);
  return 0;
}
