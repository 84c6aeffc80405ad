/*
 * Decodes a compiled gettext catalogue held in memory and answers lookups in it. Reading checks
 * the header, the bounds of both string tables and those of each string before copying it, and a
 * single failure rejects the whole catalogue with a reason. The plural rule in the catalogue's
 * header entry is parsed once into a tree that is not changed afterwards; a plural lookup
 * evaluates it for the count to pick one of the stored forms. Lookups return pointers into the
 * catalogue, or null where there is no usable translation, and leave the fallback to the caller.
 */
#include "runtime/text/MoCatalogue.hpp"

#include <cctype>

namespace rt {

// ---- the plural rule: a C expression in n, parsed into a small tree and evaluated on unsigned numbers as gettext does

struct PluralRule::Node {
  // N and Num are leaves, Not uses a alone, Cond reads as a ? b : c, and the others take a and b.
  enum class Op { N,
                  Num,
                  Not,
                  Mul,
                  Div,
                  Mod,
                  Add,
                  Sub,
                  Lt,
                  Gt,
                  Le,
                  Ge,
                  Eq,
                  Ne,
                  And,
                  Or,
                  Cond };
  Op op = Op::Num;
  uint64_t value = 0;
  // Nodes are shared and const, so copying a PluralRule, as read() does, shares the tree instead
  // of cloning it.
  std::shared_ptr<const Node> a, b, c;

  // Comparisons and logic give 0 or 1, which can serve directly as a form number: "n != 1" gives
  // form 0 for 1 and form 1 for 5.
  uint64_t eval(uint64_t n) const {
    switch (op) {
      case Op::N: return n;
      case Op::Num: return value;
      case Op::Not: return a->eval(n) == 0;
      case Op::Mul: return a->eval(n) * b->eval(n);
      case Op::Div: {
        const uint64_t d = b->eval(n);
        return d == 0 ? 0 : a->eval(n) / d;   // a rule dividing by zero gives the first form, not a crash
      }
      case Op::Mod: {
        const uint64_t d = b->eval(n);
        return d == 0 ? 0 : a->eval(n) % d;
      }
      case Op::Add: return a->eval(n) + b->eval(n);
      // Unsigned, so it wraps below zero: for n = 1, "n-2" is 2^64-1 and "n-2 < 3" is false.
      case Op::Sub: return a->eval(n) - b->eval(n);
      case Op::Lt: return a->eval(n) < b->eval(n);
      case Op::Gt: return a->eval(n) > b->eval(n);
      case Op::Le: return a->eval(n) <= b->eval(n);
      case Op::Ge: return a->eval(n) >= b->eval(n);
      case Op::Eq: return a->eval(n) == b->eval(n);
      case Op::Ne: return a->eval(n) != b->eval(n);
      case Op::And: return a->eval(n) && b->eval(n);
      case Op::Or: return a->eval(n) || b->eval(n);
      case Op::Cond: return a->eval(n) ? b->eval(n) : c->eval(n);
    }
    return 0;
  }
};

namespace {

using NodePtr = std::shared_ptr<const PluralRule::Node>;
using Op = PluralRule::Node::Op;

// Recursive descent over gettext's grammar, C's precedence: ?: || && == != < > <= >= + - * / % ! and parentheses.
class RuleParser {
 public:
  // Keeps a view, so the text must outlive the parser. The finished tree does not refer to it.
  explicit RuleParser(std::string_view s) : _s(s) {}

  // A valid expression with something left over is an error too: "n 1" stops at the '1'.
  NodePtr parseAll() {
    NodePtr e = cond();
    skip();
    if (e && _i != _s.size()) return fail("unexpected '" + std::string(1, _s[_i]) + "'");
    return e;
  }
  const std::string& error() const { return _error; }

 private:
  std::string_view _s;
  size_t _i = 0;
  // Counts the open cond() calls and '!' operators, to bound the recursion. Failing paths leave it
  // raised, which has no effect because the first failure ends the parse.
  int _depth = 0;
  std::string _error;

