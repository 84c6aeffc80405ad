/*
 * Turns an art index, binary or JSON, into piece and symbol definitions and hands out atlas pixels
 * and display objects made from them. Both load paths end in adopt, which checks references before
 * it takes the definitions; load then measures the pages and checks the pieces against them.
 * Pixels arrive later, through pagePixels or decodePages, which first ask the background decoder
 * for what it has finished. createSymbol and createChild build the display tree, and a symbol
 * taken from a binary index is read again from its file once its last user has gone.
 */
#include "runtime/art/AssetLibrary.hpp"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "runtime/art/ArtIndexFile.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Threads.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/text/Language.hpp"
#include "runtime/storage/FileStore.hpp"

namespace rt {

using nlohmann::json;

namespace {

// ---- reading the index's values

std::vector<uint8_t> decodeBase64(const std::string& s) {
  // Gathers six bits a character and gives out a byte as soon as eight are there. For "TWFu", T is
  // 19 and W is 22, so acc is 19 * 64 + 22 = 1238 with 12 bits held; shifting out the 4 spare bits
  // gives 77, the letter M. Bits already used stay in acc and are cut off by the cast to a byte.
  // Characters outside the alphabet, such as line breaks, are skipped, and '=' ends the data.
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> out;
  out.reserve(s.size() * 3 / 4);
  uint32_t acc = 0;
  int bits = 0;
  for (char ch : s) {
    if (ch == '=') break;
    const size_t v = alphabet.find(ch);
    if (v == std::string::npos) continue;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  return out;
}

Ease parseEase(const std::string& s, const std::string& where) {
  if (s == "linear") return Ease::Linear;
  if (s == "in") return Ease::In;
  if (s == "out") return Ease::Out;
  if (s == "inout") return Ease::InOut;
  if (s == "hold") return Ease::Hold;
  throw std::runtime_error(where + ": unknown ease \"" + s + "\"");
}

// Accepts JSON integers only, so 3.0 is refused as well as "3". Frames count from 1, and the upper
// limit bounds the actions table that parseSymbol sizes from the frame count.
uint32_t frameNumber(const json& v, const std::string& where) {
  if (!v.is_number_integer() || v.get<int64_t>() < 1 || v.get<int64_t>() > MAX_FRAMES)
    throw std::runtime_error(where + ": not a frame number (1 to " + std::to_string(MAX_FRAMES) + ")");
  return static_cast<uint32_t>(v.get<int64_t>());
}

// An integer field of the index within lo..hi; anything else names the field and its owner.
int boundedInt(const json& o, const char* key, int lo, int hi, const std::string& where) {
  const json& v = o.at(key);
  if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi)
    throw std::runtime_error(where + ": \"" + key + "\" is not a whole number from " + std::to_string(lo) + " to " +
                             std::to_string(hi));
  return static_cast<int>(v.get<int64_t>());
}

// A size or offset in design units: finite and within the largest drawing the art can hold.
double designUnits(const json& o, const char* key, const std::string& where) {
  const json& v = o.at(key);
  // A value that is not a number becomes NAN, so the one finiteness test below refuses it together
  // with numbers out of range.
  const double d = v.is_number() ? v.get<double>() : NAN;
  if (!std::isfinite(d) || std::fabs(d) > MAX_DESIGN_UNITS)
    throw std::runtime_error(where + ": \"" + key + "\" is not a number of design units (at most " +
                             std::to_string(static_cast<int>(MAX_DESIGN_UNITS)) + ")");
  return d;
}

// The fallback stands in for an absent key only; a key that is there with another type, null
// included, is an error.
double num(const json& o, const char* key, double fallback, const std::string& where) {
  if (!o.contains(key)) return fallback;
  if (!o[key].is_number()) throw std::runtime_error(where + ": \"" + key + "\" is not a number");
  return o[key].get<double>();
}

}   // namespace

// ---- symbols and the index

SymbolDef parseSymbol(const std::string& name, const json& t) {
  // The order of the sections matters: the frame count comes first because labels, actions and
  // child spans are checked against it, and labels come before actions because a goto by name is
  // looked up among them. Every fault is thrown with the symbol's name, and parseArtIndex turns it
  // into a false return.
  const std::string where = "symbol " + name;
  if (!t.is_object()) throw std::runtime_error(where + ": timeline is not an object");
  SymbolDef s;
  s.name = name;
  s.frames = frameNumber(t.value("frames", json(1)), where + " frames");
  // One slot more than there are frames, so that a frame number indexes its action directly: 40
  // frames give slots 0 to 40, and slot 0 is never filled here.
  s.actions.resize(s.frames + 1);
  if (t.contains("labels")) {
    if (!t["labels"].is_object()) throw std::runtime_error(where + ": labels is not an object");
    for (auto& [label, f] : t["labels"].items()) {
      const uint32_t frame = frameNumber(f, where + " label " + label);
      if (frame > s.frames) throw std::runtime_error(where + ": label " + label + " is past the last frame");
      s.labels[label] = frame;
    }
  }
  if (t.contains("actions")) {
    if (!t["actions"].is_object()) throw std::runtime_error(where + ": actions is not an object");
    for (auto& [key, a] : t["actions"].items()) {
      uint32_t frame = 0;
      try {
        frame = static_cast<uint32_t>(std::stoul(key));
      } catch (...) {
        throw std::runtime_error(where + ": action key \"" + key + "\" is not a frame number");
      }
      if (frame < 1 || frame > s.frames) throw std::runtime_error(where + ": action on frame " + key + " is outside the timeline");
      // The slot exists because the frame was checked just above; frames without an action keep
      // the default ActionDef.
      ActionDef& ad = s.actions[frame];
      if (a.is_string() && a.get<std::string>() == "stop") {
        ad.kind = ActionDef::Kind::Stop;
      } else if (a.is_object() && a.contains("gotoAndPlay")) {
        ad.kind = ActionDef::Kind::Goto;
        const json& target = a["gotoAndPlay"];
        if (target.is_string()) {
          // A target given by name is kept as a label and not turned into its frame; a numeric
          // target fills ad.frame instead.
          ad.label = target.get<std::string>();
          if (!s.labels.count(ad.label))
            throw std::runtime_error(where + ": action on frame " + key + " goes to unknown label " + ad.label);
        } else {
          ad.frame = frameNumber(target, where + " action on frame " + key);
          if (ad.frame > s.frames) throw std::runtime_error(where + ": action on frame " + key + " goes past the last frame");
        }
      } else {
        throw std::runtime_error(where + ": action on frame " + key + " is neither \"stop\" nor {\"gotoAndPlay\": ...}");
      }
    }
  }
  if (t.contains("children")) {
    if (!t["children"].is_array()) throw std::runtime_error(where + ": children is not an array");
    int index = 0;
    for (const json& c : t["children"]) {
      const std::string cw = where + " child " + std::to_string(index++);
      if (!c.is_object()) throw std::runtime_error(cw + ": not an object");
      ChildDef cd;
      cd.name = c.value("name", std::string());
      // The first of "piece", "symbol" and "text" that is present decides the kind. Whether a
      // referenced piece or symbol exists is not known yet, since its definition may still be
      // unread; checkArtReferences settles that for the whole index.
      if (c.contains("piece")) {
        cd.kind = ChildDef::Kind::Piece;
        cd.ref = c["piece"].get<std::string>();
      } else if (c.contains("symbol")) {
        cd.kind = ChildDef::Kind::Symbol;
        cd.ref = c["symbol"].get<std::string>();
      } else if (c.contains("text")) {
        cd.kind = ChildDef::Kind::Text;
        cd.text = c["text"].get<std::string>();
        cd.size = num(c, "size", 32, cw);
        cd.width = num(c, "width", 0, cw);
        cd.align = c.value("align", std::string("left"));
        // Reads a hexadecimal colour with or without its '#': "#2D3047" becomes 0x2D3047. Text
        // that does not start as a hexadecimal number makes stoul throw, which refuses the index.
        auto colour = [&c](const char* key, const char* fallback) {
          const std::string col = c.value(key, std::string(fallback));
          return static_cast<uint32_t>(std::stoul(col.size() > 1 && col[0] == '#' ? col.substr(1) : col, nullptr, 16));
        };
        cd.color = colour("color", "#2D3047");
        cd.height = num(c, "height", 0, cw);
        cd.minSize = num(c, "min", 0, cw);
        cd.middle = c.value("valign", std::string("top")) == "middle";
        cd.outlineColor = colour("outline", "#2D3047");
        cd.outlineWidth = num(c, "outlineWidth", 0, cw);
        cd.hit = c.value("hit", false);
      } else {
        throw std::runtime_error(cw + ": needs \"piece\", \"symbol\" or \"text\"");
      }
      // A child without a span lives through the whole timeline. In a symbol of 40 frames, "from"
      // 10 alone gives 10..40.
      cd.from = c.contains("from") ? frameNumber(c["from"], cw + " from") : 1;
      cd.to = c.contains("to") ? frameNumber(c["to"], cw + " to") : s.frames;
      if (cd.from > cd.to || cd.to > s.frames) throw std::runtime_error(cw + ": span " + std::to_string(cd.from) + ".." + std::to_string(cd.to) + " is outside 1.." + std::to_string(s.frames));
      // Holds the key before the one being read, and the KeyDef defaults ahead of the first, so a
      // key needs to state only what changes. Keys {frame 1, x 10} and {frame 5, y 3} leave the
      // second with x 10 and y 3.
      KeyDef prev;
      if (c.contains("keys")) {
        if (!c["keys"].is_array()) throw std::runtime_error(cw + ": keys is not an array");
        for (const json& k : c["keys"]) {
          KeyDef kd = prev;
          // The ease is not carried over as the other values are: a key that names none is linear,
          // even after one that was "hold".
          kd.ease = Ease::Linear;
          // A key without a frame falls on the first frame of the span. Only the first key can
          // leave it out, because the check below wants each frame to be greater than the last.
          kd.frame = frameNumber(k.value("frame", json(cd.from)), cw + " key frame");
          if (kd.frame < cd.from || kd.frame > cd.to) throw std::runtime_error(cw + ": key on frame " + std::to_string(kd.frame) + " is outside its span");
          if (!cd.keys.empty() && kd.frame <= cd.keys.back().frame) throw std::runtime_error(cw + ": key frames must increase");
          kd.x = num(k, "x", prev.x, cw);
          kd.y = num(k, "y", prev.y, cw);
          kd.sx = num(k, "sx", prev.sx, cw);
          kd.sy = num(k, "sy", prev.sy, cw);
          kd.r = num(k, "r", prev.r, cw);
          kd.a = num(k, "a", prev.a, cw);
          if (k.contains("ease")) kd.ease = parseEase(k["ease"].get<std::string>(), cw);
          cd.keys.push_back(kd);
          prev = kd;
        }
      }
      s.children.push_back(std::move(cd));
    }
  }
  return s;
}

// Returns false in every case so that a caller can log, report and leave in one return statement;
// `error` may be null.
bool AssetLibrary::fail(std::string* error, const std::string& message) {
  log("Art: %s", message.c_str());
  if (error) *error = message;
  return false;
}

bool parseArtIndex(const json& index, int density, ArtIndex& out, std::string& error) {
  auto bad = [&error](std::string message) {
    error = std::move(message);
    return false;
  };
  // Starts from an empty index whatever the caller passed in. After a false return `out` may hold
  // the pages and pieces read up to the fault, so it is to be used only on success.
  out = ArtIndex{};
  out.density = density;
  try {
    if (!index.is_object() || !index.contains("pieces") || !index.contains("symbols"))
      return bad("the art index has no pieces or symbols");
    const std::string d = std::to_string(density);
    // An index without a "version" is accepted; one that has it must match exactly.
    if (index.contains("version") && index["version"] != AssetLibrary::FORMAT_VERSION)
      return bad("the art index is of format version " + index["version"].dump() + "; this build reads version " +
                 std::to_string(AssetLibrary::FORMAT_VERSION));
    const bool listed = index.contains("pages") && index["pages"].is_object() && index["pages"].contains(d) &&
                        index["pages"][d].is_array();
    if (listed)
      for (const json& file : index["pages"][d]) out.pages.push_back(file.get<std::string>());
    // An index without its page list (tests) is checked against the pages by load().
    const int pageCount = listed ? static_cast<int>(out.pages.size()) : MAX_PAGE_SIDE;
    for (auto& [name, p] : index["pieces"].items()) {
      const std::string where = "piece " + name;
      auto def = std::make_shared<PieceDef>();
      def->name = name;
      def->ox = designUnits(p, "ox", where);
      def->oy = designUnits(p, "oy", where);
      def->w = designUnits(p, "w", where);
      def->h = designUnits(p, "h", where);
      if (def->w < 0 || def->h < 0) return bad(where + " has a negative size");
      if (p.contains(d)) {
        const json& r = p[d];
        // With three pages listed the range is 0 to 2. The max keeps the upper bound from falling
        // below the lower one when the list is empty.
        def->page = boundedInt(r, "page", 0, std::max(0, pageCount - 1), where);
        def->px = boundedInt(r, "x", 0, MAX_PAGE_SIDE, where);
        def->py = boundedInt(r, "y", 0, MAX_PAGE_SIDE, where);
        // The width may reach only as far as the largest page allows: at x 16000 it is at most
        // 384. The sum of the two therefore stays within MAX_PAGE_SIDE, and the height is bounded
        // in the same way.
        def->pw = boundedInt(r, "w", 0, MAX_PAGE_SIDE - def->px, where);
        def->ph = boundedInt(r, "h", 0, MAX_PAGE_SIDE - def->py, where);
      } else {
        return bad("piece " + name + " has no raster at density " + d);
      }
      if (p.contains("mask")) {
        def->maskW = boundedInt(p["mask"], "w", 0, static_cast<int>(MAX_DESIGN_UNITS), where + " mask");
        def->maskH = boundedInt(p["mask"], "h", 0, static_cast<int>(MAX_DESIGN_UNITS), where + " mask");
        def->maskBits = decodeBase64(p["mask"].at("bits").get<std::string>());
        // Each mask row starts on a new byte, so its width is rounded up to whole bytes: a mask 10
        // wide and 4 high needs 2 * 4 = 8 bytes. More bytes than needed are accepted; fewer would
        // let a lookup run past the end.
        const size_t need = static_cast<size_t>((def->maskW + 7) / 8) * static_cast<size_t>(def->maskH);
        if (def->maskBits.size() < need) return bad("piece " + name + " has a short coverage mask");
      }
      out.pieces[name] = def;
    }
    for (auto& [name, t] : index["symbols"].items()) {
      try {
        out.symbols[name] = std::make_shared<SymbolDef>(parseSymbol(name, t));
      } catch (const std::bad_alloc&) {
        // The outer handler would catch bad_alloc too, but its message would not say which symbol
        // asked for the memory.
        throw std::runtime_error("symbol " + name + ": too large to hold in memory");
      }
    }
  } catch (const std::exception& e) {
    return bad(std::string("malformed art index: ") + e.what());
  }
  return true;
}

bool AssetLibrary::adopt(ArtIndex&& index, const std::string& source, std::string* error) {
  std::string why;
  // Checked before anything is moved, so a refused index leaves the library's maps as they were on
  // entry.
  if (!checkArtReferences(index, why)) return fail(error, source.empty() ? why : "the art index " + source + ": " + why);
  _pieces = std::move(index.pieces);
  _symbols.clear();
  for (auto& [name, def] : index.symbols) {
    SymbolEntry& e = _symbols[name];
    const auto span = index.symbolSpans.find(name);
    // A definition with a span in a file is not taken over: only its offset and size are kept, and
    // the definition itself goes when the caller's index does. One without a span could not be
    // read again, so it is held.
    if (span == index.symbolSpans.end()) {
      e.held = std::move(def);
    } else {
      e.offset = span->second.offset;
      e.size = span->second.size;
    }
  }
  _loaded = true;
  return true;
}

bool AssetLibrary::loadIndex(const json& index, int density, std::string* error) {
  _ahead.reset();
  _loaded = false;
  _pieces.clear();
  _symbols.clear();
  _density = density;
  ArtIndex parsed;
  std::string why;
  if (!parseArtIndex(index, density, parsed, why)) return fail(error, why);
  return adopt(std::move(parsed), "", error);
}

namespace {

// ---- pages and their decoding ahead

// Decodes one page file into straight-alpha RGBA. False when it is missing or unreadable.
bool decodePage(const std::filesystem::path& path, Image& img) {
  int comp = 0;
  // The 4 asks for four channels whatever the file has, which is why the copy below is width *
  // height * 4 bytes long. The buffer belongs to stb_image and has to go back through
  // stbi_image_free.
  unsigned char* px = stbi_load(path.string().c_str(), &img.width, &img.height, &comp, 4);
  if (!px) return false;
  img.rgba.assign(px, px + static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4);
  stbi_image_free(px);
  return true;
}

}   // namespace

// The worker of decodeAhead: one thread, a queue of pages, and the pixels it decoded until they
// are taken. A page still in the queue when it is wanted is handed back to the caller to decode
// (waiting behind other pages would take longer); one being decoded is waited for.
class AssetLibrary::AheadDecoder {
 public:
  ~AheadDecoder() {
    {
      // The flag is set under the mutex so that the worker cannot miss it between testing its
      // condition and going to sleep. The join comes after the lock is released, because run needs
      // the mutex to finish; a decode under way is waited for.
      std::lock_guard<std::mutex> lock(_m);
      _stop = true;
      _queue.clear();
    }
    _cv.notify_all();
    if (_thread.joinable()) _thread.join();
  }
  void request(size_t page, const std::filesystem::path& path) {
    std::lock_guard<std::mutex> lock(_m);
    // A page that is queued, being decoded or finished is not queued twice. A page that could not
    // be read also counts as finished until take removes its entry.
    if (_busy == page || _done.count(page) || std::any_of(_queue.begin(), _queue.end(), [&](const auto& q) { return q.first == page; }))
      return;
    _queue.emplace_back(page, path);
    // The thread starts with the first request. It cannot look at the queue before this function
    // returns, since run begins by taking the same mutex.
    if (!_thread.joinable()) _thread = std::thread([this] { run(); });
    // One condition variable serves both the worker waiting for pages and take waiting for a
    // decode, so all waiters are woken and each tests its own condition.
    _cv.notify_all();
  }
  bool ready(size_t page) {
    std::lock_guard<std::mutex> lock(_m);
    return _done.count(page) != 0;
  }
  // The page's pixels when they were decoded here (waiting for a decode under way); false when
  // it was never asked for, was still waiting its turn (taken off the queue) or could not be read.
  bool take(size_t page, Image& out) {
    std::unique_lock<std::mutex> lock(_m);
    auto q = std::find_if(_queue.begin(), _queue.end(), [&](const auto& e) { return e.first == page; });
    if (q != _queue.end()) {
      _queue.erase(q);
      return false;
    }
    // Waiting gives up the mutex, which the worker needs to store its result. If the page is not
    // being decoded, this passes at once.
    _cv.wait(lock, [&] { return _busy != page; });
    auto d = _done.find(page);
    if (d == _done.end()) return false;
    const bool ok = !d->second.rgba.empty();
    if (ok) {
      out.width = d->second.width;
      out.height = d->second.height;
      out.rgba = std::move(d->second.rgba);
    }
    // The entry goes even when the read failed, so the page can be asked for again. `out` is left
    // untouched in that case.
    _done.erase(d);
    return ok;
  }
  // Takes the pixels into an Image that dies here. Like take, it waits if the page is being
  // decoded at that moment.
  void drop(size_t page) {
    Image unused;
    take(page, unused);
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(_m);
    for (;;) {
      _cv.wait(lock, [&] { return _stop || !_queue.empty(); });
      if (_stop) return;
      auto [page, path] = std::move(_queue.front());
      _queue.pop_front();
      // Set under the same lock that took the page off the queue, so take and request never see
      // the page as neither queued nor busy while it is in work.
      _busy = page;
      // The decode runs without the mutex; otherwise request, ready and take would block for as
      // long as it lasts.
      lock.unlock();
      Image img;
      if (!decodePage(path, img)) img.rgba.clear();
      lock.lock();
      _done[page] = std::move(img);   // empty pixels: the file could not be read
      // SIZE_MAX means that no page is being decoded. It is set under the same lock as the result
      // above, so a take woken by this finds the entry already there.
      _busy = SIZE_MAX;
      _cv.notify_all();
    }
  }
  // Guards the queue, the finished pages, the busy page and the stop flag, which both threads use.
  std::mutex _m;
  std::condition_variable _cv;
  std::deque<std::pair<size_t, std::filesystem::path>> _queue;
  std::map<size_t, Image> _done;
  size_t _busy = SIZE_MAX;
  bool _stop = false;
  std::thread _thread;
};

// Defined here rather than in the header because the unique_ptr member needs the complete
// AheadDecoder to destroy it.
AssetLibrary::AssetLibrary() = default;
AssetLibrary::~AssetLibrary() = default;

void AssetLibrary::decodeAhead(size_t page) {
  // Asking for a page that does not exist or already has its pixels does nothing, so callers need
  // not check first.
  if (page >= _pages.size() || page >= _pagePaths.size() || !_pages[page].rgba.empty() || !workerThreads()) return;
  if (!_ahead) _ahead = std::make_unique<AheadDecoder>();
  _ahead->request(page, _pagePaths[page]);
}

bool AssetLibrary::decodedAhead(size_t page) { return _ahead && _ahead->ready(page); }

bool AssetLibrary::takeAhead(size_t page) {
  if (!_ahead || page >= _pages.size()) return false;
  Image& img = _pages[page];
  if (!_ahead->take(page, img)) return false;
  // Counted when the pixels are taken, not by the worker, so the counter is touched only on the
  // calling side and needs no lock.
  ++_pageDecodes;
  return true;
}

// ---- loading

bool AssetLibrary::load(const std::filesystem::path& dir, int density, std::string* error) {
  _ahead.reset();   // pixels decoded ahead belong to the pages of before
  _loaded = false;
  _pieces.clear();
  _symbols.clear();
  _pages.clear();
  _pagePaths.clear();
  _density = density;
  const auto indexPath = dir / artIndexFileName(density);
  std::string why;
  FileReadResult file = readArtFile(indexPath, why);
  if (!file.ok()) return fail(error, why);
  ArtIndex index;
  try {
    // The true leaves the masks in the file: each piece gets only the offset of its bits, and so
    // needs the maskFile set below before it can be hit-tested.
    index = decodeArtIndex(std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()), true);
  } catch (const std::exception& e) {
    return fail(error, "malformed art index " + indexPath.string() + ": " + e.what());
  }
  // Swapping with an empty vector gives the memory back, which clear() would not do. The decoded
  // index refers to the file by offsets, so the bytes are no longer needed.
  std::vector<uint8_t>().swap(file.bytes);
  _indexFile = std::make_shared<const IndexFile>(IndexFile{indexPath, file.size});
  // The masks stay in the file until a hit test needs one.
  for (const auto& [name, p] : index.pieces) p->maskFile = _indexFile;
  if (index.density != density)
    return fail(error, "the art index " + indexPath.string() + " is of density " + std::to_string(index.density));
  for (const std::string& page : index.pages) _pagePaths.push_back(dir / page);
  if (!adopt(std::move(index), indexPath.string(), error)) return false;
  // adopt has just marked the library as loaded; that is taken back until the pages have been
  // found and the pieces checked against them.
  _loaded = false;
  // Only the pages' sizes are read now; their pixels are decoded when the renderer first needs
  // the page, so art that is never shown (screens not opened) costs neither time nor memory.
  _pages.resize(_pagePaths.size());
  for (size_t i = 0; i < _pagePaths.size(); ++i) {
    int comp = 0;
    if (!stbi_info(_pagePaths[i].string().c_str(), &_pages[i].width, &_pages[i].height, &comp)) {
      _pages.clear();
      return fail(error, "missing or unreadable atlas page " + _pagePaths[i].string());
    }
  }
  for (const auto& [name, p] : _pieces) {
    if (p->page < 0 || static_cast<size_t>(p->page) >= _pages.size()) return fail(error, "piece " + name + " lies on a missing page");
    const Image& page = _pages[static_cast<size_t>(p->page)];
    // Compared with the page's real size, which the index does not hold. On a page 2048 wide, a
    // piece at x 2000 fits with a width of 48 and is refused with 49.
    if (p->px + p->pw > page.width || p->py + p->ph > page.height)
      return fail(error, "piece " + name + " lies outside its page " + std::to_string(p->page));
  }
  // Raised only once everything has passed, so a refused load does not announce new pages.
  ++_generation;
  _loaded = true;
  return true;
}

