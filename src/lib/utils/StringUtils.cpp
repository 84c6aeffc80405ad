/*
 * Formats numbers for display and cuts, cleans, pads, compares and tests texts, returning new
 * strings and leaving the input alone. The methods keep no state between calls; what they share is
 * the small character helpers and the entity table, which encoding reads one way and decoding the
 * other. Lengths and positions count bytes, and letters, digits and white space mean the ASCII
 * ones, so the bytes of other UTF-8 characters pass through case changes untouched. The random
 * texts take their numbers from the current runtime.
 */
#include "lib/utils/StringUtils.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "runtime/core/Runtime.hpp"

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isAlnum(char c) { return isDigit(c) || isUpper(c) || isLower(c); }
char toLower(char c) { return isUpper(c) ? static_cast<char>(c + 32) : c; }
char toUpper(char c) { return isLower(c) ? static_cast<char>(c - 32) : c; }

// Changes bytes in place and so keeps the length: a position found in the lowered copy is valid in
// the original too, which countOf and remove rely on.
std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = toLower(c);
  return out;
}

// Scales a uniform draw to 0 .. count - 1. The count must be above 0, since count - 1 would wrap
// around; the last line catches a product that rounds up to count.
size_t randomIndex(size_t count) {
  const auto i = static_cast<size_t>(rt::Runtime::get().random().next() * static_cast<double>(count));
  return i < count ? i : count - 1;
}

// Named entities, in the order encoding tries them (all of them are distinct, so order only
// matters for speed). The signs are UTF-8.
struct Entity {
  std::string_view text;
  std::string_view name;
};
// One table serves both directions, so an entity added here is encoded and decoded alike.
constexpr Entity ENTITIES[] = {
    {"&", "&amp;"},
    {"<", "&lt;"},
    {">", "&gt;"},
    {"\"", "&quot;"},
    {" ", "&nbsp;"},
    {"\u2122", "&trade;"},
    {"\u00AE", "&reg;"},
    {"\u00A9", "&copy;"},
    {"\u20AC", "&euro;"},
    {"\u00A3", "&pound;"},
    {"\u2014", "&mdash;"},
    {"\u2013", "&ndash;"},
    {"\u2026", "&hellip;"},
    {"\u2020", "&dagger;"},
    {"\u00B7", "&middot;"},
    {"\u00B5", "&micro;"},
    {"\u00AB", "&laquo;"},
    {"\u00BB", "&raquo;"},
    {"\u2022", "&bull;"},
    {"\u00B0", "&deg;"},
};

}   // namespace

// ---- numbers as text

std::string StringUtils::formatCash(double value, int decimals, bool separators) {
  struct Scale {
    double size;
    const char* suffix;
  };
  // Sorted from large to small, because formatCash takes the first scale that fits; in the other
  // order a billion would come out in thousands.
  static const Scale SCALES[] = {{1e12, "tr"}, {1e9, "bn"}, {1e6, "m"}, {1e3, "k"}};
  if (!std::isfinite(value)) return std::to_string(value);
  // At most 15 decimals, together with the roughly 300 digits the largest double has left after
  // scaling, fit the 512-byte buffer.
  decimals = std::clamp(decimals, 0, 15);
  const double magnitude = std::abs(value);
  std::string body;
  const char* suffix = "";
  char buf[512];
  for (const Scale& s : SCALES) {
    if (magnitude >= s.size) {
      std::snprintf(buf, sizeof buf, "%.*f", decimals, magnitude / s.size);
      suffix = s.suffix;
      break;
    }
  }
  // No suffix means no scale matched, so the value is below 1000: it is shown as a whole number
  // with halves rounded up, and `decimals` plays no part.
  if (*suffix == '\0') std::snprintf(buf, sizeof buf, "%.0f", std::floor(magnitude + 0.5));
  body = separators ? commify(buf) : std::string(buf);
  // A value that rounds away to nothing must not show a sign: -0.3 gives "0" and not "-0". The
  // test looks at the formatted text, since only that tells what rounding left.
  const bool isZero = body.find_first_not_of("0.,") == std::string::npos;
  return (value < 0 && !isZero ? "-" : "") + body + suffix;
}

std::string StringUtils::commify(int64_t value) { return commify(std::to_string(value)); }

