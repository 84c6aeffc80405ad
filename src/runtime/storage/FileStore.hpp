// FileStore: whole-file reads and atomic whole-file writes in one directory (normally the
// app's private storage directory, Runtime::get().storageDir()).
//
// A write never leaves a half-written file under the real name: the bytes go to NAME.tmp in
// the same directory, are written, flushed to the device (fsync), the temporary file is closed
// and renamed over NAME, and then the directory itself is flushed so the rename survives a
// power cut. If any step before the rename fails, the temporary file is removed, the previous
// NAME is left exactly as it was, the reason is logged and writeAtomic returns false.
//
// The system calls go through FileOps, so tests can make any single step fail.
//
//   rt::FileStore store(rt::Runtime::get().storageDir());
//   if (!store.writeAtomic("TalkingGadgel.obj", bytes)) { ... the old file is intact ... }
//   rt::FileReadResult r = store.read("TalkingGadgel.obj", 64 << 20);
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace rt {

// The POSIX calls FileStore makes. Each returns what the POSIX call returns and sets errno.
class FileOps {
 public:
  virtual ~FileOps() = default;
  virtual int open(const char* path, int flags, mode_t mode);
  virtual ssize_t read(int fd, void* buf, size_t size);
  virtual ssize_t write(int fd, const void* data, size_t size);
  virtual int fstatSize(int fd, off_t* size);   // fstat, the size only
  virtual int fsync(int fd);
  virtual int close(int fd);
  virtual int rename(const char* from, const char* to);
  virtual int unlink(const char* path);

  static FileOps& system();   // the real calls
};

struct FileReadResult {
  enum class Status { OK,
                      MISSING,
                      TOO_LARGE,
                      ERROR };
  Status status = Status::ERROR;
  std::vector<uint8_t> bytes;   // the whole file when OK
  uint64_t size = 0;            // the file's size when OK or TOO_LARGE
  std::string error;            // why, when ERROR or TOO_LARGE

  bool ok() const { return status == Status::OK; }
};

// Reads a whole regular file of at most maxBytes. Anything else at the path (a folder, a FIFO,
// a device such as /dev/zero) is an ERROR "not a regular file" and is opened without blocking,
// so it cannot hang the caller; a larger file is not read (TOO_LARGE).
FileReadResult readRegularFile(const std::filesystem::path& path, uint64_t maxBytes, FileOps& ops = FileOps::system());

class FileStore {
 public:
  static constexpr const char* TMP_SUFFIX = ".tmp";

  explicit FileStore(std::filesystem::path dir, FileOps& ops = FileOps::system());

  const std::filesystem::path& dir() const { return _dir; }
  std::filesystem::path pathOf(const std::string& name) const { return _dir / name; }

  // Reads the whole file (see readRegularFile).
  FileReadResult read(const std::string& name, uint64_t maxBytes) const;
  // Replaces NAME with exactly `bytes`, atomically (see above). Logs and returns false on failure.
  bool writeAtomic(const std::string& name, std::span<const uint8_t> bytes);
  // Renames one file of the directory over another (atomic); logs and returns false on failure.
  bool rename(const std::string& from, const std::string& to);
  bool exists(const std::string& name) const;
  // Deletes NAME; a missing file counts as deleted. Logs and returns false on failure.
  bool remove(const std::string& name);

 private:
  bool fail(const char* step, const std::string& path, int err, int fd, const std::string& tmp);

  std::filesystem::path _dir;
  FileOps* _ops;
};

// Hears every file a FileStore (or the analytics queue) has replaced or renamed, after the change
// is in place, on the thread that wrote it. A backend whose private folder lives in memory (the web page's) copies it to lasting storage
// there. One listener; an empty function removes it.
void setFileWrittenListener(std::function<void(const std::filesystem::path&)> listener);
void notifyFileWritten(const std::filesystem::path& path);

}   // namespace rt
