#include "app/model/datastore/LocalStorage.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/storage/amf3/Amf3Reader.hpp"
#include "runtime/storage/amf3/Amf3Writer.hpp"

namespace {

namespace fs = std::filesystem;
namespace amf3 = rt::amf3;
using Bytes = std::vector<uint8_t>;

// Fails every call from the k-th on (1-based) with ENOSPC: a disk that fills up.
class FullDiskOps : public rt::FileOps {
 public:
  int failFrom = 1;
  int calls = 0;
  int open(const char* path, int flags, mode_t mode) override {
    if (flags & O_CREAT) return full() ? -1 : FileOps::open(path, flags, mode);
    return FileOps::open(path, flags, mode);
  }
  ssize_t write(int fd, const void* data, size_t size) override { return full() ? -1 : FileOps::write(fd, data, size); }

 private:
  bool full() {
    if (++calls < failFrom) return false;
    errno = ENOSPC;
    return true;
  }
};

// A disk with room for a file of at most `room` bytes: a longer write fails with ENOSPC.
class SmallDiskOps : public rt::FileOps {
 public:
  size_t room = 4096;
  int open(const char* path, int flags, mode_t mode) override {
    const int fd = FileOps::open(path, flags, mode);
    if (fd >= 0) _written[fd] = 0;
    return fd;
  }
  ssize_t write(int fd, const void* data, size_t size) override {
    if (_written[fd] + size > room) {
      errno = ENOSPC;
      return -1;
    }
    _written[fd] += size;
    return FileOps::write(fd, data, size);
  }

