#include "app/model/datastore/LocalStorage.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>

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

class LocalStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/gadgel-storage-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    runtime.setStorageDir(dir);
    storage().setFileOps(rt::FileOps::system());
    storage().saveFile = SaveFile();
    rt::setLogQuiet(true);
    rt::setLogObserver([this](const std::string& line) { logLines.push_back(line); });
  }
  void TearDown() override {
    storage().setFileOps(rt::FileOps::system());
    rt::setLogObserver(nullptr);
    rt::setLogQuiet(false);
    fs::remove_all(dir);
  }

  static LocalStorage& storage() { return LocalStorage::getInstance(); }
  fs::path file() const { return dir / "TalkingGadgel.obj"; }
  fs::path unreadable() const { return dir / "TalkingGadgel.obj.unreadable"; }

  static Bytes readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static void writeAll(const fs::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  // The file on disk, decoded.
  SaveFile onDisk() const {
    amf3::ReadResult r = amf3::read(readAll(file()));
    EXPECT_TRUE(r.ok()) << r.error;
    std::vector<std::string> problems;
    return SaveFile::fromAmf(r.value, problems).value_or(SaveFile());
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

TEST_F(LocalStorageTest, FirstStartWritesADefaultFile) {
  storage().saveFile.whackRatBestScore = 99;   // left from an earlier test: replaced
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
  EXPECT_EQ(fs::file_size(file()), 1769472u + 88u);   // the recording and 88 bytes of names and values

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
      {'n', 'o', 't', ' ', 'a', 'm', 'f'},                            // not AMF 3 at all
      {0x0A, 0x0B, 0x01, 0x03, 'a', 0x0C, 0xFF, 0xFF, 0x01, 0x00},    // truncated byte array
      {0x04, 0x05},                                                    // a value, but not an object
      {0x0A, 0x07, 0x07, 'E', 'x', 't'},                               // externalizable
      {},                                                              // empty file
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
  EXPECT_EQ((*written.find("recordedSoundByteArray")->asByteArray())->bytes, (Bytes{0x3F, 0x80, 0, 0}));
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

}  // namespace
