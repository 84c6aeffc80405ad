#include "runtime/render/TextureStore.hpp"

#include <algorithm>

#include "runtime/art/AssetLibrary.hpp"
#include "runtime/core/Allocator.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Picture.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/render/Font.hpp"
#include "runtime/render/GlyphAtlas.hpp"
#include "runtime/render/OpaqueCore.hpp"
#include "runtime/render/RenderDevice.hpp"

namespace rt {

TextureStore::TextureStore(RenderDevice& device) : _device(device) {}

TextureStore::~TextureStore() {
  _glyphs.clear();
  for (auto& [serial, pt] : _pictures) SDL_DestroyTexture(pt.tex);
  for (SDL_Texture* t : _pages) SDL_DestroyTexture(t);
}

bool TextureStore::sync(AssetLibrary& assets) {
  if (_assets == &assets && _generation == assets.generation()) return false;
  for (SDL_Texture* t : _pages) SDL_DestroyTexture(t);
  // Each page becomes a texture when a piece on it is first drawn (page).
  _pages.assign(assets.pages().size(), nullptr);
  _failed.assign(assets.pages().size(), false);
  _used.assign(assets.pages().size(), 0);
  _aheadAsked.assign(assets.pages().size(), 0);
  _cores.clear();
  _inks.clear();
  _assets = &assets;
  _generation = assets.generation();
  _prefetch = true;
  return true;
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
void TextureStore::prefetch(const Stage& stage) {
  if (!_prefetch) return;
  _prefetch = false;
  std::vector<size_t> pages;
  collectPages(stage, pages);
  std::vector<size_t> missing;
  for (size_t p : pages)
    if (p < _pages.size() && !_pages[p] && !_failed[p]) missing.push_back(p);
  _assets->decodePages(missing);
  _prefetched = std::move(missing);
}

void TextureStore::releasePrefetched() {
  for (size_t p : _prefetched)
    if (!_pages[p] && !_aheadAsked[p]) _assets->releasePixels(p);   // those asked ahead are uploaded soon
  _prefetched.clear();
}

SDL_Texture* TextureStore::page(size_t page) {
  if (page >= _pages.size()) return nullptr;
  _used[page] = _draws;
  if (_pages[page] || _failed[page]) return _pages[page];
  const Image& img = _assets->pagePixels(page);
  SDL_Texture* t = nullptr;
  if (!img.rgba.empty()) t = _device.newTexture(SDL_TEXTUREACCESS_STATIC, img.width, img.height);
  if (!t) {
    log("Renderer: cannot create the texture of atlas page %zu: %s", page, SDL_GetError());
    _failed[page] = true;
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

void TextureStore::askAhead(size_t page) {
  if (!_aheadAsked[page]) _assets->decodeAhead(page);
  _aheadAsked[page] = _draws;
}

// One page decoded ahead becomes a texture per draw, so that a screen's pages are uploaded over
// the frames before they show rather than all on one.
void TextureStore::uploadAhead() {
  for (size_t i = 0; i < _aheadAsked.size(); ++i)
    if (_aheadAsked[i] && !_pages[i] && !_failed[i] && (!_assets->pages()[i].rgba.empty() || _assets->decodedAhead(i))) {
      page(i);
      return;
    }
}

const SDL_Rect* TextureStore::core(const PieceDef* piece) const {
  auto it = _cores.find(piece);
  return it == _cores.end() ? nullptr : &it->second;
}

const SDL_Rect* TextureStore::ink(const PieceDef* piece) const {
  auto it = _inks.find(piece);
  return it == _inks.end() ? nullptr : &it->second;
}

GlyphAtlas* TextureStore::glyphs(int pixelSize) {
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
  std::vector<int> cps(GLYPH_CODEPOINTS.begin(), GLYPH_CODEPOINTS.end());
  stbtt_pack_range range{};
  range.font_size = STBTT_POINT_SIZE(static_cast<float>(pixelSize));
  range.array_of_unicode_codepoints = cps.data();
  range.num_chars = GLYPH_CHAR_COUNT;
  range.chardata_for_range = atlas->chars.data();
  if (!stbtt_PackFontRanges(&pc, font.data().data(), 0, &range, 1))
    log("TextureStore: the glyphs at %d px do not all fit the atlas; some will not show", pixelSize);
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
  atlas->texture = _device.newTexture(SDL_TEXTUREACCESS_STATIC, GLYPH_ATLAS_SIZE, height);
  if (atlas->texture) {
    SDL_UpdateTexture(atlas->texture, nullptr, rgba.data(), GLYPH_ATLAS_SIZE * 4);
    SDL_SetTextureBlendMode(atlas->texture, SDL_BLENDMODE_BLEND);
  }
  atlas->used = _draws;
  auto* raw = atlas.get();
  _glyphs[pixelSize] = std::move(atlas);
  return raw;
}

// Decoded pixels freed by an upload, or textures dropped at the last check, may have left holes
// in the heap among smaller blocks: their pages go back to the system now. A check later, as the
// driver lets go of a texture's memory only once no draw in flight refers to it.
void TextureStore::giveBackFreed() {
  if (_trimDue) giveBackFreeMemory();
  _trimDue = false;
}

// A page that no frame has drawn from for a while (the intro's after it ends, a closed screen's)
// gives its texture back: the driver's copy of a page is up to 16 MB. It is read from its file
// again if it is needed later. Pages in the frame just recorded are never dropped, so no piece
// kept for the next frame's matching refers to a texture that is gone.
SDL_Texture* TextureStore::picture(const Picture& pic) {
  PictureTexture& pt = _pictures[pic.serial()];
  if (pt.tex && (pt.w != pic.pixelWidth() || pt.h != pic.pixelHeight())) {
    SDL_DestroyTexture(pt.tex);
    pt.tex = nullptr;
  }
  if (!pt.tex) {
    pt.tex = _device.newTexture(SDL_TEXTUREACCESS_STATIC, pic.pixelWidth(), pic.pixelHeight());
    if (!pt.tex) {
      log("Renderer: cannot create a %dx%d picture texture: %s", pic.pixelWidth(), pic.pixelHeight(), SDL_GetError());
      _pictures.erase(pic.serial());
      return nullptr;
    }
    SDL_SetTextureBlendMode(pt.tex, SDL_BLENDMODE_BLEND);
    pt.w = pic.pixelWidth();
    pt.h = pic.pixelHeight();
    pt.version = 0;
  }
  if (pt.version != pic.version()) {
    SDL_UpdateTexture(pt.tex, nullptr, pic.pixels().data(), pt.w * 4);
    pt.version = pic.version();
  }
  pt.used = _draws;
  return pt.tex;
}

// Called before the frame is recorded, so that the textures of a screen that closed go before the
// pages of what comes in are decoded and uploaded on the same frame. A page that a bitmap of the
// tree may still show keeps its texture and is left to the idle rule.
bool TextureStore::dropLetGo(const Stage& stage) {
  std::vector<size_t> letGo = _assets->takeLetGo();
  if (letGo.empty()) return false;
  std::vector<size_t> shown;
  collectPages(stage, shown);
  bool dropped = false;
  for (size_t i : letGo) {
    if (i >= _pages.size() || std::find(shown.begin(), shown.end(), i) != shown.end()) continue;
    if (_pages[i]) {
      SDL_DestroyTexture(_pages[i]);
      _pages[i] = nullptr;
      dropped = true;
    }
    if (_aheadAsked[i]) {
      _assets->releasePixels(i);
      _aheadAsked[i] = 0;
      dropped = true;
    }
  }
  if (dropped) giveBackFreeMemory();
  return dropped;
}

bool TextureStore::dropIdle() {
  bool dropped = false;
  // The texture of a picture no draw has shown (a closed clip screen's).
  for (auto it = _pictures.begin(); it != _pictures.end();)
    if (_draws - it->second.used > PAGE_IDLE_DRAWS) {
      SDL_DestroyTexture(it->second.tex);
      it = _pictures.erase(it);
      dropped = true;
    } else {
      ++it;
    }
  // Pixels decoded ahead for bitmaps that never came on the screen go the same way.
  for (size_t i = 0; i < _aheadAsked.size(); ++i)
    if (_aheadAsked[i] && !_pages[i] && _draws - _aheadAsked[i] > PAGE_IDLE_DRAWS) {
      _assets->releasePixels(i);
      _aheadAsked[i] = 0;
      dropped = true;
    }
  for (size_t i = 0; i < _pages.size(); ++i)
    if (_pages[i] && _draws - _used[i] > PAGE_IDLE_DRAWS) {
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
  return dropped;
}

}   // namespace rt
