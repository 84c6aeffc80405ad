// OpaqueCore: a rectangle of an art piece's raster where every texel is fully opaque, and the
// rectangle outside which every texel is fully transparent.
//
// A piece drawn at full opacity over such a rectangle replaces what lies under it there, so the
// Renderer need not draw what it wholly covers. The rectangle is grown from the raster's centre,
// one row or column at a time on each side while the new row or column is all opaque; it is not
// the largest such rectangle, but it is found in about the time it takes to read it, and it is
// large for the big rounded bodies that cover most.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace rt {

struct Image;

// The opaque rectangle of the raster (x, y, w, h) of `page`, relative to the raster; empty
// (w = 0) when the centre texel is not opaque or the raster is smaller than minSide on a side.
SDL_Rect opaqueCore(const Image& page, int x, int y, int w, int h, int minSide = 16);

// The smallest rectangle of the raster (x, y, w, h) of `page`, relative to the raster, that holds
// every texel with any coverage (alpha above 0); empty (w = 0) when the raster is wholly
// transparent. The whole raster when it lies outside the page or the page has no pixels.
SDL_Rect inkBounds(const Image& page, int x, int y, int w, int h);

}   // namespace rt