 private:
  std::map<int, size_t> _written;
};

class LocalStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/gadgel-storage-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    runtime.setStorageDir(dir);
    rt::setLogQuiet(true);
    rt::setLogObserver([this](const std::string& line) { logLines.push_back(line); });
  }
  void TearDown() override {
    rt::setLogObserver(nullptr);
    rt::setLogQuiet(false);
    fs::remove_all(dir);
  }

  static LocalStorage& storage() { return LocalStorage::getInstance(); }
  fs::path file() const { return dir / "TalkingGadgel.obj"; }
  fs::path recordingFile() const { return dir / "TalkingGadgelRecording.obj"; }
  fs::path unreadable() const { return dir / "TalkingGadgel.obj.unreadable"; }

  static Bytes readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // The first n bytes of a file (fewer when it is shorter), without reading the rest.
  static Bytes readHead(const fs::path& p, size_t n) {
    std::ifstream in(p, std::ios::binary);
    Bytes head(n);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(n));
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
  }
  static void writeAll(const fs::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  static SaveFile decode(const fs::path& p) {
    amf3::ReadResult r = amf3::read(readAll(p));
    EXPECT_TRUE(r.ok()) << p << ": " << r.error;
    std::vector<std::string> problems;
    return SaveFile::fromAmf(r.value, problems).value_or(SaveFile());
  }
  // The record on disk, decoded: the main file, and the recording with its length from their
  // own file when it is there.
  SaveFile onDisk() const {
    SaveFile s = decode(file());
    if (fs::exists(recordingFile())) {
      const SaveFile r = decode(recordingFile());
      s.recordedSoundByteArray = r.recordedSoundByteArray;
      s.recordedTime = r.recordedTime;
    }
    return s;
  }
  // What the next start finds.
  const SaveFile& restart() {
    storage().setFileOps(rt::FileOps::system());
    storage().saveFile = SaveFile();
    storage().loadFile();
    return storage().saveFile;
  }
  bool logged(const std::string& part) const {
    for (const std::string& l : logLines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // A full 10 s recording: 108 blocks of 4096 floats.
  static std::vector<float> tenSeconds() {
    std::vector<float> samples(442368);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(std::sin(static_cast<double>(i) * 0.01));
    return samples;
  }

  rt::Runtime runtime;
  fs::path dir;
  std::vector<std::string> logLines;
};

TEST(LocalStorageRuns, ANewRunStartsFromADefaultRecordAndTheRealFileCalls) {
  FullDiskOps full;   // every call fails
  {
    rt::Runtime first;
    LocalStorage::getInstance().saveFile.whackRatBestScore = 9;
    LocalStorage::getInstance().setFileOps(full);
  }
  rt::Runtime second;
  char tmpl[] = "/tmp/gadgel-storage-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  second.setStorageDir(tmpl);
  LocalStorage& storage = LocalStorage::getInstance();
  EXPECT_EQ(storage.saveFile.whackRatBestScore, 0u);
  storage.writeFile();   // through the system's calls, not the full disk of the last run
  EXPECT_TRUE(fs::exists(fs::path(tmpl) / LocalStorage::FILE_NAME));
  fs::remove_all(tmpl);
}

TEST_F(LocalStorageTest, FirstStartWritesADefaultFile) {
  storage().saveFile.whackRatBestScore = 99;   // in memory only: replaced by the fresh file's
  storage().loadFile();
  EXPECT_EQ(storage().saveFile.whackRatBestScore, 0u);
  ASSERT_TRUE(fs::exists(file()));
  SaveFile s = onDisk();
  EXPECT_EQ(s.recordedTime, 0u);
  EXPECT_FALSE(s.recordedSoundByteArray.has_value());
  EXPECT_EQ(s.whackRatBestScore, 0u);
  EXPECT_FALSE(s.hideRosette);
}

TEST_F(LocalStorageTest, AFullRecordingSurvivesARestart) {
  storage().loadFile();
  const std::vector<float> samples = tenSeconds();
  storage().saveFile.recordedTime = 10500;
  storage().saveFile.setRecording(samples);
  storage().saveFile.whackRatBestScore = 4000000000u;
  storage().saveFile.hideRosette = true;
  storage().writeFile();
  // The recording and its length in a file of their own; the main file stays small.
  EXPECT_EQ(fs::file_size(recordingFile()), 1769472u + 48u);
  EXPECT_LT(fs::file_size(file()), 64u);

  storage().saveFile = SaveFile();
  storage().loadFile();
  const SaveFile& s = storage().saveFile;
  EXPECT_EQ(s.recordedTime, 10500u);
  EXPECT_EQ(s.recordedSoundBytes(), 1769472u);
  EXPECT_EQ(s.recordingSamples(), samples);
  EXPECT_EQ(s.whackRatBestScore, 4000000000u);
  EXPECT_TRUE(s.hideRosette);
}

TEST_F(LocalStorageTest, DeletingTheRecordingWritesNull) {
  storage().loadFile();
  storage().saveFile.recordedTime = 3000;
  storage().saveFile.recordedSoundByteArray = Bytes(64, 1);
  storage().writeFile();
  storage().saveFile.recordedSoundByteArray.reset();
  storage().saveFile.recordedTime = 0;
  storage().writeFile();
  SaveFile s = onDisk();
  EXPECT_EQ(s.recordedTime, 0u);
  EXPECT_FALSE(s.recordedSoundByteArray.has_value());
}

TEST_F(LocalStorageTest, UnreadableFileIsKeptBesideAndReplacedByDefaults) {
  const Bytes damaged[] = {
      {'n', 'o', 't', ' ', 'a', 'm', 'f'},                           // not AMF 3 at all
      {0x0A, 0x0B, 0x01, 0x03, 'a', 0x0C, 0xFF, 0xFF, 0x01, 0x00},   // truncated byte array
      {0x04, 0x05},                                                  // a value, but not an object
      {0x0A, 0x07, 0x07, 'E', 'x', 't'},                             // externalizable
      {},                                                            // empty file
  };
  for (const Bytes& bytes : damaged) {
    writeAll(file(), bytes);
    fs::remove(unreadable());
    logLines.clear();
    storage().saveFile.hideRosette = true;
    storage().loadFile();
    EXPECT_FALSE(storage().saveFile.hideRosette);
    ASSERT_TRUE(fs::exists(unreadable()));
    EXPECT_EQ(readAll(unreadable()), bytes);
    EXPECT_EQ(onDisk().recordedTime, 0u);   // a readable default file now
    EXPECT_TRUE(logged("TalkingGadgel.obj is unreadable")) << bytes.size();
    EXPECT_TRUE(logged("kept its " + std::to_string(bytes.size()) + " bytes as TalkingGadgel.obj.unreadable"));
  }
}

TEST_F(LocalStorageTest, AnUnreadableFileIsLeftAloneWhenNoCopyCanBeMade) {
  const Bytes garbage = {0xFF, 0xFE, 0xFD};
  writeAll(file(), garbage);
  FullDiskOps full;
  storage().setFileOps(full);
  storage().loadFile();
  EXPECT_EQ(readAll(file()), garbage);
  EXPECT_FALSE(fs::exists(unreadable()));
  EXPECT_EQ(storage().saveFile.recordedTime, 0u);
  EXPECT_TRUE(logged("could not keep a copy"));
}

TEST_F(LocalStorageTest, AFailedWriteKeepsThePreviousRecording) {
  storage().loadFile();
  storage().saveFile.recordedTime = 2000;
  storage().saveFile.recordedSoundByteArray = Bytes(4096, 7);
  storage().writeFile();
  const Bytes before = readAll(file());

  for (int failFrom : {1, 2}) {   // the temporary file cannot be made / the disk fills while writing
    FullDiskOps full;
    full.failFrom = failFrom;
    storage().setFileOps(full);
    storage().saveFile.hideRosette = true;
    logLines.clear();
    storage().writeFile();
    EXPECT_EQ(readAll(file()), before) << failFrom;
    EXPECT_FALSE(fs::exists(dir / "TalkingGadgel.obj.tmp")) << failFrom;
    EXPECT_TRUE(logged(std::strerror(ENOSPC))) << failFrom;
  }
}

TEST_F(LocalStorageTest, UnknownMembersAndAValidRecordingSurviveBadMembers) {
  // Written by some other version: sealed members of a typed object, a bad best score, a
  // member this app does not know.
  auto o = std::make_shared<amf3::Object>();
  o->className = "SaveFile";
  o->dynamic = false;
  o->sealedMembers = {{"recordedSoundByteArray", amf3::Value::byteArray(Bytes{0x3F, 0x80, 0, 0})},
                      {"whackRatBestScore", amf3::Value::string("lots")},
                      {"recordedTime", amf3::Value::integer(800)},
                      {"childName", amf3::Value::string("Ada")}};
  writeAll(file(), amf3::write(amf3::Value(o)));
  storage().loadFile();
  EXPECT_EQ(storage().saveFile.recordingSamples(), std::vector<float>{1.0f});
  EXPECT_EQ(storage().saveFile.recordedTime, 800u);
  EXPECT_EQ(storage().saveFile.whackRatBestScore, 0u);
  EXPECT_TRUE(logged("whackRatBestScore: a string"));
  EXPECT_FALSE(fs::exists(unreadable()));

  storage().saveFile.hideRosette = true;
  storage().writeFile();
  const amf3::Value back = amf3::read(readAll(file())).value;
  const amf3::Object& written = **back.asObject();
  ASSERT_NE(written.find("childName"), nullptr);
  EXPECT_EQ(*written.find("childName")->asString(), "Ada");
  EXPECT_EQ(written.find("hideRosette")->asBool(), true);
  // The recording has moved to its own file with its length.
  EXPECT_EQ(written.find("recordedSoundByteArray"), nullptr);
  EXPECT_EQ(decode(recordingFile()).recordingSamples(), std::vector<float>{1.0f});
  EXPECT_EQ(restart().recordedTime, 800u);
}

// A disk with room for the small values but not the recording: every other value is still
// stored, the recording stays in memory, and it is stored once there is room again.
TEST_F(LocalStorageTest, WithNoRoomForTheRecordingEveryOtherValueIsStillStored) {
  storage().loadFile();
  SmallDiskOps small;
  storage().setFileOps(small);
  storage().saveFile.recordedTime = 10500;
  storage().saveFile.setRecording(tenSeconds());
  storage().writeFile();   // the recording's store: no room
  EXPECT_TRUE(logged("the recording was not written"));
  storage().saveFile.whackRatBestScore = 12;   // a later best score
  storage().writeFile();
  storage().saveFile.hideRosette = true;
  storage().writeFile();
  EXPECT_EQ(storage().saveFile.recordedSoundBytes(), 1769472u) << "the recording is kept in memory";
  {
    const SaveFile& s = restart();
    EXPECT_EQ(s.whackRatBestScore, 12u);
    EXPECT_TRUE(s.hideRosette);
    EXPECT_FALSE(s.recordedSoundByteArray.has_value());
    EXPECT_EQ(s.recordedTime, 0u) << "a length without its recording";
  }
  // With room again the next write stores a recording still waiting.
  storage().saveFile.recordedTime = 10500;
  storage().saveFile.setRecording(tenSeconds());
  storage().setFileOps(small);
  storage().writeFile();
  storage().setFileOps(rt::FileOps::system());
  storage().saveFile.whackRatBestScore = 13;
  storage().writeFile();
  const SaveFile& s = restart();
  EXPECT_EQ(s.whackRatBestScore, 13u);
  EXPECT_EQ(s.recordedTime, 10500u);
  EXPECT_EQ(s.recordingSamples(), tenSeconds());
}

// The soundboard's record, stop and store as the save file sees them, with a start after each
// step standing for a kill there: the length on disk always goes with its recording.
TEST_F(LocalStorageTest, TheLengthIsStoredOnlyWithItsRecording) {
  storage().loadFile();
  storage().saveFile.recordedTime = 2000;
  storage().saveFile.recordedSoundByteArray = Bytes(64, 1);
  storage().writeFile();
  // The record press deletes the stored recording.
  storage().saveFile.recordedSoundByteArray.reset();
  storage().saveFile.recordedTime = 0;
  storage().writeFile();
  // The stop: the length is known, its converted recording is not there yet.
  storage().saveFile.recordedTime = 3000;
  storage().writeFile();
  {
    const SaveFile s = onDisk();
    EXPECT_EQ(s.recordedTime, 0u) << "a kill now would leave the new length with no recording";
    EXPECT_FALSE(s.recordedSoundByteArray.has_value());
  }
  // The store.
  storage().saveFile.recordedSoundByteArray = Bytes(128, 2);
  storage().writeFile();
  const SaveFile s = onDisk();
  EXPECT_EQ(s.recordedTime, 3000u);
  EXPECT_EQ(s.recordedSoundBytes(), 128u);
}

// A file an older version wrote holds the recording as a member of the one object. It loads
// whole, and the recording moves into its own file; a start between the two steps of that
// move, or after it, finds the same record.
TEST_F(LocalStorageTest, AnOlderFileKeepsItsRecordingThroughTheMove) {
  SaveFile old;
  old.recordedTime = 4200;
  old.recordedSoundByteArray = Bytes{0x3F, 0x80, 0, 0, 0xBF, 0x80, 0, 0};
  old.whackRatBestScore = 21;
  old.hideRosette = true;
  const Bytes oldBytes = amf3::write(old.toAmf());
  struct Case {
    const char* name;
    bool recordingFileToo;   // the move's first step (the recording's own file) was done
  };
  for (const Case c : {Case{"as the older version left it", false}, Case{"killed within the move", true}}) {
    fs::remove(recordingFile());
    writeAll(file(), oldBytes);
    if (c.recordingFileToo) writeAll(recordingFile(), amf3::write(old.recordingAmf()));
    for (int start = 0; start < 2; ++start) {
      const SaveFile& s = restart();
      EXPECT_EQ(s.recordedTime, 4200u) << c.name << ", start " << start;
      EXPECT_EQ(s.recordingSamples(), (std::vector<float>{1.0f, -1.0f})) << c.name << ", start " << start;
      EXPECT_EQ(s.whackRatBestScore, 21u) << c.name;
      EXPECT_TRUE(s.hideRosette) << c.name;
    }
    EXPECT_EQ((**amf3::read(readAll(file())).value.asObject()).find("recordedSoundByteArray"), nullptr) << c.name;
  }
  // A damaged recording file is set aside; the main file's values stay.
  writeAll(recordingFile(), {'b', 'a', 'd'});
  const SaveFile& s = restart();
  EXPECT_FALSE(s.recordedSoundByteArray.has_value());
  EXPECT_EQ(s.whackRatBestScore, 21u);
  EXPECT_EQ(readAll(dir / "TalkingGadgelRecording.obj.unreadable"), (Bytes{'b', 'a', 'd'}));
}

TEST_F(LocalStorageTest, BytesAfterTheRecordAreIgnored) {
  SaveFile s;
  s.whackRatBestScore = 31;
  Bytes bytes = amf3::write(s.toAmf());
  bytes.insert(bytes.end(), {0xDE, 0xAD});
  writeAll(file(), bytes);
  storage().loadFile();
  EXPECT_EQ(storage().saveFile.whackRatBestScore, 31u);
  EXPECT_TRUE(logged("ignored 2 bytes after the record"));
}

// Each damaged file is kept under a name of its own; past the bound the oldest goes first,
// and the names stay in age order. Files too large to read are renamed aside (a sparse file,
// so the test stays small on disk) into the same sequence.
TEST_F(LocalStorageTest, EveryDamagedFileIsKeptUnderItsOwnNameOldestDroppedFirst) {
  const int total = LocalStorage::MAX_UNREADABLE + 2;
  auto damaged = [](int i) { return Bytes{'b', 'a', 'd', static_cast<uint8_t>('0' + i)}; };
  auto tooLarge = [](int i) { return i == 3 || i == 6; };
  for (int i = 1; i <= total; ++i) {
    writeAll(file(), damaged(i));
    if (tooLarge(i)) fs::resize_file(file(), LocalStorage::MAX_FILE_BYTES + 1);
    storage().saveFile.hideRosette = true;
    storage().loadFile();
    EXPECT_FALSE(storage().saveFile.hideRosette) << i;
    EXPECT_EQ(onDisk().recordedTime, 0u) << i;   // a readable default file replaced it

    // Slot k holds damaged file (first + k - 1): the newest is always there.
    const int kept = std::min(i, LocalStorage::MAX_UNREADABLE);
    const int first = i - kept + 1;
    for (int k = 1; k <= LocalStorage::MAX_UNREADABLE; ++k) {
      const fs::path slot = dir / LocalStorage::unreadableName(k);
      if (k > kept) {
        EXPECT_FALSE(fs::exists(slot)) << "after " << i << ", slot " << k;
        continue;
      }
      ASSERT_TRUE(fs::exists(slot)) << "after " << i << ", slot " << k;
      const int which = first + k - 1;
      EXPECT_EQ(fs::file_size(slot), tooLarge(which) ? LocalStorage::MAX_FILE_BYTES + 1 : 4u) << which;
      EXPECT_EQ(readHead(slot, 4), damaged(which)) << "after " << i << ", slot " << k;
    }
    EXPECT_FALSE(fs::exists(dir / (std::string(LocalStorage::FILE_NAME) + LocalStorage::STAGED_SUFFIX)));
  }
  EXPECT_EQ(LocalStorage::unreadableName(1), "TalkingGadgel.obj.unreadable");
  EXPECT_EQ(LocalStorage::unreadableName(2), "TalkingGadgel.obj.unreadable.2");
  EXPECT_TRUE(logged("dropped the oldest kept file"));
}

// A run that stopped after staging a copy and before placing it: the next start places it
// before anything else, so the next damaged file cannot take its place.
TEST_F(LocalStorageTest, ACopyLeftStagedByAStoppedRunIsPlacedAtTheNextStart) {
  writeAll(dir / LocalStorage::unreadableName(1), {'o', 'l', 'd'});
  writeAll(dir / (std::string(LocalStorage::FILE_NAME) + LocalStorage::STAGED_SUFFIX), {'l', 'e', 'f', 't'});
  writeAll(file(), {'n', 'e', 'w'});
  storage().loadFile();
  EXPECT_EQ(readAll(dir / LocalStorage::unreadableName(1)), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(readAll(dir / LocalStorage::unreadableName(2)), (Bytes{'l', 'e', 'f', 't'}));
  EXPECT_EQ(readAll(dir / LocalStorage::unreadableName(3)), (Bytes{'n', 'e', 'w'}));
  EXPECT_TRUE(logged("left by the last run"));
}

// With every slot in use and the oldest kept file impossible to remove, a new damaged file
// stays staged and the kept ones are untouched; a later start that can remove it places it.
TEST_F(LocalStorageTest, ADamagedFileStaysStagedWhileTheOldestKeptOneCannotBeRemoved) {
  struct NoUnlinkOps : rt::FileOps {
    int unlink(const char*) override {
      errno = EACCES;
      return -1;
    }
  };
  auto kept = [](int slot) { return Bytes{'k', static_cast<uint8_t>('0' + slot)}; };
  for (int k = 1; k <= LocalStorage::MAX_UNREADABLE; ++k) writeAll(dir / LocalStorage::unreadableName(k), kept(k));
  const fs::path staged = dir / (std::string(LocalStorage::FILE_NAME) + LocalStorage::STAGED_SUFFIX);
  writeAll(file(), {'n', 'e', 'w'});
  NoUnlinkOps noUnlink;
  storage().setFileOps(noUnlink);
  storage().loadFile();
  EXPECT_TRUE(logged("cannot drop the oldest kept file"));
  EXPECT_EQ(readAll(staged), (Bytes{'n', 'e', 'w'}));
  for (int k = 1; k <= LocalStorage::MAX_UNREADABLE; ++k)
    EXPECT_EQ(readAll(dir / LocalStorage::unreadableName(k)), kept(k)) << "slot " << k;
  EXPECT_EQ(onDisk().recordedTime, 0u);   // a readable default file replaced it all the same

  storage().setFileOps(rt::FileOps::system());
  storage().loadFile();
  EXPECT_FALSE(fs::exists(staged));
  for (int k = 1; k < LocalStorage::MAX_UNREADABLE; ++k)
    EXPECT_EQ(readAll(dir / LocalStorage::unreadableName(k)), kept(k + 1)) << "slot " << k;
  EXPECT_EQ(readAll(dir / LocalStorage::unreadableName(LocalStorage::MAX_UNREADABLE)), (Bytes{'n', 'e', 'w'}));
}

// Things at the save file's path that are not regular files: the start neither hangs (a FIFO
// with no writer blocks a plain open) nor reads a device without end; it uses a default record
// and leaves the thing where it is.
TEST_F(LocalStorageTest, AFifoOrAFolderAtTheSavePathIsRefusedWithoutBlocking) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"symlink to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
  };
  for (const Case& c : cases) {
    c.make(file());
    logLines.clear();
    storage().saveFile.hideRosette = true;
    storage().loadFile();
    EXPECT_FALSE(storage().saveFile.hideRosette) << c.name;
    EXPECT_TRUE(logged("not a regular file")) << c.name;
    EXPECT_TRUE(fs::exists(fs::symlink_status(file()))) << c.name;
    fs::remove(file());
  }
}

// A save file with very many members (a damaged or hostile one) loads in time proportional to
// their number; a name given twice still keeps its last value. (Each member holds 200 bytes, so
// the tree stays within the reader's budget of a few times the file: a hundred thousand empty
// members would cost many times their few bytes each and be set aside.)
TEST_F(LocalStorageTest, ManyMemberNamesLoadAndTheLastOfADuplicateWins) {
  auto o = std::make_shared<amf3::Object>();
  const size_t count = 100000;
  o->dynamicMembers.reserve(count + 2);
  o->dynamicMembers.emplace_back("whackRatBestScore", amf3::Value::integer(1));
  for (size_t i = 0; i < count; ++i)
    o->dynamicMembers.emplace_back("m" + std::to_string(i), amf3::Value::byteArray(Bytes(200, static_cast<uint8_t>(i))));
  o->dynamicMembers.emplace_back("whackRatBestScore", amf3::Value::integer(9));
  writeAll(file(), amf3::write(amf3::Value(o)));
  storage().loadFile();
  EXPECT_EQ(storage().saveFile.whackRatBestScore, 9u);
  // The unknown members are kept, in file order, up to their cap; the rest are dropped, not the file.
  const auto& kept = storage().saveFile.otherMembers();
  ASSERT_FALSE(kept.empty());
  EXPECT_LT(kept.size(), count);
  size_t bytes = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(kept[i].first, "m" + std::to_string(i));
    bytes += kept[i].first.size() + amf3::write(kept[i].second).size();
  }
  EXPECT_LE(bytes, SaveFile::OTHER_MEMBERS_MAX_BYTES);
  EXPECT_GT(bytes + 300, SaveFile::OTHER_MEMBERS_MAX_BYTES) << "as many as fit are kept";
  EXPECT_FALSE(fs::exists(unreadable()));
}

}   // namespace
