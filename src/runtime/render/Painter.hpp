// Painter: draws a recorded frame's pieces into a target, and keeps the cache of the still pieces
// at the bottom of the frame.
//
// paint draws the pieces of a frame that reach into one box, clipped to it, runs of pieces with
// one texture and one clip in one call to SDL, over what the box holds, over black, or over the
// cache's pixels there. What an opaque piece covers is drawn by nothing under it: pieces wholly
// inside a later piece's cover are left out, the base (black or the cache) is not laid where the
// largest covers lie, and a piece that later covers hide in good part is drawn clipped to the
// parts around them.
//
// The cache: when the pieces at the bottom of the frame keep still while pieces over them move
// (the sky, hills and house under the robot), the bottom ones, up to a cut, are kept drawn in a
// second screen-sized texture. A changed box is then filled by copying the cache's pixels and
// drawing only the pieces above the cut; a change below the cut (a drifting cloud) redraws its
// box in the cache first. The cut is placed where the pieces that moved lately cost least
// (FrameDiff's weighCuts) and moved only when another place stays clearly cheaper for a few
// frames. The cache holds the bottom pieces drawn over black, as a full redraw draws them, so
// copying it gives the same pixels.
#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/render/FrameDiff.hpp"

namespace rt {

class RenderDevice;

class Painter {
 public:
  Painter(RenderDevice& device, int width, int height);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Off: every piece is drawn, covered or not (the reference a full redraw gives).
  void setIncremental(bool on) { _incremental = on; }

  enum class Base { Keep,
                    Black,
                    Cache };
  // Draws pieces [from, to) of `frame` that reach into `area` into `into` (null: the window),
  // clipped to it, over what `area` holds (Keep), over black (Black) or over the cache's pixels
  // there (Cache).
  void paint(const DrawFrame& frame, SDL_Texture* into, const SDL_Rect& area, Base base, size_t from, size_t to);

  // The cut of the shown frame while the cache holds it (0: no cache).
  size_t cachedPieces() const { return _cacheValid ? _cut : 0; }
  // A frame drawn whole: the cache no longer follows the shown frame.
  void forgetCache();
  // Chooses the cut for `frame`, matched against the shown frame (`changes`), and brings the
  // cache up to its pieces below the cut (redrawing the boxes of those that changed); returns the
  // cut (0: no cache this frame). `draw` is the draw's number, for the cache's idleness.
  size_t keepCache(FrameChanges& changes, const DrawFrame& frame, uint64_t draw);
  // The cache's texture goes when no cut has been kept for more than `idleDraws` draws; true
  // when it went.
  bool dropIdleCache(uint64_t draw, uint64_t idleDraws);

  // Pixels filled since beginCounting: fills or copies of the base and every piece's box.
  void beginCounting() { _painted = 0; }
  uint64_t painted() const { return _painted; }

 private:
  size_t chooseCut(const DrawFrame& frame, size_t current);
  bool ensureCache();

  RenderDevice& _device;
  int _width, _height;
  bool _incremental = true;
  // The cache: pieces [0, _cut) of the shown frame drawn over black, when _cut > 0 and _cacheValid.
  SDL_Texture* _cache = nullptr;
  bool _cacheFailed = false, _cacheValid = false;
  size_t _cut = 0;
  uint64_t _cacheUsed = 0;   // the last draw that kept the cache up
  size_t _wantedCut = 0;     // a better cut seen lately, and for how many frames in a row
  int _wantedFor = 0;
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
  uint64_t _painted = 0;
  std::vector<SDL_Vertex> _batchVerts;
  std::vector<int> _batchIndices;
};

}   // namespace rt
