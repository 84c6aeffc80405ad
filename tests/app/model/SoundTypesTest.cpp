/*
 * Checks the sound table three ways: against its own names, against fixed expected values and
 * against the sound recipes on disk. The name tests go from a constant's name through keyForName
 * to a key, then look for that key among the registrations. The option and clip tests start from
 * the rows, found by key with row(). The last test parses the recipe file into a map from clip to
 * kind and compares each row's voice flag with it.
 */
#include "app/model/SoundTypes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

// The cast to unsigned char matters because tolower is undefined for negative char values. Digits
// and underscores pass through, so "SFX_HIT4" gives "sfx_hit4".
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Compares key text, not pointers. The result points into the table itself, and is null when no
// row has the key.
const SoundTypes::Registration* row(const std::string& key) {
  for (const auto& r : SoundTypes::registrations())
    if (key == r.key) return &r;
  return nullptr;
}

TEST(SoundTypesTest, EveryConstantIsItsNameInLowerCaseAndRegisteredOnce) {
  const auto& names = SoundTypes::names();
  EXPECT_EQ(names.size(), 95u);
  // A multiset keeps duplicates, so a key registered twice counts 2 and fails. The size comparison
  // at the end catches a row whose key belongs to no name.
  std::multiset<std::string> registered;
  for (const auto& r : SoundTypes::registrations()) registered.insert(r.key);
  for (std::string_view name : names) {
    auto key = SoundTypes::keyForName(name);
    ASSERT_TRUE(key) << name;
    EXPECT_EQ(*key, lower(name));
    EXPECT_EQ(registered.count(*key), 1u) << name;
  }
  EXPECT_EQ(registered.size(), names.size());
}

// The match is exact and case-sensitive: a key passed as a name finds nothing, nor does an
// unregistered number such as SFX_HIT7.
TEST(SoundTypesTest, LookupByBuiltName) {
  const std::pair<std::string, const char*> cases[] = {
      {"SFX_HIT" + std::to_string(4), "sfx_hit4"},
      {"SFX_GD23", "sfx_gd23"},
      {"SFX_HELLOBIRD2", "sfx_hellobird2"},
      {"WR_HIT1", "wr_hit1"},
      {"SFX_COUNT3", "sfx_count3"},
      {"SFX_HIT7", nullptr},
      {"SFX_GD24", nullptr},
      {"sfx_hit4", nullptr},
      {"", nullptr},
  };
  for (const auto& [name, key] : cases) {
    auto got = SoundTypes::keyForName(name);
    if (key) {
      ASSERT_TRUE(got) << name;
      EXPECT_EQ(*got, key);
    } else {
      EXPECT_FALSE(got) << name;
    }
  }
}

TEST(SoundTypesTest, OptionsOfTheRegistrationTable) {
  struct Case {
    const char* key;
    double volume;
    bool looping;
  };
  const Case cases[] = {
      {SoundTypes::SFX_AMBIENCE, 0.05, true},
      {SoundTypes::SFX_SNORING, 2, true},
      {SoundTypes::OOOOPS, 2, false},
      {SoundTypes::SFX_IKNOW, 1.4, false},
      {SoundTypes::SFX_UICLICK, 0.2, false},
      {SoundTypes::SFX_BOING, 0.3, false},
      {SoundTypes::SFX_PUFF, 0.3, false},
      {SoundTypes::SFX_BIRDSONG, 0.4, false},
      {SoundTypes::WR_MUSIC, SoundTypes::NO_VOLUME, true},
  };
  int withOptions = 0;
  // Each bool adds 0 or 1, so a tenth row with options would fail the count.
  for (const auto& r : SoundTypes::registrations()) withOptions += r.hasOptions();
  EXPECT_EQ(withOptions, static_cast<int>(std::size(cases)));   // every other row has no options record
  for (const Case& c : cases) {
    const auto* r = row(c.key);
    ASSERT_NE(r, nullptr) << c.key;
    EXPECT_DOUBLE_EQ(r->volume, c.volume) << c.key;
    EXPECT_EQ(r->looping, c.looping) << c.key;
  }
}

TEST(SoundTypesTest, SharedClipsAndOrder) {
  // The idle lines 17 to 23 reuse the named lines, leaving out the greeting.
  const std::pair<const char*, const char*> shared[] = {
      {SoundTypes::SFX_GD17, SoundTypes::SFX_GADGEL_SWIPEHEAD},
      {SoundTypes::SFX_GD18, SoundTypes::SFX_GADGEL_TALKTOME},
      {SoundTypes::SFX_GD19, SoundTypes::SFX_GADGEL_TOUCHMYHAND},
      {SoundTypes::SFX_GD20, SoundTypes::SFX_GADGEL_SWIPEHAND},
      {SoundTypes::SFX_GD21, SoundTypes::SFX_GADGEL_DANCING},
      {SoundTypes::SFX_GD22, SoundTypes::SFX_GADGEL_INEEDASNOOZE},
      {SoundTypes::SFX_GD23, SoundTypes::SFX_GADGEL_BIRDEE},
  };
  for (const auto& [idle, named] : shared) EXPECT_STREQ(row(idle)->clip, row(named)->clip) << idle;
  std::map<std::string, int> uses;
  for (const auto& r : SoundTypes::registrations()) ++uses[r.clip];
  // Seven of the 95 rows borrow a clip, leaving 95 - 7 = 88. The size is read before the lookup
  // below, since operator[] would insert a missing clip.
  EXPECT_EQ(uses.size(), 88u);
  EXPECT_EQ(uses["GADGEL_HiImGadgel"], 1);
  const auto& table = SoundTypes::registrations();
  EXPECT_STREQ(table.front().key, SoundTypes::GADGEL_FIVE_HIGH);
  EXPECT_STREQ(table.back().key, SoundTypes::SFX_COUNT3);
}

TEST(SoundTypesTest, EveryClipHasARecipeAndPlaysOnTheBusOfItsKind) {
  std::ifstream in(std::string(GADGEL_SOURCE_DIR) + "/assets/sounds/sounds.table");
  ASSERT_TRUE(in);
  std::map<std::string, std::string> kindOf;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line[0] == '@' || line.find('|') == std::string::npos) continue;
    std::istringstream words(line);
    std::string name, bar, kind;
    // Splits on whitespace, so the bar needs spaces around it: "x | speech" yields x, | and
    // speech.
    words >> name >> bar >> kind;
    kindOf[name] = kind;
  }
  // Spoken lines are the robot's voice (the voice volume), everything else the app's sounds.
  for (const auto& r : SoundTypes::registrations()) {
    // Asserted before operator[], which would otherwise add an empty kind for an unknown clip.
    ASSERT_TRUE(kindOf.count(r.clip)) << r.clip;
    EXPECT_EQ(SoundTypes::isRobotVoice(r.clip), kindOf[r.clip] == "speech") << r.clip;
  }
}

}   // namespace
