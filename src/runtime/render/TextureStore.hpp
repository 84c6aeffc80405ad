// TextureStore: the textures frames draw from, and when they are made and given back.
//
// An atlas page becomes a texture when a piece on it is first drawn (page), and the library's
// decoded pixels go as soon as they are uploaded. When a page is uploaded, each of its pieces
// gets its opaque core (OpaqueCore) and, where its ink leaves the raster's sides clear, its
// inked texels, which the recorder uses to leave out covered pieces and clear margins.
//
// The first draw of a library decodes the pages the tree may show side by side (prefetch); a
// bitmap off the screen whose page has no texture yet asks for its page to be decoded ahead on
// the library's worker (askAhead), and each draw uploads at most one page so decoded
// (uploadAhead), so a screen made off the screen has its pages ready when it slides in.
//
// Residency: a page's texture goes when no draw has used it for PAGE_IDLE_DRAWS draws (about five
// seconds of frames in the window; headless sessions draw only for snapshots), checked every
// PAGE_CHECK_DRAWS draws; so do pixels decoded ahead that no draw uploaded, and the glyph atlas of
// a text size (glyphs) and the texture of a picture no draw has used. Large blocks freed go back to the system at the next check.
// A screen that closes for good lets its pages go (AssetLibrary::letGoPages): their textures go
// at the start of the next draw, before what comes in is uploaded, unless a bitmap of the stage
// may still show them.
#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace rt {

class AssetLibrary;
class Picture;
class RenderDevice;
class Stage;
struct GlyphAtlas;
struct PieceDef;

class TextureStore {
 public:
  static constexpr uint64_t PAGE_IDLE_DRAWS = 300;
  static constexpr uint64_t PAGE_CHECK_DRAWS = 60;

  explicit TextureStore(RenderDevice& device);
  ~TextureStore();
  TextureStore(const TextureStore&) = delete;
  TextureStore& operator=(const TextureStore&) = delete;

  // Counts a new draw (what "used" and "idle" are measured in); returns its number.
  uint64_t beginDraw() { return ++_draws; }
  uint64_t draws() const { return _draws; }
  // Takes the library's pages as they are now; true when they changed since the last draw (a new
  // library or generation): every texture of before is gone, and nothing drawn with them matches.
  bool sync(AssetLibrary& assets);
  AssetLibrary& assets() const { return *_assets; }
  // On the first draw of a library: decodes the pages of the bitmaps that may show side by side.
  void prefetch(const Stage& stage);
  // After the frame is recorded: the pixels prefetched for bitmaps that drew nothing go, but for
  // those asked ahead, which are uploaded soon.
  void releasePrefetched();

  size_t pageCount() const { return _pages.size(); }
  bool failed(size_t page) const { return _failed[page]; }
  bool uploaded(size_t page) const { return _pages[page] != nullptr; }
  // The page's texture, made from the library's pixels when needed (null when it cannot be made);
  // counts as used by this draw.
  SDL_Texture* page(size_t page);
  // A bitmap of this page, which has no texture yet, lies off the screen in this draw.
  void askAhead(size_t page);
  // Makes the texture of at most one page decoded ahead.
  void uploadAhead();
  // A piece's opaque core and its inked texels (in raster texels), known once its page is
  // uploaded; null when it has none (or no clear margins).
  const SDL_Rect* core(const PieceDef* piece) const;
  const SDL_Rect* ink(const PieceDef* piece) const;

  // The texture of a picture made at run time, its pixels uploaded again when they changed; counts
  // as used by this draw. Null when it cannot be made.
  SDL_Texture* picture(const Picture& picture);

  // The glyph atlas of a text size, baked when first asked; null when the font is missing.
  GlyphAtlas* glyphs(int pixelSize);
  size_t glyphAtlases() const { return _glyphs.size(); }

  // Whether this draw is one that checks for idle textures.
  bool checkDue() const { return _draws % PAGE_CHECK_DRAWS == 0; }
  // Gives free heap pages back to the system if large blocks were freed since the last check.
  void giveBackFreed();
  // Takes the pages the library was asked to let go (AssetLibrary::letGoPages) and gives back
  // the textures of those no bitmap of the stage may show; true when something went (the shown
  // frame may then refer to a texture that is gone: the next frame is drawn whole).
  bool dropLetGo(const Stage& stage);
  // Drops what no draw has used for PAGE_IDLE_DRAWS draws; true when something went.
  bool dropIdle();
  // Large blocks were freed (a texture given back): the next check gives the heap back.
  void noteFreed() { _trimDue = true; }

 private:
  RenderDevice& _device;
  std::vector<SDL_Texture*> _pages;   // null until first used
  std::vector<bool> _failed;
  std::vector<uint64_t> _used;   // the draw that last recorded a piece of each page
  // The draw that last found each page wanted by a bitmap off the screen while the page had no
  // texture (0: none): the page is being decoded ahead (AssetLibrary::decodeAhead).
  std::vector<uint64_t> _aheadAsked;
  uint64_t _draws = 0;
  bool _trimDue = false;             // the heap has large blocks freed since the last check
  bool _prefetch = true;             // the next draw is the first with this library's pages
  std::vector<size_t> _prefetched;   // decoded for this draw before it was recorded
  uint64_t _generation = 0;
  AssetLibrary* _assets = nullptr;
  std::map<int, std::unique_ptr<GlyphAtlas>> _glyphs;
  // Each uploaded piece's opaque core (OpaqueCore), in raster texels; pieces without one are absent.
  std::unordered_map<const PieceDef*, SDL_Rect> _cores;
  // The textures of pictures made at run time, by the picture's serial.
  struct PictureTexture {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    uint64_t version = 0;   // the pixels it holds
    uint64_t used = 0;      // the draw that last drew it
  };
  std::unordered_map<uint64_t, PictureTexture> _pictures;
  // Each uploaded piece's inked texels (inkBounds), where they leave transparent margins.
  std::unordered_map<const PieceDef*, SDL_Rect> _inks;
};

}   // namespace rt
