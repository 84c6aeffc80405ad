/*
 * Answers two questions about loaded art: whether a point hits a piece, and how a child stands at
 * a given frame. The hit test fetches a piece's mask bits from the index file the first time it
 * needs them and keeps them in the piece. Sampling finds the two keys around the frame and blends
 * them by the ease of the first.
 */
#include "runtime/art/ArtDefs.hpp"

#include <cmath>
#include <fstream>
#include <string>

#include "runtime/core/Log.hpp"

namespace rt {

bool PieceDef::covered(double localX, double localY) const {
  const double u = localX - ox, v = localY - oy;
  if (u < 0 || v < 0 || u >= w || v >= h) return false;
  // Bit (x, y) covers the design unit square [x, x + 1) x [y, y + 1) from the piece's corner; the
  // last column or row may cover only part of a unit when the piece's size is fractional.
  const int mx = static_cast<int>(u), my = static_cast<int>(v);
  if (mx < 0 || my < 0 || mx >= maskW || my >= maskH) return false;
  // Rows start on whole bytes: with maskW 10 a row takes 2 bytes, so bit (9, 1) is in byte 1 * 2 +
  // 1 = 3, shifted right by 7 - 1 = 6.
  const size_t rowBytes = static_cast<size_t>((maskW + 7) / 8);
  const size_t byte = static_cast<size_t>(my) * rowBytes + static_cast<size_t>(mx / 8);
  const std::vector<uint8_t>& bits = mask();
  if (byte >= bits.size()) return false;
  return (bits[byte] >> (7 - mx % 8)) & 1;
}

std::string IndexFile::read(uint64_t offset, uint64_t length, char* out) const {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "the file cannot be opened";
  in.seekg(0, std::ios::end);
  if (static_cast<uint64_t>(in.tellg()) != size) return "the file has changed since it was loaded";
  in.seekg(static_cast<std::streamoff>(offset));
  if (!in.read(out, static_cast<std::streamsize>(length))) return "the file ends early";
  return {};
}

const std::vector<uint8_t>& PieceDef::mask() const {
  if (!maskFile) return maskBits;
  // Moving maskFile out empties it, so the file is tried once; later calls return maskBits,
  // whether the read worked or not.
  const std::shared_ptr<const IndexFile> file = std::move(maskFile);
  const size_t need = static_cast<size_t>((maskW + 7) / 8) * static_cast<size_t>(maskH);
  maskBits.resize(maskLength);
  const std::string why = file->read(maskOffset, maskLength, reinterpret_cast<char*>(maskBits.data()));
  if (!why.empty()) {
    // Taps still find the piece: by its whole rectangle.
    log("Art: cannot read the coverage mask of piece %s from %s (%s); its whole rectangle is hit", name.c_str(),
        file->path.string().c_str(), why.c_str());
    maskBits.assign(need, 0xFF);
  }
  return maskBits;
}

namespace {
double shape(Ease e, double t) {
  switch (e) {
    case Ease::Linear: return t;
    case Ease::In: return t * t;
    case Ease::Out: return 1 - (1 - t) * (1 - t);
    case Ease::InOut: return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    // A constant 0 keeps lerp on the first key's values until the next key's frame.
    case Ease::Hold: return 0;
  }
  return t;
}
double lerp(double a, double b, double t) { return a + (b - a) * t; }
}   // namespace

KeyDef ChildDef::sample(uint32_t frame) const {
  if (keys.empty()) return KeyDef{};
  if (frame <= keys.front().frame) return keys.front();
  if (frame >= keys.back().frame) return keys.back();
  size_t i = 0;
  while (i + 1 < keys.size() && keys[i + 1].frame <= frame) ++i;
  const KeyDef& k0 = keys[i];
  const KeyDef& k1 = keys[i + 1];
  // With keys in ascending order k0.frame <= frame < k1.frame, so the divisor is above 0; linear
  // keys at 1 and 11 give frame 6 a t of 5 / 10 = 0.5.
  const double t = shape(k0.ease, static_cast<double>(frame - k0.frame) / static_cast<double>(k1.frame - k0.frame));
  KeyDef k = k0;
  k.frame = frame;
  k.x = lerp(k0.x, k1.x, t);
  k.y = lerp(k0.y, k1.y, t);
  k.sx = lerp(k0.sx, k1.sx, t);
  k.sy = lerp(k0.sy, k1.sy, t);
  k.r = lerp(k0.r, k1.r, t);
  k.a = lerp(k0.a, k1.a, t);
  return k;
}

}   // namespace rt
