// TextField: a line or block of text drawn with the app's font at run time.
// The width, when set, wraps words onto further lines; align places each line in that width.
// Text takes no taps unless code turns mouseEnabled on: a label never steals the tap of the
// control it sits on, and a caption is not a target of its own.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/display/DisplayObject.hpp"

namespace rt {

class TextField : public DisplayObject {
 public:
  enum class Align { Left,
                     Center,
                     Right };

  TextField() { mouseEnabled = false; }

  std::string text;
  // The English text this field shows translated (rt::tr), given again on a change of language;
  // empty for a text the code composes and sets itself.
  std::string source;
  double size = 32;            // font size in design units (the em height)
  uint32_t color = 0x2D3047;   // 0xRRGGBB
  Align align = Align::Left;
  double boxWidth = 0;   // 0: no wrapping; the text's own width
  bool bold = true;

  Rect localBounds() const override;   // measured with the app's font
  bool hitShape(double localX, double localY) const override;
};

using TextFieldPtr = std::shared_ptr<TextField>;

}   // namespace rt
