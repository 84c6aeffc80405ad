// The robot's spoken lines follow the app's language: the whole app started on a bare runtime with
// the built sounds, the language changed while it runs, and a page-like fetcher that delivers late.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "app/Main.hpp"
#include "app/controller/SpokenLines.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "lib/sound/SoundManager.hpp"
#include "runtime/core/AssetPacks.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/text/Language.hpp"

namespace {

class SpokenLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage = std::filesystem::temp_directory_path() / ("gadgel-lines-" + std::to_string(::getpid()));
    std::filesystem::create_directories(storage);
    runtime.setStorageDir(storage);
    runtime.stage().screenWidth = 768;
    runtime.stage().screenHeight = 1136;
  }
  void start() {
    app = std::make_shared<Main>();
    runtime.stage().addChild(app);
    std::string error;
    ASSERT_TRUE(app->start(&error)) << error;
  }
  void TearDown() override {
    ViewManager::clear();
    std::filesystem::remove_all(storage);
  }
  // The file a sound plays from its next play on, relative to the sounds folder.
  static std::string fileOf(const std::string& key) {
    rt::ClipRef clip = SoundManager::getSound(key);
    if (!clip) return "(none)";
    const std::string& name = clip->name();
    const size_t at = name.rfind("sounds/");
    return at == std::string::npos ? name : name.substr(at + 7);
  }
  rt::Runtime runtime;
  std::filesystem::path storage;
  std::shared_ptr<Main> app;
};

TEST_F(SpokenLinesTest, TheLinesChangeWithTheLanguageWhileTheAppRuns) {
  start();
  SpokenLines& lines = SpokenLines::getInstance();
  EXPECT_EQ(lines.language(), "en");
  EXPECT_EQ(fileOf("sfx_gadgel_hiimgadgel"), "GADGEL_HiImGadgel.ogg");

  // Each row: a language, then the file of a line, of a line registered under a second key, of an effect.
  const struct {
    const char* language;
    const char* line;
    const char* twice;
  } rows[] = {
      {"pl", "lines/pl/GADGEL_HiImGadgel.ogg", "lines/pl/GADGEL_SwipeHead.ogg"},
      {"de", "lines/de/GADGEL_HiImGadgel.ogg", "lines/de/GADGEL_SwipeHead.ogg"},
      {"en", "GADGEL_HiImGadgel.ogg", "GADGEL_SwipeHead.ogg"},
      {"cs", "lines/cs/GADGEL_HiImGadgel.ogg", "lines/cs/GADGEL_SwipeHead.ogg"},
  };
  for (const auto& row : rows) {
    ASSERT_TRUE(rt::setLanguage(row.language)) << row.language;
    EXPECT_EQ(lines.language(), row.language);
    EXPECT_EQ(fileOf("sfx_gadgel_hiimgadgel"), row.line) << row.language;
    EXPECT_EQ(fileOf("sfx_gd17"), row.twice) << row.language;
    EXPECT_EQ(fileOf("sfx_gadgel_swipehead"), row.twice) << row.language;
    // Effects and tunes have no language; a line keeps its options (the robot's "Oops!" plays at 2).
    EXPECT_EQ(fileOf("sfx_boing"), "SFX_Boing.ogg") << row.language;
    EXPECT_EQ(fileOf("music_robot"), "MusicDanceRobot.ogg") << row.language;
    EXPECT_EQ(SoundManager::getSoundVars("oooops")->volume, 2) << row.language;
    // Every spoken line of the table has its recording: 60 lines, 7 of them under two keys.
    EXPECT_EQ(lines.soundsInLanguage(), std::string(row.language) == "en" ? 0u : 67u) << row.language;
  }
}

TEST_F(SpokenLinesTest, TheStartLanguageIsSpokenFromTheFirstLine) {
  rt::setSystemLanguageOverride({"fr_FR.UTF-8"});
  start();
  EXPECT_EQ(SpokenLines::getInstance().language(), "fr");
  EXPECT_EQ(fileOf("sfx_hello1"), "lines/fr/SFX_Hello1.ogg");
}

// The page fetches a language's lines when it is chosen: until they have come the robot speaks the lines it had,
// a package overtaken by a later choice is not used, and one that could not be fetched changes nothing.
TEST_F(SpokenLinesTest, LinesFetchedLateAreUsedOnlyWhenStillWanted) {
  std::map<std::string, rt::AssetPackReady> asked;
  rt::setAssetPackFetcher([&](const std::string& name, rt::AssetPackReady ready) { asked[name] = std::move(ready); });
  start();
  SpokenLines& lines = SpokenLines::getInstance();
  ASSERT_TRUE(rt::setLanguage("de"));
  EXPECT_EQ(lines.language(), "en");
  EXPECT_EQ(fileOf("sfx_hello1"), "SFX_Hello1.ogg");
  ASSERT_TRUE(rt::setLanguage("nl"));
  ASSERT_EQ(asked.size(), 2u);
  asked.at("lines-de")(true);   // overtaken by Dutch
  EXPECT_EQ(lines.language(), "en");
  EXPECT_EQ(fileOf("sfx_hello1"), "SFX_Hello1.ogg");
  asked.at("lines-nl")(true);
  EXPECT_EQ(lines.language(), "nl");
  EXPECT_EQ(fileOf("sfx_hello1"), "lines/nl/SFX_Hello1.ogg");

  ASSERT_TRUE(rt::setLanguage("es"));
  asked.at("lines-es")(false);   // the download failed: the Dutch lines stay
  EXPECT_EQ(lines.language(), "nl");
  EXPECT_EQ(fileOf("sfx_hello1"), "lines/nl/SFX_Hello1.ogg");
  ASSERT_TRUE(rt::setLanguage("en"));   // English is always there: at once
  EXPECT_EQ(fileOf("sfx_hello1"), "SFX_Hello1.ogg");
}

}   // namespace
