// Renderer: draws the display tree with an SDL_Renderer into a screen-sized target texture.
//
// Both backends use it: the window presents the target letterboxed, headless sessions read it
// back as PNG. Bitmaps, shapes and text become textured or coloured triangles drawn with
// SDL_RenderGeometry, batched while the texture stays the same, so rotation and scale compose
// exactly through each object's affine matrix. A container's clip rectangle becomes SDL's clip
// rectangle (in whole screen pixels, nested clips intersected) while its children draw.
//
// Drawing only what changed: a frame is first recorded as a list of pieces (texture, clip,
// triangles, the screen box they can touch); pieces wholly off the screen or outside their clip
// are left out. The list is matched against the previous frame's, in order (FrameDiff): pieces
// alike in both and in the same order draw the same pixels, so only the boxes of the pieces that
// appeared, vanished or changed are redrawn, each box cleared and every piece over it drawn
// again, clipped to it, into the target, which keeps the previous picture. A frame where nothing
// changed draws nothing at all (draw returns false).
//
// The cache: when the pieces at the bottom of the frame keep still while pieces over them move
// (the sky, hills and house under the robot), the bottom ones, up to a cut, are kept drawn in a
// second screen-sized texture. A changed box is then filled by copying the cache's pixels and
// drawing only the pieces above the cut; a change below the cut (a drifting cloud) redraws its
// box in the cache first. The cut is placed where the pieces that moved lately cost least
// (FrameDiff's weighCuts) and moved only when another place stays clearly cheaper for a few
// frames. The cache holds the bottom pieces drawn over black, as a full redraw draws them, so
// copying it gives the same pixels.
//
// Margins: a piece's raster is often larger than what is drawn on it (a mouth on a raster the
// size of every mouth, so that they swap in place). When its ink leaves every side of the raster
// clear, its quad is cut to the inked texels and the one texel around them that filtering reads:
// nothing outside changes a pixel, and the edges move only where they cross clear texels.
//
// Covered pieces: when a piece's atlas page is uploaded, each piece on it gets its opaque core
// (OpaqueCore). A piece drawn at full opacity replaces the pixels under its core, so in a redrawn
// box the pieces wholly under a later piece's core are left out, and the box is not filled
// (black or from the cache) where the largest cores lie. An upright piece's core is drawn on its
// own, without blending, which costs the rasteriser less than blending opaque texels and gives
// the same pixels; the rest of the piece is drawn blended around it. A piece that later cores
// hide in good part is drawn clipped to the parts around them.
//
// Pages ahead: a bitmap off the screen or clipped away whose atlas page has no texture yet (a
// screen made off the screen, about to slide in) is left out, as it would be anyway, and its page
// is decoded ahead on the library's worker; each draw uploads at most one page so decoded, so
// the pages are ready by the frame the bitmap comes on the screen.
//
// Slow motion (setHoldsSlowMotion, the window's and the web page's): for up to SLOW_HOLD_FRAMES
// frames in a row, the bitmaps that moved by at most a pixel since they were shown are recorded
// where they were shown, so only what else changed is drawn; each picture is the tree with every
// bitmap where it is or where it was a few frames ago, never more than a pixel away.
//
// The result is the picture a full redraw would give, pixel for pixel: the GPU rasterises a
// pixel the same whatever the clip (tests/scenarios/IncrementalDrawTest.cpp).
#pragma once
#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/display/Geometry.hpp"
#include "runtime/render/FrameDiff.hpp"

namespace rt {

class AssetLibrary;
class DisplayObject;
class Stage;
class Shape;
class Bitmap;
class TextField;
struct PieceDef;

class Renderer {
 public:
  Renderer(SDL_Renderer* renderer, int width, int height);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // An atlas page's texture goes when no draw has used it for PAGE_IDLE_DRAWS draws (about five
  // seconds of frames in the window; headless sessions draw only for snapshots); checked every
  // PAGE_CHECK_DRAWS draws. The glyph atlas of a text size goes the same way.
  static constexpr uint64_t PAGE_IDLE_DRAWS = 300;
  static constexpr uint64_t PAGE_CHECK_DRAWS = 60;

  bool ok() const { return _ok; }   // the target could be made at start
  int width() const { return _width; }
  int height() const { return _height; }
  // The texture frames are drawn into; none while they go into the window (setDrawsIntoWindow).
  SDL_Texture* target() const { return _target; }
  SDL_Renderer* sdl() const { return _sdl; }

