// Small sums on SDL rectangles shared by the recorder and the painter.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace rt {

inline bool meets(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

inline SDL_Rect intersection(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect r{};
  if (!SDL_IntersectRect(&a, &b, &r)) return SDL_Rect{0, 0, 0, 0};
  return r;
}

inline int64_t areaOf(const SDL_Rect& r) { return r.w > 0 && r.h > 0 ? static_cast<int64_t>(r.w) * r.h : 0; }

}   // namespace rt
