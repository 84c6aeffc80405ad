// TextField: a line or block of text drawn with the app's font at run time.
// The width, when set, wraps words onto further lines; align places each line in that width.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/display/DisplayObject.hpp"

namespace rt {

class TextField : public DisplayObject {
 public:
  enum class Align { Left, Center, Right };

  std::string text;
  double size = 32;            // font size in design units (the em height)
  uint32_t color = 0x2D3047;   // 0xRRGGBB
  Align align = Align::Left;
  double boxWidth = 0;         // 0: no wrapping; the text's own width
  bool bold = true;

  Rect localBounds() const override;       // measured with the app's font
  bool hitShape(double localX, double localY) const override;
};

using TextFieldPtr = std::shared_ptr<TextField>;

}  // namespace rt
