// LocalStorage: loads the save file at start-up and writes it back on every change.
//
// The one instance of a run (rt::perRun) holds the record `saveFile`; everyone who reads or changes a stored value
// does so on that record, and whoever changes it calls writeFile() right after. On disk, in the
// app's private storage directory, the record is two AMF 3 objects: "TalkingGadgel.obj" holds
// the best score, the rosette and the members the app does not know, and
// "TalkingGadgelRecording.obj" the soundboard recording with its length. writeFile() rewrites
// the recording's file only when the recording or its length changed, so a disk with room for
// the small file but not the recording still keeps every other value (the recording that could
// not be written stays in memory and is tried again at the next write); and since the length
// is stored only with its recording, a stop whose recording is not stored yet leaves no length
// on disk. A file of an older version holds the recording in "TalkingGadgel.obj": it is read
// from there, and the first write moves it into its own file before the main file drops it.
//
//   LocalStorage::getInstance().loadFile();                 // once, during start-up
//   LocalStorage::getInstance().saveFile.hideRosette = true;
//   LocalStorage::getInstance().writeFile();
//
// The child's recording must survive anything: writes are atomic (a failed write leaves the
// previous file and logs why), and a file that exists but cannot be read as an AMF 3 object is
// kept beside it before a default record replaces it: the first as
// "TalkingGadgel.obj.unreadable", the next ones as ".unreadable.2", ".unreadable.3" and on, up to
// MAX_UNREADABLE; beyond that the oldest is dropped and the others move down one name. A copy is
// first written (or, for a file too large to read, renamed) to ".unreadable.new" and then moved
// into its slot, so a run that stops in between loses nothing: the next start places it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/model/datastore/SaveFile.hpp"
#include "runtime/storage/FileStore.hpp"

namespace rt {
struct PerRunAccess;
}

class LocalStorage {
 public:
  static constexpr const char* FILE_NAME = "TalkingGadgel.obj";
  static constexpr const char* RECORDING_FILE_NAME = "TalkingGadgelRecording.obj";
  static constexpr const char* UNREADABLE_SUFFIX = ".unreadable";
  static constexpr const char* STAGED_SUFFIX = ".unreadable.new";
  static constexpr int MAX_UNREADABLE = 5;   // damaged files kept; each is at most MAX_FILE_BYTES
  // A real save file is under 2 MB; anything far larger is not read into memory.
  static constexpr uint64_t MAX_FILE_BYTES = 64ull << 20;

  static LocalStorage& getInstance();

  SaveFile saveFile;

  // Reads the file into saveFile; a missing file makes a default record and writes it.
  void loadFile();
  // Writes saveFile to the file, whole and atomically; on failure the previous file stays.
  void writeFile();

  // Deletes the damaged files kept beside the save file (they may hold an older recording).
  // True when none is left.
  bool deleteKeptCopies();

  // The file operations used (tests make single steps fail); the default is the real calls.
  void setFileOps(rt::FileOps& ops) { _ops = &ops; }

  // The name of the k-th kept damaged file (1 = the oldest): ".unreadable", ".unreadable.2", ...
  static std::string unreadableName(int slot);

 private:
  friend struct rt::PerRunAccess;   // one per run: rt::perRun
  LocalStorage() = default;
  LocalStorage(const LocalStorage&) = delete;
  LocalStorage& operator=(const LocalStorage&) = delete;

  rt::FileStore store() const;
  // The main file into saveFile; true when it must be written (missing, replaced, or holding
  // the recording as an older version wrote it).
  bool loadSettings(rt::FileStore& files);
  // The recording's file over what loadSettings found.
  void loadRecording(rt::FileStore& files);
  std::optional<std::string> placeStaged(rt::FileStore& files);
  // Returns whether a default record replaced the file (and must be written).
  bool keepUnreadable(const rt::FileStore& store, const std::vector<uint8_t>& bytes, const std::string& why);

  rt::FileOps* _ops = &rt::FileOps::system();
  // What the recording's file holds (a print of the recording and its length); none when not
  // known, so the next write writes it.
  std::optional<uint64_t> _recordingOnDisk;
  // The main file on disk still holds the recording (an older version's file): it is written
  // with it until the recording's own file holds it.
  bool _recordingInMain = false;
};
