/*
 * Checks the text helpers with tables of calls and their expected results. Most tests build a list
 * of TextCase values and hand it to expectAll, while helpers that return numbers, flags or lists
 * are compared directly. The functions are called without any setup, except for the random
 * characters, which draw from a Runtime's generator and need one alive.
 */
#include "lib/utils/StringUtils.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/core/Runtime.hpp"

namespace {

// The call is made while the table is being built, so got already holds the result when the
// comparison runs.
struct TextCase {
  std::string got;
  std::string expected;
};

// Goes on after a mismatch and reports the position, counted from 0, as the failing line is the
// same for every entry.
void expectAll(const std::vector<TextCase>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
}

TEST(StringUtils, NumbersAsText) {
  // formatCash divides by the largest unit that fits and keeps one decimal by default: 1500 is
  // 1.5k. Trillion is the last unit, so 4.5e15 stays 4500 of them, with or without the thousands
  // comma. commify leaves the decimals ungrouped. ordinalise treats 11 and 12 apart from 1 and 2,
  // also at the end of larger numbers such as 113.
  expectAll({
      {StringUtils::formatCash(999), "999"},
      {StringUtils::formatCash(1500), "1.5k"},
      {StringUtils::formatCash(2500000, 2), "2.50m"},
      {StringUtils::formatCash(7.25e9, 0), "7bn"},
      {StringUtils::formatCash(3e12), "3.0tr"},
      {StringUtils::formatCash(4.5e15), "4,500.0tr"},
      {StringUtils::formatCash(4.5e15, 1, false), "4500.0tr"},
      {StringUtils::formatCash(-1234), "-1.2k"},
      {StringUtils::commify(1234567), "1,234,567"},
      {StringUtils::commify(-1000), "-1,000"},
      {StringUtils::commify(999), "999"},
      {StringUtils::commify("1234.5678"), "1,234.5678"},
      {StringUtils::ordinalise(1), "1st"},
      {StringUtils::ordinalise(2), "2nd"},
      {StringUtils::ordinalise(3), "3rd"},
      {StringUtils::ordinalise(4), "4th"},
      {StringUtils::ordinalise(11), "11th"},
      {StringUtils::ordinalise(12), "12th"},
      {StringUtils::ordinalise(113), "113th"},
      {StringUtils::ordinalise(21), "21st"},
      {StringUtils::ordinalise(102), "102nd"},
      {StringUtils::toNumeric("a1b2-c3.4"), "1234"},
      {StringUtils::stripZeroOnFloat("0.5"), ".5"},
      {StringUtils::stripZeroOnFloat("-0.25"), "-.25"},
      {StringUtils::stripZeroOnFloat("10.5"), "10.5"},
      {StringUtils::padZeroOnFloat(".5"), "0.5"},
      {StringUtils::padZeroOnFloat("-.25"), "-0.25"},
      {StringUtils::padZeroOnFloat("1.5"), "1.5"},
  });
}

TEST(StringUtils, ToBooleanAcceptsTheEightWordsInAnyCaseAndRejectsTheRest) {
  for (const char* yes : {"1", "true", "TRUE", "Yes", "on"}) EXPECT_TRUE(StringUtils::toBoolean(yes)) << yes;
  for (const char* no : {"0", "false", "No", "OFF"}) EXPECT_FALSE(StringUtils::toBoolean(no)) << no;
  // Input is not trimmed first, so a leading space is enough to make a known word fail.
  for (const char* bad : {"", "2", "yep", " true"}) {
    try {
      // The call is expected to throw; reaching the next line is the failure. Catching it here
      // allows the message to be compared too.
      StringUtils::toBoolean(bad);
      ADD_FAILURE() << "no error for \"" << bad << "\"";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "StringUtils.toBoolean() could not convert input to a proper Boolean value");
    }
  }
}