  // Brings the target up to the tree's picture; false when it already showed it (nothing drawn).
  bool draw(Stage& stage, AssetLibrary& assets);
  // On: for up to SLOW_HOLD_FRAMES frames in a row, the bitmaps that moved by at most SLOW_SHIFT
  // pixels at every corner and faded by at most SLOW_FADE since they were shown are drawn where
  // they were shown, so slow motion (the robot breathing, a cloud drifting) is drawn at a quarter
  // of the frame rate, each step at most a pixel, and anything faster, or anything else that
  // changed, at once. The picture is always the tree's as it is now or was at most
  // SLOW_HOLD_FRAMES frames ago, object by object. For the window: the headless twin draws every
  // frame as it is.
  void setHoldsSlowMotion(bool on) { _holdSlow = on; }
  // The bitmaps the last draw showed where they were shown before (0 on a frame drawn as it is).
  size_t lastHeldBack() const { return _heldBack; }
  static constexpr float SLOW_SHIFT = 1;
  static constexpr int SLOW_FADE = 4;   // levels of opacity, of 255
  static constexpr int SLOW_HOLD_FRAMES = 3;
  // Off: every frame is drawn whole (the reference the incremental drawing is compared with).
  void setIncremental(bool on) { _incremental = on; }
  void invalidate() { _valid = false; }   // the next draw redraws everything
  // Screen pixels redrawn by the last draw that changed something (its boxes' total area).
  uint64_t lastDrawnPixels() const { return _lastDrawnPixels; }
  // Pixels the last draw that changed something filled, over all its boxes and layers: the
  // boxes' fills or copies and every piece's box within them, in the cache and in the target.
  uint64_t lastPaintedPixels() const { return _lastPaintedPixels; }
  // How many of the last frame's pieces are held in the cache (0: no cache in use).
  size_t cachedPieces() const { return _cacheValid ? _cut : 0; }
  size_t glyphAtlases() const { return _glyphs.size(); }   // text sizes with a glyph texture
  // Reads the target back as RGBA rows (for snapshots). Returns false on failure.
  bool readPixels(std::vector<uint8_t>& rgba);
  bool savePng(const std::string& path);
  // Waits until the drawing sent so far has reached the target (reads one pixel back).
  void finish();
  // On: frames are drawn straight into the window's back buffer instead of the target (its
  // output must be the screen's size, and it must be shown without a swap, which would lose
  // it: SubBufferPresent). Switching either way redraws the next frame whole. The target's texture
  // is given back while on and made again when off.
  void setDrawsIntoWindow(bool on);
  bool drawsIntoWindow() const { return _intoWindow; }
  // The boxes the last draw that changed something redrew (screen pixels).
  const std::vector<SDL_Rect>& lastBoxes() const { return _lastBoxes; }
  // Copies the target into the window's renderer output (outputW x outputH pixels, from
  // SDL_GetRendererOutputSize), scaled to fit and centred (letterboxed).
  void present(int outputW, int outputH);

 private:
  struct GlyphAtlas;
  void drawObject(DisplayObject& o, const Matrix& parent, double parentAlpha);
  void drawBitmap(const Bitmap& b, const Matrix& m, double alpha);
  void drawShape(const Shape& s, const Matrix& m, double alpha);
  void drawText(const TextField& t, const Matrix& m, double alpha);
  void push(SDL_Texture* tex, const SDL_Vertex* v, int nv, const int* idx, int ni, bool opaque = false);
  SDL_Rect clipOnScreen() const;                                                     // the clip that holds, on the screen
  bool reaches(const SDL_Vertex* v, int nv) const;                                   // push would keep a piece with these vertices
  bool pieceBox(const SDL_Vertex* v, int nv, SDL_Rect& clip, SDL_Rect& box) const;   // nv > 0
  void uploadAhead();
  void splitOpaque(const SDL_Vertex (&quad)[4]);
  void setClip(const std::optional<Rect>& clip);   // screen pixels; none: the whole target
  // Draws pieces [from, to) of the frame that reach into `area` into `into`, clipped to it, over
  // what `area` holds (Keep), over black (Black) or over the cache's pixels there (Cache).
  enum class Base { Keep,
                    Black,
                    Cache };
  void paint(SDL_Texture* into, const SDL_Rect& area, Base base, size_t from, size_t to);
  size_t chooseCut(size_t current);
  bool ensureCache();
  bool ensureTarget();
  bool _desktopGl = false;   // SDL's "opengl" renderer (newTexture)
  SDL_Texture* newTexture(int access, int w, int h);
  // Sets the render target; on a GL driver that rasterises on the CPU, what was drawn before is
  // finished first (_finishBeforeSwitch, glFinish there, null elsewhere).
  void switchTarget(SDL_Texture* into);
  void (*_finishBeforeSwitch)() = nullptr;
  void syncPages(AssetLibrary& assets);
  SDL_Texture* pageTexture(size_t page);
  void dropIdlePages();
  void prefetchPages(const Stage& stage);
  GlyphAtlas* glyphs(int pixelSize);

