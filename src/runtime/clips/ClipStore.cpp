/*
 * Lists, checks and deletes numbered clip files in one folder, with the folder itself as the only
 * lasting record. A listing goes through scan, which reads the folder again, takes each file's
 * verdict from _known or from the checker, and rebuilds _clips and _skipped. find, oldest and keep
 * work on that fresh list, at the cost of a folder reading per call. Because scan refills _clips,
 * references and pointers handed out earlier do not survive the next listing. Deletions tell the
 * file store, while keeping a clip writes nothing.
 */
#include "runtime/clips/ClipStore.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "runtime/core/Log.hpp"
#include "runtime/storage/FileStore.hpp"

namespace rt {

namespace fs = std::filesystem;

namespace {

constexpr const char* PREFIX = "clip-";
// Nine digits reach 999,999,999 at most, which fits a uint32_t, so isClipName can add digits up
// without overflow.
constexpr size_t MAX_DIGITS = 9;
#ifdef __EMSCRIPTEN__
constexpr bool WEB = true;
#else
constexpr bool WEB = false;
#endif

#ifdef __EMSCRIPTEN__
// The page has no decoder of its own here: a kept file must at least begin as a WebM (EBML) or an
// MP4 ("ftyp") file does; the page's video element plays it and tells a damaged one.
ClipCheck headerCheck(const fs::path& path) {
  ClipCheck c;
  std::ifstream in(path, std::ios::binary);
  char head[12] = {0};
  in.read(head, sizeof head);
  const bool webm = in.gcount() >= 4 && static_cast<unsigned char>(head[0]) == 0x1A &&
                    static_cast<unsigned char>(head[1]) == 0x45 && static_cast<unsigned char>(head[2]) == 0xDF &&
                    static_cast<unsigned char>(head[3]) == 0xA3;
  const bool mp4 = in.gcount() >= 8 && std::string(head + 4, 4) == "ftyp";
  c.ok = webm || mp4;
  if (!c.ok) {
    c.error = "it is neither a WebM nor an MP4 file";
    return c;
  }
  // The first picture the page wrote beside it: "GTHM", width and height (16 bits, little-endian), RGBA.
  std::ifstream t(fs::path(path.string() + ".thumb"), std::ios::binary);
  unsigned char th[8] = {0};
  if (t.read(reinterpret_cast<char*>(th), 8) && th[0] == 'G' && th[1] == 'T' && th[2] == 'H' && th[3] == 'M') {
    const int w = th[4] | (th[5] << 8), h = th[6] | (th[7] << 8);
    // The sizes come from the file, so they are bounded before the buffer is sized: at most 1024 x
    // 1024 x 4 bytes, about 4 MB. A bad or short thumbnail leaves first empty and the clip still
    // ok.
    if (w > 0 && h > 0 && w <= 1024 && h <= 1024) {
      c.first.rgba.resize(static_cast<size_t>(w) * h * 4);
      if (t.read(reinterpret_cast<char*>(c.first.rgba.data()), static_cast<std::streamsize>(c.first.rgba.size()))) {
        c.first.width = w;
        c.first.height = h;
      } else {
        c.first.rgba.clear();
      }
    }
  }
  return c;
}
#endif

}   // namespace

ClipStore::ClipStore(const fs::path& storageDir, Checker checker)
    : _dir(storageDir / FOLDER), _checker(std::move(checker)) {
  if (!_checker) {
#ifdef __EMSCRIPTEN__
    _checker = headerCheck;
#else
    _checker = [](const fs::path& p) { return ClipReader::check(p, THUMB_W, THUMB_H); };
#endif
  }
}

// For "clip-0007.webm" the dot is at 9, so characters 5 to 8 are the digits and the number is 7.
// "clip-7.webm" is also number 7, though its id differs. *number is written only on success.
bool ClipStore::isClipName(const std::string& name, uint32_t* number) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.compare(0, 5, PREFIX) != 0 || dot <= 5 || dot - 5 > MAX_DIGITS) return false;
  const std::string ext = name.substr(dot);
  if (ext != ".webm" && ext != ".mp4") return false;
  uint32_t v = 0;
  for (size_t i = 5; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    v = v * 10 + static_cast<uint32_t>(name[i] - '0');
  }
  if (v == 0) return false;
  if (number) *number = v;
  return true;
}

std::string ClipStore::clipName(uint32_t number, const std::string& extension) {
  char buf[32];
  // Four digits are a minimum: 7 gives clip-0007 and 12345 gives clip-12345.
  std::snprintf(buf, sizeof buf, "%s%04u", PREFIX, number);
  return buf + extension;
}