// ---- page pixels

const Image& AssetLibrary::pagePixels(size_t i) {
  Image& img = _pages.at(i);
  // takeAhead comes last because it has an effect: it moves finished pixels in, or takes a page
  // still waiting off the queue so that it is not decoded twice. If the file cannot be read, the
  // image comes back with empty pixels and the next call tries again.
  if (img.rgba.empty() && i < _pagePaths.size() && !takeAhead(i)) {
    ++_pageDecodes;
    if (!decodePage(_pagePaths[i], img)) log("Art: cannot read atlas page %s again", _pagePaths[i].string().c_str());
  }
  return img;
}

void AssetLibrary::decodePages(const std::vector<size_t>& pages) {
  std::vector<size_t> todo;
  // Keeps the pages that still have to be decoded here, each once: [3, 5, 3] becomes [3, 5]. The
  // duplicates must go, or two threads would write into the same Image.
  for (size_t i : pages)
    if (i < _pages.size() && i < _pagePaths.size() && _pages[i].rgba.empty() && !takeAhead(i) &&
        std::find(todo.begin(), todo.end(), i) == todo.end())
      todo.push_back(i);
  // A single page gains nothing from a thread, and pagePixels does its own counting and logging.
  if (todo.size() < 2 || !workerThreads()) {
    for (size_t i : todo) pagePixels(i);
    return;
  }
  // Each thread fills an Image of its own; the list of pages does not change meanwhile.
  std::vector<char> ok(todo.size(), 0);
  // Each worker writes only its own ok[k]. The elements are char because vector<bool> packs its
  // values into shared words, where writes to neighbours would race.
  std::vector<std::thread> workers;
  for (size_t k = 1; k < todo.size(); ++k)
    workers.emplace_back([&, k] { ok[k] = decodePage(_pagePaths[todo[k]], _pages[todo[k]]); });
  // The calling thread decodes the first page itself, so three pages need two extra threads.
  ok[0] = decodePage(_pagePaths[todo[0]], _pages[todo[0]]);
  for (std::thread& t : workers) t.join();
  // Counting and logging wait until every worker has been joined, so they happen on one thread.
  for (size_t k = 0; k < todo.size(); ++k) {
    ++_pageDecodes;
    if (!ok[k]) log("Art: cannot read atlas page %s again", _pagePaths[todo[k]].string().c_str());
  }
}

