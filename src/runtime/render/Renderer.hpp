// Renderer: draws the display tree with an SDL_Renderer into a screen-sized target texture.
//
// Both backends use it: the window presents the target letterboxed (or has frames drawn straight
// into its back buffer), headless sessions read it back as PNG. It runs a frame through its
// rooms, each with one job:
//
//   FrameRecorder  the tree as a list of pieces (textured or coloured triangles, clip, the screen
//                  box they can touch, opaque covers, ink margins), and where each bitmap lies
//   FrameDiff      what changed between the frame shown and the frame recorded, and where the
//                  frame is best cut into a cached part and the part drawn over it
//   Painter        the changed boxes drawn from the pieces, over black or the cache it keeps
//   TextureStore   the atlas pages' and glyphs' textures, when they are made and given back,
//                  pages decoded ahead for bitmaps about to show
//   ScreenTarget   the target texture: presented, read back, saved
//   RenderDevice   the SDL renderer and its GL driver's quirks
//
// Drawing only what changed: the recorded frame is matched against the previous frame's, in
// order (FrameDiff): pieces alike in both and in the same order draw the same pixels, so only the
// boxes of the pieces that appeared, vanished or changed are redrawn, each box cleared (or filled
// from the cache) and every piece over it drawn again, clipped to it, into the target, which
// keeps the previous picture. A frame where nothing changed draws nothing at all (draw returns
// false).
//
// Slow motion (setHoldsSlowMotion, the window's and the web page's): each bitmap that moved by at
// most a point (a pixel of the 540 x 960 screen,
// slowShift() pixels of this one) since it was shown is recorded where it was shown, for up to
// SLOW_HOLD_FRAMES frames in a row of its own, so only what else changed is drawn (a blink, a
// bitmap that came or went, leaves the others held); each picture is the tree with every bitmap where it is or
// where it was a few frames ago, never more than a point away.
//
// The result is the picture a full redraw would give, pixel for pixel: the GPU rasterises a
// pixel the same whatever the clip (tests/scenarios/IncrementalDrawTest.cpp).
#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/render/FrameRecorder.hpp"
#include "runtime/render/Painter.hpp"
#include "runtime/render/RenderDevice.hpp"
#include "runtime/render/ScreenTarget.hpp"
#include "runtime/render/TextureStore.hpp"

namespace rt {

class AssetLibrary;
class Stage;

class Renderer {
 public:
  Renderer(SDL_Renderer* renderer, int width, int height);
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // An atlas page's texture, and a text size's glyph atlas, go when no draw has used them for
  // PAGE_IDLE_DRAWS draws, checked every PAGE_CHECK_DRAWS draws (TextureStore); so does the
  // cache's texture when no cut has been kept for as long.
  static constexpr uint64_t PAGE_IDLE_DRAWS = TextureStore::PAGE_IDLE_DRAWS;
  static constexpr uint64_t PAGE_CHECK_DRAWS = TextureStore::PAGE_CHECK_DRAWS;

  bool ok() const { return _ok; }   // the target could be made at start
  int width() const { return _width; }
  int height() const { return _height; }
  // The texture frames are drawn into; none while they go into the window (setDrawsIntoWindow).
  SDL_Texture* target() const { return _target.texture(); }
  SDL_Renderer* sdl() const { return _device.sdl(); }

  // Brings the target up to the tree's picture; false when it already showed it (nothing drawn).
  bool draw(Stage& stage, AssetLibrary& assets);
  // On: each bitmap that moved by at most slowShift() pixels at every corner and faded by at most
  // SLOW_FADE since it was shown is drawn where it was shown, for up to SLOW_HOLD_FRAMES frames in
  // a row, so slow motion (the robot breathing, a cloud drifting) is drawn
  // only when it has moved by a point, a point a step at most (twice a second at least), and
  // anything faster, or anything else that changed, at once. The picture is always the tree's as
  // it is now or was at most SLOW_HOLD_FRAMES frames ago, object by object. For the window: the
  // headless twin draws every frame as it is.
  void setHoldsSlowMotion(bool on);
  // The bitmaps the last draw showed where they were shown before (0 on a frame drawn as it is).
  size_t lastHeldBack() const { return _heldBack; }
  // A point of the screen in pixels: a pixel at SLOW_REFERENCE_WIDTH x SLOW_REFERENCE_HEIGHT and
  // below, more on a larger screen (2.13 at 1536 x 2048), so that slow motion steps alike, as
  // the eye sees it, at every size.
  float slowShift() const { return _slowShift; }
  static constexpr int SLOW_REFERENCE_WIDTH = 540, SLOW_REFERENCE_HEIGHT = 960;
  static constexpr int SLOW_FADE = FrameRecorder::SLOW_FADE;   // levels of opacity, of 255
  static constexpr int SLOW_HOLD_FRAMES = 29;
  // Off: every frame is drawn whole (the reference the incremental drawing is compared with).
  void setIncremental(bool on);
  void invalidate() { _valid = false; }   // the next draw redraws everything
  // Screen pixels redrawn by the last draw that changed something (its boxes' total area).
  uint64_t lastDrawnPixels() const { return _lastDrawnPixels; }
  // Pixels the last draw that changed something filled, over all its boxes and layers: the
  // boxes' fills or copies and every piece's box within them, in the cache and in the target.
  uint64_t lastPaintedPixels() const { return _lastPaintedPixels; }
  // How many of the last frame's pieces are held in the cache (0: no cache in use).
  size_t cachedPieces() const { return _painter.cachedPieces(); }
  size_t glyphAtlases() const { return _store.glyphAtlases(); }   // text sizes with a glyph texture
  // Reads the target back as RGBA rows (for snapshots). Returns false on failure.
  bool readPixels(std::vector<uint8_t>& rgba);
  bool savePng(const std::string& path);
  // Reads back the picture the last draw left where frames go: the target, or the window's back
  // buffer while drawing into it (filming). RGBA rows, width() x height(); false on failure.
  bool readShown(std::vector<uint8_t>& rgba);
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
  // The heap and the textures no draw has used lately (every PAGE_CHECK_DRAWS draws).
  void dropIdle();

  // Declared in the order they are made: each room is made from those above it.
  RenderDevice _device;
  int _width, _height;
  float _slowShift;
  ScreenTarget _target;
  TextureStore _store;
  FrameRecorder _recorder;
  Painter _painter;
  bool _ok = false;
  bool _valid = false;   // the target holds the shown frame's picture
  bool _incremental = true;
  bool _holdSlow = false;   // slow motion is held back
  size_t _heldBack = 0;
  bool _intoWindow = false;
  std::vector<SDL_Rect> _lastBoxes;
  uint64_t _lastDrawnPixels = 0, _lastPaintedPixels = 0;
};

}   // namespace rt
