// The catalogue reader on files msgfmt compiled: plain, context and plural messages under each of
// the app's plural rules, fuzzy entries left out, and damaged files refused with a reason.
#include "runtime/text/MoCatalogue.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/TempDir.hpp"

namespace {

using testing_support::TempDir;

// Compiles a .po text with gettext's msgfmt and returns the .mo's bytes.
std::vector<uint8_t> compile(const TempDir& dir, const std::string& po, const std::string& options = "") {
  // Both names are fixed, so a second call in the same directory overwrites the first one's files.
  // That is harmless here because the bytes are returned in memory, not read again from disk.
  const auto in = dir / "in.po", out = dir / "out.mo";
  // The temporary stream closes at the end of this statement, so the whole text is on disk before
  // msgfmt opens it.
  std::ofstream(in) << po;
  const std::string cmd = "msgfmt " + options + " -o '" + out.string() + "' '" + in.string() + "'";
  // An ASSERT cannot be used in a function that returns a value, so a failed msgfmt is reported
  // with its command and the function still returns whatever it can read.
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream f(out, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Gettext keeps a catalogue's metadata in the translation of the empty msgid. The doubled
// backslashes put a literal \n into the .po text, and the blank line at the end separates this
// entry from the next.
std::string header(const std::string& rule) {
  return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Plural-Forms: " + rule + "\\n\"\n\n";
}

// The plural entry has to stay last: a rule with three forms gets its msgstr[2] line by appending
// it to this text.
const char* const BODY = R"(
msgid "How to Play"
msgstr "TRANSLATED"

msgctxt "verb"
msgid "Rate"
msgstr "RATE-VERB"

#, fuzzy
msgid "Credits"
msgstr "NOT YET"

msgid "Empty"
msgstr ""

msgid "{0} rat"
msgid_plural "{0} rats"
msgstr[0] "F0"
msgstr[1] "F1"
)";

// A .mo file stores a message with context under a key that joins the context and the msgid, which
// is why "Rate" alone finds nothing.
TEST(MoCatalogue, FindsPlainAndContextMessagesAndLeavesOutFuzzyAndEmptyOnes) {
  TempDir dir("mo");
  std::string error;
  auto cat = rt::MoCatalogue::read(compile(dir, header("nplurals=2; plural=(n != 1);") + BODY), &error);
  ASSERT_TRUE(cat) << error;
  ASSERT_NE(cat->find("How to Play"), nullptr);
  EXPECT_EQ(*cat->find("How to Play"), "TRANSLATED");
  EXPECT_EQ(cat->find("Rate"), nullptr);   // only with its context
  ASSERT_NE(cat->find("Rate", "verb"), nullptr);
  EXPECT_EQ(*cat->find("Rate", "verb"), "RATE-VERB");
  EXPECT_EQ(cat->find("Credits"), nullptr);
  EXPECT_EQ(cat->find("Empty"), nullptr);
  EXPECT_EQ(cat->find("Nowhere"), nullptr);
  EXPECT_EQ(cat->headerField("Content-Type"), "text/plain; charset=UTF-8");
}

TEST(MoCatalogue, PluralFormsFollowEachLanguagesRule) {
  struct Case {
    const char* language;
    const char* rule;
    std::vector<std::pair<uint64_t, unsigned>> formOf;   // n -> form
  };
  // The counts sit where the rules part. For 22, Czech gives form 2 as it is above 4, but Polish
  // gives 1: 22%10 is 2 and 22%100 is at least 20. For 112, Polish gives 2, because 112%100 is 12,
  // neither below 10 nor from 20 up.
  const std::vector<Case> cases = {
      {"en/de/es/nl", "nplurals=2; plural=(n != 1);", {{0, 1}, {1, 0}, {2, 1}, {45, 1}}},
      {"fr", "nplurals=2; plural=(n > 1);", {{0, 0}, {1, 0}, {2, 1}, {45, 1}}},
      {"cs", "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;", {{0, 2}, {1, 0}, {2, 1}, {4, 1}, {5, 2}, {22, 2}}},
      {"pl", "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);", {{0, 2}, {1, 0}, {2, 1}, {4, 1}, {5, 2}, {12, 2}, {14, 2}, {22, 1}, {25, 2}, {104, 1}, {112, 2}}},
      // an expression giving more than nplurals-1 counts as the last form
      {"odd", "nplurals=2; plural=n;", {{0, 0}, {1, 1}, {7, 1}}},
  };
  TempDir dir("mo-plural");
  for (const Case& c : cases) {
    // Form 2 needs a text of its own, or the lookups below that expect "F2" would have nothing to
    // find.
    const std::string forms = std::string(c.rule).find("nplurals=3") != std::string::npos ? "msgstr[2] \"F2\"\n" : "";
    std::string error;
    auto cat = rt::MoCatalogue::read(compile(dir, header(c.rule) + BODY + forms), &error);
    ASSERT_TRUE(cat) << c.language << ": " << error;
    for (const auto& [n, form] : c.formOf) {
      EXPECT_EQ(cat->plural().formFor(n), form) << c.language << " n=" << n;
      // Each text carries its form's number, so this checks that the lookup uses the same form as
      // formFor: in the "odd" case 7 is held to form 1 and must yield "F1".
      const std::string* text = cat->findPlural("{0} rat", n);
      ASSERT_NE(text, nullptr) << c.language << " n=" << n;
      EXPECT_EQ(*text, "F" + std::to_string(form)) << c.language << " n=" << n;
    }
  }
}

TEST(MoCatalogue, ReadsBigEndianFiles) {
  TempDir dir("mo-be");
  auto cat = rt::MoCatalogue::read(compile(dir, header("nplurals=2; plural=(n > 1);") + BODY, "--endianness=big"));
  ASSERT_TRUE(cat);
  EXPECT_EQ(*cat->find("How to Play"), "TRANSLATED");
  EXPECT_EQ(*cat->findPlural("{0} rat", 1), "F0");
}

TEST(MoCatalogue, RefusesDamagedFilesWithAReason) {
  TempDir dir("mo-bad");
  const auto good = compile(dir, header("nplurals=2; plural=(n != 1);") + BODY);
  // The undamaged bytes must be accepted first, otherwise the refusals below would prove nothing
  // about the damage.
  ASSERT_TRUE(rt::MoCatalogue::read(good));
  // Writes the lowest byte first, so the patches fit only a little-endian file: 0x00020000 becomes
  // 00 00 02 00.
  auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto get32 = [](const std::vector<uint8_t>& b, size_t at) {
    // Each byte is widened to 32 unsigned bits before its shift, as a top byte of 0x80 or more
    // would not fit a signed int.
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
  };
  struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
    const char* reason;
  };
  // In a .mo file the revision is at byte 4, the message count at 8 and the offset of the msgid
  // table at 12. A table entry is eight bytes, length then offset, so +8 and +12 reach the second
  // entry, past the header's empty msgid.
  const std::vector<Damage> damages = {
      {"empty", [](auto& b) { b.clear(); }, "shorter"},
      {"cut after the header", [](auto& b) { b.resize(28); }, "outside"},
      {"cut in the strings", [](auto& b) { b.resize(b.size() > 5 ? b.size() - 5 : 0); }, "outside"},
      {"bad magic", [](auto& b) { b[0] ^= 0xFF; }, "magic"},
      {"huge count", [&](auto& b) { put32(b, 8, 0x7FFFFFFF); }, "outside"},
      {"string offset past the end", [&](auto& b) { put32(b, get32(b, 12) + 12, 0xFFFFFF00u); }, "outside"},
      {"string without its NUL",
       [&](auto& b) {
         // The stored length leaves out the closing NUL, so off + len is the NUL itself. The
         // second msgid in sorted order is "How to Play", with len 11.
         const uint32_t len = get32(b, get32(b, 12) + 8), off = get32(b, get32(b, 12) + 12);
         b[off + len] = 'x';
       },
       "lacks its end"},
      {"unknown revision", [&](auto& b) { put32(b, 4, 0x00020000); }, "revision"},
  };
  for (const Damage& d : damages) {
    // A fresh copy for each case keeps one damage from hiding behind another.
    auto bytes = good;
    d.apply(bytes);
    std::string error;
    EXPECT_FALSE(rt::MoCatalogue::read(bytes, &error)) << d.what;
    EXPECT_NE(error.find(d.reason), std::string::npos) << d.what << ": " << error;
  }
}

TEST(PluralRule, RefusesRulesGettextWouldNot) {
  for (const char* bad : {"plural=(n != 1);", "nplurals=0; plural=0;", "nplurals=2; plural=(n != 1;",
                          "nplurals=2; plural=n ? 1;", "nplurals=2; plural=x;", "nplurals=2; plural=;",
                          "nplurals=2; plural=n = 1;"}) {
    std::string error;
    EXPECT_FALSE(rt::PluralRule::parse(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  // Deep nesting is refused rather than running the stack out.
  EXPECT_FALSE(rt::PluralRule::parse("nplurals=2; plural=" + std::string(10000, '(') + "n" + std::string(10000, ')') + ";"));
  // A chain of unary operators nests without a single parenthesis, so the limit on depth has to
  // count these too.
  EXPECT_FALSE(rt::PluralRule::parse("nplurals=2; plural=" + std::string(10000, '!') + "n;"));
  // Division by zero in a rule gives a form, not a crash.
  auto r = rt::PluralRule::parse("nplurals=2; plural=(n / 0) + (n % 0);");
  ASSERT_TRUE(r);
  // Dividing an integer by zero is undefined in C++, so the evaluation has to catch both operators
  // itself.
  EXPECT_EQ(r->formFor(5), 0u);
}

}   // namespace