// The swap frees the memory and leaves the width and height in place. Dropping the page from the
// background decoder may wait for a decode of it that is under way.
void AssetLibrary::releasePixels(size_t i) {
  if (i < _pages.size()) std::vector<uint8_t>().swap(_pages[i].rgba);
  if (_ahead) _ahead->drop(i);
}

namespace {
void collectBitmapPages(const DisplayObject& o, std::vector<size_t>& pages) {
  if (const auto* b = dynamic_cast<const Bitmap*>(&o)) {
    // A negative page is skipped before the cast, which would turn it into a huge index.
    if (b->piece().page >= 0) pages.push_back(static_cast<size_t>(b->piece().page));
  } else if (const auto* c = dynamic_cast<const Container*>(&o)) {
    for (const auto& child : c->children()) collectBitmapPages(*child, pages);
  }
}
}   // namespace

void AssetLibrary::letGoPages(const DisplayObject& tree) {
  // Adds to what earlier calls left, so several trees can be let go between two draws. The sort is
  // needed because unique removes only neighbours: [4, 1, 4] becomes [1, 4].
  collectBitmapPages(tree, _letGo);
  std::sort(_letGo.begin(), _letGo.end());
  _letGo.erase(std::unique(_letGo.begin(), _letGo.end()), _letGo.end());
}