  SDL_Renderer* _sdl;
  int _width, _height;
  SDL_Texture* _target = nullptr;
  bool _ok = false;
  std::vector<SDL_Texture*> _pages;   // null until first used
  std::vector<bool> _pageFailed;
  std::vector<uint64_t> _pageUsed;   // the draw that last recorded a piece of each page
  // The draw that last found each page wanted by a bitmap off the screen while the page had no
  // texture (0: none): the page is being decoded ahead (AssetLibrary::decodeAhead).
  std::vector<uint64_t> _aheadAsked;
  uint64_t _draws = 0;
  bool _trimDue = false;             // the heap has large blocks freed since the last check
  bool _prefetch = true;             // the next draw is the first with this library's pages
  std::vector<size_t> _prefetched;   // decoded for this draw before it was recorded
  uint64_t _pagesGeneration = 0;
  AssetLibrary* _assets = nullptr;
  std::map<int, std::unique_ptr<GlyphAtlas>> _glyphs;
  DrawFrame _frame, _shown;   // being recorded; shown in the target now
  bool _valid = false;        // the target holds _shown's picture
  // The cache: pieces [0, _cut) of _shown drawn over black, when _cut > 0 and _cacheValid.
  SDL_Texture* _cache = nullptr;
  bool _cacheFailed = false, _cacheValid = false;
  size_t _cut = 0;
  uint64_t _cacheUsed = 0;   // the last draw that kept the cache up
  size_t _wantedCut = 0;     // a better cut seen lately, and for how many frames in a row
  int _wantedFor = 0;
  bool _incremental = true;
  bool _holdSlow = false;   // slow motion is held back
  int _heldFor = 0;         // frames in a row that held slow motion back
  // What each drawn object of a frame is and where it lies, in drawing order: a bitmap's art,
  // matrix, opacity, clip and quad corners on the screen; a shape's or text's pieces, by their
  // hashes. Kept only while slow motion is held back.
  struct Move {
    const void* what = nullptr;
    const void* art = nullptr;   // none: a shape or a text
    Matrix m{};
    double alpha = 0;
    float x[4]{}, y[4]{};
    Rect clip{};
    uint64_t hash = 0;
  };
  std::vector<Move> _moves, _movesShown;   // of _frame and _shown
  std::vector<bool> _frozen;               // the bitmaps recorded again as in _shown
  bool _freezing = false;
  void record(Stage& stage);
  void noteDrawn(const DisplayObject& o, size_t before);
  size_t freezeSlowMoves();
  size_t _heldBack = 0;
  bool _intoWindow = false;
  std::vector<SDL_Rect> _lastBoxes;
  // Each uploaded piece's opaque core (OpaqueCore), in raster texels; pieces without one are absent.
  std::unordered_map<const PieceDef*, SDL_Rect> _cores;
  // Each uploaded piece's inked texels (inkBounds), where they leave transparent margins.
  std::unordered_map<const PieceDef*, SDL_Rect> _inks;
  struct Cover {
    size_t piece;
    SDL_Rect rect;
  };
  std::vector<Cover> _covers;   // paint's opaque rectangles within its area
  // The base is laid around at most this many covers, in at most this many rectangles (each one
  // more call to the driver).
  static constexpr size_t MAX_BASE_COVERS = 6, MAX_BASE_PARTS = 12;
  std::vector<SDL_Rect> _baseParts, _baseSplit;
  // A piece is drawn around a later cover that hides at least this many of its pixels, in at most
  // this many parts.
  static constexpr int64_t MIN_HIDDEN_CUT = 1024;
  static constexpr size_t MAX_PIECE_PARTS = 8;
  std::vector<SDL_Rect> _pieceParts, _pieceSplit;
  uint64_t _lastDrawnPixels = 0, _lastPaintedPixels = 0, _painted = 0;
  std::vector<SDL_Vertex> _batchVerts;
  std::vector<int> _batchIndices;
  std::optional<Rect> _clip;
};

}   // namespace rt
