#include "app/model/datastore/LocalStorage.hpp"

#include <new>

#include "runtime/core/Log.hpp"
#include "runtime/core/PerRun.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/storage/amf3/Amf3Reader.hpp"
#include "runtime/storage/amf3/Amf3Writer.hpp"

namespace amf3 = rt::amf3;

LocalStorage& LocalStorage::getInstance() { return rt::perRun<LocalStorage>(); }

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

bool LocalStorage::deleteKeptCopies() {
  rt::FileStore files = store();
  std::vector<std::string> names = {std::string(FILE_NAME) + STAGED_SUFFIX,
                                    std::string(RECORDING_FILE_NAME) + UNREADABLE_SUFFIX};
  for (int slot = 1; slot <= MAX_UNREADABLE; ++slot) names.push_back(unreadableName(slot));
  bool all = true;
  for (const std::string& name : names) {
    if (!files.exists(name)) continue;
    if (files.remove(name))
      rt::log("LocalStorage: deleted the kept file %s", name.c_str());
    else
      all = false;
  }
  return all;
}

namespace {

// A print of the recording and its length: equal prints, same file contents. No recording is
// one print whatever the length in memory (a length alone is never stored).
uint64_t recordingPrint(const SaveFile& save) {
  if (!save.recordedSoundByteArray) return 0;
  uint64_t h = 1469598103934665603ull;   // FNV-1a, 64 bits
  auto mix = [&h](uint8_t b) {
    h ^= b;
    h *= 1099511628211ull;
  };
  for (int shift = 0; shift < 32; shift += 8) mix(static_cast<uint8_t>(save.recordedTime >> shift));
  for (uint8_t b : *save.recordedSoundByteArray) mix(b);
  const uint64_t size = save.recordedSoundByteArray->size();
  for (int shift = 0; shift < 64; shift += 8) mix(static_cast<uint8_t>(size >> shift));
  return h | 1;   // never 0, the print of no recording
}

}   // namespace

void LocalStorage::loadFile() {
  rt::FileStore files = store();
  _recordingOnDisk.reset();
  _recordingInMain = false;
  // Nothing is written before the recording's file is read: a write now could replace it.
  const bool write = loadSettings(files);
  const bool recordingInMain = _recordingInMain;   // an older version's file: moved by the write
  loadRecording(files);
  if (write || recordingInMain) writeFile();
}

bool LocalStorage::loadSettings(rt::FileStore& files) {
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
      return true;
    case Status::ERROR:
      // The bytes could not be read, so they cannot be copied: leave the file where it is.
      rt::log("LocalStorage: %s cannot be read (%s); using a default record", FILE_NAME, file.error.c_str());
      saveFile = SaveFile();
      return false;
    case Status::TOO_LARGE: {
      rt::log("LocalStorage: %s is unreadable: %s", FILE_NAME, file.error.c_str());
      saveFile = SaveFile();
      // Renamed aside, not copied: the bytes are never read into memory.
      const std::string staged = std::string(FILE_NAME) + STAGED_SUFFIX;
      if (!files.rename(FILE_NAME, staged)) return false;
      const std::string kept = placeStaged(files).value_or(staged);
      rt::log("LocalStorage: kept it as %s; starting from a default record", kept.c_str());
      return true;
    }
    case Status::OK: break;
  }

  try {
    const amf3::ReadResult decoded = amf3::read(file.bytes);
    if (!decoded.ok()) return keepUnreadable(files, file.bytes, decoded.error);
    std::vector<std::string> problems;
    std::optional<SaveFile> loaded = SaveFile::fromAmf(decoded.value, problems);
    if (!loaded) return keepUnreadable(files, file.bytes, "the file holds no object");
    for (const std::string& p : problems) rt::log("LocalStorage: %s: %s", FILE_NAME, p.c_str());
    if (decoded.consumed < file.bytes.size())
      rt::log("LocalStorage: %s: ignored %zu bytes after the record", FILE_NAME, file.bytes.size() - decoded.consumed);
    saveFile = std::move(*loaded);
    _recordingInMain = saveFile.recordedSoundByteArray.has_value();
    return false;
  } catch (const std::bad_alloc&) {
    // The decoded tree is gone again; the bytes are still here and are kept like any other
    // unreadable file rather than failing every start.
    return keepUnreadable(files, file.bytes, "out of memory while loading it");
  }
}

