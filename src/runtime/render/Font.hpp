// Font: the app's text font (Comfortaa from Debian's fonts-comfortaa, DejaVu Sans as fallback),
// read once from the system's font folder with stb_truetype. It measures and lays out text;
// the renderer draws the glyphs it bakes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rt {

struct GlyphQuad {
  double x0, y0, x1, y1;   // in text units at the laid-out size
  uint32_t codepoint;
};

struct TextLine {
  std::string text;
  double width = 0;
};

class Font {
 public:
  static Font& app();   // the app's font, loaded on first use
  bool ok() const { return !_data.empty(); }
  const std::string& path() const { return _path; }
  const std::vector<unsigned char>& data() const { return _data; }

  double advance(const std::string& text, double size) const;   // width of one line
  double lineHeight(double size) const { return size * 1.25; }
  double ascent(double size) const;
  bool hasGlyph(uint32_t codepoint) const;   // the font draws this character (not its missing-glyph box)
  // Breaks text into lines: at newlines, and at spaces so no line exceeds maxWidth (0 = no limit).
  std::vector<TextLine> layout(const std::string& text, double size, double maxWidth) const;
  static std::vector<uint32_t> decodeUtf8(const std::string& s);

 private:
  Font();
  std::string _path;
  std::vector<unsigned char> _data;
  struct Impl;
  std::shared_ptr<Impl> _impl;
};

}   // namespace rt
