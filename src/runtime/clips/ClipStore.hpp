// ClipStore: the child's kept clips, in the folder "clips" of the app's private folder (in the
// page, that folder lives in IndexedDB like the rest of the private folder).
//
// A clip is a file "clip-NNNN.webm" (".mp4" where the browser films only that) that the recorder
// renamed into place once it was whole (it writes "clip-NNNN.webm.part" first, which is never
// listed); its id is the name's stem, "clip-0007", and ids grow, so the lowest is the oldest. A clip
// just filmed is in the folder at once, so nothing filmed is lost if the app stops before the child
// chooses; the child then keeps it (keep) or throws it away (remove). At most MAX_KEPT are kept:
// keep refuses while MAX_KEPT others are there, and the caller offers the oldest for removal;
// nothing is ever removed but by remove or removeAll.
//
// Every kept file is checked before it is listed (the checker; on the desktop ClipReader::check,
// which also gives the thumbnail, its first picture): a damaged or half-written file is left out
// of the list with a log line, left on the disk as it is, and counted in diskUse. A file's check
// is remembered while its size and time stay the same.
//
//   rt::ClipStore store(rt::Runtime::get().storageDir());
//   if (store.keep("clip-0013") == rt::ClipStore::Keep::FULL) offer(store.oldest("clip-0013"));
//   for (const rt::KeptClip& c : store.clips()) ... c.thumbnail ...
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/clips/ClipReader.hpp"

namespace rt {

struct KeptClip {
  std::string id;   // "clip-0007"
  uint32_t number = 0;
  std::filesystem::path file;
  uint64_t bytes = 0;
  uint32_t durationMs = 0;
  ClipFrame thumbnail;   // the first picture, at most THUMB_W x THUMB_H (empty where none is made)
};

class ClipStore {
 public:
  static constexpr size_t MAX_KEPT = 12;
  static constexpr const char* FOLDER = "clips";
  static constexpr int THUMB_W = 240, THUMB_H = 240;

  using Checker = std::function<ClipCheck(const std::filesystem::path&)>;

  // storageDir: the app's private folder. The checker defaults to the platform's own.
  explicit ClipStore(const std::filesystem::path& storageDir, Checker checker = {});

  const std::filesystem::path& dir() const { return _dir; }
  // "clip-NNNN.webm" or ".mp4" (any count of digits, not 0): a clip's file; *number its number.
  static bool isClipName(const std::string& fileName, uint32_t* number = nullptr);
  static std::string clipName(uint32_t number, const std::string& extension = ".webm");

  // The clips that check out, oldest first (the folder is read again).
  const std::vector<KeptClip>& clips();
  const KeptClip* find(const std::string& id);
  // The oldest clip other than `besides` (the one waiting for room).
  std::optional<KeptClip> oldest(const std::string& besides = "");
  bool isFull() { return clips().size() >= MAX_KEPT; }
  // The names left out at the last reading, with why ("clip-000003.webm: it is cut short ...").
  const std::vector<std::string>& skipped() const { return _skipped; }

  enum class Keep { KEPT,
                    FULL,
                    MISSING };
  // The child keeps clip `id`: KEPT while fewer than MAX_KEPT other clips are there; FULL when the
  // oldest must go first (nothing is removed); MISSING when there is no such clip.
  Keep keep(const std::string& id);
  // Removes one clip (kept or just filmed). False when there is none of that id.
  bool remove(const std::string& id);
  // Removes every file of the folder (clips, damaged files, what a recorder left); returns how many.
  size_t removeAll();
  // Bytes of every file in the folder.
  uint64_t diskUse() const;

 private:
  struct Known {
    uint64_t size = 0;
    std::filesystem::file_time_type time;
    ClipCheck check;
  };
  void scan();
  void notifyRemoved();

  std::filesystem::path _dir;
  Checker _checker;
  std::vector<KeptClip> _clips;
  std::vector<std::string> _skipped;
  std::map<std::string, Known> _known;   // checks by file name
};

}   // namespace rt
