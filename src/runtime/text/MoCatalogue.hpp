// MoCatalogue: one message catalogue in GNU gettext's compiled form (.mo, as msgfmt writes it),
// read from its bytes, looked up by the English text.
//
// A small reader of our own rather than libintl: the catalogue changes while the app runs (the
// grown-ups' corner) without touching the process locale, the web build needs no library, and
// a damaged file is refused as a whole with a reason instead of giving half its texts. It reads
// both byte orders, messages with a context (msgctxt), plural forms with the header's
// Plural-Forms rule (the C expression gettext uses), and skips fuzzy entries (msgfmt leaves them out).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rt {

// The plural rule of a catalogue's header: "nplurals=3; plural=(n==1 ? 0 : ...);".
class PluralRule {
 public:
  PluralRule();   // English's: nplurals=2; plural=(n != 1)
  // Parses the Plural-Forms value; nullopt (and `error`) when it is not a rule gettext would take.
  static std::optional<PluralRule> parse(std::string_view header, std::string* error = nullptr);
  unsigned count() const { return _count; }
  // The form index for n, always below count() (an expression that gives more counts as the last form).
  unsigned formFor(uint64_t n) const;

  struct Node;

 private:
  unsigned _count = 2;
  std::shared_ptr<const Node> _expr;
};

class MoCatalogue {
 public:
  // Reads a whole .mo file's bytes; nullopt with `error` set when the file is not a sound catalogue
  // (bad magic, a table or string outside the file, a string without its terminating NUL, a bad rule).
  static std::optional<MoCatalogue> read(std::span<const uint8_t> bytes, std::string* error = nullptr);

  // The translation of `english` (with `context` when not empty), or nullptr when the catalogue has none.
  const std::string* find(std::string_view english, std::string_view context = {}) const;
  // The form for n of a plural message keyed by its English singular; nullptr when missing.
  const std::string* findPlural(std::string_view singular, uint64_t n, std::string_view context = {}) const;

  const PluralRule& plural() const { return _plural; }
  size_t size() const { return _texts.size(); }
  // A header field such as "Language" (empty when missing).
  std::string headerField(std::string_view name) const;

 private:
  PluralRule _plural;
  std::string _header;
  // key: context "\x04" english (or english), value: the forms (one for a plain message)
  std::unordered_map<std::string, std::vector<std::string>> _texts;
};

}   // namespace rt
