/*
 * Encodes a value tree depth first into one growing byte buffer. value() writes a marker and hands
 * over to the method for the type, which calls value() again for nested items. The string, object
 * and traits tables live as long as the Encoder and number their entries in the order of first
 * writing. A decoder rebuilds the same numbering from the bytes, so entries must be added in
 * exactly the order in which the data goes out.
 */
#include "runtime/storage/amf3/Amf3Writer.hpp"

#include <cassert>
#include <cstring>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace rt::amf3 {
namespace {

class Encoder {
 public:
  explicit Encoder(size_t reserve) { _out.reserve(reserve); }

  // Moves the buffer out, so this is the last call on an Encoder.
  std::vector<uint8_t> take() { return std::move(_out); }

  void value(const Value& v) {
    using T = Value::Type;
    switch (v.type()) {
      case T::UNDEFINED: marker(Marker::UNDEFINED); return;
      case T::NULL_VALUE: marker(Marker::NULL_VALUE); return;
      case T::BOOLEAN: marker(*v.asBool() ? Marker::TRUE_VALUE : Marker::FALSE_VALUE); return;
      case T::INTEGER: integer(*v.asInteger()); return;
      case T::DOUBLE:
        marker(Marker::DOUBLE);
        float64(*v.asDouble());
        return;
      case T::STRING:
        marker(Marker::STRING);
        string(*v.asString());
        return;
      case T::DATE: date(v); return;
      case T::XML: xml(v); return;
      case T::ARRAY: array(v); return;
      case T::OBJECT: object(v); return;
      case T::BYTE_ARRAY: byteArray(v); return;
      case T::VECTOR: vector(v); return;
      case T::DICTIONARY: dictionary(v); return;
    }
  }

 private:
  // ---- primitives

  void marker(Marker m) { _out.push_back(static_cast<uint8_t>(m)); }

  // Variable-length integer, high bits first, with 0x80 set on a byte when another follows. For
  // example 300 takes two bytes: 300 >> 7 is 2, giving 0x82, and the low seven bits are 44, giving
  // 0x2C.
  void u29(uint32_t v) {
    assert(v < (1u << 29));
    if (v < 0x80) {
      _out.push_back(static_cast<uint8_t>(v));
    } else if (v < 0x4000) {
      _out.push_back(static_cast<uint8_t>((v >> 7) | 0x80));
      _out.push_back(static_cast<uint8_t>(v & 0x7F));
    } else if (v < 0x200000) {
      _out.push_back(static_cast<uint8_t>((v >> 14) | 0x80));
      _out.push_back(static_cast<uint8_t>(((v >> 7) & 0x7F) | 0x80));
      _out.push_back(static_cast<uint8_t>(v & 0x7F));
    } else {
      // The fourth byte has no continuation flag and carries eight bits, hence the shifts by 8, 15
      // and 22 and a total of 29 bits. 0x200000, the first value to need this form, becomes 80 C0
      // 80 00.
      _out.push_back(static_cast<uint8_t>((v >> 22) | 0x80));
      _out.push_back(static_cast<uint8_t>(((v >> 15) & 0x7F) | 0x80));
      _out.push_back(static_cast<uint8_t>(((v >> 8) & 0x7F) | 0x80));
      _out.push_back(static_cast<uint8_t>(v & 0xFF));
    }
  }

  // Lengths and counts share the U29 with a flag bit, so at most 2^28 - 1 fit.
  void u28Inline(size_t n, uint32_t shift = 1) {
    assert(n < (size_t{1} << (29 - shift)) && "AMF 3 cannot hold a length this large");
    // The low bit set means that the data follows inline; references are written with it clear. A
    // length of 5 becomes 11, while a reference to entry 5 becomes 10.
    u29((static_cast<uint32_t>(n) << shift) | ((1u << shift) - 1));
  }

  void integer(int32_t i) {
    if (i < INTEGER_MIN || i > INTEGER_MAX) {
      marker(Marker::DOUBLE);
      float64(static_cast<double>(i));
      return;
    }
    marker(Marker::INTEGER);
    // Keeps the low 29 bits of the two's complement form, so -1 becomes 0x1FFFFFFF and is written
    // as FF FF FF FF. The range check above ensures that no significant bits are cut off.
    u29(static_cast<uint32_t>(i) & 0x1FFFFFFFu);
  }

  void u32be(uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    _out.insert(_out.end(), b, b + 4);
  }

  void float64(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    uint8_t b[8];
    // Fills the array from its last byte backwards with the lowest bits first, which gives
    // big-endian output whatever the byte order of the host.
    for (int i = 7; i >= 0; --i) {
      b[i] = static_cast<uint8_t>(bits);
      bits >>= 8;
    }
    _out.insert(_out.end(), b, b + 8);
  }

  void bytes(const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    _out.insert(_out.end(), c, c + n);
  }

  void string(const std::string& s) {
    // An empty string is written as inline length 0 and never enters the table. Entering it would
    // shift the index of every later string.
    if (s.empty()) {
      u29(1);
      return;
    }
    auto it = _strings.find(s);
    if (it != _strings.end()) {
      u29(it->second << 1);
      return;
    }
    const uint32_t index = static_cast<uint32_t>(_strings.size());
    _strings.emplace(s, index);
    u28Inline(s.size());
    bytes(s.data(), s.size());
  }

