/*
 * Loads the first usable font of a fixed list and measures and wraps text with it. The file's
 * bytes stay in _data for the font's whole life, because stb_truetype keeps a pointer into them
 * and reads them at each query. A null _impl means that no font was found; widths and ascents are
 * then estimates, so layout still returns lines.
 */
#include "runtime/render/Font.hpp"

#include <fstream>
#include <iterator>

#include <stb_truetype.h>

#include "runtime/core/Log.hpp"

namespace rt {

struct Font::Impl {
  stbtt_fontinfo info;
};

namespace {
const char* const FONT_PATHS[] = {
    "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};
}

Font& Font::app() {
  static Font font;
  return font;
}

Font::Font() {
  for (const char* p : FONT_PATHS) {
    std::ifstream in(p, std::ios::binary);
    if (!in) continue;
    _data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    _impl = std::make_shared<Impl>();
    if (stbtt_InitFont(&_impl->info, _data.data(), stbtt_GetFontOffsetForIndex(_data.data(), 0))) {
      _path = p;
      return;
    }
    _data.clear();
  }
  // A failed attempt leaves an Impl behind; the other methods would take it for a loaded font.
  _impl.reset();
  log("Font: no usable font found (install fonts-comfortaa); text will not be drawn");
}

// The lead byte picks the length and each following byte adds six bits: C3 A9 gives (3 << 6) |
// 0x29 = 0xE9. Continuation bytes are not verified, and a byte that starts no complete sequence is
// passed on as its own value.
std::vector<uint32_t> Font::decodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    uint32_t cp = c;
    size_t n = 1;
    if (c >= 0xF0 && i + 3 < s.size()) {
      cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
      n = 4;
    } else if (c >= 0xE0 && i + 2 < s.size()) {
      cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      n = 3;
    } else if (c >= 0xC0 && i + 1 < s.size()) {
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      n = 2;
    }
    out.push_back(cp);
    i += n;
  }
  return out;
}

double Font::ascent(double size) const {
  if (!_impl) return size * 0.8;
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&_impl->info, &asc, &desc, &gap);
  return asc * static_cast<double>(stbtt_ScaleForMappingEmToPixels(&_impl->info, static_cast<float>(size)));
}

bool Font::hasGlyph(uint32_t codepoint) const {
  return _impl && stbtt_FindGlyphIndex(&_impl->info, static_cast<int>(codepoint)) != 0;
}

double Font::advance(const std::string& text, double size) const {
  // Counts bytes, not characters: five bytes at size 20 give 60.
  if (!_impl) return 0.6 * size * static_cast<double>(text.size());
  const double scale = stbtt_ScaleForMappingEmToPixels(&_impl->info, static_cast<float>(size));
  double w = 0;
  const auto cps = decodeUtf8(text);
  for (size_t i = 0; i < cps.size(); ++i) {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&_impl->info, static_cast<int>(cps[i]), &adv, &lsb);
    w += adv * scale;
    // Kerning belongs to a pair, so the last character adds none.
    if (i + 1 < cps.size())
      w += scale * stbtt_GetCodepointKernAdvance(&_impl->info, static_cast<int>(cps[i]), static_cast<int>(cps[i + 1]));
  }
  return w;
}

// Fills lines greedily, measuring the whole candidate line each time so that spaces and kerning
// count. With room for five equal letters, "aa bb cc" becomes "aa bb" and "cc".
std::vector<TextLine> Font::layout(const std::string& text, double size, double maxWidth) const {
  std::vector<TextLine> lines;
  size_t start = 0;
  // With <= an empty text still gives one empty line, and a closing newline gives an empty last
  // one.
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    const std::string para = text.substr(start, nl - start);
    std::string cur;
    size_t pos = 0;
    while (pos <= para.size()) {
      size_t sp = para.find(' ', pos);
      if (sp == std::string::npos) sp = para.size();
      const std::string word = para.substr(pos, sp - pos);
      const std::string tryLine = cur.empty() ? word : cur + " " + word;
      // A word is never split: one wider than maxWidth gets a line to itself, since an empty line
      // takes whatever comes first.
      if (maxWidth > 0 && !cur.empty() && advance(tryLine, size) > maxWidth) {
        lines.push_back({cur, advance(cur, size)});
        cur = word;
      } else {
        cur = tryLine;
      }
      pos = sp + 1;
    }
    lines.push_back({cur, advance(cur, size)});
    start = nl + 1;
  }
  return lines;
}

}   // namespace rt
