// Start-up cost of the sound catalogue: the 95 registrations of AppRootContainer::setupSound
// (each clip's file checked and queued for the decoder thread, then addSound). BM_SoundRegistration
// is what the first frame waits for; BM_SoundRegistrationDecoded also waits until every clip has
// been decoded, which happens off the app thread in the app.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/model/SoundTypes.hpp"
#include "lib/sound/SoundManager.hpp"
#include "runtime/audio/AudioEngine.hpp"
#include "runtime/core/Paths.hpp"
#include "runtime/core/Runtime.hpp"

namespace {

void registerAll(rt::Runtime& runtime) {
  const auto dir = rt::assetDirectory() / "sounds";
  for (const SoundTypes::Registration& row : SoundTypes::registrations()) {
    SoundOptions options;
    if (row.hasOptions()) {
      options = soundOptions();
      if (row.volume != SoundTypes::NO_VOLUME) (*options)["volume"] = row.volume;
      if (row.looping) (*options)["looping"] = true;
    }
    SoundManager::addSound(runtime.audio().loadClip(dir / (std::string(row.clip) + ".ogg")), row.key, options);
  }
}

void BM_SoundRegistration(benchmark::State& state) {
  // Only the registrations are timed (manual time): the runtime that ends drops the clips its
  // decoder has not reached, so a round never waits for every clip to decode.
  for (auto _ : state) {
    rt::Runtime runtime;   // a fresh registry each round
    const auto t0 = std::chrono::steady_clock::now();
    registerAll(runtime);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    benchmark::DoNotOptimize(SoundManager::soundCount());
  }
}
BENCHMARK(BM_SoundRegistration)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SoundRegistrationDecoded(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      rt::Runtime runtime;
      state.ResumeTiming();
      registerAll(runtime);
      for (const SoundTypes::Registration& row : SoundTypes::registrations())
        if (auto clip = SoundManager::getSound(row.key)) clip->ensureDecoded();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SoundRegistrationDecoded)->Unit(benchmark::kMillisecond);

}   // namespace
