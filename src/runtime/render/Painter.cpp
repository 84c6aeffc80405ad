#include "runtime/render/Painter.hpp"

#include <algorithm>

#include "runtime/core/Log.hpp"
#include "runtime/render/RectMath.hpp"
#include "runtime/render/RenderDevice.hpp"

namespace rt {

Painter::Painter(RenderDevice& device, int width, int height) : _device(device), _width(width), _height(height) {}

Painter::~Painter() {
  if (_cache) SDL_DestroyTexture(_cache);
}

bool Painter::ensureCache() {
  if (_cache) return true;
  if (_cacheFailed) return false;
  _cache = _device.newTexture(SDL_TEXTUREACCESS_TARGET, _width, _height);
  if (!_cache) {
    log("Renderer: cannot create a %dx%d cache, drawing without it: %s", _width, _height, SDL_GetError());
    _cacheFailed = true;
    return false;
  }
  // Copied pixel for pixel into the target: no blending, no filtering.
  SDL_SetTextureBlendMode(_cache, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(_cache, SDL_ScaleModeNearest);
  return true;
}

namespace {
// A better cut is taken when it saves this share of the screen's pixels a frame, for this many
// frames in a row: moving the cut down redraws the whole cache.
constexpr int64_t CUT_GAIN_SHARE = 16;
constexpr int CUT_PATIENCE = 8;
}   // namespace

size_t Painter::chooseCut(const DrawFrame& frame, size_t current) {
  const CutWeights w = weighCuts(frame, current);
  const int64_t margin = static_cast<int64_t>(_width) * _height / CUT_GAIN_SHARE;
  if (w.best == current || w.currentCost - w.bestCost < margin) {
    _wantedFor = 0;
    return current;
  }
  if (w.best != _wantedCut) {
    _wantedCut = w.best;
    _wantedFor = 0;
  }
  if (++_wantedFor < CUT_PATIENCE) return current;
  _wantedFor = 0;
  return w.best;
}

void Painter::forgetCache() {
  _cacheValid = false;
  _wantedFor = 0;
  _cut = 0;
}

size_t Painter::keepCache(FrameChanges& changes, const DrawFrame& frame, uint64_t draw) {
  const SDL_Rect whole{0, 0, _width, _height};
  size_t cut = chooseCut(frame, _cacheValid ? changes.cut : 0);
  if (cut > 0 && ensureCache()) {
    // Bring the cache up to pieces [0, cut) of this frame.
    mergeBoxes(changes.below, _width, _height);
    if (!_cacheValid || cut < changes.cut) {
      paint(frame, _cache, whole, Base::Black, 0, cut);
    } else {
      for (const SDL_Rect& b : changes.below) paint(frame, _cache, b, Base::Black, 0, changes.cut);
      if (cut > changes.cut) paint(frame, _cache, whole, Base::Keep, changes.cut, cut);
    }
    _cacheValid = true;
    _cacheUsed = draw;
  } else {
    cut = 0;
    _cacheValid = false;
  }
  _cut = cut;
  return cut;
}

bool Painter::dropIdleCache(uint64_t draw, uint64_t idleDraws) {
  if (!_cache || _cacheValid || draw - _cacheUsed <= idleDraws) return false;
  SDL_DestroyTexture(_cache);
  _cache = nullptr;
  return true;
}

namespace {

// `out` becomes `parts` less the rectangle `c`: each part that meets it is split into its bands
// above and below `c` and left and right of it.
void cutAround(const std::vector<SDL_Rect>& parts, const SDL_Rect& c, std::vector<SDL_Rect>& out) {
  out.clear();
  for (const SDL_Rect& r : parts) {
    const SDL_Rect i = intersection(r, c);
    if (i.w <= 0 || i.h <= 0) {
      out.push_back(r);
      continue;
    }
    const SDL_Rect bands[4] = {{r.x, r.y, r.w, i.y - r.y},
                               {r.x, i.y + i.h, r.w, r.y + r.h - i.y - i.h},
                               {r.x, i.y, i.x - r.x, i.h},
                               {i.x + i.w, i.y, r.x + r.w - i.x - i.w, i.h}};
    for (const SDL_Rect& b : bands)
      if (b.w > 0 && b.h > 0) out.push_back(b);
  }
}

}   // namespace

// Runs of pieces with one texture and one clip go to SDL in one call.
// What an opaque piece covers is drawn by nothing under it: pieces wholly inside a later piece's
// cover are left out, and the base (black or the cache's pixels) is not laid where the largest
// covers lie. The reference renderer (not incremental) draws everything.
void Painter::paint(const DrawFrame& frame, SDL_Texture* into, const SDL_Rect& area, Base base, size_t from, size_t to) {
  _device.switchTarget(into);
  SDL_Renderer* sdl = _device.sdl();
  _covers.clear();
  if (_incremental)
    for (size_t n = from; n < to; ++n) {
      const DrawPiece& p = frame.pieces[n];
      if (p.cover.w <= 0) continue;
      const SDL_Rect r = intersection(intersection(p.cover, p.clip), area);
      if (r.w <= 0 || r.h <= 0) continue;
      _covers.push_back(Cover{n, r});
    }
  if (base != Base::Keep) {
    // The area less its largest covers, one after another, while the parts left stay few: each
    // cover splits a part it meets into the bands above and below it and left and right of it.
    std::vector<SDL_Rect>& parts = _baseParts;
    parts.assign(1, area);
    // Largest first (the order of the covers matters nowhere else).
    std::sort(_covers.begin(), _covers.end(), [](const Cover& a, const Cover& b) {
      return areaOf(a.rect) > areaOf(b.rect);
    });
    for (size_t k = 0; k < _covers.size() && k < MAX_BASE_COVERS; ++k) {
      cutAround(parts, _covers[k].rect, _baseSplit);
      if (_baseSplit.size() > MAX_BASE_PARTS) break;
      parts.swap(_baseSplit);
    }
    // Untextured triangles blend by the draw blend mode: keep the one they have always had.
    SDL_BlendMode shapes = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(sdl, &shapes);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    for (const SDL_Rect& r : parts) {
      SDL_RenderSetClipRect(sdl, &r);
      if (base == Base::Cache)
        SDL_RenderCopy(sdl, _cache, &r, &r);
      else
        SDL_RenderFillRect(sdl, &r);
      _painted += static_cast<uint64_t>(r.w) * static_cast<uint64_t>(r.h);
    }
    SDL_SetRenderDrawBlendMode(sdl, shapes);
  }
  auto covered = [&](size_t n, const SDL_Rect& r) {
    for (const Cover& c : _covers)
      if (c.piece > n && r.x >= c.rect.x && r.y >= c.rect.y && r.x + r.w <= c.rect.x + c.rect.w && r.y + r.h <= c.rect.y + c.rect.h)
        return true;
    return false;
  };
  SDL_Texture* batchTex = nullptr;
  SDL_Rect batchClip{0, 0, 0, 0};
  bool batchOpaque = false;
  auto flushBatch = [&] {
    if (_batchVerts.empty()) return;
    SDL_RenderSetClipRect(sdl, &batchClip);
    // The texture's blend mode is taken as the geometry is queued.
    if (batchOpaque) SDL_SetTextureBlendMode(batchTex, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(sdl, batchTex, _batchVerts.data(), static_cast<int>(_batchVerts.size()), _batchIndices.data(),
                       static_cast<int>(_batchIndices.size()));
    if (batchOpaque) SDL_SetTextureBlendMode(batchTex, SDL_BLENDMODE_BLEND);
    _batchVerts.clear();
    _batchIndices.clear();
  };
  for (size_t n = from; n < to; ++n) {
    const DrawPiece& p = frame.pieces[n];
    if (!meets(p.box, area)) continue;
    const SDL_Rect clip = intersection(p.clip, area);
    if (clip.w <= 0 || clip.h <= 0) continue;
    const SDL_Rect touched = intersection(p.box, clip);
    if (covered(n, touched)) continue;
    // Where later pieces' covers hide a good share of this one, it is drawn only around them:
    // once for each part left, clipped to it. A clip changes no pixel inside it. A cover inside
    // the piece's own hole (its core, drawn apart) hides nothing it draws.
    _pieceParts.assign(1, touched);
    for (const Cover& c : _covers) {
      if (c.piece <= n || areaOf(intersection(c.rect, touched)) < MIN_HIDDEN_CUT) continue;
      const SDL_Rect inHole = intersection(c.rect, p.hole);
      if (SDL_RectEquals(&inHole, &c.rect)) continue;
      cutAround(_pieceParts, c.rect, _pieceSplit);
      if (_pieceSplit.size() > MAX_PIECE_PARTS) break;
      _pieceParts.swap(_pieceSplit);
    }
    for (const SDL_Rect& part : _pieceParts) {
      // Uncut, the piece keeps its clip, so that it joins its neighbours' batch.
      const SDL_Rect partClip = SDL_RectEquals(&part, &touched) ? clip : part;
      _painted += static_cast<uint64_t>(areaOf(part) - areaOf(intersection(p.hole, part)));
      if (p.tex != batchTex || p.opaque != batchOpaque || !SDL_RectEquals(&partClip, &batchClip)) {
        flushBatch();
        batchTex = p.tex;
        batchOpaque = p.opaque;
        batchClip = partClip;
      }
      const int first = static_cast<int>(_batchVerts.size());
      _batchVerts.insert(_batchVerts.end(), frame.verts.begin() + p.v0, frame.verts.begin() + p.v0 + p.nv);
      for (uint32_t k = 0; k < p.ni; ++k) _batchIndices.push_back(first + frame.indices[p.i0 + k]);
    }
  }
  flushBatch();
}

}   // namespace rt