void LocalStorage::loadRecording(rt::FileStore& files) {
  const std::string aside = std::string(RECORDING_FILE_NAME) + UNREADABLE_SUFFIX;
  rt::FileReadResult file = files.read(RECORDING_FILE_NAME, MAX_FILE_BYTES);
  using Status = rt::FileReadResult::Status;
  auto setAside = [&](const std::string& why) {
    // The newer damaged recording replaces an older one set aside: a recording nobody can
    // play is kept for a look, not collected.
    rt::log("LocalStorage: %s is unreadable (%s)", RECORDING_FILE_NAME, why.c_str());
    if (files.rename(RECORDING_FILE_NAME, aside)) rt::log("LocalStorage: kept it as %s", aside.c_str());
    _recordingOnDisk.reset();
  };
  switch (file.status) {
    case Status::MISSING:
      if (!_recordingInMain) {
        saveFile.recordedTime = 0;   // a length without its recording (an older version's stop)
        _recordingOnDisk = recordingPrint(saveFile);
      }
      return;
    case Status::ERROR:
      // Left as it is and not written over until the recording changes: it may read again.
      rt::log("LocalStorage: %s cannot be read (%s); no recording this run", RECORDING_FILE_NAME, file.error.c_str());
      if (!_recordingInMain) {
        saveFile.recordedSoundByteArray.reset();
        saveFile.recordedTime = 0;
      }
      _recordingOnDisk = recordingPrint(saveFile);
      return;
    case Status::TOO_LARGE: setAside(file.error); return;
    case Status::OK: break;
  }
  try {
    const amf3::ReadResult decoded = amf3::read(file.bytes);
    std::vector<std::string> problems;
    std::optional<SaveFile> loaded = decoded.ok() ? SaveFile::fromAmf(decoded.value, problems) : std::nullopt;
    if (!loaded) {
      setAside(decoded.ok() ? "the file holds no object" : decoded.error);
      return;
    }
    for (const std::string& p : problems) rt::log("LocalStorage: %s: %s", RECORDING_FILE_NAME, p.c_str());
    // Written before the main file lets go of an older version's recording, so it is the newer.
    _recordingInMain = false;
    saveFile.recordedSoundByteArray = std::move(loaded->recordedSoundByteArray);
    saveFile.recordedTime = saveFile.recordedSoundByteArray ? loaded->recordedTime : 0;
    _recordingOnDisk = recordingPrint(saveFile);
  } catch (const std::bad_alloc&) {
    setAside("out of memory while loading it");
  }
}

bool LocalStorage::keepUnreadable(const rt::FileStore& files, const std::vector<uint8_t>& bytes,
                                  const std::string& why) {
  const std::string staged = std::string(FILE_NAME) + STAGED_SUFFIX;
  rt::log("LocalStorage: %s is unreadable (%s)", FILE_NAME, why.c_str());
  saveFile = SaveFile();
  rt::FileStore writer = files;
  if (!writer.writeAtomic(staged, bytes)) {
    // Without a copy, replacing the file would lose its bytes: leave it for now.
    rt::log("LocalStorage: could not keep a copy of it; the file is left as it is");
    return false;
  }
  // Even when the copy cannot be moved into its slot it is safe under the staged name, which
  // the next start places first.
  const std::string kept = placeStaged(writer).value_or(staged);
  rt::log("LocalStorage: kept its %zu bytes as %s; starting from a default record", bytes.size(), kept.c_str());
  return true;
}

void LocalStorage::writeFile() {
  rt::FileStore files = store();
  // 1. The recording with its length, in one write, when either changed.
  const uint64_t print = recordingPrint(saveFile);
  if (_recordingOnDisk != print) {
    const size_t recording = saveFile.recordedSoundBytes().value_or(0);
    if (files.writeAtomic(RECORDING_FILE_NAME, amf3::write(saveFile.recordingAmf(), recording + 64))) {
      _recordingOnDisk = print;
      _recordingInMain = false;
    } else {
      rt::log("LocalStorage: the recording was not written; it stays in memory and is tried again at the next write");
    }
  }
  // 2. Everything else. An older version's file keeps its recording until the recording's own
  //    file holds it.
  const bool withRecording = _recordingInMain;
  const size_t reserve = withRecording ? saveFile.recordedSoundBytes().value_or(0) + 256 : 256;
  const std::vector<uint8_t> bytes = amf3::write(withRecording ? saveFile.toAmf() : saveFile.settingsAmf(), reserve);
  if (!files.writeAtomic(FILE_NAME, bytes)) rt::log("LocalStorage: the save file was not written");
}
