// GlyphAtlas: the glyphs of the app's font baked at one pixel size into one texture (made and kept
// by TextureStore, read by FrameRecorder to lay out text).
#pragma once
#include <SDL.h>
#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace rt {

constexpr int GLYPH_ATLAS_SIZE = 1024;

// The characters baked, in order: ASCII and Latin-1 (German, French, Spanish, Dutch), the letters
// of Latin Extended-A that Czech and Polish write, and the typographic dashes, quotes and the ellipsis.
// Only these: a larger set would not fit the atlas at a big title's size.
inline constexpr auto GLYPH_CODEPOINTS = [] {
  constexpr uint16_t extra[] = {0x0104, 0x0105, 0x0106, 0x0107, 0x010C, 0x010D, 0x010E, 0x010F, 0x0118, 0x0119, 0x011A,
                                0x011B, 0x0141, 0x0142, 0x0143, 0x0144, 0x0147, 0x0148, 0x0152, 0x0153, 0x0158, 0x0159,
                                0x015A, 0x015B, 0x0160, 0x0161, 0x0164, 0x0165, 0x016E, 0x016F, 0x0178, 0x0179, 0x017A,
                                0x017B, 0x017C, 0x017D, 0x017E, 0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D,
                                0x201E, 0x2026};
  std::array<uint16_t, 95 + 96 + std::size(extra)> cps{};
  size_t n = 0;
  for (uint16_t c = 0x20; c <= 0x7E; ++c) cps[n++] = c;
  for (uint16_t c = 0xA0; c <= 0xFF; ++c) cps[n++] = c;
  for (uint16_t c : extra) cps[n++] = c;
  return cps;
}();
constexpr int GLYPH_CHAR_COUNT = static_cast<int>(GLYPH_CODEPOINTS.size());

// The atlas index of a character, or -1 when it is not baked (drawn as '?').
inline int glyphIndex(uint32_t cp) {
  const auto it = std::lower_bound(GLYPH_CODEPOINTS.begin(), GLYPH_CODEPOINTS.end(), cp);
  return it != GLYPH_CODEPOINTS.end() && *it == cp ? static_cast<int>(it - GLYPH_CODEPOINTS.begin()) : -1;
}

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
