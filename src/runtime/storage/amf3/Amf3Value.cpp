/*
 * Builds, reads and compares the variant-backed value tree. The factories set the variant and the
 * typed accessors only look into it, so the alternative held decides what a value is and what
 * node() reports. deepEqual() walks two trees in step with a single Comparer, whose set of visited
 * node pairs serves the whole walk. Lists are compared position by position, so the same members
 * or dictionary entries in another order make two trees unequal.
 */
#include "runtime/storage/amf3/Amf3Value.hpp"

#include <cstdint>
#include <cstring>
#include <set>

namespace rt::amf3 {

// Linear search, so among duplicate names the first match wins. The result points into a member
// vector, so adding or removing members can leave it dangling.
const Value* Object::find(const std::string& name) const {
  for (const Member& m : sealedMembers)
    if (m.first == name) return &m.second;
  for (const Member& m : dynamicMembers)
    if (m.first == name) return &m.second;
  return nullptr;
}

size_t Vector::size() const {
  switch (kind) {
    case Marker::VECTOR_INT: return ints.size();
    case Marker::VECTOR_UINT: return uints.size();
    case Marker::VECTOR_DOUBLE: return doubles.size();
    default: return objects.size();
  }
}

Value Value::null() {
  Value v;
  v._v = Null{};
  return v;
}

Value Value::boolean(bool b) {
  Value v;
  v._v = b;
  return v;
}

// The range test runs on the 64-bit argument, before the narrowing cast could lose bits. For
// example 268435455 is kept as an integer, while 268435456 becomes the double 268435456.0.
Value Value::integer(int64_t n) {
  if (n < INTEGER_MIN || n > INTEGER_MAX) return number(static_cast<double>(n));
  Value v;
  v._v = static_cast<int32_t>(n);
  return v;
}

Value Value::number(double d) {
  Value v;
  v._v = d;
  return v;
}

Value Value::string(std::string s) {
  Value v;
  v._v = std::move(s);
  return v;
}

Value Value::byteArray(std::vector<uint8_t> bytes) {
  auto b = std::make_shared<ByteArray>();
  b->bytes = std::move(bytes);
  return Value(std::move(b));
}

std::optional<bool> Value::asBool() const {
  if (const bool* b = get<bool>()) return *b;
  return std::nullopt;
}

// Doubles are not converted, even whole ones: integer(3) gives 3 here, number(3) gives nullopt.
// Use asNumber() to accept both.
std::optional<int32_t> Value::asInteger() const {
  if (const int32_t* i = get<int32_t>()) return *i;
  return std::nullopt;
}

std::optional<double> Value::asDouble() const {
  if (const double* d = get<double>()) return *d;
  return std::nullopt;
}

std::optional<double> Value::asNumber() const {
  if (const int32_t* i = get<int32_t>()) return static_cast<double>(*i);
  return asDouble();
}

const std::string* Value::asString() const { return get<std::string>(); }

const void* Value::node() const {
  return std::visit(
      [](const auto& held) -> const void* {
        using T = std::decay_t<decltype(held)>;
        // Tells the alternatives apart by shape: the shared pointers have get(), the scalars and
        // std::string do not. Another shared-pointer alternative added to the variant would be
        // picked up here without a change.
        if constexpr (requires { held.get(); }) {
          return held.get();
        } else {
          (void)sizeof(T);
          return nullptr;
        }
      },
      _v);
}

// ---- deep equality

namespace {

// Good for one comparison only: after an unequal result the failing pairs are still in the set and
// would count as equal if the object were used again.
struct Comparer {
  // Node pairs already found equal (or being compared: shared sub-trees of a DAG are
  // compared once, which keeps the comparison linear in the size of the tree's nodes).
  std::set<std::pair<const void*, const void*>> seen;

  // Bit for bit, so NaNs with the same payload are equal and 0.0 and -0.0 are not.
  // (the bits copied out, as the web build's C++ library lacks std::bit_cast)
  static bool sameDouble(double a, double b) {
    uint64_t x = 0, y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
  }

  bool members(const std::vector<Member>& a, const std::vector<Member>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].first != b[i].first || !equal(a[i].second, b[i].second)) return false;
    return true;
  }

  bool values(const std::vector<Value>& a, const std::vector<Value>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!equal(a[i], b[i])) return false;
    return true;
  }

  bool equal(const Value& a, const Value& b) {
    // Integer 1 and double 1.0 are therefore unequal. The cases below also rely on this check when
    // they dereference the accessors of both sides.
    if (a.type() != b.type()) return false;
    // The pair is entered before its contents are compared, so meeting it again returns true at
    // once. That cannot hide a difference, because the first visit returns false and every caller
    // up the chain passes that on.
    if (a.node() && !seen.insert({a.node(), b.node()}).second) return true;
    using T = Value::Type;
    switch (a.type()) {
      case T::UNDEFINED:
      case T::NULL_VALUE: return true;
      case T::BOOLEAN: return *a.asBool() == *b.asBool();
      case T::INTEGER: return *a.asInteger() == *b.asInteger();
      case T::DOUBLE: return sameDouble(*a.asDouble(), *b.asDouble());
      case T::STRING: return *a.asString() == *b.asString();
      case T::DATE: return sameDouble((*a.asDate())->millis, (*b.asDate())->millis);
      case T::XML: {
        const Xml& x = **a.asXml();
        const Xml& y = **b.asXml();
        return x.legacyDocument == y.legacyDocument && x.text == y.text;
      }
      case T::BYTE_ARRAY: return (*a.asByteArray())->bytes == (*b.asByteArray())->bytes;
      case T::ARRAY: {
        const Array& x = **a.asArray();
        const Array& y = **b.asArray();
        return members(x.associative, y.associative) && values(x.dense, y.dense);
      }
      case T::OBJECT: {
        const Object& x = **a.asObject();
        const Object& y = **b.asObject();
        return x.className == y.className && x.dynamic == y.dynamic &&
               members(x.sealedMembers, y.sealedMembers) && members(x.dynamicMembers, y.dynamicMembers);
      }
      case T::VECTOR: {
        const Vector& x = **a.asVector();
        const Vector& y = **b.asVector();
        if (x.kind != y.kind || x.fixed != y.fixed || x.objectTypeName != y.objectTypeName) return false;
        // For doubles only the sizes are compared here. The vector's own != would call equal NaNs
        // different and 0.0 and -0.0 the same, so the elements go through sameDouble().
        if (x.ints != y.ints || x.uints != y.uints || x.doubles.size() != y.doubles.size()) return false;
        for (size_t i = 0; i < x.doubles.size(); ++i)
          if (!sameDouble(x.doubles[i], y.doubles[i])) return false;
        return values(x.objects, y.objects);
      }
      case T::DICTIONARY: {
        const Dictionary& x = **a.asDictionary();
        const Dictionary& y = **b.asDictionary();
        if (x.weakKeys != y.weakKeys || x.entries.size() != y.entries.size()) return false;
        for (size_t i = 0; i < x.entries.size(); ++i)
          if (!equal(x.entries[i].first, y.entries[i].first) || !equal(x.entries[i].second, y.entries[i].second))
            return false;
        return true;
      }
    }
    return false;
  }
};

}   // namespace

bool deepEqual(const Value& a, const Value& b) {
  Comparer c;
  return c.equal(a, b);
}

}   // namespace rt::amf3