std::vector<size_t> AssetLibrary::takeLetGo() { return std::exchange(_letGo, {}); }

// ---- symbols and their display objects

ClipPtr AssetLibrary::createSymbol(const std::string& name) {
  if (!hasSymbol(name)) {
    log("Art: unknown symbol \"%s\"", name.c_str());
    return nullptr;
  }
  // Null here means the name is known but its definition could not be read again; readSymbol has
  // logged why.
  auto def = symbol(name);
  return def ? std::make_shared<Clip>(std::move(def), this) : nullptr;
}

std::shared_ptr<const PieceDef> AssetLibrary::piece(const std::string& name) const {
  auto it = _pieces.find(name);
  return it == _pieces.end() ? nullptr : it->second;
}

std::shared_ptr<const SymbolDef> AssetLibrary::symbol(const std::string& name) const {
  auto it = _symbols.find(name);
  if (it == _symbols.end()) return nullptr;
  const SymbolEntry& e = it->second;
  if (e.held) return e.held;
  // While any user still holds the definition the same object is shared, and the file is not
  // touched.
  if (auto def = e.inUse.lock()) return def;
  auto def = readSymbol(name, e);
  // The weak pointer does not keep the definition alive; the returned one does. After a failed
  // read it is empty, so the next call reads again.
  e.inUse = def;
  return def;
}

