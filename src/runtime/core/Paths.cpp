/*
 * Returns the first existing assets folder near the executable, or else the path beside it,
 * unchecked.
 */
#include "runtime/core/Paths.hpp"

#include <SDL.h>

namespace rt {

std::filesystem::path assetDirectory() {
  std::filesystem::path base = std::filesystem::current_path();
  if (char* p = SDL_GetBasePath()) {
    base = p;
    SDL_free(p);
  }
  // SDL's path ends in a separator, so two parent_path calls climb one level: /a/b/ gives /a.
  for (const auto& candidate : {base / "assets", base.parent_path().parent_path() / "assets", base / ".." / "assets"}) {
    std::error_code ec;
    if (std::filesystem::is_directory(candidate, ec)) return candidate.lexically_normal();
  }
  return (base / "assets").lexically_normal();
}

}   // namespace rt
