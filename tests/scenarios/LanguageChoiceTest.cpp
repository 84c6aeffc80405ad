// Which language the app starts in (the saved choice over the system's locale, English as the
// fallback), the grown-ups' choice kept in the save file for the next start, and the dump's key.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "GardenScene.hpp"
#include "app/GadgelSessionApp.hpp"
#include "app/controller/AppLanguage.hpp"
#include "app/model/datastore/LocalStorage.hpp"
#include "app/model/datastore/SaveFile.hpp"
#include "runtime/storage/amf3/Amf3Writer.hpp"
#include "support/RunSession.hpp"
#include "support/TempDir.hpp"

namespace fs = std::filesystem;

namespace {

using testing_support::TempDir;

void writeSavedLanguage(const fs::path& storage, const std::string& code) {
  SaveFile s;
  s.whackRatBestScore = 12;
  s.language = code;
  const auto bytes = rt::amf3::write(s.settingsAmf());
  std::ofstream(storage / "TalkingGadgel.obj", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(LanguageChoice, TheSavedChoiceWinsOverTheSystemsLocaleAndEnglishIsTheFallback) {
  struct Case {
    const char* locale;   // the session's locale ("" : none)
    const char* saved;    // the save file's language (nullptr : no save file)
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"", nullptr, "en"},
      {"de_DE.UTF-8", nullptr, "de"},
      {"pl", nullptr, "pl"},
      {"pt_BR", nullptr, "en"},
      {"de_DE.UTF-8", "pl", "pl"},
      {"fr_FR", "xx", "fr"},   // a saved code that is not ours: the system's
      {"", "cs", "cs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " / " + (c.saved ? c.saved : "-"));
    TempDir storage("lang-storage"), out("lang-out");
    if (c.saved) writeSavedLanguage(storage.path(), c.saved);
    std::string script = "storage " + storage.path().string() + "\n";
    if (*c.locale) script += std::string("locale ") + c.locale + "\n";
    script += "start\nwait 100\ndump d\n";
    std::string error;
    ASSERT_EQ(testing_support::runSession(
                  out.path(), script, [] { return std::make_unique<GadgelSessionApp>(); }, &error),
              0)
        << error;
    const auto dump = nlohmann::json::parse(std::ifstream(out / "d.json"));
    EXPECT_EQ(dump["language"], c.expected);
    // The save file's member is the grown-ups' choice as it was read, never the system's.
    EXPECT_EQ(dump["save"]["language"], c.saved ? c.saved : "");
    EXPECT_EQ(dump["save"]["whackRatBestScore"], c.saved ? 12 : 0);
  }
}

TEST(LanguageChoice, AChoiceIsKeptForTheNextStartWhateverTheSystemSays) {
  TempDir storage("lang-keep");
  GardenScene::startLocale = "de_DE.UTF-8";
  {
    GardenScene s(540, 960, 1, {}, storage.path());
    EXPECT_EQ(rt::language(), "de");
    EXPECT_FALSE(AppLanguage::choose("klingon"));
    EXPECT_EQ(rt::language(), "de");
    EXPECT_TRUE(AppLanguage::choose("nl"));
    EXPECT_EQ(rt::language(), "nl");
    EXPECT_EQ(LocalStorage::getInstance().saveFile.language, "nl");
  }
  {
    GardenScene s(540, 960, 1, {}, storage.path());
    EXPECT_EQ(rt::language(), "nl");
  }
  GardenScene::startLocale.clear();
}

TEST(LanguageChoice, TheSessionsLocaleMustLookLikeOne) {
  for (const char* bad : {"locale de DE\nstart\n", "locale ../x\nstart\n", "start\nlocale de\n", "locale\nstart\n"}) {
    std::string error;
    EXPECT_FALSE(rt::parseSessionScript(bad, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

}   // namespace