// Groups only the leading run of digits, after an optional sign, and copies the rest as it is, so
// "-1234567.89" becomes "-1,234,567.89".
std::string StringUtils::commify(std::string_view number) {
  size_t start = 0;
  if (start < number.size() && (number[start] == '-' || number[start] == '+')) ++start;
  size_t end = start;
  while (end < number.size() && isDigit(number[end])) ++end;
  std::string out(number.substr(0, start));
  const size_t digits = end - start;
  for (size_t i = 0; i < digits; ++i) {
    // A comma goes in when the digits still to come are a multiple of three. With 7 digits that is
    // before i = 1 (6 left) and i = 4 (3 left); i != 0 prevents a leading comma when the count is
    // itself such a multiple.
    if (i != 0 && (digits - i) % 3 == 0) out.push_back(',');
    out.push_back(number[start + i]);
  }
  out.append(number.substr(end));
  return out;
}

std::string StringUtils::ordinalise(int64_t value) {
  // Negating the lowest int64_t directly would overflow, so 1 is added before the negation and
  // again after it, in unsigned arithmetic.
  const uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-(value + 1)) + 1 : static_cast<uint64_t>(value);
  const uint64_t lastTwo = magnitude % 100;
  const char* suffix = "th";
  // 11, 12 and 13 keep "th" in every hundred, so 111 gives "111th" while 121 goes on to the last
  // digit and gives "121st".
  if (lastTwo < 11 || lastTwo > 13) {
    switch (magnitude % 10) {
      case 1: suffix = "st"; break;
      case 2: suffix = "nd"; break;
      case 3: suffix = "rd"; break;
      default: break;
    }
  }
  return std::to_string(value) + suffix;
}

// Keeps the digits and nothing else: sign and decimal point go too, so "-1.50" becomes "150".
std::string StringUtils::toNumeric(std::string_view text) {
  std::string out;
  for (char c : text)
    if (isDigit(c)) out.push_back(c);
  return out;
}

// Ignores case but not surrounding white space; whatever is not one of the eight words, the empty
// text included, throws.
bool StringUtils::toBoolean(std::string_view text) {
  const std::string t = lowered(text);
  if (t == "1" || t == "true" || t == "yes" || t == "on") return true;
  if (t == "0" || t == "false" || t == "no" || t == "off") return false;
  throw std::invalid_argument("StringUtils.toBoolean() could not convert input to a proper Boolean value");
}

std::string StringUtils::stripZeroOnFloat(std::string_view number) {
  const size_t sign = (!number.empty() && (number[0] == '-' || number[0] == '+')) ? 1 : 0;
  // Drops the zero only when the point follows directly: "-0.5" becomes "-.5", while "10.5" and
  // "0" stay as they are.
  if (number.substr(sign, 2) == "0.") return std::string(number.substr(0, sign)) + std::string(number.substr(sign + 1));
  return std::string(number);
}

std::string StringUtils::padZeroOnFloat(std::string_view number) {
  const size_t sign = (!number.empty() && (number[0] == '-' || number[0] == '+')) ? 1 : 0;
  // The reverse step puts the zero between sign and point: "-.5" becomes "-0.5".
  if (number.size() > sign && number[sign] == '.')
    return std::string(number.substr(0, sign)) + "0" + std::string(number.substr(sign));
  return std::string(number);
}

// ---- random text

std::string StringUtils::randChar(size_t count) {
  std::string out;
  out.reserve(count);
  // 33 to 126 are the printable ASCII characters without the space, 94 in all.
  for (size_t i = 0; i < count; ++i) out.push_back(static_cast<char>(33 + randomIndex(94)));
  return out;
}

std::string StringUtils::randLowerChar(size_t count) {
  std::string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) out.push_back(static_cast<char>('a' + randomIndex(26)));
  return out;
}

// ---- quotes, file names, HTML

std::string StringUtils::toDoubleQuote(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\'', '"');
  return out;
}

std::string StringUtils::toSingleQuote(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '"', '\'');
  return out;
}

