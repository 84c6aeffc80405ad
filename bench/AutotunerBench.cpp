// Costs of the pitch-correction module, fed as the app feeds it (2048 samples a block, told 44100).
//
//   BM_AutotunerBlock: one writeData on a voiced block (a voice-like tone with a slow vibrato), in steady state.
//   BM_AutotunerRecording: a whole 10 s recording converted block by block, as the pitch shifter does it
//   (every second input float into the block, each output float written twice), module creation included.
// scripts/bench-voice-vs-rubberband compares the whole-recording figure with rubberband on the same file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "autotuner/AutotunerModule.hpp"

namespace {

constexpr uint32_t BLOCK = 2048;
constexpr uint32_t RATE = 44100;

// A voice-like recording at 44,100: harmonics of a pitch around 300 Hz with vibrato, and breaths of noise.
std::vector<float> recording(size_t samples) {
  std::vector<float> out(samples);
  double phase = 0.0;
  uint32_t noise = 12345;
  for (size_t i = 0; i < samples; ++i) {
    const double t = double(i) / RATE;
    const double hz = 300.0 * std::exp2(0.1 * std::sin(2 * std::numbers::pi * 0.7 * t));
    phase += hz / RATE;
    double v = 0.0;
    for (int h = 1; h <= 6; ++h) v += std::sin(2 * std::numbers::pi * h * phase) / h;
    noise = noise * 1664525u + 1013904223u;
    const bool breath = std::fmod(t, 1.5) > 1.3;
    out[i] = breath ? float((double(noise >> 8) / 16777216.0 - 0.5) * 0.2) : float(0.3 * v);
  }
  return out;
}

void configure(AutotunerModule& m) {
  m.initByteArray(BLOCK, RATE);
  m.setSettings(1, "C", 0.1, 1, 0, 1, 0.1, 1, 1, 0, 0, 1, 0, 0, 440, 0);
}

void BM_AutotunerBlock(benchmark::State& state) {
  const auto input = recording(RATE * 4);
  AutotunerModule m;
  configure(m);
  std::vector<float> halved;
  for (size_t i = 0; i < input.size(); i += 2) halved.push_back(input[i]);
  size_t pos = 0;
  auto feed = [&] {
    if (pos + BLOCK > halved.size()) pos = 0;
    std::memcpy(m.memory().data() + m.blockOffset(), halved.data() + pos, BLOCK * sizeof(float));
    pos += BLOCK;
    m.writeData();
  };
  for (int i = 0; i < 8; ++i) feed();   // past the start-up latency
  for (auto _ : state) {
    feed();
    benchmark::DoNotOptimize(m.memory().data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * BLOCK);
}
BENCHMARK(BM_AutotunerBlock)->Unit(benchmark::kMicrosecond);

void BM_AutotunerRecording(benchmark::State& state) {
  const auto input = recording(RATE * 10);
  std::vector<float> tuned;
  tuned.reserve(input.size() + 2 * BLOCK * 2);
  for (auto _ : state) {
    AutotunerModule m;
    configure(m);
    tuned.clear();
    size_t read = 0;
    const size_t blocks = (input.size() + 2 * BLOCK - 1) / (2 * BLOCK);
    float block[BLOCK];
    for (size_t b = 0; b < blocks; ++b) {
      for (uint32_t i = 0; i < BLOCK; ++i) {
        float v = 0.0f;
        if (read < input.size()) {
          v = input[read++];
          if (read < input.size()) ++read;
        }
        block[i] = v;
      }
      std::memcpy(m.memory().data() + m.blockOffset(), block, sizeof block);
      m.writeData();
      std::memcpy(block, m.memory().data() + m.blockOffset(), sizeof block);
      for (float v : block) {
        tuned.push_back(v);
        tuned.push_back(v);
      }
    }
    m.clearByteArray();
    benchmark::DoNotOptimize(tuned.data());
  }
}
BENCHMARK(BM_AutotunerRecording)->Unit(benchmark::kMillisecond);

}   // namespace
