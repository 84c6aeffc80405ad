#include "app/model/datastore/LocalStorage.hpp"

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

void LocalStorage::loadFile() {
  rt::FileStore files = store();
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
      const std::string kept = std::string(FILE_NAME) + UNREADABLE_SUFFIX;
      if (files.rename(FILE_NAME, kept)) {
        rt::log("LocalStorage: kept it as %s; starting from a default record", kept.c_str());
        writeFile();
      }
      return;
    }
    case Status::OK: break;
  }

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
}

void LocalStorage::keepUnreadable(const rt::FileStore& files, const std::vector<uint8_t>& bytes,
                                  const std::string& why) {
  const std::string kept = std::string(FILE_NAME) + UNREADABLE_SUFFIX;
  rt::log("LocalStorage: %s is unreadable (%s)", FILE_NAME, why.c_str());
  saveFile = SaveFile();
  rt::FileStore writer = files;
  if (!writer.writeAtomic(kept, bytes)) {
    // Without a copy, replacing the file would lose its bytes: leave it for now.
    rt::log("LocalStorage: could not keep a copy as %s; the file is left as it is", kept.c_str());
    return;
  }
  rt::log("LocalStorage: kept its %zu bytes as %s; starting from a default record", bytes.size(), kept.c_str());
  writeFile();
}

void LocalStorage::writeFile() {
  const size_t recording = saveFile.recordedSoundBytes().value_or(0);
  const std::vector<uint8_t> bytes = amf3::write(saveFile.toAmf(), recording + 256);
  rt::FileStore files = store();
  if (!files.writeAtomic(FILE_NAME, bytes)) rt::log("LocalStorage: the save file was not written");
}