std::string StringUtils::findFileType(std::string_view fileName) {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view ext = fileName.substr(dot + 1);
  // Only one to four letters or digits after the last dot count as a type, so "notes.tar.gz" gives
  // "gz" while "a.b c" and a name ending in a dot give an empty text.
  if (ext.empty() || ext.size() > 4 || !std::all_of(ext.begin(), ext.end(), isAlnum)) return {};
  return lowered(ext);
}

std::string StringUtils::htmlEncode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    bool matched = false;
    for (const Entity& e : ENTITIES) {
      // Near the end substr yields fewer bytes than the entity has, which simply compares unequal,
      // so no separate bounds check is needed.
      if (text.substr(i, e.text.size()) == e.text) {
        out.append(e.name);
        // Skips the whole sign, which can be several bytes in UTF-8. The output is never scanned
        // again, so the "&" of an inserted entity is not encoded a second time.
        i += e.text.size();
        matched = true;
        break;
      }
    }
    if (!matched) out.push_back(text[i++]);
  }
  return out;
}

std::string StringUtils::htmlDecode(std::string_view text) {
  // One pass from left to right, so "&amp;lt;" becomes "&lt;" and not "<".
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    bool matched = false;
    if (text[i] == '&') {
      for (const Entity& e : ENTITIES) {
        if (text.substr(i, e.name.size()) == e.name) {
          out.append(e.text);
          i += e.name.size();
          matched = true;
          break;
        }
      }
    }
    // An ampersand that starts no entity of the table is copied as it stands, and the scan goes on
    // with the next byte.
    if (!matched) out.push_back(text[i++]);
  }
  return out;
}

// ---- parts of a text

std::string StringUtils::afterFirst(std::string_view text, std::string_view separator) {
  const size_t at = text.find(separator);
  // A missing separator gives an empty text, the same result as a separator at the very end;
  // callers who must tell these apart need contains. The three methods below follow the same rule.
  return at == std::string_view::npos ? std::string() : std::string(text.substr(at + separator.size()));
}

std::string StringUtils::afterLast(std::string_view text, std::string_view separator) {
  const size_t at = text.rfind(separator);
  return at == std::string_view::npos ? std::string() : std::string(text.substr(at + separator.size()));
}

std::string StringUtils::beforeFirst(std::string_view text, std::string_view separator) {
  const size_t at = text.find(separator);
  return at == std::string_view::npos ? std::string() : std::string(text.substr(0, at));
}

std::string StringUtils::beforeLast(std::string_view text, std::string_view separator) {
  const size_t at = text.rfind(separator);
  return at == std::string_view::npos ? std::string() : std::string(text.substr(0, at));
}

std::string StringUtils::between(std::string_view text, std::string_view start, std::string_view end) {
  const size_t a = text.find(start);
  if (a == std::string_view::npos) return {};
  const size_t from = a + start.size();
  // Searching from behind the start marker lets both markers be the same: between("a|b|c", "|",
  // "|") gives "b".
  const size_t b = text.find(end, from);
  if (b == std::string_view::npos) return {};
  return std::string(text.substr(from, b - from));
}

bool StringUtils::beginsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

