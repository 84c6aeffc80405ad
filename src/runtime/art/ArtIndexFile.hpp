// ArtIndexFile: the atlas index of one density in the compact binary form the app loads.
//
// The art build writes atlas.json, the readable index of both densities (docs/art-format.md).
// The build's next step (tools/artindex, through writeArtIndexes) parses it exactly as the
// runtime's loadIndex does and writes what came out, one file per density
// (atlas@1x.index, atlas@2x.index): pieces with their rasters and masks, timelines with every
// default already applied. Loading one is a walk over bytes with no JSON tree to build, a few
// milliseconds where parsing the JSON took a hundred.
//
//   ArtIndex index = decodeArtIndex(bytes);   // throws std::runtime_error naming the fault
//   auto s = decodeArtSymbol(bytes.substr(index.symbolSpans["Intro"].offset, ...size));
//
// The form, every number little-endian ("str" is a u32 length and that many bytes):
//   "GDLARTIX", u32 format version, u32 density
//   u32 pages    { str file }
//   u32 pieces   { str name, f64 ox oy w h, i32 page x y w h, i32 maskW maskH, u32 n, n mask bytes }
//   u32 symbols  { str name, u32 frames, u32 labels { str label, u32 frame },
//                  u32 actions { u32 frame, u8 kind, u32 target frame, str target label },
//                  u32 children { u8 kind, str name, str ref, u32 from to,
//                                 u32 keys { u32 frame, f64 x y sx sy r a, u8 ease },
//                                 str text, f64 size, u32 color, str align, f64 width } }
// A file is checked as it is read: a count larger than what is left, a value out of its range
// (the same bounds as the JSON's) or a file that ends early is refused, never allocated or
// taken on trust.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/art/ArtDefs.hpp"

namespace rt {

constexpr uint32_t ART_INDEX_VERSION = 2;
constexpr uint64_t MAX_ART_INDEX_BYTES = 256ull << 20;   // an index or atlas.json larger than this is refused

struct FileReadResult;

// One density's index: its page files (relative to the art folder), pieces and symbols.
struct ArtIndex {
  int density = 1;
  std::vector<std::string> pages;
  std::map<std::string, std::shared_ptr<const PieceDef>> pieces;
  std::map<std::string, std::shared_ptr<const SymbolDef>> symbols;
  // Where each symbol lies in the file it was decoded from (decodeArtIndex only): the bytes
  // that decodeArtSymbol reads it from again.
  struct Span {
    uint64_t offset = 0, size = 0;
  };
  std::map<std::string, Span> symbolSpans;
};

// Reads an index file (binary or JSON) whole; when it fails, `error` says why, naming the file.
FileReadResult readArtFile(const std::filesystem::path& path, std::string& error);

// "atlas@1x.index" for density 1, and so on.
std::string artIndexFileName(int density);

std::string encodeArtIndex(const ArtIndex& index);
// masksLater: the pieces' coverage masks are checked but not copied; each piece's maskOffset
// says where its bits lie in `bytes` (the caller sets maskFile to read them from).
ArtIndex decodeArtIndex(std::string_view bytes, bool masksLater = false);
// One symbol from the bytes of its span in an index file, checked as decodeArtIndex checks it
// (its references are not: they were when the whole file was read). Throws naming the fault.
std::shared_ptr<const SymbolDef> decodeArtSymbol(std::string_view bytes);

// Every reference of a symbol resolves, and no symbol contains itself. False with the fault in
// `error` otherwise.
bool checkArtReferences(const ArtIndex& index, std::string& error);

// Reads dir/atlas.json and writes one index file per density it lists pages for, each first to
// a temporary name and then renamed into place. False with the fault in `error` (nothing of a
// density that fails is written).
bool writeArtIndexes(const std::filesystem::path& dir, std::string& error);

}   // namespace rt
