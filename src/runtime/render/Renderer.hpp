// Renderer: draws the display tree with an SDL_Renderer into a screen-sized target texture.
//
// Both backends use it: the window presents the target letterboxed, headless sessions read it
// back as PNG. Bitmaps, shapes and text become textured or coloured triangles drawn with
// SDL_RenderGeometry, batched while the texture stays the same, so rotation and scale compose
// exactly through each object's affine matrix. A container's clip rectangle becomes SDL's clip
// rectangle (in whole screen pixels, nested clips intersected) while its children draw.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/Geometry.hpp"

namespace rt {

class AssetLibrary;
class DisplayObject;
class Stage;
class Shape;
class Bitmap;
class TextField;

class Renderer {
 public:
  Renderer(SDL_Renderer* renderer, int width, int height);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  bool ok() const { return _target != nullptr; }
  int width() const { return _width; }
  int height() const { return _height; }
  SDL_Texture* target() const { return _target; }
  SDL_Renderer* sdl() const { return _sdl; }

  void draw(Stage& stage, AssetLibrary& assets);      // the whole tree into the target
  // Reads the target back as RGBA rows (for snapshots). Returns false on failure.
  bool readPixels(std::vector<uint8_t>& rgba);
  bool savePng(const std::string& path);
  // Waits until the drawing sent so far has reached the target (reads one pixel back).
  void finish();
  // Copies the target into the window's renderer output (outputW x outputH pixels, from
  // SDL_GetRendererOutputSize), scaled to fit and centred (letterboxed).
  void present(int outputW, int outputH);

 private:
  struct GlyphAtlas;
  void drawObject(DisplayObject& o, const Matrix& parent, double parentAlpha);
  void drawBitmap(const Bitmap& b, const Matrix& m, double alpha);
  void drawShape(const Shape& s, const Matrix& m, double alpha);
  void drawText(const TextField& t, const Matrix& m, double alpha);
  void push(SDL_Texture* tex, const SDL_Vertex* v, int nv, const int* idx, int ni);
  void flush();
  void setClip(const std::optional<Rect>& clip);   // screen pixels; none: the whole target
  void syncPages(AssetLibrary& assets);
  GlyphAtlas* glyphs(int pixelSize);

  SDL_Renderer* _sdl;
  int _width, _height;
  SDL_Texture* _target = nullptr;
  std::vector<SDL_Texture*> _pages;
  uint64_t _pagesGeneration = 0;
  AssetLibrary* _assets = nullptr;
  std::map<int, std::unique_ptr<GlyphAtlas>> _glyphs;
  SDL_Texture* _batchTex = nullptr;
  std::vector<SDL_Vertex> _verts;
  std::vector<int> _indices;
  std::optional<Rect> _clip;
};

}  // namespace rt
