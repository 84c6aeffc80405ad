#include "runtime/render/Renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <stb_image_write.h>
#include <stb_truetype.h>

#include "runtime/art/AssetLibrary.hpp"
#include "runtime/backend/WindowFit.hpp"
#include "runtime/core/Allocator.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/render/Font.hpp"
#include "runtime/render/OpaqueCore.hpp"

namespace rt {

namespace {
constexpr int GLYPH_ATLAS_SIZE = 1024;
constexpr int FIRST_CHAR = 32;
constexpr int CHAR_COUNT = 224;   // ASCII and Latin-1
// A quad's two triangles, over its corners in order around it.
constexpr int QUAD[6] = {0, 1, 2, 0, 2, 3};

SDL_Vertex vert(const Point& p, SDL_Color c, float u = 0, float v = 0) {
  return SDL_Vertex{{static_cast<float>(p.x), static_cast<float>(p.y)}, c, {u, v}};
}
SDL_Color color(uint8_t r, uint8_t g, uint8_t b, double alpha) {
  return {r, g, b, static_cast<uint8_t>(std::clamp(alpha, 0.0, 1.0) * 255.0 + 0.5)};
}
}   // namespace

struct Renderer::GlyphAtlas {
  SDL_Texture* texture = nullptr;
  int height = GLYPH_ATLAS_SIZE;   // the texture's rows: GLYPH_ATLAS_SIZE wide, a power of two high
  uint64_t used = 0;               // the draw that last recorded text of this size
  std::vector<stbtt_packedchar> chars = std::vector<stbtt_packedchar>(CHAR_COUNT);
  ~GlyphAtlas() {
    if (texture) SDL_DestroyTexture(texture);
  }
};

Renderer::Renderer(SDL_Renderer* renderer, int width, int height) : _sdl(renderer), _width(width), _height(height) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // A GL driver that rasterises on the CPU (Mesa's llvmpipe or softpipe, on a machine without a
  // GPU) keeps each batch it has had in flight, with the textures it drew from and its command
  // blocks, until that batch's slot is used again; it takes the first free slot, so a moment with
  // several in flight (start-up, a busy frame) leaves slots that hold a frame's memory for good,
  // a closed screen's page among it. Waiting for each target's drawing to finish before the next
  // target is begun keeps one batch in flight: the CPU does the same work, only in order. (On a
  // GPU the wait would stall the pipeline, so it is left out there.) The renderer's GL context is
  // current once SDL has made the renderer.
  SDL_RendererInfo info;
  _desktopGl = SDL_GetRendererInfo(_sdl, &info) == 0 && std::strcmp(info.name, "opengl") == 0;
  if (_desktopGl) {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned GL_RENDERER_NAME = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = getString ? reinterpret_cast<const char*>(getString(GL_RENDERER_NAME)) : nullptr;
    if (name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe"))) {
      _finishBeforeSwitch = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
      if (_finishBeforeSwitch) log("Renderer: %s rasterises on the CPU: each target is finished before the next", name);
    }
  }
  _ok = ensureTarget();
}

void Renderer::switchTarget(SDL_Texture* into) {
  if (_finishBeforeSwitch && SDL_GetRenderTarget(_sdl) != into) {
    SDL_RenderFlush(_sdl);
    _finishBeforeSwitch();
  }
  SDL_SetRenderTarget(_sdl, into);
}

// Every texture of the renderer is made here. SDL's desktop GL renderer switches texturing off
// once it has made a texture, yet its record of the GL state still says on; with its shaders
// (which ignore that switch) nothing shows it, but the fixed-function path the app runs
// (VideoContext) would then draw the next bitmaps untextured, as white boxes. Binding and
// unbinding the new texture through SDL sets the switch and the record alike to off, so the next
// textured draw turns texturing on again. Other renderers (the web page's, the software one)
// have no such switch and are left alone.
SDL_Texture* Renderer::newTexture(int access, int w, int h) {
  SDL_Texture* t = SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_ABGR8888, access, w, h);
  if (t && _desktopGl && SDL_GL_BindTexture(t, nullptr, nullptr) == 0) SDL_GL_UnbindTexture(t);
  return t;
}

bool Renderer::ensureTarget() {
  if (_target) return true;
  _target = newTexture(SDL_TEXTUREACCESS_TARGET, _width, _height);
  if (!_target) log("Renderer: cannot create a %dx%d target: %s", _width, _height, SDL_GetError());
  return _target != nullptr;
}

Renderer::~Renderer() {
  _glyphs.clear();
  for (SDL_Texture* t : _pages) SDL_DestroyTexture(t);
  if (_cache) SDL_DestroyTexture(_cache);
  if (_target) SDL_DestroyTexture(_target);
}

void Renderer::syncPages(AssetLibrary& assets) {
  if (_assets == &assets && _pagesGeneration == assets.generation()) return;
  for (SDL_Texture* t : _pages) SDL_DestroyTexture(t);
  // Each page becomes a texture when a piece on it is first drawn (pageTexture).
  _pages.assign(assets.pages().size(), nullptr);
  _pageFailed.assign(assets.pages().size(), false);
  _pageUsed.assign(assets.pages().size(), 0);
  _aheadAsked.assign(assets.pages().size(), 0);
  _cores.clear();
  _inks.clear();
  _assets = &assets;
  _pagesGeneration = assets.generation();
  _valid = false;   // the shown pieces drew with the old textures: nothing of them matches
  _prefetch = true;
}

