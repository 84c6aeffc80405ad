// Picture: a picture made at run time (a clip's frame as it plays, a clip's thumbnail), drawn as
// a texture stretched over its box (0, 0) .. (boxWidth, boxHeight) in its own coordinates.
//
// Its pixels are RGBA rows; every setPixels gives it a new version, and the renderer uploads the
// pixels again only when the version it drew last differs. Hit anywhere in its box.
//
//   auto p = std::make_shared<rt::Picture>();
//   p->setBox(320, 180);
//   p->setPixels(frame.width, frame.height, std::move(frame.rgba));
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/display/DisplayObject.hpp"

namespace rt {

class Picture : public DisplayObject {
 public:
  Picture();

  void setBox(double w, double h) {
    _boxW = w;
    _boxH = h;
  }
  double boxWidth() const { return _boxW; }
  double boxHeight() const { return _boxH; }
  // width x height RGBA pixels (rows top first); a size of 0 or a wrong count leaves it empty.
  void setPixels(int width, int height, std::vector<uint8_t> rgba);
  void clearPixels() { setPixels(0, 0, {}); }

  int pixelWidth() const { return _w; }
  int pixelHeight() const { return _h; }
  const std::vector<uint8_t>& pixels() const { return _rgba; }
  bool empty() const { return _rgba.empty(); }
  uint64_t version() const { return _version; }
  uint64_t serial() const { return _serial; }   // unique per picture for the process

  Rect localBounds() const override { return {0, 0, _boxW, _boxH}; }
  bool hitShape(double localX, double localY) const override;

 private:
  double _boxW = 0, _boxH = 0;
  int _w = 0, _h = 0;
  std::vector<uint8_t> _rgba;
  uint64_t _version = 0;
  uint64_t _serial;
};

using PicturePtr = std::shared_ptr<Picture>;

}   // namespace rt
