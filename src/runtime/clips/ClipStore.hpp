// ClipStore: the child's kept clips, in the folder "clips" of the app's private folder (in the
// page, that folder lives in IndexedDB like the rest of the private folder).
//
// A kept clip is a file "clip-NNNNNN.webm" (".mp4" where the browser films only that), NNNNNN its
// id: ids grow, so the lowest is the oldest. A clip just filmed waits under another name in the same
// folder until the child keeps it (keep: renamed into the kept set) or throws it away (discard).
// At most MAX_KEPT are kept: keep refuses when the set is full, and the caller offers the oldest
// for removal; nothing is ever removed but by remove, discard or removeAll.
//
// Every kept file is checked before it is listed (the checker; on the desktop ClipReader::check,
// which also gives the thumbnail, its first picture): a damaged or half-written file is left out
// of the list with a log line, left on the disk as it is, and counted in diskUse. A file's check
// is remembered while its size and time stay the same.
//
//   rt::ClipStore store(rt::Runtime::get().storageDir());
//   if (store.keep(finishedPath) == rt::ClipStore::Keep::FULL) offer(store.oldest());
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
  uint32_t id = 0;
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
  // Where a finished clip waits to be kept (the recorder's file name in the folder).
  static bool isKeptName(const std::string& fileName, uint32_t* id = nullptr);
  static std::string keptName(uint32_t id, const std::string& extension = ".webm");

  // The kept clips that check out, oldest first (the folder is read again).
  const std::vector<KeptClip>& clips();
  const KeptClip* find(uint32_t id);
  std::optional<KeptClip> oldest();
  bool isFull() { return clips().size() >= MAX_KEPT; }
  // The names left out at the last reading, with why ("clip-000003.webm: it is cut short ...").
  const std::vector<std::string>& skipped() const { return _skipped; }

  enum class Keep { KEPT,
                    FULL,
                    FAILED };
  // Moves a finished clip (a file of this folder, or elsewhere: copied) into the kept set under a
  // new id. FULL: the set holds MAX_KEPT already and nothing moved. FAILED: logged, the file stays.
  Keep keep(const std::filesystem::path& finished, uint32_t* id = nullptr);
  // Removes one kept clip. False when there is none of that id.
  bool remove(uint32_t id);
  // Removes a clip that was filmed and not kept.
  bool discard(const std::filesystem::path& finished);
  // Removes every file of the folder (kept, damaged or waiting); returns how many.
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
  uint32_t nextId() const;
  void notifyRemoved();

  std::filesystem::path _dir;
  Checker _checker;
  std::vector<KeptClip> _clips;
  std::vector<std::string> _skipped;
  std::map<std::string, Known> _known;   // checks by file name
};

}   // namespace rt
