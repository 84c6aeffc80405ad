/*
 * Reads and replaces whole files through a replaceable set of system calls, and tells one
 * process-wide listener about each change. A read opens the file, checks its type and size, then
 * loops until end of file or the caller's limit. A write fills a temporary file beside the target
 * and must sync, close and rename it in that order, since the rename is the step that makes the
 * new bytes visible. Failures before that point go through one helper that cleans up and logs. The
 * listener is called only after a change has succeeded.
 */
#include "runtime/storage/FileStore.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

#include "runtime/core/Log.hpp"

namespace rt {

// ---- the real system calls

int FileOps::open(const char* path, int flags, mode_t mode) { return ::open(path, flags | O_CLOEXEC, mode); }
ssize_t FileOps::read(int fd, void* buf, size_t size) { return ::read(fd, buf, size); }
ssize_t FileOps::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
// fstat succeeds on a folder or FIFO, so errno is set by hand here; readRegularFile looks for
// EISDIR to tell this refusal from a failed fstat.
int FileOps::fstatSize(int fd, off_t* size) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    errno = EISDIR;   // only regular files are read whole (not FIFOs, devices or folders)
    return -1;
  }
  *size = st.st_size;
  return 0;
}
int FileOps::fsync(int fd) { return ::fsync(fd); }
int FileOps::close(int fd) { return ::close(fd); }
int FileOps::rename(const char* from, const char* to) { return ::rename(from, to); }
int FileOps::unlink(const char* path) { return ::unlink(path); }

// The single instance is built on the first call and lives until the program exits, so a FileStore
// can keep a plain pointer to it.
FileOps& FileOps::system() {
  static FileOps ops;
  return ops;
}

// ---- FileStore

FileStore::FileStore(std::filesystem::path dir, FileOps& ops) : _dir(std::move(dir)), _ops(&ops) {}

// The error_code overload does not throw on a failed lookup, so a path that cannot be examined
// reports false.
bool FileStore::exists(const std::string& name) const {
  std::error_code ec;
  return std::filesystem::exists(pathOf(name), ec);
}

FileReadResult FileStore::read(const std::string& name, uint64_t maxBytes) const {
  return readRegularFile(pathOf(name), maxBytes, *_ops);
}

