// AssetPacks: parts of the assets that are fetched only when the app asks for them.
//
// On the desktop every pack is installed with the app, so a request is ready at once. The page fetches
// each pack (a data package of its own, gadgel-NAME.js and .data) only when the app first asks for it, and
// puts its files under the assets folder before saying it is ready: the robot's spoken lines of one
// language ("lines-de") are downloaded when that language is chosen, not with the page.
//
//   rt::requestAssetPack("lines-de", [](bool ok) { ... the files are there when ok ... });
#pragma once
#include <functional>
#include <string>

namespace rt {

using AssetPackReady = std::function<void(bool ok)>;
using AssetPackFetcher = std::function<void(const std::string& name, AssetPackReady ready)>;

// Calls `ready` on the app thread once the pack's files are in place: at once without a fetcher (the
// desktop), else when the fetcher reports (false: the pack could not be fetched; the app goes on without it).
void requestAssetPack(const std::string& name, AssetPackReady ready);
// The platform's fetcher (the web backend sets one for the run); an empty one puts the default back.
void setAssetPackFetcher(AssetPackFetcher fetcher);

}   // namespace rt
