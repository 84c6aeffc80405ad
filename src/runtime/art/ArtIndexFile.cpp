/*
 * Turns the art's JSON index into one binary file per density and reads such files back. Writer
 * and Reader handle the raw values; the encode and decode functions above them must name the same
 * fields in the same order and widths, as the format carries no field tags. Decoding checks each
 * count, range and enum number as it goes and throws std::runtime_error at the first bad one. The
 * build step parses, checks references, encodes, decodes the result as a test and only then puts
 * the file in place.
 */
#include "runtime/art/ArtIndexFile.hpp"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "runtime/art/AssetLibrary.hpp"
#include "runtime/storage/FileStore.hpp"

namespace rt {

// Writer::num and Reader::num copy values byte for byte, so a big-endian machine would read every
// number with its bytes reversed.
static_assert(std::endian::native == std::endian::little, "the art index is read and written as it lies in memory");

namespace {

constexpr char MAGIC[8] = {'G', 'D', 'L', 'A', 'R', 'T', 'I', 'X'};

// ---- the byte writer and reader

class Writer {
 public:
  // The type of the argument fixes the width in the file, which is why callers cast enums and ints
  // first; Reader::num must be asked for a type of the same size.
  template <class T>
  void num(T v) {
    char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    _out.append(b, sizeof v);
  }
  void u32(size_t v) { num(static_cast<uint32_t>(v)); }
  // A 4-byte length and then the characters, with no terminator: "ab" takes 6 bytes.
  void str(const std::string& s) {
    u32(s.size());
    _out += s;
  }
  void bytes(const std::vector<uint8_t>& b) {
    u32(b.size());
    _out.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  // Gives the buffer away, so it is the last call on a writer.
  std::string take() { return std::move(_out); }

 private:
  std::string _out;
};

// Reads values in order, each checked as it is read. A refusal names the thing being read:
// `in` sets what that is (a piece, a symbol, a child), so that the many values of a file cost
// no message text unless one is wrong.
class Reader {
 public:
  explicit Reader(std::string_view b) : _b(b) {}
  size_t left() const { return _b.size() - _at; }
  size_t at() const { return _at; }
  void in(const std::string* where) { _where = where; }   // null: the file as a whole
  [[noreturn]] void refuse(const char* what, const std::string& why) const {
    throw std::runtime_error((_where ? *_where + " " : std::string()) + what + why);
  }
  template <class T>
  T num() {
    if (left() < sizeof(T)) throw std::runtime_error("the file ends early");
    T v;
    // Values are packed without alignment, so the bytes are copied out instead of being read
    // through a cast pointer.
    std::memcpy(&v, _b.data() + _at, sizeof v);
    _at += sizeof v;
    return v;
  }
  // A count of things each at least `minBytes` long: more than the rest of the file can hold
  // is a damaged file, not something to allocate.
  uint32_t count(size_t minBytes, const char* what) {
    const uint32_t n = num<uint32_t>();
    // Dividing what is left, rather than multiplying n, cannot overflow. With 100 bytes left and
    // things of at least 13 bytes, a count of 7 passes and 8 is refused.
    if (n > left() / minBytes) refuse(what, ": a count of " + std::to_string(n) + " is more than the file holds");
    return n;
  }
  std::string str(const char* what) {
    const uint32_t n = count(1, what);
    std::string s(_b.substr(_at, n));
    _at += n;
    return s;
  }
  // Passes over a counted run of bytes, giving where it starts.
  size_t skipBytes(const char* what) {
    const uint32_t n = count(1, what);
    const size_t start = _at;
    _at += n;
    return start;
  }
  std::vector<uint8_t> bytes(const char* what) {
    const uint32_t n = count(1, what);
    const auto* p = reinterpret_cast<const uint8_t*>(_b.data()) + _at;
    _at += n;
    return std::vector<uint8_t>(p, p + n);
  }
  // A size or offset in design units: finite and within the largest drawing.
  double units(const char* what) {
    const double d = num<double>();
    // The finite test is needed beside the limit, as a NaN compares false with everything and
    // would pass the second test alone.
    if (!std::isfinite(d) || std::fabs(d) > MAX_DESIGN_UNITS) refuse(what, " is not a number of design units");
    return d;
  }
  // A key's value, a text's size or width: any finite number, as the JSON allows.
  double finite(const char* what) {
    const double d = num<double>();
    if (!std::isfinite(d)) refuse(what, " is not a number");
    return d;
  }
  int32_t within(int32_t lo, int32_t hi, const char* what) {
    const int32_t v = num<int32_t>();
    if (v < lo || v > hi) refuse(what, " is " + std::to_string(v) + ", not from " + std::to_string(lo) + " to " + std::to_string(hi));
    return v;
  }
  uint32_t frame(uint32_t lo, uint32_t hi, const char* what) {
    const uint32_t v = num<uint32_t>();
    if (v < lo || v > hi) refuse(what, " is frame " + std::to_string(v) + ", outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return v;
  }

 private:
  std::string_view _b;
  size_t _at = 0;
  const std::string* _where = nullptr;
};

// The smallest encodings, to bound counts by what is left of the file.
constexpr size_t MIN_PIECE = 4 + 4 * 8 + 5 * 4 + 2 * 4 + 4;
// The name's length, the frame count and three list counts, 20 bytes for a symbol with nothing in
// it. These bounds may lie below the true minimum but never above it, or count would refuse good
// files; a field removed from the format must come off here too.
constexpr size_t MIN_SYMBOL = 4 + 4 + 3 * 4;
constexpr size_t MIN_CHILD = 1 + 4 + 4 + 2 * 4 + 4 + 4 + 8 + 4 + 4 + 8;
constexpr size_t MIN_KEY = 4 + 6 * 8 + 1;

// ---- encoding

void encodePiece(Writer& w, const PieceDef& p) {
  w.str(p.name);
  for (double d : {p.ox, p.oy, p.w, p.h}) w.num(d);
  for (int v : {p.page, p.px, p.py, p.pw, p.ph, p.maskW, p.maskH}) w.num(static_cast<int32_t>(v));
  // Writes maskBits as they stand, without calling mask(): a piece whose bits still wait in
  // maskFile would go out with an empty mask.
  w.bytes(p.maskBits);
}

void encodeSymbol(Writer& w, const SymbolDef& s) {
  w.str(s.name);
  w.u32(s.frames);
  w.u32(s.labels.size());
  for (const auto& [label, frame] : s.labels) {
    w.str(label);
    w.u32(frame);
  }
  // Actions are stored sparsely, each with its frame number, so the ones that do something are
  // counted first to put the count ahead of them.
  size_t actions = 0;
  for (const ActionDef& a : s.actions) actions += a.kind != ActionDef::Kind::None;
  w.u32(actions);
  for (size_t f = 0; f < s.actions.size(); ++f) {
    const ActionDef& a = s.actions[f];
    if (a.kind == ActionDef::Kind::None) continue;
    w.u32(f);
    // Enums go out as their numbers, here and for child kinds and eases below. Reordering the
    // enumerators would change the meaning of files already written.
    w.num(static_cast<uint8_t>(a.kind));
    w.u32(a.frame);
    w.str(a.label);
  }
  w.u32(s.children.size());
  for (const ChildDef& c : s.children) {
    w.num(static_cast<uint8_t>(c.kind));
    w.str(c.name);
    w.str(c.ref);
    w.u32(c.from);
    w.u32(c.to);
    w.u32(c.keys.size());
    for (const KeyDef& k : c.keys) {
      w.u32(k.frame);
      for (double d : {k.x, k.y, k.sx, k.sy, k.r, k.a}) w.num(d);
      w.num(static_cast<uint8_t>(k.ease));
    }
    w.str(c.text);
    w.num(c.size);
    w.num(c.color);
    w.str(c.align);
    w.num(c.width);
    w.num(c.height);
    w.num(c.minSize);
    w.num(static_cast<uint8_t>(c.middle));
    w.num(c.outlineColor);
    w.num(c.outlineWidth);
    w.num(static_cast<uint8_t>(c.hit));
  }
}

// ---- decoding

std::shared_ptr<const PieceDef> decodePiece(Reader& r, size_t pageCount, bool masksLater) {
  // Reads the fields in the order encodePiece writes them. The reader keeps only a pointer to the
  // text given to in, so it is set back to null before the local string goes away.
  auto p = std::make_shared<PieceDef>();
  p->name = r.str("a piece's name");
  const std::string where = "piece " + p->name;
  r.in(&where);
  p->ox = r.units("ox");
  p->oy = r.units("oy");
  p->w = r.units("w");
  p->h = r.units("h");
  if (p->w < 0 || p->h < 0) r.refuse("", "has a negative size");
  // Tested first because the upper bound for page below would otherwise be -1, and the refusal
  // would speak of a range from 0 to -1.
  if (pageCount == 0) r.refuse("", "lies on a page the index does not list");
  p->page = r.within(0, static_cast<int32_t>(pageCount) - 1, "page");
  p->px = r.within(0, MAX_PAGE_SIDE, "x");
  p->py = r.within(0, MAX_PAGE_SIDE, "y");
  // The room left after px and py bounds the size, so the pixel rectangle cannot reach past the
  // largest page.
  p->pw = r.within(0, MAX_PAGE_SIDE - p->px, "w");
  p->ph = r.within(0, MAX_PAGE_SIDE - p->py, "h");
  p->maskW = r.within(0, static_cast<int32_t>(MAX_DESIGN_UNITS), "mask w");
  p->maskH = r.within(0, static_cast<int32_t>(MAX_DESIGN_UNITS), "mask h");
  // The least that covered may index: a mask 10 wide and 3 high needs 2 * 3 = 6 bytes. A longer
  // mask is accepted, a shorter one refused.
  const size_t need = static_cast<size_t>((p->maskW + 7) / 8) * static_cast<size_t>(p->maskH);
  if (masksLater) {
    const size_t start = r.skipBytes("mask");
    // The reader starts after the magic, so its positions are that much short of file offsets.
    // Only the place is noted here; whoever loads the index has to set maskFile, as mask()
    // otherwise returns the empty maskBits.
    p->maskOffset = sizeof MAGIC + start;
    p->maskLength = r.at() - start;
    if (p->maskLength < need) r.refuse("", "has a short coverage mask");
  } else {
    p->maskBits = r.bytes("mask");
    if (p->maskBits.size() < need) r.refuse("", "has a short coverage mask");
  }
  r.in(nullptr);
  return p;
}

void decodeChild(Reader& r, const SymbolDef& s, ChildDef& c) {
  const auto kind = r.num<uint8_t>();
  if (kind > static_cast<uint8_t>(ChildDef::Kind::Text)) r.refuse("", "is of no known kind");
  c.kind = static_cast<ChildDef::Kind>(kind);
  c.name = r.str("name");
  c.ref = r.str("reference");
  c.from = r.frame(1, s.frames, "from");
  // Starting the range at from keeps a child's span from being empty or reversed.
  c.to = r.frame(c.from, s.frames, "to");
  const uint32_t keys = r.count(MIN_KEY, "keys");
  c.keys.reserve(keys);
  for (uint32_t k = keys; k > 0; --k) {
    KeyDef key;
    // Each key must come after the one before, and the first may not precede from. In a child over
    // frames 5 to 10 with keys at 5 and 8, the next may be at 9 or 10. ChildDef::sample relies on
    // this: two keys on one frame could make it divide by zero.
    key.frame = r.frame(c.keys.empty() ? c.from : c.keys.back().frame + 1, c.to, "key");
    key.x = r.finite("key x");
    key.y = r.finite("key y");
    key.sx = r.finite("key sx");
    key.sy = r.finite("key sy");
    key.r = r.finite("key r");
    key.a = r.finite("key a");
    const auto ease = r.num<uint8_t>();
    if (ease > static_cast<uint8_t>(Ease::Hold)) r.refuse("", "has a key of no known ease");
    key.ease = static_cast<Ease>(ease);
    c.keys.push_back(key);
  }
  c.text = r.str("text");
  c.size = r.finite("size");
  c.color = r.num<uint32_t>();
  c.align = r.str("align");
  c.width = r.finite("width");
  c.height = r.finite("height");
  c.minSize = r.finite("min");
  // Any value but 0 counts as true, so flags are not refused like unknown enum numbers.
  c.middle = r.num<uint8_t>() != 0;
  c.outlineColor = r.num<uint32_t>();
  c.outlineWidth = r.finite("outlineWidth");
  c.hit = r.num<uint8_t>() != 0;
}

// Reads one symbol record from the reader's position and leaves the reader just behind it, which
// lets decodeArtIndex measure the record. Frames come first, as they bound every later frame
// number, and labels come before actions, whose targets are looked up among them.
std::shared_ptr<const SymbolDef> decodeSymbol(Reader& r) {
  auto s = std::make_shared<SymbolDef>();
  s->name = r.str("a symbol's name");
  const std::string where = "symbol " + s->name;
  r.in(&where);
  s->frames = r.frame(1, MAX_FRAMES, "frames");
  // One entry more than there are frames, so that a frame number is the index; entry 0 stays
  // empty.
  s->actions.resize(s->frames + 1);
  // A label takes at least 8 bytes, a 4-byte length and a 4-byte frame. A repeated label keeps its
  // last frame.
  for (uint32_t n = r.count(8, "labels"); n > 0; --n) {
    std::string label = r.str("label");
    s->labels[label] = r.frame(1, s->frames, "label");
  }
  // The least action is 4 + 1 + 4 + 4 = 13 bytes: frame, kind, target frame and label length. A
  // second action on the same frame replaces the first.
  for (uint32_t n = r.count(13, "actions"); n > 0; --n) {
    const uint32_t f = r.frame(1, s->frames, "action");
    ActionDef& a = s->actions[f];
    const auto kind = r.num<uint8_t>();
    if (kind != static_cast<uint8_t>(ActionDef::Kind::Stop) && kind != static_cast<uint8_t>(ActionDef::Kind::Goto))
      r.refuse("", "has an action of no known kind on frame " + std::to_string(f));
    a.kind = static_cast<ActionDef::Kind>(kind);
    // 0 is allowed here because a goto by label has no frame number; the test below refuses a goto
    // that has neither.
    a.frame = r.frame(0, s->frames, "action's target");
    a.label = r.str("action's label");
    if (a.kind == ActionDef::Kind::Goto && (a.label.empty() ? a.frame == 0 : s->labels.count(a.label) == 0))
      r.refuse("", "has an action on frame " + std::to_string(f) + " that goes nowhere");
  }
  const uint32_t children = r.count(MIN_CHILD, "children");
  s->children.resize(children);
  for (uint32_t i = 0; i < children; ++i) {
    const std::string child = where + " child " + std::to_string(i);
    r.in(&child);
    decodeChild(r, *s, s->children[i]);
  }
  r.in(nullptr);
  return s;
}

bool writeWhole(const std::filesystem::path& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may fail to reach the disk only at the close, so its result counts too. The
  // close stands left of && so that it also runs after a short write.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}   // namespace

// ---- the index files

FileReadResult readArtFile(const std::filesystem::path& path, std::string& error) {
  FileReadResult file = readRegularFile(path, MAX_ART_INDEX_BYTES);
  if (file.status == FileReadResult::Status::MISSING)
    error = "missing art index " + path.string();
  else if (!file.ok())
    error = "cannot read the art index " + path.string() + ": " + file.error;
  return file;
}

std::string artIndexFileName(int density) { return "atlas@" + std::to_string(density) + "x.index"; }

// Pages go before pieces because decoding checks each piece's page number against their count. Map
// keys are not written: decoding files each piece and symbol under the name inside its record, so
// key and name must agree.
std::string encodeArtIndex(const ArtIndex& index) {
  Writer w;
  for (char c : MAGIC) w.num(c);
  w.u32(ART_INDEX_VERSION);
  w.u32(static_cast<uint32_t>(index.density));
  w.u32(index.pages.size());
  for (const std::string& p : index.pages) w.str(p);
  w.u32(index.pieces.size());
  for (const auto& [name, p] : index.pieces) encodePiece(w, *p);
  w.u32(index.symbols.size());
  for (const auto& [name, s] : index.symbols) encodeSymbol(w, *s);
  return w.take();
}

// Throws on the first fault and returns no partial index. References between symbols and pieces
// are not looked at here; checkArtReferences does that.
ArtIndex decodeArtIndex(std::string_view bytes, bool masksLater) {
  if (bytes.size() < sizeof MAGIC || std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) != 0)
    throw std::runtime_error("not an art index (no GDLARTIX at its start)");
  Reader r(bytes.substr(sizeof MAGIC));
  const auto version = r.num<uint32_t>();
  // The version is settled before anything else is read, as the layout of all that follows depends
  // on it.
  if (version != ART_INDEX_VERSION)
    throw std::runtime_error("the art index is of format version " + std::to_string(version) + "; this build reads version " +
                             std::to_string(ART_INDEX_VERSION));
  ArtIndex index;
  const auto density = r.num<uint32_t>();
  if (density != 1 && density != 2) throw std::runtime_error("the art index is of density " + std::to_string(density));
  index.density = static_cast<int>(density);
  for (uint32_t n = r.count(4, "pages"); n > 0; --n) {
    // A page is a file of the art folder itself, never a path that leads elsewhere.
    std::string file = r.str("a page's file");
    // The explicit length 3 keeps the zero byte in the set of forbidden characters; taken as a
    // plain C string, the literal would end before it.
    if (file.empty() || file == "." || file == ".." || file.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
      throw std::runtime_error("a page's file name is not a name of a file in the art folder");
    index.pages.push_back(std::move(file));
  }
  for (uint32_t n = r.count(MIN_PIECE, "pieces"); n > 0; --n) {
    auto p = decodePiece(r, index.pages.size(), masksLater);
    // Of two pieces with the same name the later one stays.
    index.pieces[p->name] = p;
  }
  for (uint32_t n = r.count(MIN_SYMBOL, "symbols"); n > 0; --n) {
    const size_t start = r.at();
    auto s = decodeSymbol(r);
    // The span is a file offset and a length, covering exactly the bytes decodeArtSymbol takes to
    // read this symbol again by itself.
    index.symbolSpans[s->name] = ArtIndex::Span{sizeof MAGIC + start, r.at() - start};
    index.symbols[s->name] = s;
  }
  if (r.left() != 0) throw std::runtime_error("the file goes on after its last symbol");
  return index;
}

std::shared_ptr<const SymbolDef> decodeArtSymbol(std::string_view bytes) {
  Reader r(bytes);
  auto s = decodeSymbol(r);
  // The bytes must be one whole record: a span that is too short fails in the reader, one that is
  // too long fails here.
  if (r.left() != 0) throw std::runtime_error("symbol " + s->name + " goes on past its end");
  return s;
}

// Checks first that every piece and symbol named by a child exists, then that no symbol contains
// itself, directly or through others. The order matters: the second walk looks symbols up with at,
// which throws for an unknown name.
bool checkArtReferences(const ArtIndex& index, std::string& error) {
  for (const auto& [name, s] : index.symbols) {
    for (const ChildDef& c : s->children) {
      if (c.kind == ChildDef::Kind::Piece && !index.pieces.count(c.ref)) {
        error = "symbol " + name + " uses unknown piece " + c.ref;
        return false;
      }
      if (c.kind == ChildDef::Kind::Symbol && !index.symbols.count(c.ref)) {
        error = "symbol " + name + " uses unknown symbol " + c.ref;
        return false;
      }
    }
  }
  std::set<std::string> done;
  // Walks depth first. path holds the symbols on the way down to n, done those already found free
  // of loops. If A holds B and B holds A, the second visit to A cannot be inserted in path and the
  // walk fails. If A holds C twice, C has moved from path to done by the second visit, which
  // passes at once.
  std::function<bool(const std::string&, std::set<std::string>&)> acyclic = [&](const std::string& n, std::set<std::string>& path) {
    if (done.count(n)) return true;
    if (!path.insert(n).second) return false;
    for (const ChildDef& c : index.symbols.at(n)->children)
      if (c.kind == ChildDef::Kind::Symbol && !acyclic(c.ref, path)) return false;
    path.erase(n);
    done.insert(n);
    return true;
  };
  for (const auto& [name, s] : index.symbols) {
    std::set<std::string> path;
    if (!acyclic(name, path)) {
      error = "symbol " + name + " contains itself";
      return false;
    }
  }
  return true;
}

// Writes one index per density listed under "pages", stopping at the first failure with the reason
// in error. Files of densities finished before that stay in place.
bool writeArtIndexes(const std::filesystem::path& dir, std::string& error) {
  const auto jsonPath = dir / "atlas.json";
  const FileReadResult text = readArtFile(jsonPath, error);
  if (!text.ok()) return false;
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(text.bytes.begin(), text.bytes.end());
  } catch (const std::exception& e) {
    error = "malformed art index " + jsonPath.string() + ": " + e.what();
    return false;
  }
  if (!json.is_object() || !json.contains("version")) {
    error = "the art index " + jsonPath.string() + " has no format version";
    return false;
  }
  if (!json.contains("pages") || !json["pages"].is_object()) {
    error = "the art index " + jsonPath.string() + " lists no pages";
    return false;
  }
  for (const auto& [key, files] : json["pages"].items()) {
    const int density = key == "1" ? 1 : key == "2" ? 2
                                                    : 0;
    if (density == 0) {
      error = "the art index " + jsonPath.string() + " lists pages of an unknown density \"" + key + "\"";
      return false;
    }
    ArtIndex index;
    // Both calls put their own reason in error, and || keeps the references from being checked in
    // an index that did not parse.
    if (!parseArtIndex(json, density, index, error) || !checkArtReferences(index, error)) return false;
    const auto out = dir / artIndexFileName(density);
    // The bytes go to a neighbouring file first and take the final name by a rename within the
    // folder, so a failed write leaves an earlier index as it was.
    const auto partial = dir / (artIndexFileName(density) + ".partial");
    const std::string bytes = encodeArtIndex(index);
    try {
      decodeArtIndex(bytes);   // what the app would refuse fails the build instead
    } catch (const std::exception& e) {
      error = "the art index of density " + key + ": " + e.what();
      return false;
    }
    std::error_code ec;
    if (!writeWhole(partial, bytes)) {
      error = partial.string() + ": cannot write";
      return false;
    }
    std::filesystem::rename(partial, out, ec);
    if (ec) {
      error = out.string() + ": cannot write: " + ec.message();
      return false;
    }
  }
  return true;
}

}   // namespace rt
