// StringUtils: class-level text helpers; never instantiated.
//
// Texts are UTF-8 std::strings. Case changes and case-insensitive comparisons apply to the
// ASCII letters only; other characters pass through untouched. "White space" means space, tab,
// line feed, carriage return, vertical tab and form feed. Functions that look for a separator
// give the empty text when it is missing. Lengths count bytes. Random texts take their numbers from the runtime's
// uniform source.
//
//   StringUtils::commify(1234567);            // "1,234,567"
//   StringUtils::ordinalise(22);              // "22nd"
//   StringUtils::afterLast("a/b/c.txt", "/"); // "c.txt"
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class StringUtils {
 public:
  StringUtils() = delete;

  // ---- numbers as text
  // |value| from 1000 on: shortened with "k", "m", "bn" or "tr" and `decimals` decimals
  // (1500 -> "1.5k"); below: the whole number. `separators` puts "," in the digits before the point.
  static std::string formatCash(double value, int decimals = 1, bool separators = true);
  static std::string commify(int64_t value);             // 1234567 -> "1,234,567"
  static std::string commify(std::string_view number);   // "-1234.5678" -> "-1,234.5678"
  static std::string ordinalise(int64_t value);          // 1st, 2nd, 3rd, 4th, 11th, 112th, 21st
  static std::string toNumeric(std::string_view text);   // only the digits 0-9, in order
  // "1", "true", "yes", "on" -> true; "0", "false", "no", "off" -> false (any case);
  // anything else throws std::invalid_argument.
  static bool toBoolean(std::string_view text);
  static std::string stripZeroOnFloat(std::string_view number);   // "0.5" -> ".5", "-0.25" -> "-.25"
  static std::string padZeroOnFloat(std::string_view number);     // ".5" -> "0.5", "-.25" -> "-0.25"

  // ---- random text
  static std::string randChar(size_t count);        // printable ASCII, codes 33 to 126
  static std::string randLowerChar(size_t count);   // a to z

  // ---- quotes, file names, HTML
  static std::string toDoubleQuote(std::string_view text);   // every ' becomes "
  static std::string toSingleQuote(std::string_view text);   // every " becomes '
  // The extension after the last dot (1 to 4 letters or digits), lower-cased; empty when none.
  static std::string findFileType(std::string_view fileName);
  // The space, & < > " and the signs ™ ® © € £ — – … † · µ « » • ° as named entities (&nbsp; &amp; ...).
  static std::string htmlEncode(std::string_view text);
  static std::string htmlDecode(std::string_view text);   // those entities back; others kept

  // ---- parts of a text
  static std::string afterFirst(std::string_view text, std::string_view separator);
  static std::string afterLast(std::string_view text, std::string_view separator);
  static std::string beforeFirst(std::string_view text, std::string_view separator);
  static std::string beforeLast(std::string_view text, std::string_view separator);
  // The part between the first `start` and the first `end` after it.
  static std::string between(std::string_view text, std::string_view start, std::string_view end);
  static bool beginsWith(std::string_view text, std::string_view prefix);
  static bool endsWith(std::string_view text, std::string_view suffix);
  static bool contains(std::string_view text, std::string_view part);
  // Non-overlapping occurrences of `part` (0 for an empty part).
  static size_t countOf(std::string_view text, std::string_view part, bool caseSensitive = true);
  // Pieces of at most `length` characters, each cut just after the last `delimiter` that fits
  // (hard cut at `length` when none does); the last piece holds the rest.
  static std::vector<std::string> block(std::string_view text, size_t length, std::string_view delimiter = ".");

  // ---- case
  static std::string capitalize(std::string_view text, bool everyWord = false);   // first letter(s) upper
  static std::string properCase(std::string_view text);                           // sentence case: lower, each sentence's first letter upper
  static std::string swapCase(std::string_view text);

  // ---- comparing
  static size_t editDistance(std::string_view a, std::string_view b);   // Levenshtein, over bytes
  // 100 * (1 - distance / longer length); 100 for two empty texts.
  static double similarity(std::string_view a, std::string_view b);

  // ---- tests and counts
  static bool hasText(std::string_view text);       // holds something besides white space
  static bool isEmpty(std::string_view text);       // no characters at all
  static bool isNumeric(std::string_view text);     // a whole decimal number: optional sign, digits, optional fraction and exponent
  static size_t wordCount(std::string_view text);   // runs of non-white-space characters

  // ---- building and cleaning
  static std::string padLeft(std::string_view text, std::string_view filler, size_t length);    // filler in front up to length
  static std::string padRight(std::string_view text, std::string_view filler, size_t length);   // filler behind up to length
  static std::string quote(std::string_view text);                                              // in double quotes; \ " CR LF escaped
  static std::string remove(std::string_view text, std::string_view part, bool caseSensitive = true);
  static std::string removeExtraWhitespace(std::string_view text);   // trimmed, inner runs become one space
  static std::string reverse(std::string_view text);                 // by characters (UTF-8 kept whole)
  static std::string reverseWords(std::string_view text);            // words in reverse order, one space apart
  static std::string stripTags(std::string_view text);               // every <...> removed
  // Every <...> replaced by a space and the white space collapsed, so words either side of a
  // tag stay apart ("a<br>b" -> "a b").
  static std::string stripTags_Alternative(std::string_view text);
  static std::string trim(std::string_view text);
  static std::string trimLeft(std::string_view text);
  static std::string trimRight(std::string_view text);
  // At most `length` characters including `suffix`, cut at the last word boundary that fits;
  // texts that already fit come back unchanged.
  static std::string truncate(std::string_view text, size_t length, std::string_view suffix = "...");
};