namespace {
// The pages of the bitmaps that may show (visible, not transparent), in tree order.
void collectPages(const DisplayObject& o, std::vector<size_t>& pages) {
  if (!o.visible || o.alpha <= 0) return;
  if (const auto* b = dynamic_cast<const Bitmap*>(&o)) {
    if (b->piece().page >= 0) pages.push_back(static_cast<size_t>(b->piece().page));
  } else if (const auto* c = dynamic_cast<const Container*>(&o)) {
    for (const auto& child : c->children()) collectPages(*child, pages);
  }
}
}   // namespace

// The first frame of a library usually needs several pages at once (the intro's, the garden's):
// they are decoded side by side before the frame is recorded, where threads may run. Pixels
// decoded for a bitmap that then draws nothing (clipped away) are dropped after the frame; those
// of a bitmap off the screen are uploaded over the next draws (uploadAhead).
void Renderer::prefetchPages(const Stage& stage) {
  _prefetch = false;
  std::vector<size_t> pages;
  collectPages(stage, pages);
  std::vector<size_t> missing;
  for (size_t p : pages)
    if (p < _pages.size() && !_pages[p] && !_pageFailed[p]) missing.push_back(p);
  _assets->decodePages(missing);
  _prefetched = std::move(missing);
}

SDL_Texture* Renderer::pageTexture(size_t page) {
  if (page >= _pages.size()) return nullptr;
  _pageUsed[page] = _draws;
  if (_pages[page] || _pageFailed[page]) return _pages[page];
  const Image& img = _assets->pagePixels(page);
  SDL_Texture* t = nullptr;
  if (!img.rgba.empty()) t = newTexture(SDL_TEXTUREACCESS_STATIC, img.width, img.height);
  if (!t) {
    log("Renderer: cannot create the texture of atlas page %zu: %s", page, SDL_GetError());
    _pageFailed[page] = true;
  } else {
    SDL_UpdateTexture(t, nullptr, img.rgba.data(), img.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // The opaque cores of the page's pieces, while its pixels are at hand.
    for (const auto& [name, def] : _assets->pieces())
      if (def->page == static_cast<int>(page)) {
        const SDL_Rect core = opaqueCore(img, def->px, def->py, def->pw, def->ph);
        if (core.w > 0) _cores[def.get()] = core;
        // Cut to its ink only where the ink leaves every side of the raster clear: a side the
        // ink reaches keeps its edge, pixel for pixel, only while its corners stay where they are.
        const SDL_Rect ink = inkBounds(img, def->px, def->py, def->pw, def->ph);
        const bool clearSides = ink.x >= 1 && ink.y >= 1 && ink.x + ink.w <= def->pw - 1 && ink.y + ink.h <= def->ph - 1;
        if (ink.w == 0 || (clearSides && (ink.w + 2 < def->pw || ink.h + 2 < def->ph))) _inks[def.get()] = ink;
      }
  }
  // The texture holds the pixels now: the library's copy would only take memory.
  _assets->releasePixels(page);
  _aheadAsked[page] = 0;
  _trimDue = true;
  _pages[page] = t;
  return t;
}

// A page that no frame has drawn from for a while (the intro's after it ends, a closed screen's)
// gives its texture back: the driver's copy of a page is up to 16 MB. It is read from its file
// again if it is needed later. Pages in the frame just recorded are never dropped, so no piece
// kept for the next frame's matching refers to a texture that is gone.
void Renderer::dropIdlePages() {
  if (_draws % PAGE_CHECK_DRAWS != 0) return;
  // Decoded pixels freed by an upload, or textures dropped at the last check, may have left holes
  // in the heap among smaller blocks: their pages go back to the system now. A check later, as
  // the driver lets go of a texture's memory only once no draw in flight refers to it.
  if (_trimDue) giveBackFreeMemory();
  _trimDue = false;
  bool dropped = false;
  // Pixels decoded ahead for bitmaps that never came on the screen go the same way.
  for (size_t i = 0; i < _aheadAsked.size(); ++i)
    if (_aheadAsked[i] && !_pages[i] && _draws - _aheadAsked[i] > PAGE_IDLE_DRAWS) {
      _assets->releasePixels(i);
      _aheadAsked[i] = 0;
      dropped = true;
    }
  for (size_t i = 0; i < _pages.size(); ++i)
    if (_pages[i] && _draws - _pageUsed[i] > PAGE_IDLE_DRAWS) {
      SDL_DestroyTexture(_pages[i]);
      _pages[i] = nullptr;
      dropped = true;
    }
  // So does the glyph atlas of a text size no frame has drawn (a closed screen's).
  for (auto it = _glyphs.begin(); it != _glyphs.end();)
    if (_draws - it->second->used > PAGE_IDLE_DRAWS) {
      it = _glyphs.erase(it);
      dropped = true;
    } else {
      ++it;
    }
  // The cache's texture goes the same way when no cut has been kept for as long.
  if (_cache && !_cacheValid && _draws - _cacheUsed > PAGE_IDLE_DRAWS) {
    SDL_DestroyTexture(_cache);
    _cache = nullptr;
    dropped = true;
  }
  _trimDue = dropped;
}

// One page decoded ahead becomes a texture per draw, so that a screen's pages are uploaded over
// the frames before they show rather than all on one.
void Renderer::uploadAhead() {
  for (size_t i = 0; i < _aheadAsked.size(); ++i)
    if (_aheadAsked[i] && !_pages[i] && !_pageFailed[i] && (!_assets->pages()[i].rgba.empty() || _assets->decodedAhead(i))) {
      pageTexture(i);
      return;
    }
}

bool Renderer::ensureCache() {
  if (_cache) return true;
  if (_cacheFailed) return false;
  _cache = newTexture(SDL_TEXTUREACCESS_TARGET, _width, _height);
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

size_t Renderer::chooseCut(size_t current) {
  const CutWeights w = weighCuts(_frame, current);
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

bool Renderer::draw(Stage& stage, AssetLibrary& assets) {
  if (!_ok || (!_intoWindow && !ensureTarget())) return false;
  ++_draws;
  syncPages(assets);
  if (_prefetch) prefetchPages(stage);
  record(stage);
  // For up to SLOW_HOLD_FRAMES frames in a row, the bitmaps that moved only a little since the
  // shown frame are recorded where they were shown: only the rest of what changed is drawn now.
  _heldBack = 0;
  if (_holdSlow && _valid && _incremental && _heldFor < SLOW_HOLD_FRAMES && (_heldBack = freezeSlowMoves()) > 0) {
    _freezing = true;
    record(stage);
    _freezing = false;
    ++_heldFor;
  } else {
    _heldFor = 0;
  }
  for (size_t p : _prefetched)
    if (!_pages[p] && !_aheadAsked[p]) assets.releasePixels(p);   // those asked ahead are uploaded soon
  _prefetched.clear();

  const SDL_Rect whole{0, 0, _width, _height};
  std::vector<SDL_Rect> boxes;
  size_t cut = 0;
  _painted = 0;
  if (!_valid || !_incremental) {
    boxes.push_back(whole);
    _cacheValid = false;
    _wantedFor = 0;
  } else {
    FrameChanges changes = compareFrames(_shown, _cacheValid ? _cut : 0, _frame);
    cut = chooseCut(_cacheValid ? changes.cut : 0);
    if (cut > 0 && ensureCache()) {
      // Bring the cache up to pieces [0, cut) of this frame.
      mergeBoxes(changes.below, _width, _height);
      if (!_cacheValid || cut < changes.cut) {
        paint(_cache, whole, Base::Black, 0, cut);
      } else {
        for (const SDL_Rect& b : changes.below) paint(_cache, b, Base::Black, 0, changes.cut);
        if (cut > changes.cut) paint(_cache, whole, Base::Keep, changes.cut, cut);
      }
      _cacheValid = true;
      _cacheUsed = _draws;
    } else {
      cut = 0;
      _cacheValid = false;
    }
    boxes = std::move(changes.screen);
    mergeBoxes(boxes, _width, _height);
    if (boxes.empty()) {
      _cut = cut;
      uploadAhead();
      std::swap(_frame, _shown);
      std::swap(_moves, _movesShown);
      dropIdlePages();
      return false;
    }
  }
  _cut = cut;
  uploadAhead();
  _lastDrawnPixels = 0;
  for (const SDL_Rect& b : boxes) {
    paint(_intoWindow ? nullptr : _target, b, cut > 0 ? Base::Cache : Base::Black, cut, _frame.pieces.size());
    _lastDrawnPixels += static_cast<uint64_t>(b.w) * static_cast<uint64_t>(b.h);
  }
  _lastPaintedPixels = _painted;
  _lastBoxes = std::move(boxes);
  SDL_RenderSetClipRect(_sdl, nullptr);
  switchTarget(nullptr);
  std::swap(_frame, _shown);
  std::swap(_moves, _movesShown);
  _valid = true;
  dropIdlePages();
  return true;
}

namespace {

bool meets(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
SDL_Rect intersection(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect r{};
  if (!SDL_IntersectRect(&a, &b, &r)) return SDL_Rect{0, 0, 0, 0};
  return r;
}

int64_t areaOf(const SDL_Rect& r) { return r.w > 0 && r.h > 0 ? static_cast<int64_t>(r.w) * r.h : 0; }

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
void Renderer::paint(SDL_Texture* into, const SDL_Rect& area, Base base, size_t from, size_t to) {
  switchTarget(into);
  _covers.clear();
  if (_incremental)
    for (size_t n = from; n < to; ++n) {
      const DrawPiece& p = _frame.pieces[n];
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
    SDL_GetRenderDrawBlendMode(_sdl, &shapes);
    SDL_SetRenderDrawBlendMode(_sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_sdl, 0, 0, 0, 255);
    for (const SDL_Rect& r : parts) {
      SDL_RenderSetClipRect(_sdl, &r);
      if (base == Base::Cache)
        SDL_RenderCopy(_sdl, _cache, &r, &r);
      else
        SDL_RenderFillRect(_sdl, &r);
      _painted += static_cast<uint64_t>(r.w) * static_cast<uint64_t>(r.h);
    }
    SDL_SetRenderDrawBlendMode(_sdl, shapes);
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
    SDL_RenderSetClipRect(_sdl, &batchClip);
    // The texture's blend mode is taken as the geometry is queued.
    if (batchOpaque) SDL_SetTextureBlendMode(batchTex, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(_sdl, batchTex, _batchVerts.data(), static_cast<int>(_batchVerts.size()), _batchIndices.data(),
                       static_cast<int>(_batchIndices.size()));
    if (batchOpaque) SDL_SetTextureBlendMode(batchTex, SDL_BLENDMODE_BLEND);
    _batchVerts.clear();
    _batchIndices.clear();
  };
  for (size_t n = from; n < to; ++n) {
    const DrawPiece& p = _frame.pieces[n];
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
      _batchVerts.insert(_batchVerts.end(), _frame.verts.begin() + p.v0, _frame.verts.begin() + p.v0 + p.nv);
      for (uint32_t k = 0; k < p.ni; ++k) _batchIndices.push_back(first + _frame.indices[p.i0 + k]);
    }
  }
  flushBatch();
}

void Renderer::drawObject(DisplayObject& o, const Matrix& parent, double parentAlpha) {
  if (!o.visible) return;
  const double alpha = parentAlpha * o.alpha;
  if (alpha <= 0) return;
  const Matrix m = parent * o.localMatrix();
  if (auto* b = dynamic_cast<Bitmap*>(&o)) {
    const size_t n = _moves.size();
    if (_freezing && n < _frozen.size() && _frozen[n])
      drawBitmap(*b, _movesShown[n].m, _movesShown[n].alpha);
    else
      drawBitmap(*b, m, alpha);
  } else if (auto* s = dynamic_cast<Shape*>(&o)) {
    const size_t before = _frame.pieces.size();
    drawShape(*s, m, alpha);
    noteDrawn(o, before);
  } else if (auto* t = dynamic_cast<TextField*>(&o)) {
    const size_t before = _frame.pieces.size();
    drawText(*t, m, alpha);
    noteDrawn(o, before);
  } else if (auto* c = dynamic_cast<Container*>(&o)) {
    if (!c->clipRect) {
      for (const auto& child : c->children()) drawObject(*child, m, alpha);
      return;
    }
    // The clip rectangle on screen, in whole pixels, inside any clip that already holds.
    const Rect r = m.mapRect(*c->clipRect);
    const double x0 = std::round(r.x), y0 = std::round(r.y);
    Rect onScreen{x0, y0, std::round(r.x + r.width) - x0, std::round(r.y + r.height) - y0};
    onScreen = onScreen.intersect(_clip ? *_clip : Rect{0, 0, static_cast<double>(_width), static_cast<double>(_height)});
    if (onScreen.empty()) return;
    const std::optional<Rect> outer = _clip;
    setClip(onScreen);
    for (const auto& child : c->children()) drawObject(*child, m, alpha);
    setClip(outer);
  }
}

void Renderer::setClip(const std::optional<Rect>& clip) { _clip = clip; }

SDL_Rect Renderer::clipOnScreen() const {
  const SDL_Rect screen{0, 0, _width, _height};
  return _clip ? intersection(SDL_Rect{static_cast<int>(_clip->x), static_cast<int>(_clip->y), static_cast<int>(_clip->width),
                                       static_cast<int>(_clip->height)},
                              screen)
               : screen;
}

// A piece's box: the pixels its triangles can touch (one pixel of margin for the edges'
// smoothing), cut to the clip that holds and the screen. False when nothing is left (off the
// screen, clipped away, or not a number somewhere).
bool Renderer::pieceBox(const SDL_Vertex* v, int nv, SDL_Rect& clip, SDL_Rect& box) const {
  float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
  for (int i = 1; i < nv; ++i) {
    x0 = std::min(x0, v[i].position.x);
    x1 = std::max(x1, v[i].position.x);
    y0 = std::min(y0, v[i].position.y);
    y1 = std::max(y1, v[i].position.y);
  }
  if (!(x0 <= x1 && y0 <= y1)) return false;
  clip = clipOnScreen();
  const double bx0 = std::floor(x0) - 1, by0 = std::floor(y0) - 1, bx1 = std::ceil(x1) + 1, by1 = std::ceil(y1) + 1;
  if (bx1 <= clip.x || by1 <= clip.y || bx0 >= clip.x + clip.w || by0 >= clip.y + clip.h) return false;
  box.x = static_cast<int>(std::max<double>(bx0, clip.x));
  box.y = static_cast<int>(std::max<double>(by0, clip.y));
  box.w = static_cast<int>(std::min<double>(bx1, clip.x + clip.w)) - box.x;
  box.h = static_cast<int>(std::min<double>(by1, clip.y + clip.h)) - box.y;
  return box.w > 0 && box.h > 0;
}

// Whether push would keep these vertices: the same box, against the same clip.
bool Renderer::reaches(const SDL_Vertex* v, int nv) const {
  SDL_Rect clip, box;
  return nv > 0 && pieceBox(v, nv, clip, box);
}

// Records one piece, with its box; a piece with nothing left in it is not recorded.
void Renderer::push(SDL_Texture* tex, const SDL_Vertex* v, int nv, const int* idx, int ni, bool opaque) {
  if (nv <= 0 || ni <= 0) return;
  DrawPiece p;
  if (!pieceBox(v, nv, p.clip, p.box)) return;
  p.tex = tex;
  p.opaque = opaque;
  p.v0 = static_cast<uint32_t>(_frame.verts.size());
  p.nv = static_cast<uint32_t>(nv);
  p.i0 = static_cast<uint32_t>(_frame.indices.size());
  p.ni = static_cast<uint32_t>(ni);
  _frame.verts.insert(_frame.verts.end(), v, v + nv);
  _frame.indices.insert(_frame.indices.end(), idx, idx + ni);
  // An FNV-style hash over what decides the pixels, to tell pieces apart quickly.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w = 0;
      std::memcpy(&w, b + i, 8);
      h = (h ^ w) * 1099511628211ull;
    }
    for (; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  mix(&tex, sizeof tex);
  mix(&opaque, sizeof opaque);
  mix(&p.clip, sizeof p.clip);
  mix(v, static_cast<size_t>(nv) * sizeof(SDL_Vertex));
  mix(idx, static_cast<size_t>(ni) * sizeof(int));
  p.hash = h;
  _frame.pieces.push_back(p);
}

void Renderer::drawBitmap(const Bitmap& b, const Matrix& m, double alpha) {
  const PieceDef& p = b.piece();
  if (p.page < 0 || static_cast<size_t>(p.page) >= _pages.size()) return;
  const size_t page = static_cast<size_t>(p.page);
  if (_pageFailed[page]) return;
  const Image& img = _assets->pages()[page];   // its size, also while its pixels are not decoded
  const SDL_Color c = color(255, 255, 255, alpha);
  // The quad of texels [tx0, tx1) x [ty0, ty1) of the raster. A texel is 1 / d local units (the
  // raster covers ceil(w * d) texels, a little more than the piece's width w).
  const double d = _assets->density();
  auto quadOf = [&](int tx0, int ty0, int tx1, int ty1, SDL_Vertex(&v)[4]) {
    const float u0 = static_cast<float>(p.px + tx0) / img.width, v0 = static_cast<float>(p.py + ty0) / img.height;
    const float u1 = static_cast<float>(p.px + tx1) / img.width, v1 = static_cast<float>(p.py + ty1) / img.height;
    const double x0 = p.ox + tx0 / d, y0 = p.oy + ty0 / d, x1 = p.ox + tx1 / d, y1 = p.oy + ty1 / d;
    v[0] = vert(m.apply(x0, y0), c, u0, v0);
    v[1] = vert(m.apply(x1, y0), c, u1, v0);
    v[2] = vert(m.apply(x1, y1), c, u1, v1);
    v[3] = vert(m.apply(x0, y1), c, u0, v1);
  };
  auto noteMove = [&](const SDL_Vertex(&v)[4]) {
    if (!_holdSlow) return;
    Move mv;
    mv.what = &b;
    mv.art = &p;
    mv.m = m;
    mv.alpha = alpha;
    mv.clip = _clip ? *_clip : Rect{};
    for (int k = 0; k < 4; ++k) mv.x[k] = v[k].position.x, mv.y[k] = v[k].position.y;
    _moves.push_back(mv);
  };
  SDL_Vertex v[4];
  // A bitmap off the screen or clipped away whose page is not uploaded yet (a screen about to
  // slide in) draws nothing now: its page is decoded ahead on a worker and uploaded before it is
  // needed (uploadAhead), instead of both on the frame the screen is made. Its whole raster is
  // tested, which holds its ink.
  if (!_pages[page]) {
    quadOf(0, 0, p.pw, p.ph, v);
    if (!reaches(v, 4)) {
      noteMove(v);
      if (!_aheadAsked[page]) _assets->decodeAhead(page);
      _aheadAsked[page] = _draws;
      return;
    }
  }
  SDL_Texture* tex = pageTexture(page);
  if (!tex) return;
  // The texels drawn: all of the raster, or its inked texels and the texel around them (a
  // pixel's bilinear sample reads the texels within one of it).
  int tx0 = 0, ty0 = 0, tx1 = p.pw, ty1 = p.ph;
  auto ink = _inks.find(&p);
  if (ink != _inks.end()) {
    const SDL_Rect& r = ink->second;
    if (r.w <= 0) return;   // wholly transparent
    tx0 = r.x - 1;          // inside the raster: its ink leaves every side clear
    ty0 = r.y - 1;
    tx1 = r.x + r.w + 1;
    ty1 = r.y + r.h + 1;
  }
  quadOf(tx0, ty0, tx1, ty1, v);
  noteMove(v);
  const size_t before = _frame.pieces.size();
  push(tex, v, 4, QUAD, 6);
  // Drawn opaque, the piece replaces the pixels under its opaque core: those whose centres sample
  // only opaque texels (bilinear filtering reads the texels around the sample: the core is taken
  // 1.5 texels in from its sides), less a pixel's margin against rounding. Turned or sheared, the
  // core is a parallelogram on the screen; the cover is the upright rectangle about its centre,
  // in the proportions of its bounds, that fits inside it.
  if (_frame.pieces.size() == before || c.a != 255) return;
  auto core = _cores.find(&p);
  if (core == _cores.end()) return;
  const SDL_Rect& t = core->second;
  const double lx0 = p.ox + (t.x + 1.5) / d, lx1 = p.ox + (t.x + t.w - 1.5) / d;
  const double ly0 = p.oy + (t.y + 1.5) / d, ly1 = p.oy + (t.y + t.h - 1.5) / d;
  const double hw = (lx1 - lx0) / 2, hh = (ly1 - ly0) / 2;
  const double det = (m.a * m.d - m.b * m.c) * hw * hh;
  if (hw <= 0 || hh <= 0 || !(std::abs(det) > 1e-9)) return;
  const Point centre = m.apply((lx0 + lx1) / 2, (ly0 + ly1) / 2);
  // A screen offset (x, y) from the centre is (alpha, beta) along the core's half sides, with
  // (alpha, beta) = N (x, y); inside while |alpha| <= 1 and |beta| <= 1.
  const double n11 = m.d * hh / det, n12 = -m.c * hh / det, n21 = -m.b * hw / det, n22 = m.a * hw / det;
  const double bx = std::abs(m.a) * hw + std::abs(m.c) * hh, by = std::abs(m.b) * hw + std::abs(m.d) * hh;
  const double k = 1 / std::max(std::abs(n11) * bx + std::abs(n12) * by, std::abs(n21) * bx + std::abs(n22) * by);
  const double px0 = std::ceil(centre.x - k * bx - 0.5) + 1, px1 = std::floor(centre.x + k * bx - 0.5) - 1;   // first and last pixel
  const double py0 = std::ceil(centre.y - k * by - 0.5) + 1, py1 = std::floor(centre.y + k * by - 0.5) - 1;
  if (!(px0 <= px1 && py0 <= py1) || px0 < -1e6 || px1 > 1e6 || py0 < -1e6 || py1 > 1e6) return;
  const SDL_Rect cover{static_cast<int>(px0), static_cast<int>(py0), static_cast<int>(px1 - px0) + 1, static_cast<int>(py1 - py0) + 1};
  DrawPiece& piece = _frame.pieces.back();
  piece.cover = intersection(cover, piece.box);
  if (m.b == 0 && m.c == 0) splitOpaque(v);
}

void Renderer::record(Stage& stage) {
  _frame.clear();
  _moves.clear();
  _clip.reset();
  drawObject(stage, Matrix{}, 1.0);
}

// A shape or text just recorded as pieces [before, end): it counts as moved unless it draws
// exactly as before.
void Renderer::noteDrawn(const DisplayObject& o, size_t before) {
  if (!_holdSlow) return;
  Move mv;
  mv.what = &o;
  for (size_t n = before; n < _frame.pieces.size(); ++n) mv.hash = mv.hash * 1099511628211ull ^ _frame.pieces[n].hash;
  _moves.push_back(mv);
}

// Marks the bitmaps of the frame just recorded that moved (turned, scaled) by at most SLOW_SHIFT
// pixels at every corner and faded by at most SLOW_FADE since the shown frame, where the frame
// has the same objects in the same order as that one, each with the same art and clip; returns
// how many.
size_t Renderer::freezeSlowMoves() {
  _frozen.assign(_moves.size(), false);
  if (_moves.size() != _movesShown.size()) return 0;
  size_t frozen = 0;
  for (size_t n = 0; n < _moves.size(); ++n) {
    const Move& a = _moves[n];
    const Move& b = _movesShown[n];
    if (a.what != b.what || a.art != b.art || a.hash != b.hash || a.clip.x != b.clip.x || a.clip.y != b.clip.y ||
        a.clip.width != b.clip.width || a.clip.height != b.clip.height)
      return 0;
    if (!a.art) continue;
    const double fade = std::abs(a.alpha - b.alpha) * 255;
    bool moved = fade > 0, slow = fade <= SLOW_FADE;
    for (int k = 0; k < 4; ++k) {
      const float dx = std::abs(a.x[k] - b.x[k]), dy = std::abs(a.y[k] - b.y[k]);
      if (dx != 0 || dy != 0) moved = true;
      if (!(dx <= SLOW_SHIFT && dy <= SLOW_SHIFT)) slow = false;
    }
    if (moved && slow) {
      _frozen[n] = true;
      ++frozen;
    }
  }
  return frozen;
}

// Records the piece just recorded, an upright quad whose cover is known, again as two: the bands
// of the quad around its cover, blended, and the cover itself, not blended. The cover lies on
// whole pixels inside the quad, so every pixel centre falls in one part, and each part's texture
// coordinates are the quad's own at its corners.
void Renderer::splitOpaque(const SDL_Vertex (&quad)[4]) {
  const DrawPiece whole = _frame.pieces.back();
  const size_t at = _frame.pieces.size() - 1;   // where its parts go
  const SDL_Rect c = whole.cover;
  // Corners 0 and 2 are opposite: x runs from quad[0] to quad[1], y from quad[0] to quad[3].
  const float qx0 = std::min(quad[0].position.x, quad[1].position.x), qx1 = std::max(quad[0].position.x, quad[1].position.x);
  const float qy0 = std::min(quad[0].position.y, quad[3].position.y), qy1 = std::max(quad[0].position.y, quad[3].position.y);
  const float cx0 = static_cast<float>(c.x), cx1 = static_cast<float>(c.x + c.w);
  const float cy0 = static_cast<float>(c.y), cy1 = static_cast<float>(c.y + c.h);
  if (c.w < 16 || c.h < 16 || !(qx0 < cx0 && cx1 < qx1 && qy0 < cy0 && cy1 < qy1)) return;
  const float dx = quad[1].position.x - quad[0].position.x, dy = quad[3].position.y - quad[0].position.y;
  auto u = [&](float x) { return quad[0].tex_coord.x + (x - quad[0].position.x) / dx * (quad[1].tex_coord.x - quad[0].tex_coord.x); };
  auto v = [&](float y) { return quad[0].tex_coord.y + (y - quad[0].position.y) / dy * (quad[3].tex_coord.y - quad[0].tex_coord.y); };
  auto corner = [&](float x, float y) {
    // The quad's own corners keep their exact coordinates.
    for (const SDL_Vertex& q : quad)
      if (q.position.x == x && q.position.y == y) return q;
    return SDL_Vertex{{x, y}, quad[0].color, {u(x), v(y)}};
  };
  SDL_Vertex verts[16];
  int idx[24];
  const float bands[4][4] = {{qx0, qy0, qx1, cy0}, {qx0, cy1, qx1, qy1}, {qx0, cy0, cx0, cy1}, {cx1, cy0, qx1, cy1}};
  for (int k = 0; k < 4; ++k) {
    const float* b = bands[k];
    verts[k * 4] = corner(b[0], b[1]);
    verts[k * 4 + 1] = corner(b[2], b[1]);
    verts[k * 4 + 2] = corner(b[2], b[3]);
    verts[k * 4 + 3] = corner(b[0], b[3]);
    for (int i = 0; i < 6; ++i) idx[k * 6 + i] = k * 4 + QUAD[i];
  }
  const SDL_Vertex core[4] = {corner(cx0, cy0), corner(cx1, cy0), corner(cx1, cy1), corner(cx0, cy1)};
  // Take the whole piece back out and record its two parts in its place.
  _frame.verts.resize(whole.v0);
  _frame.indices.resize(whole.i0);
  _frame.pieces.pop_back();
  push(whole.tex, verts, 16, idx, 24);   // under the same clip, which still holds
  if (_frame.pieces.size() > at) _frame.pieces[at].hole = c;
  push(whole.tex, core, 4, QUAD, 6, true);
  if (_frame.pieces.size() > at + 1) _frame.pieces[at + 1].cover = c;
}

void Renderer::drawShape(const Shape& s, const Matrix& m, double alpha) {
  for (const Shape::Fill& f : s.fills()) {
    const SDL_Color c = color(f.color.r, f.color.g, f.color.b, alpha * f.fillAlpha);
    if (c.a == 0) continue;
    std::vector<Point> outline;
    const Rect& r = f.rect;
    if (f.kind == Shape::Kind::Rect) {
      outline = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    } else {
      // Circles and rounded corners as polygons, finer when drawn larger.
      const double scale = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
      const int seg = std::clamp(static_cast<int>(f.radius * scale / 3), 6, 48);
      auto arc = [&](double cx, double cy, double a0) {
        for (int i = 0; i <= seg; ++i) {
          const double a = a0 + (3.14159265358979323846 / 2) * i / seg;
          outline.push_back({cx + f.radius * std::cos(a), cy + f.radius * std::sin(a)});
        }
      };
      const double rr = f.radius;
      if (f.kind == Shape::Kind::Circle) {
        const double cx = r.x + rr, cy = r.y + rr;
        arc(cx, cy, 0);
        arc(cx, cy, 3.14159265358979323846 / 2);
        arc(cx, cy, 3.14159265358979323846);
        arc(cx, cy, 3.14159265358979323846 * 1.5);
      } else {
        arc(r.x + r.width - rr, r.y + r.height - rr, 0);
        arc(r.x + rr, r.y + r.height - rr, 3.14159265358979323846 / 2);
        arc(r.x + rr, r.y + rr, 3.14159265358979323846);
        arc(r.x + r.width - rr, r.y + rr, 3.14159265358979323846 * 1.5);
      }
    }
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    for (const Point& p : outline) v.push_back(vert(m.apply(p.x, p.y), c));
    for (int i = 1; i + 1 < static_cast<int>(v.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
    push(nullptr, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
  }
}

Renderer::GlyphAtlas* Renderer::glyphs(int pixelSize) {
  auto it = _glyphs.find(pixelSize);
  if (it != _glyphs.end()) {
    it->second->used = _draws;
    return it->second.get();
  }
  const Font& font = Font::app();
  if (!font.ok()) return nullptr;
  auto atlas = std::make_unique<GlyphAtlas>();
  std::vector<unsigned char> alpha(static_cast<size_t>(GLYPH_ATLAS_SIZE) * GLYPH_ATLAS_SIZE);
  stbtt_pack_context pc;
  stbtt_PackBegin(&pc, alpha.data(), GLYPH_ATLAS_SIZE, GLYPH_ATLAS_SIZE, 0, 1, nullptr);
  stbtt_PackSetOversampling(&pc, 1, 1);
  stbtt_PackFontRange(&pc, font.data().data(), 0, STBTT_POINT_SIZE(static_cast<float>(pixelSize)), FIRST_CHAR, CHAR_COUNT,
                      atlas->chars.data());
  stbtt_PackEnd(&pc);
  // The glyphs fill the rows from the top: the texture keeps only the rows down to the power of
  // two that leaves an empty row under the lowest glyph. Texture coordinates over a power-of-two
  // height are exact, so every glyph samples the very texels it sampled from the full square,
  // and sampling below a glyph still finds the empty row.
  int used = 0;
  for (const stbtt_packedchar& c : atlas->chars) used = std::max(used, static_cast<int>(c.y1));
  int height = 1;
  while (height < std::min(used + 1, GLYPH_ATLAS_SIZE)) height *= 2;
  atlas->height = height;
  std::vector<uint8_t> rgba(static_cast<size_t>(GLYPH_ATLAS_SIZE) * height * 4);
  for (size_t i = 0; i < rgba.size() / 4; ++i) {
    rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
    rgba[i * 4 + 3] = alpha[i];
  }
  atlas->texture = newTexture(SDL_TEXTUREACCESS_STATIC, GLYPH_ATLAS_SIZE, height);
  if (atlas->texture) {
    SDL_UpdateTexture(atlas->texture, nullptr, rgba.data(), GLYPH_ATLAS_SIZE * 4);
    SDL_SetTextureBlendMode(atlas->texture, SDL_BLENDMODE_BLEND);
  }
  atlas->used = _draws;
  auto* raw = atlas.get();
  _glyphs[pixelSize] = std::move(atlas);
  return raw;
}

void Renderer::drawText(const TextField& t, const Matrix& m, double alpha) {
  if (t.text.empty()) return;
  const Font& font = Font::app();
  // Bake at the size the text appears on screen, so it stays crisp at any fitted scale.
  const double scale = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
  const int px = std::clamp(static_cast<int>(std::lround(t.size * scale)), 6, 256);
  GlyphAtlas* g = glyphs(px);
  if (!g || !g->texture) return;
  const double k = t.size / px;   // atlas pixels -> local units
  const SDL_Color c = color(static_cast<uint8_t>(t.color >> 16), static_cast<uint8_t>(t.color >> 8),
                            static_cast<uint8_t>(t.color), alpha);
  const Rect bounds = t.localBounds();
  const auto lines = font.layout(t.text, t.size, t.boxWidth);
  double y = font.ascent(t.size);
  for (const TextLine& line : lines) {
    double x = bounds.x;
    if (t.align == TextField::Align::Center) x += (bounds.width - line.width) / 2;
    if (t.align == TextField::Align::Right) x += bounds.width - line.width;
    float cx = 0, cy = 0;
    for (uint32_t cp : Font::decodeUtf8(line.text)) {
      if (cp < FIRST_CHAR || cp >= FIRST_CHAR + CHAR_COUNT) cp = '?';
      stbtt_aligned_quad q;
      stbtt_GetPackedQuad(g->chars.data(), GLYPH_ATLAS_SIZE, g->height, static_cast<int>(cp - FIRST_CHAR), &cx, &cy, &q, 0);
      const double x0 = x + q.x0 * k, x1 = x + q.x1 * k, y0 = y + q.y0 * k, y1 = y + q.y1 * k;
      const SDL_Vertex v[4] = {vert(m.apply(x0, y0), c, q.s0, q.t0), vert(m.apply(x1, y0), c, q.s1, q.t0),
                               vert(m.apply(x1, y1), c, q.s1, q.t1), vert(m.apply(x0, y1), c, q.s0, q.t1)};
      push(g->texture, v, 4, QUAD, 6);
    }
    y += font.lineHeight(t.size);
  }
}

bool Renderer::readPixels(std::vector<uint8_t>& rgba) {
  if (!_ok || !ensureTarget()) return false;
  rgba.resize(static_cast<size_t>(_width) * _height * 4);
  SDL_SetRenderTarget(_sdl, _target);
  const int rc = SDL_RenderReadPixels(_sdl, nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(), _width * 4);
  SDL_SetRenderTarget(_sdl, nullptr);
  if (rc != 0) log("Renderer: cannot read the screen back: %s", SDL_GetError());
  return rc == 0;
}

void Renderer::finish() {
  if (!_ok || !ensureTarget()) return;
  uint32_t px = 0;
  SDL_Rect one{0, 0, 1, 1};
  SDL_SetRenderTarget(_sdl, _target);
  SDL_RenderReadPixels(_sdl, &one, SDL_PIXELFORMAT_ABGR8888, &px, 4);
  SDL_SetRenderTarget(_sdl, nullptr);
}

bool Renderer::savePng(const std::string& path) {
  std::vector<uint8_t> rgba;
  if (!readPixels(rgba)) return false;
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;   // the screen is opaque
  if (!stbi_write_png(path.c_str(), _width, _height, 4, rgba.data(), _width * 4)) {
    log("Renderer: cannot write %s", path.c_str());
    return false;
  }
  return true;
}

void Renderer::setDrawsIntoWindow(bool on) {
  if (on == _intoWindow) return;
  _intoWindow = on;
  _valid = false;   // the other surface does not hold the picture
  // While frames go into the window the target holds nothing that is shown: its texture (a
  // screen's worth of pixels, 12 MB at 1536 x 2048) goes, and a new one is made when frames go
  // back to it, the next of them drawn whole.
  if (on && _target) {
    SDL_SetRenderTarget(_sdl, nullptr);
    SDL_DestroyTexture(_target);
    _target = nullptr;
    _trimDue = true;
  }
}

void Renderer::present(int outputW, int outputH) {
  if (!_ok || !ensureTarget()) return;
  switchTarget(nullptr);
  const PixelRect box = fitLetterbox(_width, _height, outputW, outputH);
  const SDL_Rect dst{box.x, box.y, box.w, box.h};
  // The bars are cleared only when there are bars. The target's colours are the picture (as
  // snapshots show it): it is copied without blending, and pixel for pixel when it is shown at
  // its own size.
  if (box.x > 0 || box.y > 0 || box.w < outputW || box.h < outputH) {
    SDL_SetRenderDrawColor(_sdl, 0, 0, 0, 255);
    SDL_RenderClear(_sdl);
  }
  SDL_SetTextureBlendMode(_target, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(_target, box.w == _width && box.h == _height ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_RenderCopy(_sdl, _target, nullptr, &dst);
  SDL_RenderPresent(_sdl);
}

}   // namespace rt
