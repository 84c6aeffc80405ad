// ArtDefs: the parsed, immutable form of the built art (its index): pieces and symbol timelines.
// The format is described in docs/art-format.md.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rt {

// The binary index a library was loaded from, for what it reads from it later (coverage masks,
// timelines): its path, and its size then, as a file changed since is not read.
struct IndexFile {
  std::filesystem::path path;
  uint64_t size = 0;
  // Reads `length` bytes at `offset` into `out`: an empty string when done, otherwise why not.
  std::string read(uint64_t offset, uint64_t length, char* out) const;
};

// One art piece: its extent in design units around its registration point, where its raster
// lies in an atlas page, and its coverage mask (1 bit per design unit).
struct PieceDef {
  std::string name;
  double ox = 0, oy = 0, w = 0, h = 0;   // local rectangle (ox, oy, w, h) in design units
  int page = 0;                          // atlas page at the loaded density
  int px = 0, py = 0, pw = 0, ph = 0;    // pixel rectangle in that page
  int maskW = 0, maskH = 0;
  // Row-major, rows padded to bytes, MSB first. A piece of the app's binary index reads it from
  // the file on its first hit test (maskFile set, maskBits empty until then): most pieces are
  // never under a finger.
  mutable std::vector<uint8_t> maskBits;
  mutable std::shared_ptr<const IndexFile> maskFile;
  uint64_t maskOffset = 0, maskLength = 0;   // where the bits lie in maskFile

  bool covered(double localX, double localY) const;
  const std::vector<uint8_t>& mask() const;   // the bits, read from maskFile first if need be
};

enum class Ease { Linear,
                  In,
                  Out,
                  InOut,
                  Hold };

struct KeyDef {
  uint32_t frame = 1;
  double x = 0, y = 0, sx = 1, sy = 1, r = 0, a = 1;
  Ease ease = Ease::Linear;
};

struct ChildDef {
  enum class Kind { Piece,
                    Symbol,
                    Text };
  Kind kind = Kind::Piece;
  std::string name;   // instance name, may be empty
  std::string ref;    // piece or symbol name
  uint32_t from = 1, to = 1;
  std::vector<KeyDef> keys;
  // text children
  std::string text;
  double size = 32;
  uint32_t color = 0x2D3047;
  std::string align = "left";
  double width = 0;
  double height = 0;           // the box's height: the text is made smaller to fit it (0: no limit)
  double minSize = 0;          // the smallest size fitting may go to (0: the field's default floor)
  bool middle = false;         // centred in the box's height instead of from its top
  uint32_t outlineColor = 0;   // drawn round the letters when outlineWidth > 0
  double outlineWidth = 0;
  bool hit = false;   // takes taps (a button's label, so a tap on it counts for the button)

  KeyDef sample(uint32_t frame) const;   // the interpolated transform at a frame
  bool animated() const { return keys.size() > 1; }
};

struct ActionDef {
  enum class Kind { None,
                    Stop,
                    Goto };
  Kind kind = Kind::None;
  uint32_t frame = 0;   // goto target by number (0 when by label)
  std::string label;    // goto target by label
};

struct SymbolDef {
  std::string name;
  uint32_t frames = 1;
  std::map<std::string, uint32_t> labels;
  std::vector<ActionDef> actions;   // index = frame (1..frames); entry 0 unused
  std::vector<ChildDef> children;   // bottom first
};

}   // namespace rt
