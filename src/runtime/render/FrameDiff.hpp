// FrameDiff: what changed between two recorded frames, and where a frame is best split into a
// cached part below and the part drawn over it each time.
//
// A frame is recorded as a list of pieces in drawing order (texture, clip, triangles, the screen
// box they can touch). Two frames are matched in order: pieces alike in both, in the same order,
// draw the same pixels, so only the boxes of pieces that appeared, vanished or changed need to
// be drawn again. Each matched piece counts the frames it has stayed the same (`stillFor`).
//
// The cut: the Renderer keeps the pieces below the cut drawn in a cache texture (their picture
// over black, the picture a full redraw has once they are drawn), so a changed box on the screen
// is the cache's pixels copied plus only the pieces above the cut. A changed piece below the cut
// costs its box redrawn in the cache as well. `weighCuts` estimates, from the pieces that have
// moved lately, what each cut would cost a frame, in pixels touched.
#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt {

// One recorded piece: a run of triangles with one texture and one clip.
struct DrawPiece {
  SDL_Texture* tex = nullptr;
  SDL_Rect clip{};   // in target pixels (the whole target when nothing clips)
  SDL_Rect box{};    // the target pixels it can touch: its bounds, cut to the clip
  uint32_t v0 = 0, nv = 0, i0 = 0, ni = 0;
  uint64_t hash = 0;
  uint32_t stillFor = 0;   // frames it has been drawn unchanged, in the same place in the order
  SDL_Rect cover{};        // target pixels it paints fully opaque, whatever lies under it (w = 0: none)
  bool opaque = false;     // drawn without blending: every texel it samples is fully opaque
  SDL_Rect hole{};         // target pixels inside its box it leaves alone (w = 0: none)
};

struct DrawFrame {
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;   // relative to the piece's first vertex
  std::vector<DrawPiece> pieces;
  void clear() {
    verts.clear();
    indices.clear();
    pieces.clear();
  }
  // Piece a of this frame draws exactly what piece b of `other` draws.
  bool same(const DrawPiece& a, const DrawFrame& other, const DrawPiece& b) const;
};

struct FrameChanges {
  std::vector<SDL_Rect> screen;   // boxes of every piece that appeared, vanished or changed
  std::vector<SDL_Rect> below;    // those of them that lie below the cut (the cache's part)
  size_t cut = 0;                 // the shown frame's cut, as an index into the new frame
};

// Matches `next` against `shown`, whose pieces [0, shownCut) are the cache's; sets the stillFor
// of next's pieces.
FrameChanges compareFrames(const DrawFrame& shown, size_t shownCut, DrawFrame& next);

// Boxes that overlap, or whose union costs little more than both, become one; more than a
// handful are merged down; the whole screen when they cover most of it anyway.
void mergeBoxes(std::vector<SDL_Rect>& boxes, int width, int height);

// A piece that changed in the last MOVING_FRAMES frames counts as moving.
constexpr uint32_t MOVING_FRAMES = 30;

struct CutWeights {
  size_t best = 0;        // the cheapest cut (the current one when it is as cheap)
  int64_t bestCost = 0;   // estimated pixels a frame, relative to drawing without a cache
  int64_t currentCost = 0;
};
// Weighs every cut of `frame` by the pixels a frame would touch if each moving piece changed:
// a moving piece below the cut costs its box in the cache again; every moving piece above it
// saves the cached pieces under its box.
CutWeights weighCuts(const DrawFrame& frame, size_t current);

}   // namespace rt
