#include "runtime/render/Renderer.hpp"

#include <algorithm>
#include <cmath>

#include <stb_image_write.h>
#include <stb_truetype.h>

#include "runtime/art/AssetLibrary.hpp"
#include "runtime/backend/WindowFit.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/render/Font.hpp"

namespace rt {

namespace {
constexpr int GLYPH_ATLAS_SIZE = 1024;
constexpr int FIRST_CHAR = 32;
constexpr int CHAR_COUNT = 224;   // ASCII and Latin-1

SDL_Vertex vert(const Point& p, SDL_Color c, float u = 0, float v = 0) {
  return SDL_Vertex{{static_cast<float>(p.x), static_cast<float>(p.y)}, c, {u, v}};
}
SDL_Color color(uint8_t r, uint8_t g, uint8_t b, double alpha) {
  return {r, g, b, static_cast<uint8_t>(std::clamp(alpha, 0.0, 1.0) * 255.0 + 0.5)};
}
}  // namespace

struct Renderer::GlyphAtlas {
  SDL_Texture* texture = nullptr;
  std::vector<stbtt_packedchar> chars = std::vector<stbtt_packedchar>(CHAR_COUNT);
  ~GlyphAtlas() {
    if (texture) SDL_DestroyTexture(texture);
  }
};

Renderer::Renderer(SDL_Renderer* renderer, int width, int height) : _sdl(renderer), _width(width), _height(height) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  _target = SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!_target) log("Renderer: cannot create a %dx%d target: %s", width, height, SDL_GetError());
}

Renderer::~Renderer() {
  _glyphs.clear();
  for (SDL_Texture* t : _pages) SDL_DestroyTexture(t);
  if (_target) SDL_DestroyTexture(_target);
}