// The result starts with status ERROR, so failure paths only fill in the text unless they need
// MISSING or TOO_LARGE.
FileReadResult readRegularFile(const std::filesystem::path& file, uint64_t maxBytes, FileOps& ops) {
  FileReadResult r;
  const std::string path = file.string();
  // Without O_NONBLOCK, opening a FIFO waits for a writer that never comes; the size check
  // below then refuses anything that is not a regular file.
  const int fd = ops.open(path.c_str(), O_RDONLY | O_NONBLOCK, 0);
  if (fd < 0) {
    if (errno == ENOENT) {
      r.status = FileReadResult::Status::MISSING;
    } else {
      r.error = std::string("open: ") + std::strerror(errno);
    }
    return r;
  }
  off_t size = 0;
  if (ops.fstatSize(fd, &size) != 0) {
    r.error = errno == EISDIR ? std::string("not a regular file") : std::string("stat: ") + std::strerror(errno);
    ops.close(fd);
    return r;
  }
  r.size = static_cast<uint64_t>(size);
  if (r.size > maxBytes) {
    r.status = FileReadResult::Status::TOO_LARGE;
    r.error = "file of " + std::to_string(r.size) + " bytes is larger than " + std::to_string(maxBytes);
    ops.close(fd);
    return r;
  }
  // Read what fstat promised, and keep going past it in case the file grew meanwhile (up
  // to the limit): the bytes actually read are what counts.
  size_t got = 0;
  try {
    r.bytes.resize(static_cast<size_t>(r.size));
  } catch (const std::bad_alloc&) {
    r.error = "out of memory for " + std::to_string(r.size) + " bytes";
    ops.close(fd);
    return r;
  }
  for (;;) {
    // A full buffer does not prove end of file, so it grows to probe for more. With a 3000-byte
    // file and a limit of 10000, it grows to 7096, the next read returns 0, and the final resize
    // trims back to 3000. At exactly the limit the loop stops without probing.
    if (got == r.bytes.size()) {
      if (r.bytes.size() >= maxBytes) break;
      try {
        r.bytes.resize(std::min<uint64_t>(maxBytes, r.bytes.size() + 4096));
      } catch (const std::bad_alloc&) {
        break;   // keep what was promised; the growth is a race with a writer anyway
      }
    }
    const ssize_t n = ops.read(fd, r.bytes.data() + got, r.bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      r.error = std::string("read: ") + std::strerror(errno);
      r.bytes.clear();
      ops.close(fd);
      return r;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  r.bytes.resize(got);
  r.size = got;
  ops.close(fd);
  r.status = FileReadResult::Status::OK;
  return r;
}

// The error number arrives as a value because close and unlink may overwrite errno before it is
// logged. Pass -1 when no descriptor is open, and an empty tmp when there is nothing to delete.
bool FileStore::fail(const char* step, const std::string& path, int err, int fd, const std::string& tmp) {
  if (fd >= 0) _ops->close(fd);
  if (!tmp.empty()) _ops->unlink(tmp.c_str());
  log("FileStore: writing %s failed at %s: %s; the previous file is unchanged", path.c_str(), step,
      std::strerror(err));
  return false;
}

bool FileStore::writeAtomic(const std::string& name, std::span<const uint8_t> bytes) {
  const std::string path = pathOf(name).string();
  const std::string tmp = path + TMP_SUFFIX;
  if (_dir.empty()) {
    log("FileStore: no storage directory; %s not written", name.c_str());
    return false;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(_dir, ec)) std::filesystem::create_directories(_dir, ec);

  // O_TRUNC discards whatever an interrupted earlier write left under the temporary name; mode
  // 0600 limits a newly created file to its owner.
  const int fd = _ops->open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return fail("open", path, errno, -1, "");

  size_t done = 0;
  // One write may take only part of the data: if 4096 of 10000 bytes go out, the next pass offers
  // the remaining 5904. Empty input skips the loop and produces an empty file.
  while (done < bytes.size()) {
    const ssize_t n = _ops->write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write", path, errno, fd, tmp);
    }
    // A zero return sets no errno and would repeat forever, so it is reported as a full disk.
    if (n == 0) return fail("write", path, ENOSPC, fd, tmp);
    done += static_cast<size_t>(n);
  }
  // Syncing must precede the rename, or a power cut could leave the real name pointing at data
  // that never reached the device.
  if (_ops->fsync(fd) != 0) return fail("fsync", path, errno, fd, tmp);
  // The descriptor is not handed to fail, because closing it a second time could hit a number
  // already reused by another open.
  if (_ops->close(fd) != 0) return fail("close", path, errno, -1, tmp);
  if (_ops->rename(tmp.c_str(), path.c_str()) != 0) return fail("rename", path, errno, -1, tmp);

  // The new file is in place. Flushing the directory makes the rename itself durable; if that
  // fails the data is still written, so the write counts as done.
  const std::string dirPath = _dir.string();
  const int dfd = _ops->open(dirPath.c_str(), O_RDONLY | O_DIRECTORY, 0);
  if (dfd < 0) {
    log("FileStore: wrote %s but could not open its directory to flush it: %s", path.c_str(), std::strerror(errno));
    notifyFileWritten(path);
    return true;
  }
  if (_ops->fsync(dfd) != 0)
    log("FileStore: wrote %s but flushing its directory failed: %s", path.c_str(), std::strerror(errno));
  _ops->close(dfd);
  notifyFileWritten(path);
  return true;
}

bool FileStore::rename(const std::string& from, const std::string& to) {
  const std::string a = pathOf(from).string();
  const std::string b = pathOf(to).string();
  if (_ops->rename(a.c_str(), b.c_str()) != 0) {
    log("FileStore: renaming %s to %s failed: %s", a.c_str(), b.c_str(), std::strerror(errno));
    return false;
  }
  notifyFileWritten(b);
  return true;
}

bool FileStore::remove(const std::string& name) {
  const std::string path = pathOf(name).string();
  if (_ops->unlink(path.c_str()) != 0) {
    // Nothing changed on disk in this case, so the listener is not called.
    if (errno == ENOENT) return true;
    log("FileStore: deleting %s failed: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  // The listener also hears deletions, so it must expect a path that no longer exists.
  notifyFileWritten(path);
  return true;
}

namespace {
std::function<void(const std::filesystem::path&)>& fileWrittenListener() {
  static std::function<void(const std::filesystem::path&)> listener;
  return listener;
}
}   // namespace

void setFileWrittenListener(std::function<void(const std::filesystem::path&)> listener) {
  fileWrittenListener() = std::move(listener);
}

void notifyFileWritten(const std::filesystem::path& path) {
  if (auto& listener = fileWrittenListener()) listener(path);
}

}   // namespace rt
