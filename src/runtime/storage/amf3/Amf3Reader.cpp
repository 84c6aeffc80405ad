#include "runtime/storage/amf3/Amf3Reader.hpp"

#include <cstring>
#include <new>
#include <string_view>

namespace rt::amf3 {
namespace {

// Thrown inside the reader only; read() turns it into ReadResult::error.
struct DecodeError {
  std::string message;
};

struct Traits {
  std::string className;
  bool dynamic = false;
  std::vector<std::string> sealedNames;
};

class Decoder {
 public:
  explicit Decoder(std::span<const uint8_t> in) : _in(in) {
    _budget = in.size() * ALLOCATION_FACTOR + ALLOCATION_BASE;
  }

  Value value(int depth) {
    const size_t at = _pos;
    const uint8_t marker = byte();
    switch (static_cast<Marker>(marker)) {
      case Marker::UNDEFINED: return Value::undefined();
      case Marker::NULL_VALUE: return Value::null();
      case Marker::FALSE_VALUE: return Value::boolean(false);
      case Marker::TRUE_VALUE: return Value::boolean(true);
      case Marker::INTEGER: return Value::integer(signExtend29(u29()));
      case Marker::DOUBLE: return Value::number(float64());
      case Marker::STRING: return Value::string(string());
      case Marker::XML_DOCUMENT:
      case Marker::XML: return xml(marker == static_cast<uint8_t>(Marker::XML_DOCUMENT));
      case Marker::DATE: return date();
      case Marker::ARRAY: return array(depth);
      case Marker::OBJECT: return object(depth);
      case Marker::BYTE_ARRAY: return byteArray();
      case Marker::VECTOR_INT:
      case Marker::VECTOR_UINT:
      case Marker::VECTOR_DOUBLE:
      case Marker::VECTOR_OBJECT: return vector(static_cast<Marker>(marker), depth);
      case Marker::DICTIONARY: return dictionary(depth);
    }
    fail(at, "unknown marker 0x" + hex(marker));
  }

  size_t position() const { return _pos; }

 private:
  // ---- primitives

  [[noreturn]] static void fail(size_t at, const std::string& what) {
    throw DecodeError{what + " at offset " + std::to_string(at)};
  }

  static std::string hex(uint8_t b) {
    const char* digits = "0123456789abcdef";
    return std::string{digits[b >> 4], digits[b & 15]};
  }

  size_t left() const { return _in.size() - _pos; }

  void need(size_t n, const char* what) const {
    if (n > left()) fail(_pos, std::string("truncated ") + what);
  }

  uint8_t byte() {
    need(1, "value");
    return _in[_pos++];
  }

  // U29: 1 to 4 bytes; the first three carry 7 bits each and a continuation flag, the fourth
  // carries 8 bits.
  uint32_t u29() {
    uint32_t v = 0;
    for (int i = 0; i < 3; ++i) {
      const uint8_t b = byte();
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) return v;
    }
    return (v << 8) | byte();
  }

  static int32_t signExtend29(uint32_t v) {
    return (v & 0x10000000u) ? static_cast<int32_t>(v) - (1 << 29) : static_cast<int32_t>(v);
  }

  uint32_t u32be() {
    need(4, "32-bit number");
    const uint8_t* p = &_in[_pos];
    _pos += 4;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  }

  double float64() {
    need(8, "double");
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | _in[_pos + i];
    _pos += 8;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }

  void depthCheck(int depth) const {
    if (depth >= MAX_DEPTH) fail(_pos, "nesting deeper than " + std::to_string(MAX_DEPTH));
  }

  // Every allocation the tree and the tables will hold is charged here before it is made, so
  // the total stays within the budget whatever the input: copies out of the reference tables,
  // the nodes, the members and the tables' own entries.
  void spend(size_t bytes) {
    if (bytes > _budget) fail(_pos, "references expand to more data than the input justifies");
    _budget -= bytes;
  }
  void spend(size_t count, size_t each) {
    if (each != 0 && count > _budget / each) fail(_pos, "references expand to more data than the input justifies");
    spend(count * each);
  }
  // A vector about to take one more element: when it is full, the block it grows into (twice
  // the old one) is charged before it is made, while the old block is still charged, so the
  // moment both are held is within the budget; the old block's charge comes back once it is
  // given back.
  template <class V>
  void grow(V& v) {
    if (v.size() < v.capacity()) return;
    const size_t old = v.capacity();
    const size_t next = old == 0 ? 4 : old * 2;
    spend(next, sizeof(typename V::value_type));
    v.reserve(next);
    _budget += old * sizeof(typename V::value_type);
  }
  // A node made with make_shared: the object and its control block.
  template <class T>
  void spendNode() {
    spend(sizeof(T) + 2 * sizeof(void*));
  }

  // ---- strings: U29S-ref or U29S-value followed by UTF-8 bytes; "" is never in the table

