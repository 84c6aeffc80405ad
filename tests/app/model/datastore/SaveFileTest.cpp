/*
 * Checks how saved state is turned into AMF3 values and restored from them, including what happens
 * to odd or missing input. Most tests build an object value in memory and pass it through load(),
 * which calls fromAmf and collects one text per member that could not be used. The other direction
 * starts from a SaveFile, takes toAmf() or settingsAmf(), and either compares the written bytes or
 * reads them back with the AMF3 reader. The tests share no state, so their order does not matter.
 */
#include "app/model/datastore/SaveFile.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/storage/amf3/Amf3Reader.hpp"
#include "runtime/storage/amf3/Amf3Writer.hpp"

namespace {

namespace amf3 = rt::amf3;
using Bytes = std::vector<uint8_t>;

// The first list becomes the dynamic members and the second the sealed ones. The value shares
// ownership of the new object, so it stays alive after this function returns.
amf3::Value objectWith(std::vector<amf3::Member> dynamicMembers, std::vector<amf3::Member> sealed = {}) {
  auto o = std::make_shared<amf3::Object>();
  o->sealedMembers = std::move(sealed);
  o->dynamicMembers = std::move(dynamicMembers);
  return amf3::Value(o);
}

// Fails the test without stopping it when fromAmf gives nothing, then returns a default SaveFile
// so that the caller's checks still run. Callers that pass no problemsOut do not check the problem
// texts.
SaveFile load(const amf3::Value& v, std::vector<std::string>* problemsOut = nullptr) {
  std::vector<std::string> problems;
  std::optional<SaveFile> s = SaveFile::fromAmf(v, problems);
  EXPECT_TRUE(s.has_value());
  if (problemsOut) *problemsOut = problems;
  return s.value_or(SaveFile());
}

TEST(SaveFile, TheRecordingIsBigEndianFloats) {
  SaveFile s;
  const float samples[] = {1.0f, -2.5f, 0.0f};
  s.setRecording(samples);
  // Four bytes per sample, highest first: 1.0f is 0x3F800000, -2.5f is 0xC0200000 and 0.0f is four
  // zero bytes, 12 bytes in all.
  const Bytes expected = {0x3F, 0x80, 0x00, 0x00, 0xC0, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(*s.recordedSoundByteArray, expected);
  EXPECT_EQ(s.recordedSoundBytes(), 12u);
  EXPECT_EQ(s.recordingSamples(), (std::vector<float>{1.0f, -2.5f, 0.0f}));
  // Without a recording the size is absent, not 0.
  EXPECT_EQ(SaveFile().recordedSoundBytes(), std::nullopt);
}

TEST(SaveFile, WrittenAsAnAnonymousObjectWithTheFourMembers) {
  SaveFile s;
  s.recordedTime = 268435456;   // above the integer range: a double
  s.recordedSoundByteArray = Bytes{1, 2};
  s.whackRatBestScore = 268435455;   // the largest integer
  s.hideRosette = true;
  const Bytes bytes = amf3::write(s.toAmf());
  // Object marker 0x0A, then 0x0B for inline traits that are dynamic with no sealed members, then
  // 0x01 for the empty class name.
  Bytes expected = {0x0A, 0x0B, 0x01};
  auto name = [&](const std::string& n) {
    // An inline string starts with its length shifted left by one, with the low bit set: the 12
    // letters of recordedTime give 25. One byte is enough only up to 63 characters; the longest
    // name here has 22.
    expected.push_back(static_cast<uint8_t>((n.size() << 1) | 1));
    expected.insert(expected.end(), n.begin(), n.end());
  };
  name("recordedTime");
  // Marker 0x05 and a big-endian double. 268435456 is 2^28, so the exponent field is 1023 + 28 =
  // 1051, or 0x41B, and the mantissa is zero.
  expected.insert(expected.end(), {0x05, 0x41, 0xB0, 0, 0, 0, 0, 0, 0});
  name("recordedSoundByteArray");
  // Marker 0x0C, then the byte count 2 in the same shifted form: (2 << 1) | 1 = 5.
  expected.insert(expected.end(), {0x0C, 0x05, 1, 2});
  name("whackRatBestScore");
  // Marker 0x04 and 2^28 - 1 in the four-byte integer form. The first three bytes carry 7 bits
  // each below a continuation bit and the last carries 8, so the top byte is 0x80 | 0x3F = 0xBF.
  expected.insert(expected.end(), {0x04, 0xBF, 0xFF, 0xFF, 0xFF});
  name("hideRosette");
  // 0x03 is the value true; 0x01 is the empty name that ends the dynamic members.
  expected.insert(expected.end(), {0x03, 0x01});
  EXPECT_EQ(bytes, expected);

  // No recording: null.
  const Bytes none = amf3::write(SaveFile().toAmf());
  const amf3::Value back = amf3::read(none).value;
  // The member must be present and hold null; leaving it out would make find return no value to
  // look at.
  EXPECT_TRUE((*back.asObject())->find("recordedSoundByteArray")->isNull());
}

TEST(SaveFile, ReadsMembersSealedOrDynamicInAnyOrder) {
  // 4000000000 fits an unsigned 32-bit field but not an AMF3 integer, so it has to arrive as a
  // double.
  SaveFile s = load(objectWith({{"hideRosette", amf3::Value::boolean(true)},
                                {"recordedSoundByteArray", amf3::Value::byteArray({9, 8, 7, 6})}},
                               {{"whackRatBestScore", amf3::Value::integer(12)},
                                {"recordedTime", amf3::Value::number(4000000000.0)}}));
  EXPECT_EQ(s.recordedTime, 4000000000u);
  EXPECT_EQ(s.recordedSoundByteArray, (Bytes{9, 8, 7, 6}));
  EXPECT_EQ(s.whackRatBestScore, 12u);
  EXPECT_TRUE(s.hideRosette);
  EXPECT_TRUE(s.otherMembers().empty());
}

TEST(SaveFile, AMemberOfTheWrongKindTakesItsDefaultAndTheRestIsKept) {
  struct Case {
    const char* member;
    amf3::Value value;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Nothing is coerced: a numeric string, a fraction or an integer in place of a boolean is
  // refused. 4294967296 is 2^32, the first whole number too large for the 32-bit score.
  const Case cases[] = {
      {"whackRatBestScore", amf3::Value::number(nan)},
      {"whackRatBestScore", amf3::Value::string("99")},
      {"whackRatBestScore", amf3::Value::integer(-3)},
      {"whackRatBestScore", amf3::Value::number(2.5)},
      {"whackRatBestScore", amf3::Value::number(4294967296.0)},
      {"whackRatBestScore", amf3::Value::number(std::numeric_limits<double>::infinity())},
      {"recordedTime", amf3::Value::boolean(true)},
      {"recordedTime", amf3::Value::number(-1.0)},
      {"hideRosette", amf3::Value::integer(1)},
      {"recordedSoundByteArray", amf3::Value::string("not sound")},
      {"language", amf3::Value::integer(3)},
      {"language", amf3::Value::string(std::string(200, 'x'))},
  };
  for (const Case& c : cases) {
    std::vector<amf3::Member> members = {{"recordedTime", amf3::Value::integer(5000)},
                                         {"recordedSoundByteArray", amf3::Value::byteArray({1, 2, 3, 4})},
                                         {"whackRatBestScore", amf3::Value::integer(7)},
                                         {"hideRosette", amf3::Value::boolean(true)},
                                         {"language", amf3::Value::string("pl")}};
    // Only the member under test is replaced. The other four stay valid, so exactly one problem
    // may be reported.
    for (amf3::Member& m : members)
      if (m.first == c.member) m.second = c.value;
    std::vector<std::string> problems;
    SaveFile s = load(objectWith(members), &problems);
    const std::string what = c.member;
    EXPECT_EQ(s.recordedTime, what == "recordedTime" ? 0u : 5000u) << what;
    EXPECT_EQ(s.recordedSoundBytes(), what == "recordedSoundByteArray" ? std::nullopt : std::optional<size_t>(4)) << what;
    EXPECT_EQ(s.whackRatBestScore, what == "whackRatBestScore" ? 0u : 7u) << what;
    // The good value is true and the default is false, so only the hideRosette case expects false.
    EXPECT_EQ(s.hideRosette, what != "hideRosette") << what;
    EXPECT_EQ(s.language, what == "language" ? "" : "pl") << what;
    ASSERT_EQ(problems.size(), 1u) << what;
    // rfind limited to position 0 is a prefix test: the text must begin with the member's name and
    // a colon.
    EXPECT_EQ(problems[0].rfind(what + ":", 0), 0u) << problems[0];
  }
}

TEST(SaveFile, TheLanguageIsWrittenOnlyOnceChosenAndReadBackAsItWas) {
  // Lists dynamic members in their written order, so the comparisons below check order as well as
  // presence.
  auto names = [](const amf3::Value& v) {
    std::vector<std::string> out;
    for (const amf3::Member& m : (*v.asObject())->dynamicMembers) out.push_back(m.first);
    return out;
  };
  SaveFile s;
  // Never chosen: the settings are exactly what an older version wrote.
  EXPECT_EQ(names(s.settingsAmf()), (std::vector<std::string>{"whackRatBestScore", "hideRosette"}));
  s.language = "cs";
  EXPECT_EQ(names(s.settingsAmf()), (std::vector<std::string>{"whackRatBestScore", "hideRosette", "language"}));
  // Through the file form and back; a code this version does not ship (a newer one's) is kept as it was.
  for (const char* code : {"cs", "uk"}) {
    s.language = code;
    const amf3::Value back = amf3::read(amf3::write(s.settingsAmf())).value;
    std::vector<std::string> problems;
    EXPECT_EQ(load(back, &problems).language, code);
    EXPECT_TRUE(problems.empty());
  }
}

TEST(SaveFile, TheGrownUpsSettingsRoundTripAndAnOlderFileGetsTheDefaults) {
  // An older version's file has none of them: full volumes, listening, analytics not chosen.
  std::vector<std::string> problems;
  SaveFile old = load(objectWith({{"whackRatBestScore", amf3::Value::integer(9)}, {"hideRosette", amf3::Value::boolean(true)}}),
                      &problems);
  EXPECT_EQ(old.volume, 100u);
  EXPECT_EQ(old.voiceVolume, 100u);
  EXPECT_TRUE(old.listening);
  EXPECT_EQ(old.analytics, std::nullopt);
  EXPECT_EQ(old.whackRatBestScore, 9u);
  EXPECT_TRUE(problems.empty());
  // Defaults and a choice not made are left out: the file is as the older version wrote it, and the
  // build's analytics default still holds.
  const amf3::Value settings = old.settingsAmf();   // kept: the object lives as long as its value
  const amf3::Object& written = **settings.asObject();
  for (const char* member : {"volume", "voiceVolume", "listening", "analytics"}) EXPECT_EQ(written.find(member), nullptr) << member;

  SaveFile s;
  // Zero volume and a false analytics choice are real settings, distinct from the defaults 100 and
  // "not chosen", so both must be written out.
  s.volume = 0;
  s.voiceVolume = 37;
  s.listening = false;
  s.analytics = false;
  // Both the full form and the settings-only form must carry these four members.
  for (const amf3::Value& form : {s.toAmf(), s.settingsAmf()}) {
    SaveFile back = load(amf3::read(amf3::write(form)).value);
    EXPECT_EQ(back.volume, 0u);
    EXPECT_EQ(back.voiceVolume, 37u);
    EXPECT_FALSE(back.listening);
    EXPECT_EQ(back.analytics, false);
    EXPECT_TRUE(back.otherMembers().empty());
  }

  // A value that is no setting takes the default and says so; the other settings are kept.
  struct Case {
    const char* member;
    amf3::Value value;
  };
  // 101 is one above the accepted maximum, and 0.5 is refused, not rounded or read as a fraction
  // of full volume.
  const Case bad[] = {{"volume", amf3::Value::integer(101)},
                      {"volume", amf3::Value::number(0.5)},
                      {"voiceVolume", amf3::Value::string("50")},
                      {"listening", amf3::Value::integer(0)},
                      {"analytics", amf3::Value::string("off")}};
  for (const Case& c : bad) {
    // Every starting value differs from its default, so a kept setting cannot be mistaken for a
    // reset one.
    std::vector<amf3::Member> members = {{"volume", amf3::Value::integer(20)},
                                         {"voiceVolume", amf3::Value::integer(30)},
                                         {"listening", amf3::Value::boolean(false)},
                                         {"analytics", amf3::Value::boolean(false)}};
    for (amf3::Member& m : members)
      if (m.first == c.member) m.second = c.value;
    std::vector<std::string> why;
    SaveFile r = load(objectWith(members), &why);
    const std::string what = c.member;
    EXPECT_EQ(r.volume, what == "volume" ? 100u : 20u) << what;
    EXPECT_EQ(r.voiceVolume, what == "voiceVolume" ? 100u : 30u) << what;
    // The default is true and the supplied value false, so true is expected only where listening
    // itself was bad.
    EXPECT_EQ(r.listening, what == "listening") << what;
    EXPECT_EQ(r.analytics, what == "analytics" ? std::nullopt : std::optional<bool>(false)) << what;
    ASSERT_EQ(why.size(), 1u) << what;
    EXPECT_EQ(why[0].rfind(what + ":", 0), 0u) << why[0];
  }
}

TEST(SaveFile, MissingMembersAndNullRecordingAreNoProblem) {
  std::vector<std::string> problems;
  // An explicit null recording is read like a missing one, without a problem text.
  SaveFile s = load(objectWith({{"recordedSoundByteArray", amf3::Value::null()}}), &problems);
  EXPECT_EQ(s.recordedTime, 0u);
  EXPECT_FALSE(s.recordedSoundByteArray.has_value());
  EXPECT_EQ(s.whackRatBestScore, 0u);
  EXPECT_FALSE(s.hideRosette);
  EXPECT_TRUE(problems.empty());

  std::vector<std::string> ignored;
  // A root value that is not an object yields no SaveFile at all, unlike a bad member, which only
  // falls back to its default.
  EXPECT_FALSE(SaveFile::fromAmf(amf3::Value::integer(3), ignored).has_value());
  EXPECT_FALSE(SaveFile::fromAmf(amf3::Value(std::make_shared<amf3::Array>()), ignored).has_value());
}

TEST(SaveFile, UnknownMembersOfAnyTypeAreWrittenBack) {
  auto nested = std::make_shared<amf3::Object>();
  nested->className = "com.other.Settings";
  nested->dynamic = false;
  // This volume belongs to the nested object, so it must travel with it and not be taken for the
  // top-level setting.
  nested->sealedMembers = {{"volume", amf3::Value::number(0.75)}};
  auto date = std::make_shared<amf3::Date>();
  date->millis = 12345.0;
  SaveFile s = load(objectWith({{"lastPlayed", amf3::Value(date)}, {"whackRatBestScore", amf3::Value::integer(3)}, {"settings", amf3::Value(nested)}},
                               {{"version", amf3::Value::integer(2)}}));
  // lastPlayed, settings and the sealed version are kept as unknown; whackRatBestScore is not,
  // since it has its own field.
  ASSERT_EQ(s.otherMembers().size(), 3u);
  // Changed after loading to show that known members are written from their fields, not from the
  // values that were read.
  s.whackRatBestScore = 4;
  const amf3::Value written = amf3::read(amf3::write(s.toAmf())).value;
  const amf3::Object& o = **written.asObject();
  EXPECT_EQ(o.find("version")->asInteger(), 2);
  EXPECT_EQ((*o.find("lastPlayed")->asDate())->millis, 12345.0);
  // Reading creates a new object, so the comparison has to go by content and not by pointer.
  EXPECT_TRUE(amf3::deepEqual(*o.find("settings"), amf3::Value(nested)));
  EXPECT_EQ(o.find("whackRatBestScore")->asInteger(), 4);
}

}   // namespace
