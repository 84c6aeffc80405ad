/*
 * Hands a pack request to the run's fetcher, or answers true before returning when none is set; a
 * new run starts without one.
 */
#include "runtime/core/AssetPacks.hpp"

#include <utility>

#include "runtime/core/PerRun.hpp"

namespace rt {

namespace {

struct AssetPackState {
  AssetPackFetcher fetcher;
};

AssetPackState& state() { return perRun<AssetPackState>(); }

}   // namespace

void requestAssetPack(const std::string& name, AssetPackReady ready) {
  // With no callback to answer, the fetcher is not called either.
  if (!ready) return;
  AssetPackFetcher& fetcher = state().fetcher;
  if (!fetcher) {
    ready(true);
    return;
  }
  fetcher(name, std::move(ready));
}

void setAssetPackFetcher(AssetPackFetcher fetcher) { state().fetcher = std::move(fetcher); }

}   // namespace rt
