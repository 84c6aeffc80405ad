/*
 * Keeps pixel size and bytes in agreement by replacing them together, and tests hits against the
 * box alone.
 */
#include "runtime/display/Picture.hpp"

#include <atomic>

namespace rt {

namespace {
std::atomic<uint64_t> nextSerial{1};
}

Picture::Picture() : _serial(nextSerial.fetch_add(1)) {}

void Picture::setPixels(int width, int height, std::vector<uint8_t> rgba) {
  // The product is taken in size_t, so large sizes do not overflow int.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    _w = _h = 0;
    _rgba.clear();
  } else {
    _w = width;
    _h = height;
    _rgba = std::move(rgba);
  }
  ++_version;
}

bool Picture::hitShape(double localX, double localY) const {
  return localX >= 0 && localY >= 0 && localX < _boxW && localY < _boxH;
}

}   // namespace rt