TEST(StringUtils, QuotesFileTypesAndHtml) {
  expectAll({
      {StringUtils::toDoubleQuote("it's 'x'"), "it\"s \"x\""},
      {StringUtils::toSingleQuote("say \"hi\""), "say 'hi'"},
      {StringUtils::findFileType("Song.MP3"), "mp3"},
      {StringUtils::findFileType("archive.tar.gz"), "gz"},
      {StringUtils::findFileType("page.html5x"), ""},   // five characters: not an extension
      {StringUtils::findFileType("README"), ""},
      {StringUtils::findFileType("odd.m-p"), ""},
      {StringUtils::htmlEncode("a < b & \"c\""), "a&nbsp;&lt;&nbsp;b&nbsp;&amp;&nbsp;&quot;c&quot;"},
      {StringUtils::htmlEncode("\u00A9 2024 \u2014 5\u00B0"), "&copy;&nbsp;2024&nbsp;&mdash;&nbsp;5&deg;"},
      {StringUtils::htmlDecode("&lt;b&gt;&trade;&euro;&pound;"), "<b>\u2122\u20AC\u00A3"},
      {StringUtils::htmlDecode("&amp;lt;"), "&lt;"},   // decoded once, not twice
      {StringUtils::htmlDecode("&unknown; & done"), "&unknown; & done"},
  });
  // Holds characters that have a named entity, so encoding and then decoding must give back the
  // same bytes.
  const std::string all = "x & < > \" \u2122\u00AE\u00A9\u20AC\u00A3\u2014\u2013\u2026\u2020\u00B7\u00B5\u00AB\u00BB\u2022\u00B0";
  EXPECT_EQ(StringUtils::htmlDecode(StringUtils::htmlEncode(all)), all);
  // In UTF-8 the non-ASCII characters above start with byte C2 or E2, so finding neither shows
  // that all were replaced. The ampersand is left out of the search because each entity begins
  // with one.
  EXPECT_EQ(StringUtils::htmlEncode(all).find_first_of(" <>\"\xC2\xE2"), std::string::npos);
}

TEST(StringUtils, PartsOfAText) {
  // When the separator is absent, the result is empty and not the whole text. between looks for
  // the closing mark after the opening one, so "one]x[" has no match.
  expectAll({
      {StringUtils::afterFirst("a/b/c", "/"), "b/c"},
      {StringUtils::afterLast("a/b/c", "/"), "c"},
      {StringUtils::beforeFirst("a/b/c", "/"), "a"},
      {StringUtils::beforeLast("a/b/c", "/"), "a/b"},
      {StringUtils::afterFirst("abc", "/"), ""},
      {StringUtils::beforeLast("abc", "/"), ""},
      {StringUtils::between("x[one]y[two]", "[", "]"), "one"},
      {StringUtils::between("x[one", "[", "]"), ""},
      {StringUtils::between("one]x[", "[", "]"), ""},
  });
  EXPECT_TRUE(StringUtils::beginsWith("robot", "rob"));
  EXPECT_FALSE(StringUtils::beginsWith("rob", "robot"));
  EXPECT_TRUE(StringUtils::endsWith("robot", "bot"));
  EXPECT_TRUE(StringUtils::contains("robot", "obo"));
  EXPECT_FALSE(StringUtils::contains("robot", "x"));
  // The search resumes after the whole match, so "aaaa" holds two and not three. An empty search
  // text counts as 0.
  EXPECT_EQ(StringUtils::countOf("aaaa", "aa"), 2u);   // not overlapping
  EXPECT_EQ(StringUtils::countOf("Ab ab AB", "ab"), 1u);
  EXPECT_EQ(StringUtils::countOf("Ab ab AB", "ab", false), 3u);
  EXPECT_EQ(StringUtils::countOf("abc", ""), 0u);
}

TEST(StringUtils, BlockCutsAfterTheLastDelimiterThatFits) {
  // The first ten characters are "One. Two. "; the cut falls after the second full stop, and the
  // space goes to the next block. Without a delimiter in reach the block is cut at full length. In
  // the third case the remaining "b,c" fits in 3 and is not split again.
  EXPECT_EQ(StringUtils::block("One. Two. Three.", 10), (std::vector<std::string>{"One. Two.", " Three."}));
  EXPECT_EQ(StringUtils::block("abcdefghij", 4), (std::vector<std::string>{"abcd", "efgh", "ij"}));
  EXPECT_EQ(StringUtils::block("a,b,c", 3, ","), (std::vector<std::string>{"a,", "b,c"}));
  EXPECT_TRUE(StringUtils::block("", 5).empty());
}

TEST(StringUtils, CaseAndComparison) {
  // properCase lowers the rest of each sentence, while capitalize changes only first letters.
  // swapCase leaves the non-ASCII letter as it is.
  expectAll({
      {StringUtils::capitalize("hello big world"), "Hello big world"},
      {StringUtils::capitalize("hello big world", true), "Hello Big World"},
      {StringUtils::capitalize("  lead"), "  Lead"},
      {StringUtils::properCase("hELLO THERE. how ARE you? fine!"), "Hello there. How are you? Fine!"},
      {StringUtils::swapCase("Robot 42 ÄB"), "rOBOT 42 Äb"},
  });
  // Three edits: k to s, e to i, and a g added at the end.
  EXPECT_EQ(StringUtils::editDistance("kitten", "sitting"), 3u);
  EXPECT_EQ(StringUtils::editDistance("", "abc"), 3u);
  EXPECT_EQ(StringUtils::editDistance("same", "same"), 0u);
  // The distance is set against the longer text, here 3 of 7, which gives about 57.1 percent. Two
  // empty texts have no length to divide by and count as equal.
  EXPECT_DOUBLE_EQ(StringUtils::similarity("kitten", "sitting"), 100.0 * (1 - 3.0 / 7));
  EXPECT_DOUBLE_EQ(StringUtils::similarity("", ""), 100.0);
  EXPECT_DOUBLE_EQ(StringUtils::similarity("abc", "xyz"), 0.0);
}

