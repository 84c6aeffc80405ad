/*
 * Finds the media module's file, opens it with dlopen, checks its table and passes film and clip
 * requests on to it. mediaModule() searches once and keeps the outcome, even a failure, until
 * setMediaModuleFile clears it. One mutex covers both the search and what it found, so threads
 * that ask at the same time wait for a single search.
 */
#include "runtime/media/MediaModule.hpp"

#include <SDL.h>
#include <dlfcn.h>

#include <map>
#include <mutex>

#include "runtime/core/Log.hpp"

namespace rt {

namespace fs = std::filesystem;

namespace {

struct Loader {
  std::mutex mutex;
  fs::path override;   // setMediaModuleFile's
  // Set before the search begins, so true with a null module means it failed and is not repeated
  // or logged again.
  bool tried = false;
  const MediaModule* module = nullptr;
  std::map<fs::path, const MediaModule*> opened;   // handles are never closed: sinks and decoders may outlive a reset
};

Loader& loader() {
  static Loader l;
  return l;
}

std::vector<fs::path> candidates() {
  fs::path base = fs::current_path();
  if (char* p = SDL_GetBasePath()) {
    base = p;
    SDL_free(p);
  }
  return {base / MEDIA_MODULE_FILE, base / ".." / MEDIA_MODULE_FILE, base / ".." / "lib" / "gadgel" / MEDIA_MODULE_FILE};
}

const MediaModule* open(const fs::path& file, std::map<fs::path, const MediaModule*>& opened) {
  if (auto it = opened.find(file); it != opened.end()) return it->second;
  // RTLD_NOW makes unresolved functions fail here, where it can be logged, instead of at a later
  // call.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    log("MediaModule: %s does not load (%s): clips cannot be filmed or played", file.c_str(), why ? why : "unknown");
    return nullptr;
  }
  auto entry = reinterpret_cast<MediaModuleEntry>(dlsym(handle, MEDIA_MODULE_ENTRY));
  // Static because the module receives a pointer to it.
  static const MediaHost host{MEDIA_MODULE_ABI, &logLine};
  const MediaModule* m = entry ? entry(&host) : nullptr;
  // The version is compared before the function pointers are read: a table of another version may
  // be laid out differently.
  if (!m || m->abi != MEDIA_MODULE_ABI || !m->makeFilmSink || !m->probeClipMs || !m->openClip || !m->checkClip) {
    log("MediaModule: %s is not this program's media module: clips cannot be filmed or played", file.c_str());
    dlclose(handle);
    return nullptr;
  }
  opened[file] = m;
  return m;
}

}   // namespace

const MediaModule* mediaModule() {
  Loader& l = loader();
  std::lock_guard<std::mutex> lock(l.mutex);
  if (l.tried) return l.module;
  l.tried = true;
  if (!l.override.empty()) {
    std::error_code ec;
    if (!fs::exists(l.override, ec)) {
      log("MediaModule: %s not found: clips cannot be filmed or played", l.override.c_str());
      return nullptr;
    }
    return l.module = open(l.override, l.opened);
  }
  for (const fs::path& c : candidates()) {
    std::error_code ec;
    // The first file that exists decides: if it does not load, later places are not tried.
    // Normalising removes the "..", so one spelling of the path keys the opened map.
    if (fs::exists(c, ec)) return l.module = open(c.lexically_normal(), l.opened);
  }
  log("MediaModule: %s not found beside the program: clips cannot be filmed or played", MEDIA_MODULE_FILE);
  return nullptr;
}

void setMediaModuleFile(const fs::path& file) {
  Loader& l = loader();
  std::lock_guard<std::mutex> lock(l.mutex);
  l.override = file;
  l.tried = false;
  l.module = nullptr;
}

// The platform's film sink and clip probe on the desktop: the module's, or none without it.
std::unique_ptr<FilmSink> makeFilmSink() {
  const MediaModule* m = mediaModule();
  return m ? m->makeFilmSink() : nullptr;
}

std::optional<uint32_t> probeClipMs(const fs::path& path) {
  const MediaModule* m = mediaModule();
  return m ? m->probeClipMs(path) : std::nullopt;
}

}   // namespace rt
