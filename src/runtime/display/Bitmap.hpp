// Bitmap: one art piece from the atlas, drawn with its registration point at (0, 0).
// Hit testing reads the piece's coverage mask (made from its shapes rendered opaque), so a
// transparent part of the piece is not hit while a faint fill is.
#pragma once
#include <memory>
#include <string>

#include "runtime/display/DisplayObject.hpp"

namespace rt {

struct PieceDef;

class Bitmap : public DisplayObject {
 public:
  explicit Bitmap(std::shared_ptr<const PieceDef> piece, bool fromArt = true);
  const PieceDef& piece() const { return *_piece; }

  Rect localBounds() const override;
  bool hitShape(double localX, double localY) const override;
  bool isAnonymousArt() const override { return _fromArt && name.empty(); }

 private:
  std::shared_ptr<const PieceDef> _piece;
  bool _fromArt;
};

using BitmapPtr = std::shared_ptr<Bitmap>;

}   // namespace rt
