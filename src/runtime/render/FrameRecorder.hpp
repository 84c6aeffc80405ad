// FrameRecorder: turns the display tree into a frame's list of pieces (DrawFrame), the one the
// painter draws and FrameDiff compares with the frame shown.
//
// Bitmaps, shapes, text and pictures made at run time (Picture) become textured or coloured triangles, so rotation and scale compose
// exactly through each object's affine matrix. A container's clip rectangle becomes the clip of
// the pieces under it (in whole screen pixels, nested clips intersected). Pieces wholly off the
// screen or outside their clip are left out.
//
// Margins: a piece's raster is often larger than what is drawn on it (a mouth on a raster the
// size of every mouth, so that they swap in place). When its ink leaves every side of the raster
// clear, its quad is cut to the inked texels and the one texel around them that filtering reads:
// nothing outside changes a pixel, and the edges move only where they cross clear texels.
//
// Covers: a bitmap drawn at full opacity whose piece has an opaque core (TextureStore) records
// the screen rectangle it paints fully opaque; an upright one is recorded as two pieces, the core
// drawn without blending and the band around it blended, which gives the same pixels.
//
// A bitmap off the screen or clipped away whose page has no texture yet asks the store for its
// page ahead (its whole raster is tested, which holds its ink).
//
// Moves (setTracksMoves): where each drawn object lies, so that the bitmaps that moved only a
// little since the shown frame can be recorded again where they were shown (recordHeld).
#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "runtime/display/Geometry.hpp"
#include "runtime/render/FrameDiff.hpp"

namespace rt {

class Bitmap;
class DisplayObject;
class Picture;
class Shape;
class Stage;
class TextField;
class TextureStore;

class FrameRecorder {
 public:
  static constexpr int SLOW_FADE = 4;   // levels of opacity, of 255

  FrameRecorder(TextureStore& store, int width, int height);

  // On: where each object lies is kept with the frame (for freezeSlowMoves).
  void setTracksMoves(bool on) { _tracksMoves = on; }
  // Records the tree as it is into frame().
  void record(Stage& stage);
  // Marks the bitmaps of the frame just recorded that moved (turned, scaled) by at most `shift`
  // pixels at every corner and faded by at most SLOW_FADE since the shown frame, with the same art
  // and clip, and that the shown frame has not held for `maxHeld` frames in a row already;
  // returns how many.
  size_t freezeSlowMoves(float shift, int maxHeld);
  // Records the tree again with the bitmaps freezeSlowMoves marked where they were shown.
  void recordHeld(Stage& stage);
  DrawFrame& frame() { return _frame; }
  const DrawFrame& shown() const { return _shown; }
  // The frame recorded is now the one shown.
  void frameShown();

 private:
  void recordObject(DisplayObject& o, const Matrix& parent, double parentAlpha);
  void recordBitmap(const Bitmap& b, const Matrix& m, double alpha);
  void recordShape(const Shape& s, const Matrix& m, double alpha);
  void recordText(const TextField& t, const Matrix& m, double alpha);
  void recordPicture(const Picture& p, const Matrix& m, double alpha);
  void push(SDL_Texture* tex, const SDL_Vertex* v, int nv, const int* idx, int ni, bool opaque = false);
  SDL_Rect clipOnScreen() const;                                                     // the clip that holds, on the screen
  bool reaches(const SDL_Vertex* v, int nv) const;                                   // push would keep a piece with these vertices
  bool pieceBox(const SDL_Vertex* v, int nv, SDL_Rect& clip, SDL_Rect& box) const;   // nv > 0
  void splitOpaque(const SDL_Vertex (&quad)[4]);
  void setClip(const std::optional<Rect>& clip);   // screen pixels; none: the whole target
  void noteRecorded(const DisplayObject& o, size_t before);

  TextureStore& _store;
  int _width, _height;
  DrawFrame _frame, _shown;   // being recorded; shown now
  std::optional<Rect> _clip;
  bool _tracksMoves = false;
  // What each drawn object of a frame is and where it lies, in drawing order: a bitmap's art,
  // matrix, opacity, clip and quad corners on the screen; a shape's or text's pieces, by their
  // hashes. Kept only while moves are tracked.
  struct Move {
    const void* what = nullptr;
    const void* art = nullptr;   // none: a shape or a text
    Matrix m{};
    double alpha = 0;
    float x[4]{}, y[4]{};
    Rect clip{};
    uint64_t hash = 0;
    int heldFor = 0;   // frames in a row it has been recorded where an earlier frame showed it
  };
  std::vector<Move> _moves, _movesShown;   // of _frame and _shown
  // For each entry of _moves, the entry of _movesShown it is recorded again as (NOT_HELD: none).
  static constexpr size_t NOT_HELD = SIZE_MAX;
  std::vector<size_t> _heldFrom;
  std::unordered_map<const void*, size_t> _shownAt;   // bitmaps of _movesShown by object
  bool _freezing = false;
};

}   // namespace rt