  // A null node means failure throughout the parser. Callers pass it up at once, and the first
  // reason given is the one kept.
  NodePtr fail(const std::string& why) {
    if (_error.empty()) _error = why;
    return nullptr;
  }
  void skip() {
    while (_i < _s.size() && std::isspace(static_cast<unsigned char>(_s[_i]))) ++_i;
  }
  // Skips blanks even when the token does not match, but takes the token only on a match. _i never
  // passes the end of the text, so substr() cannot throw and gives an empty view there.
  bool eat(std::string_view tok) {
    skip();
    if (_s.substr(_i, tok.size()) != tok) return false;
    // "<" must not take the first character of "<=", nor "!" of "!=", nor "=" stand alone
    if (tok.size() == 1 && (tok == "<" || tok == ">" || tok == "!") && _i + 1 < _s.size() && _s[_i + 1] == '=')
      return false;
    _i += tok.size();
    return true;
  }
  static NodePtr make(Op op, NodePtr a = nullptr, NodePtr b = nullptr, NodePtr c = nullptr, uint64_t v = 0) {
    auto n = std::make_shared<PluralRule::Node>();
    n->op = op;
    n->a = std::move(a);
    n->b = std::move(b);
    n->c = std::move(c);
    n->value = v;
    return n;
  }

  NodePtr cond() {
    if (++_depth > 64) return fail("the rule nests too deeply");
    NodePtr c = binary(0);
    if (c && eat("?")) {
      NodePtr t = cond();
      if (!t) return nullptr;
      if (!eat(":")) return fail("'?' without ':'");
      // Reading the last branch with cond() makes the operator group to the right: "a ? 0 : b ? 1
      // : 2" is a ? 0 : (b ? 1 : 2).
      NodePtr f = cond();
      if (!f) return nullptr;
      c = make(Op::Cond, c, t, f);
    }
    --_depth;
    return c;
  }

  // Binary levels from the loosest: ||, &&, equality, comparison, additive, multiplicative.
  NodePtr binary(int level) {
    // The index is the level, and a higher one binds tighter. unary() takes over after the last
    // row, so a row's place sets its precedence.
    static const std::vector<std::vector<std::pair<std::string_view, Op>>> LEVELS = {
        {{"||", Op::Or}},
        {{"&&", Op::And}},
        {{"==", Op::Eq}, {"!=", Op::Ne}},
        {{"<=", Op::Le}, {">=", Op::Ge}, {"<", Op::Lt}, {">", Op::Gt}},
        {{"+", Op::Add}, {"-", Op::Sub}},
        {{"*", Op::Mul}, {"/", Op::Div}, {"%", Op::Mod}},
    };
    if (level == static_cast<int>(LEVELS.size())) return unary();
    NodePtr left = binary(level + 1);
    // Looping here, with the right side read one level tighter, groups to the left: "n-2-1" is
    // (n-2)-1.
    while (left) {
      bool matched = false;
      for (const auto& [tok, op] : LEVELS[static_cast<size_t>(level)]) {
        if (!eat(tok)) continue;
        NodePtr right = binary(level + 1);
        if (!right) return nullptr;
        left = make(op, left, right);
        matched = true;
        // Starts the level's list again, because the next operator may be any of the row, as in
        // "n*2%3".
        break;
      }
      if (!matched) break;
    }
    return left;
  }