  std::string string() {
    const size_t at = _pos;
    const uint32_t h = u29();
    if (!(h & 1)) {
      const uint32_t index = h >> 1;
      if (index >= _strings.size()) fail(at, "string reference " + std::to_string(index) + " out of range");
      spend(_strings[index].size());
      return _strings[index];
    }
    const size_t len = h >> 1;
    need(len, "string");
    spend(len);   // the string itself
    if (len > 0) {
      grow(_strings);   // and its entry in the table, with a copy of the text
      spend(len);
    }
    std::string s(reinterpret_cast<const char*>(&_in[_pos]), len);
    _pos += len;
    if (!s.empty()) _strings.push_back(s);
    return s;
  }

  // ---- the object table. An entry is added when its object starts, so its members can
  // refer to it; such a reference would make a cycle and is refused.

  size_t beginObject(Value v) {
    grow(_objects);
    _objects.push_back({std::move(v), false});
    return _objects.size() - 1;
  }

  void endObject(size_t index) { _objects[index].complete = true; }

  // Reads a U29O header: returns the inline bits (header >> 1) or, for a reference, sets
  // `ref` to the referenced value.
  bool objectRef(uint32_t header, size_t at, Value& ref) {
    if (header & 1) return false;
    const uint32_t index = header >> 1;
    if (index >= _objects.size()) fail(at, "object reference " + std::to_string(index) + " out of range");
    if (!_objects[index].complete) fail(at, "object reference " + std::to_string(index) + " makes a cycle");
    ref = _objects[index].value;
    return true;
  }

  Value xml(bool legacy) {
    const size_t at = _pos;
    const uint32_t h = u29();
    Value ref;
    if (objectRef(h, at, ref)) {
      if (!ref.asXml() || (*ref.asXml())->legacyDocument != legacy) fail(at, "reference to an object of another type");
      return ref;
    }
    const size_t len = h >> 1;
    need(len, "XML text");
    spendNode<Xml>();
    spend(len);
    auto x = std::make_shared<Xml>();
    x->legacyDocument = legacy;
    x->text.assign(reinterpret_cast<const char*>(&_in[_pos]), len);
    _pos += len;
    Value v(x);
    endObject(beginObject(v));
    return v;
  }

  Value date() {
    const size_t at = _pos;
    const uint32_t h = u29();
    Value ref;
    if (objectRef(h, at, ref)) {
      if (!ref.asDate()) fail(at, "reference to an object of another type");
      return ref;
    }
    spendNode<Date>();
    auto d = std::make_shared<Date>();
    d->millis = float64();
    Value v(d);
    endObject(beginObject(v));
    return v;
  }

  Value byteArray() {
    const size_t at = _pos;
    const uint32_t h = u29();
    Value ref;
    if (objectRef(h, at, ref)) {
      if (!ref.asByteArray()) fail(at, "reference to an object of another type");
      return ref;
    }
    const size_t len = h >> 1;
    need(len, "byte array");
    spendNode<ByteArray>();
    spend(len);
    auto b = std::make_shared<ByteArray>();
    b->bytes.assign(_in.begin() + static_cast<std::ptrdiff_t>(_pos),
                    _in.begin() + static_cast<std::ptrdiff_t>(_pos + len));
    _pos += len;
    Value v(b);
    endObject(beginObject(v));
    return v;
  }

  Value array(int depth) {
    const size_t at = _pos;
    const uint32_t h = u29();
    Value ref;
    if (objectRef(h, at, ref)) {
      if (!ref.asArray()) fail(at, "reference to an object of another type");
      return ref;
    }
    depthCheck(depth);
    const size_t denseCount = h >> 1;
    spendNode<Array>();
    auto a = std::make_shared<Array>();
    Value v(a);
    const size_t index = beginObject(v);
    for (;;) {
      std::string name = string();
      if (name.empty()) break;
      grow(a->associative);
      Value item = value(depth + 1);
      a->associative.emplace_back(std::move(name), std::move(item));
    }
    need(denseCount, "array");   // every value takes at least its marker byte
    spend(denseCount, sizeof(Value));
    a->dense.reserve(denseCount);
    for (size_t i = 0; i < denseCount; ++i) a->dense.push_back(value(depth + 1));
    endObject(index);
    return v;
  }

  Value object(int depth) {
    const size_t at = _pos;
    const uint32_t h = u29();
    Value ref;
    if (objectRef(h, at, ref)) {
      if (!ref.asObject()) fail(at, "reference to an object of another type");
      return ref;
    }
    depthCheck(depth);
    const Traits& traits = readTraits(h, at);
    spendNode<Object>();
    auto o = std::make_shared<Object>();
    Value v(o);
    const size_t index = beginObject(v);
    o->className = traits.className;
    o->dynamic = traits.dynamic;
    spend(traits.className.size());
    need(traits.sealedNames.size(), "object");   // at least a marker byte per sealed value
    spend(traits.sealedNames.size(), sizeof(Member));
    o->sealedMembers.reserve(traits.sealedNames.size());
    for (const std::string& name : traits.sealedNames) {
      spend(name.size());
      o->sealedMembers.emplace_back(name, value(depth + 1));
    }
    if (traits.dynamic) {
      for (;;) {
        std::string name = string();
        if (name.empty()) break;
        grow(o->dynamicMembers);
        Value item = value(depth + 1);
        o->dynamicMembers.emplace_back(std::move(name), std::move(item));
      }
    }
    endObject(index);
    return v;
  }

