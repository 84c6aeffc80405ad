// Start-up costs of the art: BM_ArtLoad/1, /2 reads the built atlas index and the sizes of the
// pages of one density (what AssetLibrary::load does at start-up; pages decode on first draw).
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/art/AssetLibrary.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Paths.hpp"

namespace {

void BM_ArtLoad(benchmark::State& state) {
  const int density = static_cast<int>(state.range(0));
  rt::setLogQuiet(true);
  for (auto _ : state) {
    rt::AssetLibrary library;
    std::string error;
    if (!library.load(rt::assetDirectory() / "art", density, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(library.pages().size());
  }
}
BENCHMARK(BM_ArtLoad)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}   // namespace
