// The current language: choosing it from the system's preferences, loading a catalogue, a
// change while texts are on the stage, and a missing or damaged catalogue leaving the language as it was.
#include "runtime/text/Language.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "runtime/core/Runtime.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/TextField.hpp"
#include "support/TempDir.hpp"

namespace {

using testing_support::TempDir;

// A preference is compared by its language part alone, whatever its case: the country, encoding
// and modifier don't count, so "nl_BE@euro" gives "nl". A plain "C" doesn't end the list, since
// "de" after it is still taken, and a list with no match gives "en".
TEST(Language, MatchesTheFirstPreferenceThatIsOneOfOurs) {
  struct Case {
    std::vector<std::string> prefs;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {{"de_DE.UTF-8"}, "de"},
      {{"pl_PL"}, "pl"},
      {{"fr-CA", "en-US"}, "fr"},
      {{"CS"}, "cs"},
      {{"nl_BE@euro"}, "nl"},
      {{"pt_BR", "es_MX.UTF-8"}, "es"},   // an unshipped language gives way to the next
      {{"C", "de"}, "de"},
      {{"C.UTF-8"}, "en"},
      {{"POSIX"}, "en"},
      {{"ja_JP", "zh"}, "en"},
      {{""}, "en"},
      {{}, "en"},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::matchLanguage(c.prefs), c.expected) << testing::PrintToString(c.prefs);
}

TEST(Language, SystemPreferencesFollowTheLocaleEnvironment) {
  struct Case {
    const char *language, *lcAll, *lcMessages, *lang, *expected;
  };
  // A nullptr leaves that variable unset. LANGUAGE may list several codes split by colons and goes
  // before the locale variables: "ja:cs" gives "cs" although LANG is German, while "ja" alone has
  // no match and falls through to LANG.
  const std::vector<Case> cases = {
      {nullptr, nullptr, nullptr, nullptr, "en"},
      {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de"},
      {nullptr, nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "fr"},
      {nullptr, "pl_PL.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "pl"},
      {"nl:de", "pl_PL.UTF-8", nullptr, nullptr, "nl"},
      {"ja:cs", nullptr, nullptr, "de_DE.UTF-8", "cs"},
      {"ja", nullptr, nullptr, "es_ES.UTF-8", "es"},
      {nullptr, "C", nullptr, "de_DE.UTF-8", "en"},   // LC_ALL=C wins over LANG, as in gettext
  };
  const char* const names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  // The optional tells an unset variable from an empty one, and the string copy outlives the
  // setenv calls below, which may invalidate what getenv returned.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const char* n : names) {
    const char* v = std::getenv(n);
    saved.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
  }
  for (const Case& c : cases) {
    // The order must be that of `names`, as the loop pairs the two by index.
    const char* values[] = {c.language, c.lcAll, c.lcMessages, c.lang};
    for (int i = 0; i < 4; ++i) {
      if (values[i])
        setenv(names[i], values[i], 1);
      else
        unsetenv(names[i]);
    }
    EXPECT_EQ(rt::systemLanguage(), c.expected)
        << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " " << (c.lang ? c.lang : "-");
  }
  // The environment belongs to the whole process, so it is put back for later tests. The checks
  // above are EXPECT, not ASSERT, so a failed case still gets here.
  for (const auto& [n, v] : saved) {
    if (v)
      setenv(n.c_str(), v->c_str(), 1);
    else
      unsetenv(n.c_str());
  }
}

class LanguageCatalogues : public testing::Test {
 protected:
  void SetUp() override {
    write("de", R"(msgid "Play"
msgstr "Spielen"

msgid "{0} point"
msgid_plural "{0} points"
msgstr[0] "{0} Punkt"
msgstr[1] "{0} Punkte"
)",
          "nplurals=2; plural=(n != 1);");
    // The rule picks the msgstr index: 22 ends in 2 and 22 % 100 is at least 20, so it takes form
    // 1; 12 also ends in 2 but lies between 10 and 19, so it takes form 2.
    write("pl", R"(msgid "Play"
msgstr "Graj"

msgid "{0} point"
msgid_plural "{0} points"
msgstr[0] "{0} punkt"
msgstr[1] "{0} punkty"
msgstr[2] "{0} punktów"
)",
          "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);");
    rt::setCatalogueDirectory(dir.path());
  }
  // The directory setting outlives the fixture, so it is cleared before `dir` is destroyed.
  void TearDown() override { rt::setCatalogueDirectory({}); }

  // Writes a .po file and compiles it with msgfmt, which must be on the PATH. The entry with the
  // empty msgid is the gettext header, which carries the charset and the plural rule.
  void write(const std::string& code, const std::string& body, const std::string& rule) {
    const auto po = dir / (code + ".po");
    // The unnamed stream closes at the end of this statement, so the file is complete when msgfmt
    // reads it.
    std::ofstream(po) << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Plural-Forms: " << rule
                      << "\\n\"\n\n"
                      << body;
    const std::string cmd = "msgfmt -o '" + (dir / (code + ".mo")).string() + "' '" + po.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }

  TempDir dir{"lang"};
};

TEST_F(LanguageCatalogues, EachRunStartsInEnglishAndTranslatesWithPluralForms) {
  {
    rt::Runtime runtime;
    EXPECT_EQ(rt::language(), "en");
    EXPECT_EQ(rt::tr("Play"), "Play");
    EXPECT_EQ(rt::trn("{0} point", "{0} points", 1), "{0} point");
    EXPECT_EQ(rt::trn("{0} point", "{0} points", 0), "{0} points");

    ASSERT_TRUE(rt::setLanguage("pl"));
    EXPECT_EQ(rt::tr("Play"), "Graj");
    EXPECT_EQ(rt::tr("Not in the catalogue"), "Not in the catalogue");
    for (auto [n, text] : std::vector<std::pair<int, const char*>>{{1, "1 punkt"}, {3, "3 punkty"}, {5, "5 punktów"}, {22, "22 punkty"}, {12, "12 punktów"}}) {
      const std::string s = std::to_string(n);
      EXPECT_EQ(rt::fillIn(rt::trn("{0} point", "{0} points", static_cast<uint64_t>(n)), {s}), text);
    }
    ASSERT_TRUE(rt::setLanguage("en"));
    EXPECT_EQ(rt::tr("Play"), "Play");
    // The run ends in German, so the English found in the next one shows a reset.
    ASSERT_TRUE(rt::setLanguage("de"));
  }
  rt::Runtime next;   // a new run (one runtime at a time) forgets the last one's language
  EXPECT_EQ(rt::language(), "en");
  EXPECT_EQ(rt::tr("Play"), "Play");
}

TEST_F(LanguageCatalogues, AChangeGivesTheStagesTextsTheirNewTextsThenTellsTheListeners) {
  rt::Runtime runtime;
  auto screen = std::make_shared<rt::Container>();
  auto fromArt = std::make_shared<rt::TextField>();
  // `source` keeps the English key: after the change to German, "Spielen" could not be looked up
  // in the Polish catalogue.
  fromArt->source = "Play";
  fromArt->text = rt::tr("Play");
  auto composed = std::make_shared<rt::TextField>();   // a text the code sets itself: left to its listener
  composed->text = "7";
  screen->addChild(fromArt);
  screen->addChild(composed);
  runtime.stage().addChild(screen);

  std::vector<std::string> seen;
  // Recording the field's text during the call proves the order: "de:Spielen" appears only if the
  // stage was updated first.
  const rt::ListenerId id = rt::onLanguageChanged([&] { seen.push_back(rt::language() + ":" + fromArt->text); });
  ASSERT_TRUE(rt::setLanguage("de"));
  EXPECT_EQ(fromArt->text, "Spielen");
  EXPECT_EQ(composed->text, "7");
  ASSERT_TRUE(rt::setLanguage("de"));   // no change, no call
  ASSERT_TRUE(rt::setLanguage("pl"));
  rt::removeLanguageListener(id);
  ASSERT_TRUE(rt::setLanguage("en"));
  EXPECT_EQ(fromArt->text, "Play");
  EXPECT_EQ(seen, (std::vector<std::string>{"de:Spielen", "pl:Graj"}));
}

TEST_F(LanguageCatalogues, AnUnknownMissingOrDamagedCatalogueLeavesTheLanguageAsItWas) {
  rt::Runtime runtime;
  ASSERT_TRUE(rt::setLanguage("de"));
  std::ofstream(dir / "fr.mo") << "not a catalogue at all, just words";
  std::filesystem::remove(dir / "pl.mo");
  int calls = 0;
  rt::onLanguageChanged([&] { ++calls; });
  // In turn: damaged, removed, never written, empty, and a code in the wrong case, which
  // setLanguage refuses although matchLanguage accepts "CS".
  for (const char* code : {"fr", "pl", "xx", "", "DE"}) {
    EXPECT_FALSE(rt::setLanguage(code)) << code;
    EXPECT_EQ(rt::language(), "de") << code;
    EXPECT_EQ(rt::tr("Play"), "Spielen") << code;
  }
  EXPECT_EQ(calls, 0);
}

TEST(Language, FillInPutsValuesInTheirPlaces) {
  EXPECT_EQ(rt::fillIn("{1} von {0}", {"3", "5"}), "5 von 3");
  // A placeholder with no value at its index stays as written.
  EXPECT_EQ(rt::fillIn("Best: {0}{2}", {"12"}), "Best: 12{2}");
  EXPECT_EQ(rt::fillIn("{", {"x"}), "{");
  EXPECT_EQ(rt::fillIn("100%", {}), "100%");
}

}   // namespace
