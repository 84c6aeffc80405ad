// LocalStorage: loads the save file at start-up and writes it back whole on every change.
//
// The one instance holds the record `saveFile`; everyone who reads or changes a stored value
// does so on that record, and whoever changes it calls writeFile() right after. The file is
// "TalkingGadgel.obj" in the app's private storage directory, one AMF 3 object.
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

class LocalStorage {
 public:
  static constexpr const char* FILE_NAME = "TalkingGadgel.obj";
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

  // The file operations used (tests make single steps fail); the default is the real calls.
  void setFileOps(rt::FileOps& ops) { _ops = &ops; }

  // The name of the k-th kept damaged file (1 = the oldest): ".unreadable", ".unreadable.2", ...
  static std::string unreadableName(int slot);

 private:
  LocalStorage() = default;
  LocalStorage(const LocalStorage&) = delete;
  LocalStorage& operator=(const LocalStorage&) = delete;

  rt::FileStore store() const;
  std::optional<std::string> placeStaged(rt::FileStore& files);
  void keepUnreadable(const rt::FileStore& store, const std::vector<uint8_t>& bytes, const std::string& why);

  rt::FileOps* _ops = &rt::FileOps::system();
};
