#include "runtime/media/MediaModule.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/clips/ClipFixtures.hpp"
#include "runtime/clips/ClipPlayer.hpp"
#include "runtime/clips/ClipStore.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "support/LogCapture.hpp"
#include "support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

using testing_support::LogCapture;

// Points the loader elsewhere for one test and back to the usual places after it.
struct ModuleAt {
  explicit ModuleAt(const fs::path& file) { rt::setMediaModuleFile(file); }
  ~ModuleAt() { rt::setMediaModuleFile({}); }
};

TEST(MediaModule, TheBuiltModuleIsFoundAndReadsAClip) {
  TempDir dir("media-module");
  const fs::path clip = testing_support::sampleClip(dir / "a.webm", 0.5, 440);
  ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the sample clip";
  ASSERT_NE(rt::mediaModule(), nullptr) << "gadgel-media.so is built beside the program";
  rt::ClipReader reader(clip);
  ASSERT_TRUE(reader.ok()) << reader.error();
  EXPECT_NEAR(reader.durationMs(), 500, 40);
  EXPECT_EQ(rt::probeClipMs(clip), reader.durationMs());
  TempDir storage("media-module-store");
  fs::create_directories(storage / rt::ClipStore::FOLDER);
  fs::copy_file(clip, storage / rt::ClipStore::FOLDER / rt::ClipStore::clipName(1));
  rt::ClipStore store(storage.path());
  EXPECT_EQ(store.clips().size(), 1u);
}

// Without its module the app still runs: filming is refused, clips are listed as not playable and
// do not play, each with a log line that names the cause; nothing crashes.
TEST(MediaModule, MissingOrBrokenModuleRefusesFilmingAndLeavesClipsUnplayable) {
  TempDir dir("media-module-missing");
  const fs::path clip = testing_support::sampleClip(dir / "a.webm", 0.5, 440);
  ASSERT_FALSE(clip.empty());
  const fs::path notAModule = dir / "gadgel-media.so";
  testing_support::writeBytes(notAModule, std::vector<char>(4096, '\x5a'));
  struct Case {
    const char* what;
    fs::path file;
    const char* logged;
  };
  for (const Case& c : {Case{"missing", dir / "nowhere" / "gadgel-media.so", "not found"},
                        Case{"not a shared object", notAModule, "does not load"}}) {
    SCOPED_TRACE(c.what);
    ModuleAt at(c.file);
    LogCapture log;
    rt::Runtime runtime;
    EXPECT_EQ(rt::mediaModule(), nullptr);
    EXPECT_EQ(log.count(c.logged), 1u);

    std::string why;
    EXPECT_FALSE(rt::FilmRecorder::get().start(&why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(rt::FilmRecorder::get().recording());
    EXPECT_FALSE(rt::probeClipMs(clip));

    rt::ClipReader reader(clip);
    EXPECT_FALSE(reader.ok());
    EXPECT_NE(reader.error().find("media module"), std::string::npos) << reader.error();
    rt::ClipFrame frame;
    EXPECT_FALSE(reader.nextFrame(frame, 100, 100));
    EXPECT_TRUE(reader.decodeSound().empty());

    TempDir storage("media-module-store");
    fs::create_directories(storage / rt::ClipStore::FOLDER);
    fs::copy_file(clip, storage / rt::ClipStore::FOLDER / rt::ClipStore::clipName(1));
    rt::ClipStore store(storage.path());
    EXPECT_TRUE(store.clips().empty());
    EXPECT_EQ(store.skipped().size(), 1u);

    rt::ClipPlayer player(clip, 100, 100);
    EXPECT_FALSE(player.ok());
    player.play();
    player.step();
    EXPECT_FALSE(player.playing());
    // Asked again and again (every clip of a list), the loader tries once and says so once.
    EXPECT_EQ(rt::mediaModule(), nullptr);
    EXPECT_EQ(log.count(c.logged), 1u);
  }
  // The usual module again: the app films and reads once it is there.
  EXPECT_NE(rt::mediaModule(), nullptr);
  EXPECT_TRUE(rt::ClipReader(clip).ok());
}

}   // namespace