bool StringUtils::endsWith(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

bool StringUtils::contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

size_t StringUtils::countOf(std::string_view text, std::string_view part, bool caseSensitive) {
  // An empty part would be found at the same place for ever, as the search below moves on by its
  // size.
  if (part.empty()) return 0;
  const std::string t = caseSensitive ? std::string(text) : lowered(text);
  const std::string p = caseSensitive ? std::string(part) : lowered(part);
  size_t count = 0;
  // Continues behind each match, so overlapping ones are not counted: "aa" occurs twice in "aaaa",
  // not three times.
  for (size_t at = t.find(p); at != std::string::npos; at = t.find(p, at + p.size())) ++count;
  return count;
}

std::vector<std::string> StringUtils::block(std::string_view text, size_t length, std::string_view delimiter) {
  std::vector<std::string> pieces;
  // A length of 0 means no limit; without this case the loop below would cut empty pieces and
  // never end.
  if (length == 0) {
    if (!text.empty()) pieces.emplace_back(text);
    return pieces;
  }
  while (text.size() > length) {
    size_t cut = length;
    if (!delimiter.empty() && delimiter.size() <= length) {
      const size_t at = text.substr(0, length).rfind(delimiter);
      // The delimiter stays at the end of its piece, so joining the pieces restores the text:
      // block("aa bb cc", 5, " ") gives "aa " and "bb cc". With no delimiter in reach the cut
      // falls at the full length. Either way cut is at least 1, so the loop advances.
      if (at != std::string_view::npos) cut = at + delimiter.size();
    }
    pieces.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
  }
  if (!text.empty()) pieces.emplace_back(text);
  return pieces;
}

// ---- case

std::string StringUtils::capitalize(std::string_view text, bool everyWord) {
  std::string out(text);
  bool atWordStart = true;
  bool done = false;
  for (char& c : out) {
    if (isSpace(c)) {
      atWordStart = true;
      continue;
    }
    if (atWordStart && !done) {
      c = toUpper(c);
      // Without everyWord the first character that is not white space uses up the one change even
      // if it is no letter, so "1st place" stays the same.
      if (!everyWord) done = true;
    }
    atWordStart = false;
  }
  return out;
}

// Lowers everything, then raises the first letter of each sentence. White space after the mark
// keeps the sentence start open, but a digit or other sign closes it, so "3 cats. two dogs"
// becomes "3 cats. Two dogs".
std::string StringUtils::properCase(std::string_view text) {
  std::string out = lowered(text);
  bool sentenceStart = true;
  for (char& c : out) {
    if (c == '.' || c == '!' || c == '?') {
      sentenceStart = true;
    } else if (sentenceStart && isLower(c)) {
      c = toUpper(c);
      sentenceStart = false;
    } else if (!isSpace(c)) {
      sentenceStart = false;
    }
  }
  return out;
}

std::string StringUtils::swapCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = isUpper(c) ? toLower(c) : toUpper(c);
  return out;
}

// ---- comparing

size_t StringUtils::editDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // Holds the previous row's value for j - 1, which the loop is about to overwrite. For "ab"
    // against "b" the row goes from 0 1 to 1 1 to 2 1, so the distance is 1.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

double StringUtils::similarity(std::string_view a, std::string_view b) {
  const size_t longer = std::max(a.size(), b.size());
  // Two empty texts count as equal, which also avoids dividing by zero. The distance never exceeds
  // the longer length, so the result lies in 0 .. 100: "cat" and "cut" differ in one of three
  // bytes and give about 66.7.
  if (longer == 0) return 100;
  return 100.0 * (1.0 - static_cast<double>(editDistance(a, b)) / static_cast<double>(longer));
}

// ---- tests and counts

bool StringUtils::hasText(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return !isSpace(c); });
}

bool StringUtils::isEmpty(std::string_view text) { return text.empty(); }

// Accepts an optional sign, digits with at most one point, and an optional exponent, and requires
// that this uses up the whole text. "-.5e3" and "5." pass; "1e", "." and " 5" do not.
bool StringUtils::isNumeric(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  // Digits before and after the point are counted together, so either side may be missing but not
  // both.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t expDigits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == text.size();
}

// Counts the changes from white space to text, so runs of spaces and those at either end add
// nothing.
size_t StringUtils::wordCount(std::string_view text) {
  size_t count = 0;
  bool inWord = false;
  for (char c : text) {
    if (isSpace(c)) {
      inWord = false;
    } else if (!inWord) {
      inWord = true;
      ++count;
    }
  }
  return count;
}

// ---- building and cleaning

std::string StringUtils::padLeft(std::string_view text, std::string_view filler, size_t length) {
  // A text that is long enough is returned whole, never shortened. This also keeps the subtraction
  // below from wrapping, and an empty filler would never fill the pad.
  if (filler.empty() || text.size() >= length) return std::string(text);
  std::string pad;
  while (pad.size() < length - text.size()) pad.append(filler);
  // Cuts off the surplus of a filler longer than one byte: padLeft("x", "ab", 4) builds "abab",
  // keeps "aba" and gives "abax".
  pad.resize(length - text.size());
  return pad + std::string(text);
}

std::string StringUtils::padRight(std::string_view text, std::string_view filler, size_t length) {
  if (filler.empty() || text.size() >= length) return std::string(text);
  std::string out(text);
  while (out.size() < length) out.append(filler);
  // Appending whole fillers can overshoot; padRight("x", "ab", 4) reaches "xabab" and is cut to
  // "xaba".
  out.resize(length);
  return out;
}