std::shared_ptr<const SymbolDef> AssetLibrary::readSymbol(const std::string& name, const SymbolEntry& entry) const {
  // Counts attempts, so a read that fails is included.
  ++_symbolReads;
  auto fault = [&](const std::string& why) -> std::shared_ptr<const SymbolDef> {
    log("Art: cannot read symbol %s again from %s: %s", name.c_str(), _indexFile->path.string().c_str(), why.c_str());
    return nullptr;
  };
  std::string bytes(entry.size, '\0');
  // An empty string from read means success.
  if (std::string why = _indexFile->read(entry.offset, entry.size, bytes.data()); !why.empty()) return fault(why);
  try {
    auto def = decodeArtSymbol(bytes);
    // The offsets date from the load. If the file has changed since, the span may decode well and
    // yet hold a different symbol, which the name reveals.
    if (def->name != name) return fault("another symbol lies where it was");
    return def;
  } catch (const std::exception& e) {
    return fault(e.what());
  }
}

std::vector<std::string> AssetLibrary::symbolNames() const {
  std::vector<std::string> names;
  names.reserve(_symbols.size());
  for (const auto& [name, entry] : _symbols) names.push_back(name);
  return names;
}

DisplayObjectPtr AssetLibrary::createChild(const ChildDef& def) {
  switch (def.kind) {
    case ChildDef::Kind::Piece: {
      auto p = piece(def.ref);
      if (!p) return nullptr;
      return std::make_shared<Bitmap>(p);
    }
    case ChildDef::Kind::Symbol:
      // Symbols can nest, but checkArtReferences has refused any that contains itself, so the
      // nesting ends.
      return createSymbol(def.ref);
    case ChildDef::Kind::Text: {
      auto t = std::make_shared<TextField>();
      // The text as written in the art is kept beside its translation, which is what `text` holds.
      t->source = def.text;
      t->text = tr(def.text);
      t->size = def.size;
      t->color = def.color;
      t->boxWidth = def.width;
      t->boxHeight = def.height;
      // Zero means that the art gave no minimum, and the field then keeps its own default.
      if (def.minSize > 0) t->minSize = def.minSize;
      t->middle = def.middle;
      t->outlineColor = def.outlineColor;
      t->outlineWidth = def.outlineWidth;
      t->mouseEnabled = def.hit;
      t->align = def.align == "center" ? TextField::Align::Center : def.align == "right" ? TextField::Align::Right
                                                                                         : TextField::Align::Left;
      return t;
    }
  }
  return nullptr;
}

}   // namespace rt
