// TextField: a line or block of text drawn with the app's font at run time.
// The width, when set, wraps words onto further lines; align places each line in that width.
// With a box (boxWidth, and boxHeight when set) the text is fitted to it: wrapped at the width,
// then made smaller, step by step, until its lines fit the box or it reaches minSize; a text that
// still does not fit at minSize overflows (fits() says so, and the every-language check fails on it).
// Text takes no taps unless code turns mouseEnabled on: a label never steals the tap of the
// control it sits on, and a caption is not a target of its own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/display/DisplayObject.hpp"
#include "runtime/render/Font.hpp"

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
  double boxWidth = 0;    // 0: no wrapping; the text's own width
  double boxHeight = 0;   // 0: as many lines as it takes
  double minSize = 0;     // the floor of fitting; 0: 0.6 of size
  bool middle = false;    // centred in boxHeight instead of from the top
  uint32_t outlineColor = 0x2D3047;
  double outlineWidth = 0;   // in design units; 0: no outline
  bool bold = true;

  // The size and lines the text is drawn with (fitted to the box); kept until a field changes.
  struct Fitted {
    double size = 0;
    std::vector<TextLine> lines;
    bool fits = true;   // every line within boxWidth and all of them within boxHeight
    double top = 0;     // the first line's top in local units (middle: centred in the box)
  };
  const Fitted& fitted() const;
  bool fits() const { return fitted().fits; }

  Rect localBounds() const override;                            // measured with the app's font
  bool hitShape(double localX, double localY) const override;   // on a line's own extent

 private:
  mutable Fitted _fit;
  mutable std::string _fitText;
  mutable double _fitKey[5] = {-1, -1, -1, -1, -1};
};

using TextFieldPtr = std::shared_ptr<TextField>;

}   // namespace rt
