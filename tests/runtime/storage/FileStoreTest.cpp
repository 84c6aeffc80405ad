/*
 * Checks that a file store replaces files as a whole, so that a failed write leaves the previous
 * content in place, and that reads tell their failures apart. The tests hand the store a set of
 * system calls that can fail at a chosen step, then look at the real files in a temporary folder.
 * The step numbers depend on the order in which the store makes its calls, so a change to that
 * order means renumbering the failure tests. Log lines are captured as well, since a failure has
 * to be reported exactly once.
 */
#include "runtime/storage/FileStore.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/core/Log.hpp"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Fails the k-th system call of a write (1-based) with a given errno; 0 fails none.
// Writes also go through in small pieces, as a real device may do.
class FailingOps : public rt::FileOps {
 public:
  // Counts calls across open, write, fsync, close and rename together, not per kind of call.
  int failAt = 0;
  int failErrno = EIO;
  int calls = 0;
  // The default leaves writes whole, so a small file takes one write call and the step numbers in
  // the failure tests hold.
  size_t maxWrite = SIZE_MAX;
  bool interruptFirstWrite = false;

  int open(const char* path, int flags, mode_t mode) override {
    return step() ? FileOps::open(path, flags, mode) : -1;
  }
  ssize_t write(int fd, const void* data, size_t size) override {
    // Happens once and returns before step(), so the interrupted attempt does not use up a step
    // number.
    if (interruptFirstWrite) {
      interruptFirstWrite = false;
      errno = EINTR;
      return -1;
    }
    // May write less than asked and return the smaller count, which obliges the store to carry on
    // from there.
    return step() ? FileOps::write(fd, data, std::min(size, maxWrite)) : -1;
  }
  int fsync(int fd) override { return step() ? FileOps::fsync(fd) : -1; }
  int close(int fd) override {
    // A failed close still releases the descriptor, as on Linux.
    if (!step()) {
      FileOps::close(fd);
      return -1;
    }
    return FileOps::close(fd);
  }
  int rename(const char* from, const char* to) override { return step() ? FileOps::rename(from, to) : -1; }

 private:
  bool step() {
    // The counter goes on past failAt, so exactly one call fails and any cleanup after it works
    // normally. It is 1 at the first call, which is why a failAt of 0 never matches.
    if (++calls == failAt) {
      errno = failErrno;
      return false;
    }
    return true;
  }
};

class FileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/gadgel-filestore-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // Quiet logging does not stop the observer, which the tests rely on to count log lines.
    rt::setLogQuiet(true);
    rt::setLogObserver([this](const std::string& line) { logLines.push_back(line); });
  }
  void TearDown() override {
    // The observer holds a pointer to this fixture, so it must be removed before the fixture is
    // destroyed.
    rt::setLogObserver(nullptr);
    rt::setLogQuiet(false);
    fs::remove_all(dir);
  }

  void put(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  std::string get(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }
  size_t filesInDir() { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {})); }

  fs::path dir;
  std::vector<std::string> logLines;
};

TEST_F(FileStoreTest, WritesAndReadsWholeFiles) {
  FailingOps ops;
  ops.maxWrite = 3;                 // short writes are continued
  ops.interruptFirstWrite = true;   // and an interrupted one is retried
  rt::FileStore store(dir, ops);
  // The text is 34 bytes, so pieces of at most 3 bytes need 12 successful writes.
  const Bytes content = bytesOf("new content, longer than one piece");
  put("save.obj", "old");
  ASSERT_TRUE(store.writeAtomic("save.obj", content));
  EXPECT_EQ(get("save.obj"), "new content, longer than one piece");
  EXPECT_FALSE(fs::exists(dir / "save.obj.tmp"));

  rt::FileReadResult r = store.read("save.obj", 1000);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.bytes, content);

  // Empty content must produce a real, empty file that reads back as ok, distinct from a missing
  // one.
  EXPECT_TRUE(store.writeAtomic("empty.obj", {}));
  rt::FileReadResult empty = store.read("empty.obj", 1000);
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty.bytes.empty());
}