  // The traits of an inline object: a reference into the traits table, or new traits.
  const Traits& readTraits(uint32_t h, size_t at) {
    if ((h & 3) == 1) {
      const uint32_t index = h >> 2;
      if (index >= _traits.size()) fail(at, "traits reference " + std::to_string(index) + " out of range");
      return _traits[index];
    }
    if (h & 4) {
      const std::string className = string();
      fail(at, "externalizable object of class \"" + className + "\" cannot be read without its class");
    }
    Traits t;
    t.dynamic = (h & 8) != 0;
    const size_t sealedCount = h >> 4;
    t.className = string();
    need(sealedCount, "traits");   // every name takes at least one byte
    grow(_traits.items);
    spend(sizeof(Traits));
    spend(sealedCount, sizeof(std::string));
    t.sealedNames.reserve(sealedCount);
    for (size_t i = 0; i < sealedCount; ++i) t.sealedNames.push_back(string());
    _traits.push_back(std::move(t));
    return _traits.back();
  }

  Value vector(Marker kind, int depth) {
    const size_t at = _pos;
    const uint32_t h = u29();
    Value ref;
    if (objectRef(h, at, ref)) {
      if (!ref.asVector() || (*ref.asVector())->kind != kind) fail(at, "reference to an object of another type");
      return ref;
    }
    const size_t count = h >> 1;
    spendNode<Vector>();
    auto vec = std::make_shared<Vector>();
    vec->kind = kind;
    vec->fixed = byte() != 0;
    Value v(vec);
    switch (kind) {
      case Marker::VECTOR_INT:
        need(count * 4, "vector");
        spend(count, 4);
        vec->ints.reserve(count);
        for (size_t i = 0; i < count; ++i) vec->ints.push_back(static_cast<int32_t>(u32be()));
        endObject(beginObject(v));
        return v;
      case Marker::VECTOR_UINT:
        need(count * 4, "vector");
        spend(count, 4);
        vec->uints.reserve(count);
        for (size_t i = 0; i < count; ++i) vec->uints.push_back(u32be());
        endObject(beginObject(v));
        return v;
      case Marker::VECTOR_DOUBLE:
        need(count * 8, "vector");
        spend(count, 8);
        vec->doubles.reserve(count);
        for (size_t i = 0; i < count; ++i) vec->doubles.push_back(float64());
        endObject(beginObject(v));
        return v;
      default: break;
    }
    depthCheck(depth);
    const size_t index = beginObject(v);
    vec->objectTypeName = string();
    need(count, "vector");
    spend(count, sizeof(Value));
    vec->objects.reserve(count);
    for (size_t i = 0; i < count; ++i) vec->objects.push_back(value(depth + 1));
    endObject(index);
    return v;
  }

  Value dictionary(int depth) {
    const size_t at = _pos;
    const uint32_t h = u29();
    Value ref;
    if (objectRef(h, at, ref)) {
      if (!ref.asDictionary()) fail(at, "reference to an object of another type");
      return ref;
    }
    depthCheck(depth);
    const size_t count = h >> 1;
    spendNode<Dictionary>();
    auto d = std::make_shared<Dictionary>();
    d->weakKeys = byte() != 0;
    Value v(d);
    const size_t index = beginObject(v);
    need(count * 2, "dictionary");   // a key and a value, a marker byte each at least
    spend(count, 2 * sizeof(Value));
    d->entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      Value key = value(depth + 1);
      Value item = value(depth + 1);
      d->entries.emplace_back(std::move(key), std::move(item));
    }
    endObject(index);
    return v;
  }

  struct TableEntry {
    Value value;
    bool complete;
  };

  std::span<const uint8_t> _in;
  size_t _pos = 0;
  size_t _budget = 0;
  std::vector<std::string> _strings;
  std::vector<TableEntry> _objects;
  // Traits are only appended, and readTraits' callers use the returned reference before the
  // next traits can be read (sealed values are read after it, and may add traits): so the
  // table is a vector of owned nodes, whose addresses stay put when the vector grows.
  struct TraitsTable {
    std::vector<std::unique_ptr<Traits>> items;
    size_t size() const { return items.size(); }
    Traits& operator[](size_t i) { return *items[i]; }
    void push_back(Traits t) { items.push_back(std::make_unique<Traits>(std::move(t))); }
    Traits& back() { return *items.back(); }
  } _traits;
};

}   // namespace

ReadResult read(std::span<const uint8_t> bytes) {
  ReadResult r;
  Decoder d(bytes);
  try {
    r.value = d.value(0);
    r.consumed = d.position();
  } catch (const DecodeError& e) {
    r.value = Value();
    r.error = e.message;
  } catch (const std::bad_alloc&) {
    // Within the budget this takes a machine that is nearly out of memory; the file is
    // treated as unreadable rather than ending the app at every start.
    r.value = Value();
    r.error = "out of memory while reading " + std::to_string(bytes.size()) + " bytes";
  }
  return r;
}

}   // namespace rt::amf3
