#include "runtime/clips/ClipStore.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "runtime/clips/ClipReader.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/clips/ClipFixtures.hpp"
#include "support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::fileBytes;
using testing_support::sampleClip;
using testing_support::TempDir;
using testing_support::writeBytes;

// One sample clip per test process, copied wherever a test needs a finished clip.
const fs::path& sample() {
  static TempDir dir("clip-sample");
  static fs::path clip = sampleClip(dir / "sample.webm", 1.0, 440);
  return clip;
}

fs::path finishedClip(const fs::path& storage, const std::string& name = "film-new.webm") {
  fs::create_directories(storage / rt::ClipStore::FOLDER);
  fs::path p = storage / rt::ClipStore::FOLDER / name;
  fs::copy_file(sample(), p, fs::copy_options::overwrite_existing);
  return p;
}

struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    rt::setLogQuiet(true);
    rt::setLogObserver([this](const std::string& l) { lines.push_back(l); });
  }
  ~LogCapture() {
    rt::setLogObserver({});
    rt::setLogQuiet(false);
  }
  bool has(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST(ClipStore, KeepsTwelveThenOffersTheOldestAndSurvivesARestart) {
  ASSERT_FALSE(sample().empty()) << "ffmpeg could not make the sample clip";
  TempDir storage("clip-store");
  LogCapture log;
  {
    rt::ClipStore store(storage.path());
    EXPECT_TRUE(store.clips().empty());
    for (size_t i = 0; i < rt::ClipStore::MAX_KEPT; ++i) {
      uint32_t id = 0;
      ASSERT_EQ(store.keep(finishedClip(storage.path()), &id), rt::ClipStore::Keep::KEPT) << i;
      EXPECT_EQ(id, i + 1);
    }
    // The thirteenth is refused and stays where it is: nothing is removed to make room.
    const fs::path extra = finishedClip(storage.path());
    EXPECT_EQ(store.keep(extra), rt::ClipStore::Keep::FULL);
    EXPECT_TRUE(fs::exists(extra));
    EXPECT_EQ(store.clips().size(), rt::ClipStore::MAX_KEPT);
    ASSERT_TRUE(store.oldest());
    EXPECT_EQ(store.oldest()->id, 1u);
    // The grown-ups' figure counts every file of the folder, the waiting clip too.
    uint64_t sum = fs::file_size(extra);
    for (const auto& c : store.clips()) sum += c.bytes;
    EXPECT_EQ(store.diskUse(), sum);
    // Once the oldest goes, the waiting clip is kept under a new id.
    EXPECT_TRUE(store.remove(1));
    EXPECT_FALSE(store.remove(1));
    uint32_t id = 0;
    EXPECT_EQ(store.keep(extra, &id), rt::ClipStore::Keep::KEPT);
    EXPECT_EQ(id, 13u);
    EXPECT_FALSE(fs::exists(extra));
  }
  // A new run finds the same clips, oldest first, each with its length and first picture.
  rt::ClipStore again(storage.path());
  const auto& clips = again.clips();
  ASSERT_EQ(clips.size(), rt::ClipStore::MAX_KEPT);
  EXPECT_EQ(clips.front().id, 2u);
  EXPECT_EQ(clips.back().id, 13u);
  for (const auto& c : clips) {
    EXPECT_NEAR(c.durationMs, 1000, 60);
    EXPECT_EQ(c.thumbnail.width, 160);
    EXPECT_EQ(c.thumbnail.height, 120);
    EXPECT_EQ(c.thumbnail.rgba.size(), 160u * 120 * 4);
  }
  // Throwing away a waiting clip removes only it; a kept one is not thrown away by that road.
  const fs::path waiting = finishedClip(storage.path());
  EXPECT_TRUE(again.discard(waiting));
  EXPECT_FALSE(fs::exists(waiting));
  EXPECT_FALSE(again.discard(clips.front().file));
  EXPECT_TRUE(fs::exists(again.clips().front().file));
  // Deleting every memory leaves an empty folder.
  EXPECT_EQ(again.removeAll(), rt::ClipStore::MAX_KEPT);
  EXPECT_TRUE(again.clips().empty());
  EXPECT_EQ(again.diskUse(), 0u);
}

TEST(ClipStore, DamagedAndHalfWrittenClipsAreLeftOutWithALogLine) {
  ASSERT_FALSE(sample().empty());
  TempDir storage("clip-damaged");
  LogCapture log;
  rt::ClipStore store(storage.path());
  const std::vector<char> good = fileBytes(sample());
  struct Case {
    const char* what;
    std::vector<char> bytes;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"garbage", std::vector<char>(5000, '\x5a')},
      {"header only", std::vector<char>(good.begin(), good.begin() + 200)},
      {"cut at half", std::vector<char>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
      {"cut near the end", std::vector<char>(good.begin(), good.end() - static_cast<long>(good.size() / 5))},
  };
  // The middle of a good file overwritten: its header and length stand, its pictures do not decode.
  std::vector<char> scrambled = good;
  for (size_t i = 300; i < scrambled.size(); i += 7) scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5a);
  cases.push_back({"scrambled", scrambled});
  fs::create_directories(store.dir());
  uint32_t id = 1;
  for (const Case& c : cases) writeBytes(store.dir() / rt::ClipStore::keptName(id++), c.bytes);
  ASSERT_EQ(store.keep(finishedClip(storage.path())), rt::ClipStore::Keep::KEPT);
  const auto& clips = store.clips();
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].id, cases.size() + 1);   // never an id a damaged file holds
  ASSERT_EQ(store.skipped().size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string name = rt::ClipStore::keptName(static_cast<uint32_t>(i + 1));
    EXPECT_TRUE(log.has("ClipStore: " + name + " is left out of the list")) << cases[i].what;
    EXPECT_TRUE(fs::exists(store.dir() / name)) << cases[i].what << ": the damaged file stays on the disk";
  }
  // Damaged files do not count towards the twelve, but they count in the disk use.
  EXPECT_FALSE(store.isFull());
  EXPECT_GT(store.diskUse(), clips[0].bytes);
}

