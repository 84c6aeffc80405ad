#include "runtime/clips/ClipStore.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "runtime/clips/ClipReader.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/clips/ClipFixtures.hpp"
#include "support/LogCapture.hpp"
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

// A clip as the recorder leaves it: whole, renamed into place under the next number.
std::string filmed(const fs::path& storage, uint32_t number) {
  fs::create_directories(storage / rt::ClipStore::FOLDER);
  const std::string name = rt::ClipStore::clipName(number);
  fs::copy_file(sample(), storage / rt::ClipStore::FOLDER / name, fs::copy_options::overwrite_existing);
  return fs::path(name).stem().string();
}

using testing_support::LogCapture;

TEST(ClipStore, KeepsTwelveThenOffersTheOldestAndSurvivesARestart) {
  ASSERT_FALSE(sample().empty()) << "ffmpeg could not make the sample clip";
  TempDir storage("clip-store");
  LogCapture log;
  {
    rt::ClipStore store(storage.path());
    EXPECT_TRUE(store.clips().empty());
    EXPECT_EQ(store.keep("clip-0001"), rt::ClipStore::Keep::MISSING);
    for (uint32_t n = 1; n <= rt::ClipStore::MAX_KEPT; ++n) ASSERT_EQ(store.keep(filmed(storage.path(), n)), rt::ClipStore::Keep::KEPT) << n;
    // A half-written clip (the recorder's .part) is never listed.
    testing_support::writeBytes(store.dir() / "clip-0013.webm.part", {'x'});
    EXPECT_EQ(store.clips().size(), rt::ClipStore::MAX_KEPT);
    // The thirteenth waits for room: nothing is removed to make it, and the oldest is offered.
    const std::string extra = filmed(storage.path(), 14);
    EXPECT_EQ(store.keep(extra), rt::ClipStore::Keep::FULL);
    EXPECT_EQ(store.clips().size(), rt::ClipStore::MAX_KEPT + 1);
    ASSERT_TRUE(store.oldest(extra));
    EXPECT_EQ(store.oldest(extra)->id, "clip-0001");
    // The grown-ups' figure counts every file of the folder.
    uint64_t sum = 1;   // the .part
    for (const auto& c : store.clips()) sum += c.bytes;
    EXPECT_EQ(store.diskUse(), sum);
    // Once the oldest goes, the new one is kept.
    EXPECT_TRUE(store.remove("clip-0001"));
    EXPECT_FALSE(store.remove("clip-0001"));
    EXPECT_FALSE(store.remove("../TalkingGadgel"));
    EXPECT_EQ(store.keep(extra), rt::ClipStore::Keep::KEPT);
  }
  // A new run finds the same clips, oldest first, each with its length and first picture.
  rt::ClipStore again(storage.path());
  const auto& clips = again.clips();
  ASSERT_EQ(clips.size(), rt::ClipStore::MAX_KEPT);
  EXPECT_EQ(clips.front().id, "clip-0002");
  EXPECT_EQ(clips.back().id, "clip-0014");
  for (const auto& c : clips) {
    EXPECT_NEAR(c.durationMs, 1000, 60);
    EXPECT_EQ(c.thumbnail.width, 160);
    EXPECT_EQ(c.thumbnail.height, 120);
    EXPECT_EQ(c.thumbnail.rgba.size(), 160u * 120 * 4);
  }
  // Deleting every memory leaves an empty folder.
  EXPECT_EQ(again.removeAll(), rt::ClipStore::MAX_KEPT + 1);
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
  for (const Case& c : cases) writeBytes(store.dir() / rt::ClipStore::clipName(id++), c.bytes);
  const std::string good1 = filmed(storage.path(), id);
  const auto& clips = store.clips();
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].id, good1);
  ASSERT_EQ(store.skipped().size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string name = rt::ClipStore::clipName(static_cast<uint32_t>(i + 1));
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
