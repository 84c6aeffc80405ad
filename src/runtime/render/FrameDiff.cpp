#include "runtime/render/FrameDiff.hpp"

#include <algorithm>
#include <climits>
#include <cstring>

namespace rt {

namespace {

bool meets(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
SDL_Rect joined(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect r{};
  SDL_UnionRect(&a, &b, &r);
  return r;
}
int64_t area(const SDL_Rect& r) { return static_cast<int64_t>(r.w) * r.h; }
int64_t overlap(const SDL_Rect& a, const SDL_Rect& b) {
  const int w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const int h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? static_cast<int64_t>(w) * h : 0;
}

// At most this many boxes are redrawn one by one; more are merged first.
constexpr size_t MAX_BOXES = 16;
// How far ahead a piece that went missing is looked for in the other frame.
constexpr size_t LOOK_AHEAD = 48;
// Weighing the cuts looks at moving pieces against the pieces under them; past this many pairs
// only every so many moving pieces are looked at.
constexpr size_t MAX_PAIRS = 200000;

}   // namespace

bool DrawFrame::same(const DrawPiece& a, const DrawFrame& other, const DrawPiece& b) const {
  if (a.hash != b.hash || a.tex != b.tex || a.opaque != b.opaque || a.nv != b.nv || a.ni != b.ni || !SDL_RectEquals(&a.clip, &b.clip)) return false;
  return std::memcmp(&verts[a.v0], &other.verts[b.v0], a.nv * sizeof(SDL_Vertex)) == 0 &&
         std::memcmp(&indices[a.i0], &other.indices[b.i0], a.ni * sizeof(int)) == 0;
}

// Walks the shown frame and the new one side by side. Pieces alike in both, in the same order,
// keep their pixels; each piece skipped on either side marks its box as changed. A pixel that no
// changed box covers is covered by the same pieces in the same order in both frames, so it keeps
// its colour; the same holds for the pieces below the cut alone, so the cache keeps its pixels
// outside the boxes of the changed pieces below the cut.
FrameChanges compareFrames(const DrawFrame& shown, size_t shownCut, DrawFrame& next) {
  FrameChanges out;
  const std::vector<DrawPiece>& olds = shown.pieces;
  std::vector<DrawPiece>& news = next.pieces;
  bool cutFound = false;
  size_t i = 0, j = 0;
  auto markOld = [&](size_t k) {
    out.screen.push_back(olds[k].box);
    if (k < shownCut) out.below.push_back(olds[k].box);
  };
  // A new piece lies below the cut when it comes before the place the cut maps to; pieces new
  // at that place go above it.
  auto markNew = [&](size_t k) {
    out.screen.push_back(news[k].box);
    if (!cutFound) out.below.push_back(news[k].box);
  };
  while (i < olds.size() || j < news.size()) {
    if (!cutFound && i >= shownCut) {
      out.cut = j;
      cutFound = true;
    }
    if (i < olds.size() && j < news.size() && next.same(news[j], shown, olds[i])) {
      news[j].stillFor = olds[i].stillFor < UINT32_MAX ? olds[i].stillFor + 1 : UINT32_MAX;
      ++i;
      ++j;
      continue;
    }
    size_t k = j + 1, l = i + 1;
    bool foundK = false, foundL = false;
    if (i < olds.size())
      for (; k < news.size() && k <= j + LOOK_AHEAD; ++k)
        if (next.same(news[k], shown, olds[i])) {
          foundK = true;
          break;
        }
    if (j < news.size())
      for (; l < olds.size() && l <= i + LOOK_AHEAD; ++l)
        if (next.same(news[j], shown, olds[l])) {
          foundL = true;
          break;
        }
    if (foundK && (!foundL || k - j <= l - i)) {
      for (; j < k; ++j) markNew(j);   // new pieces before the old one comes again
    } else if (foundL) {
      for (; i < l; ++i) markOld(i);   // old pieces that are gone
    } else {
      if (i < olds.size()) markOld(i++);
      if (j < news.size()) markNew(j++);
    }
  }
  if (!cutFound) out.cut = news.size();
  return out;
}

void mergeBoxes(std::vector<SDL_Rect>& boxes, int width, int height) {
  std::vector<SDL_Rect> merged;
  for (const SDL_Rect& b : boxes)
    if (b.w > 0 && b.h > 0) merged.push_back(b);
  // Beyond MAX_BOXES the pair whose union adds the least area is merged.
  for (;;) {
    size_t bestA = 0, bestB = 0;
    int64_t bestExtra = INT64_MAX;
    for (size_t a = 0; a < merged.size(); ++a)
      for (size_t b = a + 1; b < merged.size(); ++b) {
        const int64_t extra = area(joined(merged[a], merged[b])) - area(merged[a]) - area(merged[b]);
        if (meets(merged[a], merged[b]) && extra < 0) {   // overlapping: always one
          bestExtra = INT64_MIN;
          bestA = a;
          bestB = b;
          break;
        }
        if (extra < bestExtra) {
          bestExtra = extra;
          bestA = a;
          bestB = b;
        }
      }
    if (merged.size() < 2) break;
    if (bestExtra > 32 * 32 && merged.size() <= MAX_BOXES) break;
    merged[bestA] = joined(merged[bestA], merged[bestB]);
    merged.erase(merged.begin() + static_cast<long>(bestB));
  }
  int64_t total = 0;
  for (const SDL_Rect& b : merged) total += area(b);
  boxes = merged;
  if (total * 4 > static_cast<int64_t>(width) * height * 3) boxes.assign(1, SDL_Rect{0, 0, width, height});
}

// cost(k) = sum over moving c below k of area(c), less sum over moving c at or above k of the
// overlap of c with the pieces below k. The second sum is built with a difference array: the
// overlap of c with piece i < c counts for every cut k in (i, c].
CutWeights weighCuts(const DrawFrame& frame, size_t current) {
  const std::vector<DrawPiece>& p = frame.pieces;
  const size_t n = p.size();
  std::vector<size_t> moving;
  for (size_t c = 0; c < n; ++c)
    if (p[c].stillFor < MOVING_FRAMES) moving.push_back(c);
  std::vector<int64_t> below(n + 2, 0), saved(n + 2, 0);
  size_t pairs = 0;
  for (size_t c : moving) pairs += c;
  const size_t stride = std::max<size_t>(1, (pairs + MAX_PAIRS - 1) / MAX_PAIRS);
  for (size_t m = 0; m < moving.size(); m += stride) {
    const size_t c = moving[m];
    below[c + 1] += area(p[c].box);
    for (size_t i = 0; i < c; ++i) {
      const int64_t o = overlap(p[c].box, p[i].box);
      if (o == 0) continue;
      saved[i + 1] += o;
      saved[c + 1] -= o;
    }
  }
  CutWeights w;
  current = std::min(current, n);
  int64_t movedBelow = 0, savedAt = 0;
  w.bestCost = INT64_MAX;
  for (size_t k = 0; k <= n; ++k) {
    movedBelow += below[k];
    savedAt += saved[k];
    const int64_t cost = movedBelow - savedAt;
    if (k == current) w.currentCost = cost;
    if (cost < w.bestCost) {
      w.bestCost = cost;
      w.best = k;
    }
  }
  if (w.currentCost <= w.bestCost) {
    w.best = current;
    w.bestCost = w.currentCost;
  }
  return w;
}

}   // namespace rt