TEST(ClipReader, GivesThePicturesInOrderAndTheSoundAtTheMixersRate) {
  ASSERT_FALSE(sample().empty());
  LogCapture log;
  rt::ClipReader r(sample());
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_NEAR(r.durationMs(), 1000, 60);
  EXPECT_TRUE(r.hasSound());
  rt::ClipFrame f;
  int frames = 0;
  uint32_t last = 0;
  while (r.nextFrame(f, 80, 80)) {
    EXPECT_EQ(f.width, 80);   // 160 x 120 fitted into 80 x 80 keeps its shape
    EXPECT_EQ(f.height, 60);
    if (frames > 0) {
      EXPECT_GT(f.ptsMs, last);
    }
    last = f.ptsMs;
    ++frames;
  }
  EXPECT_EQ(frames, 30);
  // The rewound reader starts again at the first picture.
  ASSERT_TRUE(r.rewind());
  ASSERT_TRUE(r.nextFrame(f, 160, 120));
  EXPECT_EQ(f.ptsMs, 0u);
  // The sound: a second of stereo at 44,100, the tone's pitch counted from its rising zero crossings.
  const std::vector<float> s = r.decodeSound();
  ASSERT_NEAR(static_cast<double>(s.size()) / 2, 44100, 2000);
  int rises = 0;
  double energy = 0;
  for (size_t i = 2; i + 1 < s.size(); i += 2) {
    if (s[i - 2] < 0 && s[i] >= 0) ++rises;
    energy += s[i] * s[i];
  }
  EXPECT_NEAR(rises, 440, 15);
  EXPECT_GT(std::sqrt(energy / (s.size() / 2.0)), 0.05);
}

}   // namespace