void Renderer::syncPages(AssetLibrary& assets) {
  if (_assets == &assets && _pagesGeneration == assets.generation()) return;
  for (SDL_Texture* t : _pages) SDL_DestroyTexture(t);
  _pages.clear();
  for (size_t i = 0; i < assets.pages().size(); ++i) {
    const Image& img = assets.pagePixels(i);
    SDL_Texture* t = nullptr;
    if (!img.rgba.empty()) t = SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
    if (!t) {
      log("Renderer: cannot create an atlas texture: %s", SDL_GetError());
    } else {
      SDL_UpdateTexture(t, nullptr, img.rgba.data(), img.width * 4);
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    _pages.push_back(t);
  }
  // The textures hold the pixels now: the library's copy would only take memory.
  assets.releasePixels();
  _assets = &assets;
  _pagesGeneration = assets.generation();
}

void Renderer::draw(Stage& stage, AssetLibrary& assets) {
  if (!_target) return;
  syncPages(assets);
  SDL_SetRenderTarget(_sdl, _target);
  SDL_SetRenderDrawColor(_sdl, 0, 0, 0, 255);
  SDL_RenderClear(_sdl);
  setClip(std::nullopt);
  drawObject(stage, Matrix{}, 1.0);
  flush();
  SDL_SetRenderTarget(_sdl, nullptr);
}

void Renderer::drawObject(DisplayObject& o, const Matrix& parent, double parentAlpha) {
  if (!o.visible) return;
  const double alpha = parentAlpha * o.alpha;
  if (alpha <= 0) return;
  const Matrix m = parent * o.localMatrix();
  if (auto* b = dynamic_cast<Bitmap*>(&o)) {
    drawBitmap(*b, m, alpha);
  } else if (auto* s = dynamic_cast<Shape*>(&o)) {
    drawShape(*s, m, alpha);
  } else if (auto* t = dynamic_cast<TextField*>(&o)) {
    drawText(*t, m, alpha);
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

void Renderer::setClip(const std::optional<Rect>& clip) {
  flush();   // what is batched so far was meant for the clip that held when it was queued
  _clip = clip;
  if (!clip) {
    SDL_RenderSetClipRect(_sdl, nullptr);
    return;
  }
  const SDL_Rect rect{static_cast<int>(clip->x), static_cast<int>(clip->y), static_cast<int>(clip->width),
                      static_cast<int>(clip->height)};
  SDL_RenderSetClipRect(_sdl, &rect);
}

void Renderer::push(SDL_Texture* tex, const SDL_Vertex* v, int nv, const int* idx, int ni) {
  if (tex != _batchTex) flush();
  _batchTex = tex;
  const int base = static_cast<int>(_verts.size());
  _verts.insert(_verts.end(), v, v + nv);
  for (int i = 0; i < ni; ++i) _indices.push_back(base + idx[i]);
}

void Renderer::flush() {
  if (!_verts.empty())
    SDL_RenderGeometry(_sdl, _batchTex, _verts.data(), static_cast<int>(_verts.size()), _indices.data(),
                       static_cast<int>(_indices.size()));
  _verts.clear();
  _indices.clear();
  _batchTex = nullptr;
}

void Renderer::drawBitmap(const Bitmap& b, const Matrix& m, double alpha) {
  const PieceDef& p = b.piece();
  if (p.page < 0 || static_cast<size_t>(p.page) >= _pages.size() || !_pages[static_cast<size_t>(p.page)]) return;
  const Image& img = _assets->pages()[static_cast<size_t>(p.page)];
  const float u0 = static_cast<float>(p.px) / img.width, v0 = static_cast<float>(p.py) / img.height;
  const float u1 = static_cast<float>(p.px + p.pw) / img.width, v1 = static_cast<float>(p.py + p.ph) / img.height;
  // The raster covers ceil(w * d) pixels: its extent in local units can exceed w slightly.
  const double d = _assets->density();
  const double w = p.pw / d, h = p.ph / d;
  const SDL_Color c = color(255, 255, 255, alpha);
  const SDL_Vertex v[4] = {vert(m.apply(p.ox, p.oy), c, u0, v0), vert(m.apply(p.ox + w, p.oy), c, u1, v0),
                           vert(m.apply(p.ox + w, p.oy + h), c, u1, v1), vert(m.apply(p.ox, p.oy + h), c, u0, v1)};
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  push(_pages[static_cast<size_t>(p.page)], v, 4, idx, 6);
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
  if (it != _glyphs.end()) return it->second.get();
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
  std::vector<uint8_t> rgba(alpha.size() * 4);
  for (size_t i = 0; i < alpha.size(); ++i) {
    rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
    rgba[i * 4 + 3] = alpha[i];
  }
  atlas->texture = SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, GLYPH_ATLAS_SIZE, GLYPH_ATLAS_SIZE);
  if (atlas->texture) {
    SDL_UpdateTexture(atlas->texture, nullptr, rgba.data(), GLYPH_ATLAS_SIZE * 4);
    SDL_SetTextureBlendMode(atlas->texture, SDL_BLENDMODE_BLEND);
  }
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
      stbtt_GetPackedQuad(g->chars.data(), GLYPH_ATLAS_SIZE, GLYPH_ATLAS_SIZE, static_cast<int>(cp - FIRST_CHAR), &cx, &cy, &q, 0);
      const double x0 = x + q.x0 * k, x1 = x + q.x1 * k, y0 = y + q.y0 * k, y1 = y + q.y1 * k;
      const SDL_Vertex v[4] = {vert(m.apply(x0, y0), c, q.s0, q.t0), vert(m.apply(x1, y0), c, q.s1, q.t0),
                               vert(m.apply(x1, y1), c, q.s1, q.t1), vert(m.apply(x0, y1), c, q.s0, q.t1)};
      static const int idx[6] = {0, 1, 2, 0, 2, 3};
      push(g->texture, v, 4, idx, 6);
    }
    y += font.lineHeight(t.size);
  }
}

bool Renderer::readPixels(std::vector<uint8_t>& rgba) {
  if (!_target) return false;
  rgba.resize(static_cast<size_t>(_width) * _height * 4);
  SDL_SetRenderTarget(_sdl, _target);
  const int rc = SDL_RenderReadPixels(_sdl, nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(), _width * 4);
  SDL_SetRenderTarget(_sdl, nullptr);
  if (rc != 0) log("Renderer: cannot read the screen back: %s", SDL_GetError());
  return rc == 0;
}

void Renderer::finish() {
  if (!_target) return;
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

void Renderer::present(int outputW, int outputH) {
  SDL_SetRenderTarget(_sdl, nullptr);
  SDL_SetRenderDrawColor(_sdl, 0, 0, 0, 255);
  SDL_RenderClear(_sdl);
  const PixelRect box = fitLetterbox(_width, _height, outputW, outputH);
  const SDL_Rect dst{box.x, box.y, box.w, box.h};
  SDL_RenderCopy(_sdl, _target, nullptr, &dst);
  SDL_RenderPresent(_sdl);
}

}  // namespace rt
