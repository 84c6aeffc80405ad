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
constexpr size_t DIGITS = 6;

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
  if (!c.ok) c.error = "it is neither a WebM nor an MP4 file";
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

bool ClipStore::isKeptName(const std::string& name, uint32_t* id) {
  if (name.size() < 5 + DIGITS + 1 || name.compare(0, 5, PREFIX) != 0) return false;
  const std::string ext = name.substr(5 + DIGITS);
  if (ext != ".webm" && ext != ".mp4") return false;
  uint32_t v = 0;
  for (size_t i = 5; i < 5 + DIGITS; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    v = v * 10 + static_cast<uint32_t>(name[i] - '0');
  }
  if (v == 0) return false;
  if (id) *id = v;
  return true;
}

std::string ClipStore::keptName(uint32_t id, const std::string& extension) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%06u", PREFIX, id);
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
  std::map<std::string, Known> seen;
  for (const auto& entry : fs::directory_iterator(_dir, ec)) {
    const std::string name = entry.path().filename().string();
    uint32_t id = 0;
    if (!isKeptName(name, &id)) continue;
    std::error_code e1, e2;
    if (!entry.is_regular_file(e1)) continue;
    const uint64_t size = entry.file_size(e1);
    const auto time = entry.last_write_time(e2);
    if (e1 || e2) continue;
    auto it = _known.find(name);
    Known k;
    if (it != _known.end() && it->second.size == size && it->second.time == time) {
      k = it->second;
    } else {
      k.size = size;
      k.time = time;
      k.check = _checker(entry.path());
      if (!k.check.ok) log("ClipStore: %s is left out of the list: %s", name.c_str(), k.check.error.c_str());
    }
    if (k.check.ok) {
      KeptClip c;
      c.id = id;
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
  std::sort(_clips.begin(), _clips.end(), [](const KeptClip& a, const KeptClip& b) { return a.id < b.id; });
  std::sort(_skipped.begin(), _skipped.end());
}

const std::vector<KeptClip>& ClipStore::clips() {
  scan();
  return _clips;
}

const KeptClip* ClipStore::find(uint32_t id) {
  for (const KeptClip& c : clips())
    if (c.id == id) return &c;
  return nullptr;
}

std::optional<KeptClip> ClipStore::oldest() {
  const auto& all = clips();
  if (all.empty()) return std::nullopt;
  return all.front();
}

uint32_t ClipStore::nextId() const {
  // Past every kept name on the disk, damaged ones too, so an id is never given twice.
  uint32_t top = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(_dir, ec)) {
    uint32_t id = 0;
    if (isKeptName(entry.path().filename().string(), &id)) top = std::max(top, id);
  }
  return top + 1;
}

ClipStore::Keep ClipStore::keep(const fs::path& finished, uint32_t* idOut) {
  std::error_code ec;
  if (!fs::is_regular_file(finished, ec)) {
    log("ClipStore: cannot keep %s: there is no such file", finished.c_str());
    return Keep::FAILED;
  }
  if (clips().size() >= MAX_KEPT) {
    log("ClipStore: %zu clips are kept already; the oldest must go first", MAX_KEPT);
    return Keep::FULL;
  }
  fs::create_directories(_dir, ec);
  const uint32_t id = nextId();
  const std::string ext = finished.extension() == ".mp4" ? ".mp4" : ".webm";
  const std::string name = keptName(id, ext);
  FileStore store(_dir);
  bool moved = false;
  if (fs::equivalent(finished.parent_path(), _dir, ec)) {
    moved = store.rename(finished.filename().string(), name);
  } else {
    // From another folder: copied whole under a temporary name, then renamed into place.
    const std::string tmp = name + FileStore::TMP_SUFFIX;
    moved = fs::copy_file(finished, _dir / tmp, fs::copy_options::overwrite_existing, ec) && store.rename(tmp, name);
    if (!moved) {
      log("ClipStore: cannot copy %s into the clips: %s", finished.c_str(), ec ? ec.message().c_str() : "rename failed");
      fs::remove(_dir / tmp, ec);
    } else {
      fs::remove(finished, ec);
    }
  }
  if (!moved) return Keep::FAILED;
  log("ClipStore: kept %s", name.c_str());
  if (idOut) *idOut = id;
  return Keep::KEPT;
}

bool ClipStore::remove(uint32_t id) {
  std::error_code ec;
  bool removed = false;
  for (const char* ext : {".webm", ".mp4"}) removed = fs::remove(_dir / keptName(id, ext), ec) || removed;
  if (removed) {
    log("ClipStore: removed clip %u", id);
    notifyRemoved();
  }
  return removed;
}

bool ClipStore::discard(const fs::path& finished) {
  std::error_code ec;
  if (isKeptName(finished.filename().string())) return false;   // a kept clip goes only through remove
  const bool removed = fs::remove(finished, ec);
  if (removed) {
    log("ClipStore: threw away %s", finished.filename().c_str());
    notifyRemoved();
  }
  return removed;
}

size_t ClipStore::removeAll() {
  std::error_code ec;
  size_t n = 0;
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
