#include "runtime/core/Paths.hpp"

#include <SDL.h>

namespace rt {

std::filesystem::path assetDirectory() {
  std::filesystem::path base = std::filesystem::current_path();
  if (char* p = SDL_GetBasePath()) {
    base = p;
    SDL_free(p);
  }
  // Beside the executable (a build tree), one level up (the tests' and benchmarks' own folders), then where an
  // installed package keeps them: share/gadgel beside the executable's folder (/usr/games -> /usr/share/gadgel),
  // so an unpacked copy anywhere finds its own.
  for (const auto& candidate : {base / "assets", base.parent_path().parent_path() / "assets", base / ".." / "assets",
                                base / ".." / "share" / "gadgel"}) {
    std::error_code ec;
    if (std::filesystem::is_directory(candidate, ec)) return candidate.lexically_normal();
  }
  return (base / "assets").lexically_normal();
}

}   // namespace rt
