// AssetLibrary: the built art of the app (atlas pages, pieces, symbol timelines) and the
// factory of artwork symbols by class name.
//
//   library.load(assetDir / "art", 2);             // density 2 when the fitted scale is above 1
//   ClipPtr intro = library.createSymbol("IntroGraphics");
//
// The timelines of a binary index are checked whole at load and then let go: each is read again
// from the index file when an instance of it is made while no other is alive.
//
// load() reads the binary index of its density (atlas@1x.index or atlas@2x.index, made by the
// build from atlas.json: runtime/art/ArtIndexFile.hpp); loadIndex() takes the JSON form itself.
// Both validate it: a wrong format version, a malformed timeline, a piece outside its page or
// with an absurd size, a missing page or an unknown reference is reported with the name of the
// thing, and they return false.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "runtime/art/ArtDefs.hpp"
#include "runtime/display/Clip.hpp"

namespace rt {

constexpr uint32_t MAX_FRAMES = 100000;       // a timeline of almost half an hour at 60 frames a second
constexpr int MAX_PAGE_SIDE = 16384;          // pixels; the build makes pages of at most 2048
constexpr double MAX_DESIGN_UNITS = 100000;   // the largest offset or size of a piece

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;   // straight alpha, row-major; empty once released after upload
};

struct ArtIndex;

class AssetLibrary {
 public:
  static constexpr int FORMAT_VERSION = 1;   // "version" of the atlas.json this build reads
  // Reads the index and the pages' sizes of one density (1 or 2) from `dir`. Returns false and
  // fills `error` (also logged) when the art is missing or broken.
  bool load(const std::filesystem::path& dir, int density, std::string* error = nullptr);
  // Reads an index in its JSON form, already parsed (tests); pages are not loaded.
  bool loadIndex(const nlohmann::json& index, int density, std::string* error = nullptr);
  bool loaded() const { return _loaded; }
  int density() const { return _density; }

  bool hasSymbol(const std::string& name) const { return _symbols.count(name) != 0; }
  std::vector<std::string> symbolNames() const;   // every symbol of the library, sorted
  // A new instance of a symbol; an unknown name logs and gives null.
  ClipPtr createSymbol(const std::string& name);
  std::shared_ptr<const PieceDef> piece(const std::string& name) const;
  const std::map<std::string, std::shared_ptr<const PieceDef>>& pieces() const { return _pieces; }
  std::shared_ptr<const SymbolDef> symbol(const std::string& name) const;
  DisplayObjectPtr createChild(const ChildDef& def);   // used by clips for timeline children

  // The pages' sizes; their pixels only while pagePixels has them decoded.
  const std::vector<Image>& pages() const { return _pages; }
  uint64_t generation() const { return _generation; }   // changes when pages are (re)loaded
  // Page i with its pixels, decoded from its file when they are not there (first use, or a
  // second renderer after the first released them).
  const Image& pagePixels(size_t i);
  // Decodes the pixels of several pages that are not there yet, side by side where worker
  // threads may run (rt::workerThreads), one after another otherwise: the same pixels either way.
  void decodePages(const std::vector<size_t>& pages);
  // Starts decoding a page that is not there yet on a worker thread of its own (where
  // rt::workerThreads; nothing otherwise), one page after another in the order asked, so that a
  // later pagePixels or decodePages finds its pixels ready, or waits only for what is left of
  // them. A page asked for that has not been started when it is needed is decoded by the caller.
  void decodeAhead(size_t page);
  // Whether a page asked for ahead is decoded and waiting to be taken.
  bool decodedAhead(size_t page);
  // Drops a page's pixels once the renderer holds them as a texture (its size stays; the pieces'
  // coverage masks, which hit testing reads, are kept apart and stay too), or pixels decoded
  // ahead that are no longer wanted.
  void releasePixels(size_t page);
  // A screen that closes for good (the intro, shown once a run) lets go of the pages of the
  // bitmaps in its tree: the renderer gives their textures back at its next draw that does not
  // draw from them, rather than after they have been idle for a while. A page let go that a frame
  // still draws from stays, and one needed again later is decoded again.
  void letGoPages(const DisplayObject& tree);
  // The pages let go since the last call (the renderer takes them at each draw).
  std::vector<size_t> takeLetGo();
  // How many times a page's file has been decoded since the library was made.
  uint64_t pageDecodes() const { return _pageDecodes; }
  // How many times a symbol has been read again from the binary index since it was loaded.
  uint64_t symbolReads() const { return _symbolReads; }

  AssetLibrary();
  ~AssetLibrary();
  AssetLibrary(const AssetLibrary&) = delete;
  AssetLibrary& operator=(const AssetLibrary&) = delete;

 private:
  class AheadDecoder;
  std::unique_ptr<AheadDecoder> _ahead;   // made on the first decodeAhead
  bool takeAhead(size_t page);            // moves the page's pixels decoded ahead into _pages
  bool fail(std::string* error, const std::string& message);
  // Checks the references, then takes the definitions; `source` names the file in a refusal.
  bool adopt(ArtIndex&& index, const std::string& source, std::string* error);
  std::map<std::string, std::shared_ptr<const PieceDef>> _pieces;
  // A symbol of a binary index is held only while something uses it (an instance, a caller of
  // symbol()): the timelines are most of an index, and most of them are not on the screen at a
  // time. When asked for again it is read from its span of the index file. A symbol of a JSON
  // index (tests) is held for good.
  struct SymbolEntry {
    std::shared_ptr<const SymbolDef> held;
    mutable std::weak_ptr<const SymbolDef> inUse;
    uint64_t offset = 0, size = 0;   // its bytes in the index file
  };
  std::shared_ptr<const SymbolDef> readSymbol(const std::string& name, const SymbolEntry& entry) const;
  std::map<std::string, SymbolEntry> _symbols;
  std::shared_ptr<const IndexFile> _indexFile;   // the binary index the symbols are read from
  mutable uint64_t _symbolReads = 0;
  std::vector<Image> _pages;
  std::vector<size_t> _letGo;   // pages let go (letGoPages) not yet taken by the renderer
  std::vector<std::filesystem::path> _pagePaths;
  int _density = 1;
  bool _loaded = false;
  uint64_t _generation = 0;
  uint64_t _pageDecodes = 0;
};

// Parses one timeline object (the format of docs/art-format.md). Throws std::runtime_error
// with a message naming the fault.
SymbolDef parseSymbol(const std::string& name, const nlohmann::json& timeline);
// Parses the JSON index's page list, pieces and symbols of one density (references are checked
// apart: checkArtReferences). False with the fault in `error`.
bool parseArtIndex(const nlohmann::json& index, int density, ArtIndex& out, std::string& error);

}   // namespace rt
