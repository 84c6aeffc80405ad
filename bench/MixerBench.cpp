// Costs of the audio engine.
//
//   BM_Mix16Voices: mixing one second of audio (44,100 stereo frames) with 16 clips playing at
//   once, each with its own gain and pan, through the master limiter. Divide by 1000 ms for the
//   share of one core that sound takes.
//   BM_RegisterClips / BM_DecodeClips: the built sound folder, registered (headers checked,
//   decoding handed to the decoder thread: what start-up waits for) and decoded in full.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

#include "runtime/audio/AudioEngine.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"

namespace {

namespace fs = std::filesystem;

void BM_Mix16Voices(benchmark::State& state) {
  rt::Runtime runtime;
  auto& audio = runtime.audio();
  std::vector<float> noise(2 * 44100);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = 0.2f * std::sin(static_cast<float>(i) * 0.01f);
  const rt::ClipRef clip = rt::AudioClip::fromFrames(noise);
  for (int v = 0; v < 16; ++v) audio.play(clip, 0.5f + 0.1f * v, -1.0f + v / 8.0f, 0, 1000000);
  audio.setSink([](const float* f, size_t) { benchmark::DoNotOptimize(f); });
  uint64_t ms = 0;
  for (auto _ : state) {
    ms += 1000;
    audio.renderTo(ms);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 44100);
}
BENCHMARK(BM_Mix16Voices)->Unit(benchmark::kMillisecond);

std::vector<fs::path> soundFiles() {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(GADGEL_BUILD_DIR) / "assets" / "sounds", ec))
    if (e.path().extension() == ".ogg") files.push_back(e.path());
  return files;
}

void BM_RegisterClips(benchmark::State& state) {
  const auto files = soundFiles();
  if (files.empty()) {
    state.SkipWithError("no built sounds");
    return;
  }
  // Only the registration is timed (manual time): the decoder's work is not start-up's, and a
  // runtime that ends drops the clips still queued, so no round waits for all of them.
  for (auto _ : state) {
    rt::Runtime runtime;
    const auto t0 = std::chrono::steady_clock::now();
    for (const auto& f : files) benchmark::DoNotOptimize(runtime.audio().loadClip(f));
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["clips"] = static_cast<double>(files.size());
}
BENCHMARK(BM_RegisterClips)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DecodeClips(benchmark::State& state) {
  const auto files = soundFiles();
  if (files.empty()) {
    state.SkipWithError("no built sounds");
    return;
  }
  for (auto _ : state)
    for (const auto& f : files) benchmark::DoNotOptimize(rt::AudioClip::decodeFile(f));
  state.counters["clips"] = static_cast<double>(files.size());
}
BENCHMARK(BM_DecodeClips)->Unit(benchmark::kMillisecond);

}   // namespace
