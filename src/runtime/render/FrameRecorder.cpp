#include "runtime/render/FrameRecorder.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/art/AssetLibrary.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Picture.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/render/Font.hpp"
#include "runtime/render/GlyphAtlas.hpp"
#include "runtime/render/RectMath.hpp"
#include "runtime/render/TextureStore.hpp"

namespace rt {

namespace {
// A quad's two triangles, over its corners in order around it.
constexpr int QUAD[6] = {0, 1, 2, 0, 2, 3};

SDL_Vertex vert(const Point& p, SDL_Color c, float u = 0, float v = 0) {
  return SDL_Vertex{{static_cast<float>(p.x), static_cast<float>(p.y)}, c, {u, v}};
}
SDL_Color color(uint8_t r, uint8_t g, uint8_t b, double alpha) {
  return {r, g, b, static_cast<uint8_t>(std::clamp(alpha, 0.0, 1.0) * 255.0 + 0.5)};
}
}   // namespace

FrameRecorder::FrameRecorder(TextureStore& store, int width, int height) : _store(store), _width(width), _height(height) {}

void FrameRecorder::frameShown() {
  std::swap(_frame, _shown);
  std::swap(_moves, _movesShown);
}

void FrameRecorder::recordHeld(Stage& stage) {
  _freezing = true;
  record(stage);
  _freezing = false;
}

void FrameRecorder::record(Stage& stage) {
  _frame.clear();
  _moves.clear();
  _clip.reset();
  recordObject(stage, Matrix{}, 1.0);
}

void FrameRecorder::recordObject(DisplayObject& o, const Matrix& parent, double parentAlpha) {
  if (!o.visible) return;
  const double alpha = parentAlpha * o.alpha;
  if (alpha <= 0) return;
  const Matrix m = parent * o.localMatrix();
  if (auto* b = dynamic_cast<Bitmap*>(&o)) {
    const size_t n = _moves.size();
    if (_freezing && n < _heldFrom.size() && _heldFrom[n] != NOT_HELD) {
      const Move& shown = _movesShown[_heldFrom[n]];
      recordBitmap(*b, shown.m, shown.alpha);
      if (_moves.size() > n) _moves[n].heldFor = shown.heldFor + 1;
    } else {
      recordBitmap(*b, m, alpha);
    }
  } else if (auto* s = dynamic_cast<Shape*>(&o)) {
    const size_t before = _frame.pieces.size();
    recordShape(*s, m, alpha);
    noteRecorded(o, before);
  } else if (auto* t = dynamic_cast<TextField*>(&o)) {
    const size_t before = _frame.pieces.size();
    recordText(*t, m, alpha);
    noteRecorded(o, before);
  } else if (auto* pic = dynamic_cast<Picture*>(&o)) {
    const size_t before = _frame.pieces.size();
    recordPicture(*pic, m, alpha);
    noteRecorded(o, before);
  } else if (auto* c = dynamic_cast<Container*>(&o)) {
    if (!c->clipRect) {
      for (const auto& child : c->children()) recordObject(*child, m, alpha);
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
    for (const auto& child : c->children()) recordObject(*child, m, alpha);
    setClip(outer);
  }
}

void FrameRecorder::setClip(const std::optional<Rect>& clip) { _clip = clip; }

SDL_Rect FrameRecorder::clipOnScreen() const {
  const SDL_Rect screen{0, 0, _width, _height};
  return _clip ? intersection(SDL_Rect{static_cast<int>(_clip->x), static_cast<int>(_clip->y), static_cast<int>(_clip->width),
                                       static_cast<int>(_clip->height)},
                              screen)
               : screen;
}

// A piece's box: the pixels its triangles can touch (one pixel of margin for the edges'
// smoothing), cut to the clip that holds and the screen. False when nothing is left (off the
// screen, clipped away, or not a number somewhere).
bool FrameRecorder::pieceBox(const SDL_Vertex* v, int nv, SDL_Rect& clip, SDL_Rect& box) const {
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
bool FrameRecorder::reaches(const SDL_Vertex* v, int nv) const {
  SDL_Rect clip, box;
  return nv > 0 && pieceBox(v, nv, clip, box);
}

// Records one piece, with its box; a piece with nothing left in it is not recorded.
void FrameRecorder::push(SDL_Texture* tex, const SDL_Vertex* v, int nv, const int* idx, int ni, bool opaque) {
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

void FrameRecorder::recordBitmap(const Bitmap& b, const Matrix& m, double alpha) {
  const PieceDef& p = b.piece();
  if (p.page < 0 || static_cast<size_t>(p.page) >= _store.pageCount()) return;
  const size_t page = static_cast<size_t>(p.page);
  if (_store.failed(page)) return;
  const Image& img = _store.assets().pages()[page];   // its size, also while its pixels are not decoded
  const SDL_Color c = color(255, 255, 255, alpha);
  // The quad of texels [tx0, tx1) x [ty0, ty1) of the raster. A texel is 1 / d local units (the
  // raster covers ceil(w * d) texels, a little more than the piece's width w).
  const double d = _store.assets().density();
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
    if (!_tracksMoves) return;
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
  if (!_store.uploaded(page)) {
    quadOf(0, 0, p.pw, p.ph, v);
    if (!reaches(v, 4)) {
      noteMove(v);
      _store.askAhead(page);
      return;
    }
  }
  SDL_Texture* tex = _store.page(page);
  if (!tex) return;
  // The texels drawn: all of the raster, or its inked texels and the texel around them (a
  // pixel's bilinear sample reads the texels within one of it).
  int tx0 = 0, ty0 = 0, tx1 = p.pw, ty1 = p.ph;
  if (const SDL_Rect* ink = _store.ink(&p)) {
    const SDL_Rect& r = *ink;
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
  const SDL_Rect* core = _store.core(&p);
  if (!core) return;
  const SDL_Rect& t = *core;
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

// A shape or text just recorded as pieces [before, end): it counts as moved unless it draws
// exactly as before.
void FrameRecorder::noteRecorded(const DisplayObject& o, size_t before) {
  if (!_tracksMoves) return;
  Move mv;
  mv.what = &o;
  for (size_t n = before; n < _frame.pieces.size(); ++n) mv.hash = mv.hash * 1099511628211ull ^ _frame.pieces[n].hash;
  _moves.push_back(mv);
}

size_t FrameRecorder::freezeSlowMoves(float shift, int maxHeld) {
  _heldFrom.assign(_moves.size(), NOT_HELD);
  // Each bitmap is matched with itself in the shown frame: at the same place in the order while
  // the two frames line up, else found by the object (one that came or went, a blink shown as
  // another child, leaves the others where they are).
  _shownAt.clear();
  auto shownIndex = [&](size_t n) -> size_t {
    if (n < _movesShown.size() && _movesShown[n].what == _moves[n].what) return n;
    if (_shownAt.empty())
      for (size_t k = 0; k < _movesShown.size(); ++k)
        if (_movesShown[k].art) _shownAt.emplace(_movesShown[k].what, k);
    auto it = _shownAt.find(_moves[n].what);
    return it == _shownAt.end() ? NOT_HELD : it->second;
  };
  size_t frozen = 0;
  for (size_t n = 0; n < _moves.size(); ++n) {
    const Move& a = _moves[n];
    if (!a.art) continue;
    const size_t at = shownIndex(n);
    if (at == NOT_HELD) continue;
    const Move& b = _movesShown[at];
    // One that changed otherwise (a blink's new art, a new clip) is drawn as it is; the others
    // may still be held.
    if (a.art != b.art || a.hash != b.hash || a.clip.x != b.clip.x || a.clip.y != b.clip.y ||
        a.clip.width != b.clip.width || a.clip.height != b.clip.height || b.heldFor >= maxHeld)
      continue;
    const double fade = std::abs(a.alpha - b.alpha) * 255;
    bool moved = fade > 0, slow = fade <= SLOW_FADE;
    for (int k = 0; k < 4; ++k) {
      const float dx = std::abs(a.x[k] - b.x[k]), dy = std::abs(a.y[k] - b.y[k]);
      if (dx != 0 || dy != 0) moved = true;
      if (!(dx <= shift && dy <= shift)) slow = false;
    }
    if (moved && slow) {
      _heldFrom[n] = at;
      ++frozen;
    }
  }
  return frozen;
}

// Records the piece just recorded, an upright quad whose cover is known, again as two: the bands
// of the quad around its cover, blended, and the cover itself, not blended. The cover lies on
// whole pixels inside the quad, so every pixel centre falls in one part, and each part's texture
// coordinates are the quad's own at its corners.
void FrameRecorder::splitOpaque(const SDL_Vertex (&quad)[4]) {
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

void FrameRecorder::recordShape(const Shape& s, const Matrix& m, double alpha) {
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

void FrameRecorder::recordPicture(const Picture& pic, const Matrix& m, double alpha) {
  if (pic.empty() || pic.boxWidth() <= 0 || pic.boxHeight() <= 0) return;
  const SDL_Color c = color(255, 255, 255, alpha);
  const double w = pic.boxWidth(), h = pic.boxHeight();
  SDL_Vertex v[4] = {vert(m.apply(0, 0), c, 0, 0), vert(m.apply(w, 0), c, 1, 0), vert(m.apply(w, h), c, 1, 1),
                     vert(m.apply(0, h), c, 0, 1)};
  if (!reaches(v, 4)) return;
  SDL_Texture* tex = _store.picture(pic);
  if (!tex) return;
  const size_t before = _frame.pieces.size();
  push(tex, v, 4, QUAD, 6);
  // The same quad with new pixels draws other pixels: the version and the picture tell them apart.
  if (_frame.pieces.size() > before) {
    uint64_t& hash = _frame.pieces.back().hash;
    hash = (hash ^ pic.version()) * 1099511628211ull;
    hash = (hash ^ pic.serial()) * 1099511628211ull;
  }
}

void FrameRecorder::recordText(const TextField& t, const Matrix& m, double alpha) {
  if (t.text.empty()) return;
  const Font& font = Font::app();
  const TextField::Fitted& fit = t.fitted();   // the size and lines fitted to the field's box
  // Bake at the size the text appears on screen, so it stays crisp at any fitted scale.
  const double scale = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
  const int px = std::clamp(static_cast<int>(std::lround(fit.size * scale)), 6, 256);
  GlyphAtlas* g = _store.glyphs(px);
  if (!g || !g->texture) return;
  const double k = fit.size / px;   // atlas pixels -> local units
  // The lines' box (localBounds less the outline's reach).
  Rect bounds = t.localBounds();
  const double reach = t.outlineWidth > 0 ? t.outlineWidth / 2 * fit.size / t.size : 0;
  bounds.x += reach;
  bounds.width -= 2 * reach;
  auto pass = [&](uint32_t rgb, double dx, double dy) {
    const SDL_Color c = color(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), alpha);
    double y = fit.top + font.ascent(fit.size) + dy;
    for (const TextLine& line : fit.lines) {
      double x = bounds.x + dx;
      if (t.align == TextField::Align::Center) x += (bounds.width - line.width) / 2;
      if (t.align == TextField::Align::Right) x += bounds.width - line.width;
      float cx = 0, cy = 0;
      for (uint32_t cp : Font::decodeUtf8(line.text)) {
        int index = glyphIndex(cp);
        if (index < 0) index = glyphIndex('?');
        stbtt_aligned_quad q;
        stbtt_GetPackedQuad(g->chars.data(), GLYPH_ATLAS_SIZE, g->height, index, &cx, &cy, &q, 0);
        const double x0 = x + q.x0 * k, x1 = x + q.x1 * k, y0 = y + q.y0 * k, y1 = y + q.y1 * k;
        const SDL_Vertex v[4] = {vert(m.apply(x0, y0), c, q.s0, q.t0), vert(m.apply(x1, y0), c, q.s1, q.t0),
                                 vert(m.apply(x1, y1), c, q.s1, q.t1), vert(m.apply(x0, y1), c, q.s0, q.t1)};
        push(g->texture, v, 4, QUAD, 6);
      }
      y += font.lineHeight(fit.size);
    }
  };
  // An outline, as the titles' navy rim: the letters drawn in its colour around a ring of
  // sixteen offsets at half its width (scaled with the fitted size), then the letters on top.
  if (t.outlineWidth > 0) {
    const double r = t.outlineWidth / 2 * fit.size / t.size;
    for (int i = 0; i < 16; ++i) {
      const double a = 2 * 3.14159265358979 * i / 16;
      pass(t.outlineColor, r * std::cos(a), r * std::sin(a));
    }
  }
  pass(t.color, 0, 0);
}

}   // namespace rt