TEST_F(FileStoreTest, AFailureAtAnyStepBeforeTheRenameKeepsThePreviousFile) {
  // Steps of one write: 1 open tmp, 2 write, 3 fsync, 4 close, 5 rename, then the directory:
  // 6 open, 7 fsync, 8 close.
  const char* stepNames[] = {"", "open", "write", "fsync", "close", "rename"};
  for (int k = 1; k <= 5; ++k) {
    for (int err : {EIO, ENOSPC}) {
      // Written afresh for each combination, so that one round cannot hide damage done by another.
      put("save.obj", "the child's recording");
      FailingOps ops;
      ops.failAt = k;
      ops.failErrno = err;
      rt::FileStore store(dir, ops);
      logLines.clear();
      EXPECT_FALSE(store.writeAtomic("save.obj", bytesOf("replacement"))) << "step " << k;
      EXPECT_EQ(get("save.obj"), "the child's recording") << "step " << k;
      EXPECT_FALSE(fs::exists(dir / "save.obj.tmp")) << "step " << k;
      // Counts everything in the folder, so a leftover under some other name would be noticed too.
      EXPECT_EQ(filesInDir(), 1u) << "step " << k;
      ASSERT_EQ(logLines.size(), 1u) << "step " << k;
      EXPECT_NE(logLines[0].find(std::string("failed at ") + stepNames[k] + ": " + std::strerror(err)),
                std::string::npos)
          << logLines[0];
    }
  }
}

TEST_F(FileStoreTest, AFailureFlushingTheDirectoryStillCountsAsWritten) {
  // By step 6 the rename has taken place and the new content is visible, so reporting failure
  // would wrongly suggest that the old file is still there.
  for (int k = 6; k <= 7; ++k) {
    put("save.obj", "old");
    FailingOps ops;
    ops.failAt = k;
    rt::FileStore store(dir, ops);
    logLines.clear();
    EXPECT_TRUE(store.writeAtomic("save.obj", bytesOf("new"))) << "step " << k;
    EXPECT_EQ(get("save.obj"), "new");
    EXPECT_EQ(logLines.size(), 1u) << "step " << k;   // but it says so
  }
}

TEST_F(FileStoreTest, AStaleTemporaryFileIsReplaced) {
  // The leftover is longer than the new content on purpose: if it were reused without being
  // emptied, its tail would show up after "ok".
  put("save.obj.tmp", "left over from a crash, and longer than the new content");
  rt::FileStore store(dir);
  ASSERT_TRUE(store.writeAtomic("save.obj", bytesOf("ok")));
  EXPECT_EQ(get("save.obj"), "ok");
  EXPECT_FALSE(fs::exists(dir / "save.obj.tmp"));
}

TEST_F(FileStoreTest, ReadTellsMissingTooLargeAndUnreadableApart) {
  rt::FileStore store(dir);
  EXPECT_EQ(store.read("none.obj", 100).status, rt::FileReadResult::Status::MISSING);

  put("big.obj", std::string(101, 'x'));
  // The limit is inclusive: 101 bytes are refused at a limit of 100 and accepted at 101. A refused
  // read still reports the size but returns no bytes.
  rt::FileReadResult big = store.read("big.obj", 100);
  EXPECT_EQ(big.status, rt::FileReadResult::Status::TOO_LARGE);
  EXPECT_EQ(big.size, 101u);
  EXPECT_TRUE(big.bytes.empty());
  EXPECT_TRUE(store.read("big.obj", 101).ok());

  // A directory exists under that name but cannot be read as a file, so the result must be ERROR
  // with a reason and not MISSING.
  fs::create_directory(dir / "dir.obj");
  rt::FileReadResult notAFile = store.read("dir.obj", 100);
  EXPECT_EQ(notAFile.status, rt::FileReadResult::Status::ERROR);
  EXPECT_FALSE(notAFile.error.empty());
}

TEST_F(FileStoreTest, WritesIntoADirectoryThatDoesNotExistYet) {
  // Neither of the two levels exists, so creating only the last one would not be enough.
  rt::FileStore store(dir / "later" / "private");
  ASSERT_TRUE(store.writeAtomic("save.obj", bytesOf("x")));
  EXPECT_TRUE(fs::exists(dir / "later" / "private" / "save.obj"));
}

}   // namespace