// Wraps the text in double quotes and escapes backslashes, quotes and line breaks; other
// characters, tabs included, are copied as they are.
std::string StringUtils::quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

std::string StringUtils::remove(std::string_view text, std::string_view part, bool caseSensitive) {
  if (part.empty()) return std::string(text);
  const std::string t = caseSensitive ? std::string(text) : lowered(text);
  const std::string p = caseSensitive ? std::string(part) : lowered(part);
  std::string out;
  size_t from = 0;
  for (size_t at = t.find(p); at != std::string::npos; at = t.find(p, from)) {
    // Matches are looked up in t but copied from `text`, so what remains keeps its case. The
    // result is not searched again: removing "ab" from "aabb" leaves "ab".
    out.append(text.substr(from, at - from));
    from = at + p.size();
  }
  out.append(text.substr(from));
  return out;
}

std::string StringUtils::removeExtraWhitespace(std::string_view text) {
  std::string out;
  bool pendingSpace = false;
  for (char c : text) {
    if (isSpace(c)) {
      // A space is only noted here and written before the next visible character. Leading white
      // space is dropped because nothing has been written yet, trailing because nothing follows.
      pendingSpace = !out.empty();
      continue;
    }
    if (pendingSpace) out.push_back(' ');
    pendingSpace = false;
    out.push_back(c);
  }
  return out;
}

std::string StringUtils::reverse(std::string_view text) {
  // Reverse the whole characters: collect each UTF-8 sequence (a lead byte and its
  // continuation bytes) and emit them in reverse order.
  std::string out;
  out.reserve(text.size());
  size_t end = text.size();
  // Works from the end: start steps back over continuation bytes (binary 10xxxxxx) to the lead
  // byte, and the sequence is copied in its own order. Reversing byte by byte would break
  // characters such as "é".
  while (end > 0) {
    size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    out.append(text.substr(start, end - start));
    end = start;
  }
  return out;
}

std::string StringUtils::reverseWords(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSpace(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !isSpace(text[i])) ++i;
    // Trailing white space leaves an empty range here, which must not count as a word.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  std::string out;
  for (auto it = words.rbegin(); it != words.rend(); ++it) {
    if (!out.empty()) out.push_back(' ');
    out.append(*it);
  }
  return out;
}

std::string StringUtils::stripTags(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const size_t close = text.find('>', i);
      if (close == std::string_view::npos) break;   // an unclosed tag runs to the end
      i = close + 1;
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

// Puts a space where each tag was and then collapses white space, so words parted only by tags
// stay apart: "one<br>two" gives "one two", where stripTags gives "onetwo".
std::string StringUtils::stripTags_Alternative(std::string_view text) {
  std::string spaced;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const size_t close = text.find('>', i);
      if (close == std::string_view::npos) break;
      spaced.push_back(' ');
      i = close + 1;
    } else {
      spaced.push_back(text[i++]);
    }
  }
  return removeExtraWhitespace(spaced);
}

std::string StringUtils::trim(std::string_view text) { return trimRight(trimLeft(text)); }

std::string StringUtils::trimLeft(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  return std::string(text.substr(i));
}

std::string StringUtils::trimRight(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && isSpace(text[n - 1])) --n;
  return std::string(text.substr(0, n));
}

std::string StringUtils::truncate(std::string_view text, size_t length, std::string_view suffix) {
  if (text.size() <= length) return std::string(text);
  // With no room for any of the text, the result is the suffix alone, cut to the limit.
  if (suffix.size() >= length) return std::string(suffix.substr(0, length));
  const size_t room = length - suffix.size();
  size_t cut = room;
  // Back up to a word boundary: the cut must fall on white space (or just before it).
  if (!isSpace(text[room])) {
    const std::string_view head = text.substr(0, room);
    size_t space = head.find_last_of(" \t\n\r\v\f");
    // truncate("hello big world", 11, "...") has room for "hello bi", backs up to the space at 5
    // and gives "hello...". Without any space the word itself is cut at room.
    if (space != std::string_view::npos) cut = space;
  }
  return trimRight(text.substr(0, cut)) + std::string(suffix);
}