  NodePtr unary() {
    // Binds tighter than the binary operators, as in C: "!n%10" is (!n)%10.
    if (eat("!")) {
      // A chain of '!' recurses without passing through cond(), so it has to count its depth
      // itself.
      if (++_depth > 64) return fail("the rule nests too deeply");
      NodePtr a = unary();
      --_depth;
      return a ? make(Op::Not, a) : nullptr;
    }
    skip();
    if (_i >= _s.size()) return fail("the rule ends early");
    if (_s[_i] == 'n') {
      ++_i;
      return make(Op::N);
    }
    if (std::isdigit(static_cast<unsigned char>(_s[_i]))) {
      uint64_t v = 0;
      while (_i < _s.size() && std::isdigit(static_cast<unsigned char>(_s[_i]))) {
        // Tested before each digit is added, so v is at most 10,000,000,009 and stays far from
        // overflowing 64 bits.
        if (v > 1'000'000'000) return fail("a number too large");
        v = v * 10 + static_cast<uint64_t>(_s[_i++] - '0');
      }
      return make(Op::Num, nullptr, nullptr, nullptr, v);
    }
    if (eat("(")) {
      // Parentheses start again at the loosest level, so a whole ?: may stand inside them.
      NodePtr e = cond();
      if (!e) return nullptr;
      if (!eat(")")) return fail("'(' without ')'");
      return e;
    }
    return fail("unexpected '" + std::string(1, _s[_i]) + "'");
  }
};

// Finds the value of a "Name: value" line. The name must begin the line, match in case and be
// followed directly by the colon. The result is a view into the header; a missing field and an
// empty one both come back empty.
std::string_view fieldOf(std::string_view header, std::string_view name) {
  size_t pos = 0;
  while (pos < header.size()) {
    size_t end = header.find('\n', pos);
    if (end == std::string_view::npos) end = header.size();
    std::string_view line = header.substr(pos, end - pos);
    if (line.size() > name.size() && line.substr(0, name.size()) == name && line[name.size()] == ':') {
      line.remove_prefix(name.size() + 1);
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
      return line;
    }
    pos = end + 1;
  }
  return {};
}

}   // namespace

// The rule for a catalogue that states none: n != 1, as in English.
PluralRule::PluralRule() {
  auto ne = std::make_shared<Node>();
  ne->op = Node::Op::Ne;
  auto n = std::make_shared<Node>();
  n->op = Node::Op::N;
  auto one = std::make_shared<Node>();
  // op keeps its default, Num, so this node is the constant 1.
  one->value = 1;
  ne->a = n;
  ne->b = one;
  _expr = ne;
}

std::optional<PluralRule> PluralRule::parse(std::string_view header, std::string* error) {
  auto bad = [&](const std::string& why) -> std::optional<PluralRule> {
    if (error) *error = "Plural-Forms: " + why;
    return std::nullopt;
  };
  const size_t np = header.find("nplurals=");
  // The search starts behind "nplurals=", so the two must come in that order.
  const size_t pl = header.find("plural=", np == std::string_view::npos ? 0 : np + 9);
  if (np == std::string_view::npos || pl == std::string_view::npos) return bad("no nplurals= and plural=");
  unsigned count = 0;
  size_t i = np + 9;
  // Stopping once count reaches 1000 keeps a long row of digits from overflowing; the range check
  // below then refuses it. No digit at all leaves 0, which is refused as well.
  while (i < header.size() && std::isdigit(static_cast<unsigned char>(header[i])) && count < 1000)
    count = count * 10 + static_cast<unsigned>(header[i++] - '0');
  if (count < 1 || count > 6) return bad("nplurals must be 1 to 6");
  std::string_view expr = header.substr(pl + 7);
  const size_t semi = expr.find(';');
  // The expression ends at the semicolon, or at the end of the text when there is none.
  if (semi != std::string_view::npos) expr = expr.substr(0, semi);
  RuleParser p(expr);
  NodePtr tree = p.parseAll();
  if (!tree) return bad(p.error());
  PluralRule r;
  r._count = count;
  r._expr = tree;
  return r;
}

unsigned PluralRule::formFor(uint64_t n) const {
  const uint64_t f = _expr ? _expr->eval(n) : (n != 1);
  // Clamps to the last form: with two forms, a result of 5 gives form 1. Comparing in 64 bits
  // before the cast keeps a huge wrapped value from being cut to a small number.
  return f >= _count ? _count - 1 : static_cast<unsigned>(f);
}

// ---- the file

std::optional<MoCatalogue> MoCatalogue::read(std::span<const uint8_t> bytes, std::string* error) {
  auto bad = [&](const std::string& why) -> std::optional<MoCatalogue> {
    if (error) *error = why;
    return std::nullopt;
  };
  // Seven 32-bit words. Past this check the header words can be read without further tests.
  if (bytes.size() < 28) return bad("shorter than a catalogue's header");
  // Put together low byte first on any host, so a big-endian file shows the magic number with its
  // bytes reversed, which sets the order for word().
  const uint32_t magic = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  bool little = true;
  if (magic == 0x950412deu)
    little = true;
  else if (magic == 0xde120495u)
    little = false;
  else
    return bad("not a .mo file (bad magic number)");
  // Does not check its position: callers must know that four bytes lie there, from the size check
  // above or the table check below.
  auto word = [&](size_t at) -> uint32_t {
    const uint8_t* p = bytes.data() + at;
    return little ? (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24)
                  : (uint32_t{p[3]} | uint32_t{p[2]} << 8 | uint32_t{p[1]} << 16 | uint32_t{p[0]} << 24);
  };
  // The major revision is the upper half of the word; 0 and 1 are accepted and the minor one is
  // ignored.
  if ((word(4) >> 16) > 1) return bad("an unknown major revision " + std::to_string(word(4) >> 16));
  // Held in 64 bits so that the sums below cannot wrap: a count of 0x20000000 times 8 would be 0
  // in 32 bits and pass the check. A table entry takes 8 bytes, a length and an offset.
  const uint64_t count = word(8), originals = word(12), translations = word(16);
  const uint64_t size = bytes.size();
  if (originals + count * 8 > size || translations + count * 8 > size) return bad("its string tables lie outside the file");

  // A string of the file: its length and offset from a table, checked to lie in the file and end with NUL.
  auto string = [&](uint64_t table, uint64_t i, std::string_view& out) {
    const uint64_t len = word(static_cast<size_t>(table + i * 8)), off = word(static_cast<size_t>(table + i * 8 + 4));
    // The length leaves out the closing NUL, which must lie in the file too, hence >=. In a file
    // of 100 bytes, a string of 5 at offset 94 ends with the NUL at 99 and passes; at offset 95 it
    // is refused.
    if (off + len >= size || bytes[static_cast<size_t>(off + len)] != 0) return false;
    // A view by length, not up to the first NUL, because plural entries have NULs inside.
    out = std::string_view(reinterpret_cast<const char*>(bytes.data() + off), static_cast<size_t>(len));
    return true;
  };

  MoCatalogue cat;
  for (uint64_t i = 0; i < count; ++i) {
    std::string_view key, value;
    if (!string(originals, i, key) || !string(translations, i, value))
      return bad("string " + std::to_string(i) + " lies outside the file or lacks its end");
    // The entry with the empty key is the catalogue's header. It is kept out of _texts, so looking
    // up an empty text does not return it.
    if (key.empty()) {
      cat._header = std::string(value);
      continue;
    }
    // A plural message's key is "singular\0plural": it is found by the singular alone.
    const size_t nul = key.find('\0');
    // A context, which stands before the singular, stays in the key as find() expects.
    if (nul != std::string_view::npos) key = key.substr(0, nul);
    std::vector<std::string> forms;
    size_t pos = 0;
    // "Sekunde\0Sekunden" gives two forms, and a value without a NUL gives one. An empty value
    // gives one empty form, which the lookups treat as no translation.
    while (true) {
      const size_t end = value.find('\0', pos);
      forms.emplace_back(value.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
      if (end == std::string_view::npos) break;
      pos = end + 1;
    }
    // If a key comes twice, the later entry replaces the earlier one.
    cat._texts[std::string(key)] = std::move(forms);
  }
  // Done after the loop, so the header entry may stand anywhere in the table. Without the field
  // the default rule stays.
  const std::string_view rule = fieldOf(cat._header, "Plural-Forms");
  if (!rule.empty()) {
    std::string why;
    auto parsed = PluralRule::parse(rule, &why);
    if (!parsed) return bad(why);
    cat._plural = *parsed;
  }
  return cat;
}

// Context and text are joined by the byte 4, as in the file's own keys. For a plural entry this
// gives its first form. The pointer is valid as long as the catalogue that holds it.
const std::string* MoCatalogue::find(std::string_view english, std::string_view context) const {
  std::string key;
  if (!context.empty()) {
    key.reserve(context.size() + 1 + english.size());
    key.append(context).push_back('\x04');
  }
  key.append(english);
  const auto it = _texts.find(key);
  if (it == _texts.end() || it->second.empty() || it->second.front().empty()) return nullptr;
  return &it->second.front();
}

const std::string* MoCatalogue::findPlural(std::string_view singular, uint64_t n, std::string_view context) const {
  std::string key;
  if (!context.empty()) key.append(context).push_back('\x04');
  key.append(singular);
  const auto it = _texts.find(key);
  if (it == _texts.end()) return nullptr;
  const unsigned form = _plural.formFor(n);
  // The rule may name a form that this entry lacks, for instance form 2 where just two strings are
  // stored. Null then lets the caller show English.
  if (form >= it->second.size() || it->second[form].empty()) return nullptr;
  return &it->second[form];
}

std::string MoCatalogue::headerField(std::string_view name) const { return std::string(fieldOf(_header, name)); }

}   // namespace rt