TEST(StringUtils, TestsAndCounts) {
  struct Case {
    const char* text;
    bool hasText, isEmpty, isNumeric;
    size_t words;
  };
  // isEmpty looks at the length alone, so whitespace is not empty yet has no text. A number may
  // have a sign, a bare leading point and an exponent, but an exponent needs digits and a point
  // cannot stand alone.
  const Case cases[] = {
      {"", false, true, false, 0},
      {" \t\n", false, false, false, 0},
      {"42", true, false, true, 1},
      {"-3.5e2", true, false, true, 1},
      {"+.5", true, false, true, 1},
      {"1e", true, false, false, 1},
      {"12a", true, false, false, 1},
      {".", true, false, false, 1},
      {"two  words\there", true, false, false, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StringUtils::hasText(c.text), c.hasText) << '"' << c.text << '"';
    EXPECT_EQ(StringUtils::isEmpty(c.text), c.isEmpty) << '"' << c.text << '"';
    EXPECT_EQ(StringUtils::isNumeric(c.text), c.isNumeric) << '"' << c.text << '"';
    EXPECT_EQ(StringUtils::wordCount(c.text), c.words) << '"' << c.text << '"';
  }
}

TEST(StringUtils, BuildingAndCleaning) {
  // Padding is repeated and cut to fit, so "ab" fills three places as "aba", and a text already
  // long enough is untouched. truncate counts the suffix in the limit: 14 leaves 11 characters,
  // "The quick b", which goes back to the last space. With no space it cuts inside the word, and a
  // limit below the suffix length shortens the suffix. stripTags joins what surrounds a tag, while
  // stripTags_Alternative leaves a space there.
  expectAll({
      {StringUtils::padLeft("7", "0", 3), "007"},
      {StringUtils::padLeft("7", "ab", 4), "aba7"},
      {StringUtils::padRight("7", "-", 3), "7--"},
      {StringUtils::padLeft("long", "0", 2), "long"},
      {StringUtils::quote("a\"b\\c\r\nd"), "\"a\\\"b\\\\c\\r\\nd\""},
      {StringUtils::remove("Robot ROBOT robot", "robot"), "Robot ROBOT "},
      {StringUtils::remove("Robot ROBOT robot", "robot", false), "  "},
      {StringUtils::removeExtraWhitespace("  a \t b\n\nc  "), "a b c"},
      {StringUtils::reverse("abc"), "cba"},
      {StringUtils::reverse("a\u00E9\u20ACz"), "z\u20AC\u00E9a"},   // characters stay whole
      {StringUtils::reverseWords(" one two  three "), "three two one"},
      {StringUtils::stripTags("<p>Hi <b>there</b></p>"), "Hi there"},
      {StringUtils::stripTags("a<br>b"), "ab"},
      {StringUtils::stripTags("a < b"), "a "},   // an unclosed tag runs to the end
      {StringUtils::stripTags_Alternative("a<br>b <i> c </i>"), "a b c"},
      {StringUtils::trim("  x y \n"), "x y"},
      {StringUtils::trimLeft("  x "), "x "},
      {StringUtils::trimRight("  x "), "  x"},
      {StringUtils::truncate("The quick brown fox", 14), "The quick..."},
      {StringUtils::truncate("The quick brown fox", 19), "The quick brown fox"},
      {StringUtils::truncate("The quick brown fox", 13, "~"), "The quick~"},
      {StringUtils::truncate("Supercalifragilistic", 8), "Super..."},
      {StringUtils::truncate("abcdef", 2), ".."},
  });
}

TEST(StringUtils, RandomCharacters) {
  rt::Runtime runtime;
  // A fixed seed keeps the checks for particular characters below repeatable.
  runtime.random().seed(7);
  const std::string printable = StringUtils::randChar(5000);
  ASSERT_EQ(printable.size(), 5000u);
  for (char c : printable) ASSERT_TRUE(c >= 33 && c <= 126) << static_cast<int>(c);
  // '!' is 33 and '~' is 126, so finding both shows that the two ends of the range can be drawn.
  EXPECT_NE(printable.find('!'), std::string::npos);
  EXPECT_NE(printable.find('~'), std::string::npos);
  const std::string lower = StringUtils::randLowerChar(2000);
  EXPECT_EQ(lower.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos);
  EXPECT_NE(lower.find('z'), std::string::npos);
}

}   // namespace
