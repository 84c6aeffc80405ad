// GlyphAtlas: the glyphs of the app's font baked at one pixel size into one texture (made and kept
// by TextureStore, read by FrameRecorder to lay out text).
#pragma once
#include <SDL.h>
#include <stb_truetype.h>

#include <cstdint>
#include <vector>

namespace rt {

constexpr int GLYPH_ATLAS_SIZE = 1024;
constexpr int GLYPH_FIRST_CHAR = 32;
constexpr int GLYPH_CHAR_COUNT = 224;   // ASCII and Latin-1

struct GlyphAtlas {
  SDL_Texture* texture = nullptr;
  int height = GLYPH_ATLAS_SIZE;   // the texture's rows: GLYPH_ATLAS_SIZE wide, a power of two high
  uint64_t used = 0;               // the draw that last recorded text of this size
  std::vector<stbtt_packedchar> chars = std::vector<stbtt_packedchar>(GLYPH_CHAR_COUNT);
  GlyphAtlas() = default;
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;
  ~GlyphAtlas() {
    if (texture) SDL_DestroyTexture(texture);
  }
};

}   // namespace rt