  // Writes a reference when the node was written before and returns true; otherwise enters
  // the node in the table (before its members, as the reader expects) and returns false.
  bool objectRef(const Value& v) {
    // The index argument is evaluated before the insertion, so the first node gets 0. All
    // reference-table types share this one numbering: a date followed by an array takes 0 and 1.
    // Since the node is entered before its contents are written, a node that contains itself ends
    // in a reference instead of endless recursion.
    auto [it, inserted] = _objects.emplace(v.node(), static_cast<uint32_t>(_objects.size()));
    if (inserted) return false;
    u29(it->second << 1);
    return true;
  }

  // ---- reference-table types

  void date(const Value& v) {
    marker(Marker::DATE);
    if (objectRef(v)) return;
    u29(1);
    float64((*v.asDate())->millis);
  }

  void xml(const Value& v) {
    const Xml& x = **v.asXml();
    marker(x.legacyDocument ? Marker::XML_DOCUMENT : Marker::XML);
    if (objectRef(v)) return;
    // The text goes out directly rather than through string(), so it neither uses nor adds to the
    // string table.
    u28Inline(x.text.size());
    bytes(x.text.data(), x.text.size());
  }

  void byteArray(const Value& v) {
    marker(Marker::BYTE_ARRAY);
    if (objectRef(v)) return;
    const std::vector<uint8_t>& b = (*v.asByteArray())->bytes;
    u28Inline(b.size());
    bytes(b.data(), b.size());
  }

  void array(const Value& v) {
    marker(Marker::ARRAY);
    if (objectRef(v)) return;
    const Array& a = **v.asArray();
    // The dense count comes first, although the associative pairs are written before the dense
    // items.
    u28Inline(a.dense.size());
    for (const Member& m : a.associative) {
      // An empty name ends the associative part, so such a member cannot be written.
      if (m.first.empty()) continue;
      string(m.first);
      value(m.second);
    }
    string("");
    for (const Value& item : a.dense) value(item);
  }

  void object(const Value& v) {
    marker(Marker::OBJECT);
    if (objectRef(v)) return;
    const Object& o = **v.asObject();
    // The sealed names are part of the key in their order, so two objects with the same names in a
    // different order get separate traits entries.
    TraitsKey key{o.className, o.dynamic, {}};
    key.sealedNames.reserve(o.sealedMembers.size());
    for (const Member& m : o.sealedMembers) key.sealedNames.push_back(m.first);
    auto it = _traits.find(key);
    if (it != _traits.end()) {
      // Low bits 01 mean an inline object with known traits: entry 2 is written as 9.
      u29((it->second << 2) | 1);
    } else {
      const uint32_t index = static_cast<uint32_t>(_traits.size());
      assert(o.sealedMembers.size() < (size_t{1} << 25));
      // Low bits 11 mean that new traits follow, bit 3 is the dynamic flag and the sealed count
      // sits above it. Two sealed members on a dynamic object give 32 + 8 + 3 = 43.
      u29((static_cast<uint32_t>(o.sealedMembers.size()) << 4) | (o.dynamic ? 8u : 0u) | 3u);
      string(o.className);
      for (const Member& m : o.sealedMembers) string(m.first);
      // Entered before the member values are written, so a nested object with the same traits can
      // already refer to them.
      _traits.emplace(std::move(key), index);
    }
    // Values only, in the order of the names in the traits.
    for (const Member& m : o.sealedMembers) value(m.second);
    // Without the dynamic flag neither dynamic members nor a terminating empty name are written.
    if (o.dynamic) {
      for (const Member& m : o.dynamicMembers) {
        if (m.first.empty()) continue;   // would end the member list
        string(m.first);
        value(m.second);
      }
      string("");
    }
  }

  void vector(const Value& v) {
    const Vector& vec = **v.asVector();
    marker(vec.kind);
    if (objectRef(v)) return;
    u28Inline(vec.size());
    _out.push_back(vec.fixed ? 1 : 0);
    switch (vec.kind) {
      case Marker::VECTOR_INT:
        for (int32_t i : vec.ints) u32be(static_cast<uint32_t>(i));
        break;
      case Marker::VECTOR_UINT:
        for (uint32_t u : vec.uints) u32be(u);
        break;
      case Marker::VECTOR_DOUBLE:
        for (double d : vec.doubles) float64(d);
        break;
      default:
        // Only this kind carries a type name, placed between the fixed flag and the items.
        string(vec.objectTypeName);
        for (const Value& item : vec.objects) value(item);
        break;
    }
  }

  void dictionary(const Value& v) {
    marker(Marker::DICTIONARY);
    if (objectRef(v)) return;
    const Dictionary& d = **v.asDictionary();
    u28Inline(d.entries.size());
    _out.push_back(d.weakKeys ? 1 : 0);
    for (const auto& [key, item] : d.entries) {
      value(key);
      value(item);
    }
  }

  struct TraitsKey {
    std::string className;
    bool dynamic;
    std::vector<std::string> sealedNames;
    bool operator<(const TraitsKey& o) const {
      return std::tie(className, dynamic, sealedNames) < std::tie(o.className, o.dynamic, o.sealedNames);
    }
  };

  std::vector<uint8_t> _out;
  std::unordered_map<std::string, uint32_t> _strings;
  // Keyed by node address, so identity counts and not content: two separate nodes with equal
  // contents are both written in full.
  std::unordered_map<const void*, uint32_t> _objects;
  std::map<TraitsKey, uint32_t> _traits;
};

}   // namespace

std::vector<uint8_t> write(const Value& value, size_t reserveBytes) {
  Encoder e(reserveBytes > 0 ? reserveBytes : 64);
  e.value(value);
  return e.take();
}

}   // namespace rt::amf3
