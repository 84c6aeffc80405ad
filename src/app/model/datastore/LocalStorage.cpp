#include "app/model/datastore/LocalStorage.hpp"

#include <new>

#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/storage/amf3/Amf3Reader.hpp"
#include "runtime/storage/amf3/Amf3Writer.hpp"

namespace amf3 = rt::amf3;

LocalStorage& LocalStorage::getInstance() {
  static LocalStorage instance;
  return instance;
}

rt::FileStore LocalStorage::store() const { return rt::FileStore(rt::Runtime::get().storageDir(), *_ops); }

std::string LocalStorage::unreadableName(int slot) {
  std::string name = std::string(FILE_NAME) + UNREADABLE_SUFFIX;
  if (slot > 1) name += "." + std::to_string(slot);
  return name;
}

// Moves the staged copy into the slot after the newest kept one. With every slot in use the
// oldest (slot 1) is dropped and the others move down one, so the names keep their order:
// ".unreadable" is always the oldest kept, the highest number the newest.
std::optional<std::string> LocalStorage::placeStaged(rt::FileStore& files) {
  const std::string staged = std::string(FILE_NAME) + STAGED_SUFFIX;
  int newest = 0;
  for (int slot = MAX_UNREADABLE; slot >= 1; --slot)
    if (files.exists(unreadableName(slot))) {
      newest = slot;
      break;
    }
  int target = newest + 1;
  if (newest == MAX_UNREADABLE) {
    const std::string oldest = unreadableName(1);
    if (_ops->unlink(files.pathOf(oldest).c_str()) != 0) {
      rt::log("LocalStorage: cannot drop the oldest kept file %s; the newest stays as %s", oldest.c_str(), staged.c_str());
      return std::nullopt;
    }
    rt::log("LocalStorage: dropped the oldest kept file %s (%d are kept)", oldest.c_str(), MAX_UNREADABLE);
    for (int slot = 2; slot <= MAX_UNREADABLE; ++slot)
      if (files.exists(unreadableName(slot)) && !files.rename(unreadableName(slot), unreadableName(slot - 1))) {
        rt::log("LocalStorage: the newest damaged file stays as %s", staged.c_str());
        return std::nullopt;
      }
    target = MAX_UNREADABLE;
  }
  if (!files.rename(staged, unreadableName(target))) return std::nullopt;
  return unreadableName(target);
}

void LocalStorage::loadFile() {
  rt::FileStore files = store();
  // A copy staged by a run that stopped before it was placed is placed first, so the next
  // damaged file cannot overwrite it.
  if (files.exists(std::string(FILE_NAME) + STAGED_SUFFIX)) {
    if (auto kept = placeStaged(files)) rt::log("LocalStorage: kept a damaged file left by the last run as %s", kept->c_str());
  }

  rt::FileReadResult file = files.read(FILE_NAME, MAX_FILE_BYTES);
  using Status = rt::FileReadResult::Status;

  switch (file.status) {
    case Status::MISSING:
      saveFile = SaveFile();
      writeFile();
      return;
    case Status::ERROR:
      // The bytes could not be read, so they cannot be copied: leave the file where it is.
      rt::log("LocalStorage: %s cannot be read (%s); using a default record", FILE_NAME, file.error.c_str());
      saveFile = SaveFile();
      return;
    case Status::TOO_LARGE: {
      rt::log("LocalStorage: %s is unreadable: %s", FILE_NAME, file.error.c_str());
      saveFile = SaveFile();
      // Renamed aside, not copied: the bytes are never read into memory.
      const std::string staged = std::string(FILE_NAME) + STAGED_SUFFIX;
      if (files.rename(FILE_NAME, staged)) {
        const std::string kept = placeStaged(files).value_or(staged);
        rt::log("LocalStorage: kept it as %s; starting from a default record", kept.c_str());
        writeFile();
      }
      return;
    }
    case Status::OK: break;
  }

  try {
    const amf3::ReadResult decoded = amf3::read(file.bytes);
    if (!decoded.ok()) {
      keepUnreadable(files, file.bytes, decoded.error);
      return;
    }
    std::vector<std::string> problems;
    std::optional<SaveFile> loaded = SaveFile::fromAmf(decoded.value, problems);
    if (!loaded) {
      keepUnreadable(files, file.bytes, "the file holds no object");
      return;
    }
    for (const std::string& p : problems) rt::log("LocalStorage: %s: %s", FILE_NAME, p.c_str());
    if (decoded.consumed < file.bytes.size())
      rt::log("LocalStorage: %s: ignored %zu bytes after the record", FILE_NAME, file.bytes.size() - decoded.consumed);
    saveFile = std::move(*loaded);
  } catch (const std::bad_alloc&) {
    // The decoded tree is gone again; the bytes are still here and are kept like any other
    // unreadable file rather than failing every start.
    keepUnreadable(files, file.bytes, "out of memory while loading it");
  }
}

void LocalStorage::keepUnreadable(const rt::FileStore& files, const std::vector<uint8_t>& bytes,
                                  const std::string& why) {
  const std::string staged = std::string(FILE_NAME) + STAGED_SUFFIX;
  rt::log("LocalStorage: %s is unreadable (%s)", FILE_NAME, why.c_str());
  saveFile = SaveFile();
  rt::FileStore writer = files;
  if (!writer.writeAtomic(staged, bytes)) {
    // Without a copy, replacing the file would lose its bytes: leave it for now.
    rt::log("LocalStorage: could not keep a copy of it; the file is left as it is");
    return;
  }
  // Even when the copy cannot be moved into its slot it is safe under the staged name, which
  // the next start places first.
  const std::string kept = placeStaged(writer).value_or(staged);
  rt::log("LocalStorage: kept its %zu bytes as %s; starting from a default record", bytes.size(), kept.c_str());
  writeFile();
}

void LocalStorage::writeFile() {
  const size_t recording = saveFile.recordedSoundBytes().value_or(0);
  const std::vector<uint8_t> bytes = amf3::write(saveFile.toAmf(), recording + 256);
  rt::FileStore files = store();
  if (!files.writeAtomic(FILE_NAME, bytes)) rt::log("LocalStorage: the save file was not written");
}