void ClipStore::scan() {
  _clips.clear();
  _skipped.clear();
  std::error_code ec;
  if (!fs::is_directory(_dir, ec)) {
    _known.clear();
    return;
  }
  // Built afresh and swapped in at the end, so checks of files that have gone are forgotten.
  std::map<std::string, Known> seen;
  for (const auto& entry : fs::directory_iterator(_dir, ec)) {
    const std::string name = entry.path().filename().string();
    uint32_t number = 0;
    if (!isClipName(name, &number)) continue;
    std::error_code e1, e2;
    if (!entry.is_regular_file(e1)) continue;
    const uint64_t size = entry.file_size(e1);
    const auto time = entry.last_write_time(e2);
    if (e1 || e2) continue;
    auto it = _known.find(name);
    Known k;
    // (In the page the first picture may come after the clip: a check without one is made again.)
    const bool again = it != _known.end() && it->second.check.ok && it->second.check.first.rgba.empty() && WEB;
    if (it != _known.end() && it->second.size == size && it->second.time == time && !again) {
      k = it->second;
    } else {
      k.size = size;
      k.time = time;
      k.check = _checker(entry.path());
      // Logged only on a fresh check, so a damaged file does not fill the log at each listing.
      if (!k.check.ok) log("ClipStore: %s is left out of the list: %s", name.c_str(), k.check.error.c_str());
    }
    if (k.check.ok) {
      KeptClip c;
      c.id = entry.path().stem().string();
      c.number = number;
      c.file = entry.path();
      c.bytes = size;
      c.durationMs = k.check.durationMs;
      c.thumbnail = k.check.first;
      _clips.push_back(std::move(c));
    } else {
      _skipped.push_back(name + ": " + k.check.error);
    }
    seen[name] = std::move(k);
  }
  _known = std::move(seen);
  // Folder order is unspecified; oldest relies on this order to take the first match.
  std::sort(_clips.begin(), _clips.end(), [](const KeptClip& a, const KeptClip& b) { return a.number < b.number; });
  std::sort(_skipped.begin(), _skipped.end());
}

const std::vector<KeptClip>& ClipStore::clips() {
  scan();
  return _clips;
}

const KeptClip* ClipStore::find(const std::string& id) {
  for (const KeptClip& c : clips())
    if (c.id == id) return &c;
  return nullptr;
}

std::optional<KeptClip> ClipStore::oldest(const std::string& besides) {
  for (const KeptClip& c : clips())
    if (c.id != besides) return c;
  return std::nullopt;
}

ClipStore::Keep ClipStore::keep(const std::string& id) {
  const auto& all = clips();
  bool found = false;
  for (const KeptClip& c : all) found = found || c.id == id;
  if (!found) {
    log("ClipStore: cannot keep %s: there is no such clip", id.c_str());
    return Keep::MISSING;
  }
  // The clip itself is in the list, hence the minus one, and found guarantees at least one entry,
  // so the unsigned size cannot wrap. With 13 listed there are 12 others and the answer is FULL;
  // with 12 listed it is KEPT.
  if (all.size() - 1 >= MAX_KEPT) {
    log("ClipStore: %zu clips are kept already; the oldest must go before %s is kept", all.size() - 1, id.c_str());
    return Keep::FULL;
  }
  log("ClipStore: kept %s", id.c_str());
  return Keep::KEPT;
}

bool ClipStore::remove(const std::string& id) {
  uint32_t number = 0;
  // The id becomes part of a path below, so anything but the clip form is refused before a file is
  // touched.
  if (!isClipName(id + ".webm", &number)) return false;
  std::error_code ec;
  bool removed = false;
  for (const char* ext : {".webm", ".mp4"}) {
    // fs::remove stands first so that it runs for both extensions even after one has succeeded.
    removed = fs::remove(_dir / (id + ext), ec) || removed;
    fs::remove(_dir / (id + ext + ".thumb"), ec);   // the page's first picture of it
  }
  if (removed) {
    log("ClipStore: removed %s", id.c_str());
    notifyRemoved();
  }
  return removed;
}

size_t ClipStore::removeAll() {
  std::error_code ec;
  size_t n = 0;
  // The paths are gathered first because deleting entries while the iterator walks the folder
  // leaves open what it still returns.
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(_dir, ec)) files.push_back(entry.path());
  for (const fs::path& p : files) n += fs::remove_all(p, ec) > 0 ? 1 : 0;
  _known.clear();
  _clips.clear();
  _skipped.clear();
  log("ClipStore: removed every clip (%zu files)", n);
  if (n) notifyRemoved();
  return n;
}

uint64_t ClipStore::diskUse() const {
  std::error_code ec;
  uint64_t total = 0;
  for (const auto& entry : fs::directory_iterator(_dir, ec)) {
    std::error_code e;
    if (entry.is_regular_file(e)) total += entry.file_size(e);
  }
  return total;
}

void ClipStore::notifyRemoved() {
  // The page copies the private folder to lasting storage when told of a change, removals included.
  notifyFileWritten(_dir);
}

}   // namespace rt
