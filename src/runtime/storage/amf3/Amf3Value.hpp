// Amf3Value: the value tree of the AMF 3 codec (Action Message Format, version 3).
//
// Every AMF 3 value type has a place here, so a file can be read, changed in a few members
// and written back without losing what the program does not know. Scalars (undefined, null,
// booleans, integers, doubles, strings) are held by value. The types that AMF 3 keeps in its
// object reference table (dates, XML, arrays, objects, byte arrays, vectors, dictionaries) are
// held through shared pointers: two members that point at the same node are written as one
// object and a reference, exactly as the reader found them.
//
//   auto obj = std::make_shared<amf3::Object>();
//   obj->dynamicMembers.push_back({"score", amf3::Value::integer(42)});
//   std::vector<uint8_t> bytes = amf3::write(amf3::Value(obj));
//
// Integers are 29-bit signed in AMF 3 (-268,435,456 to 268,435,455): Value::integer() makes
// a double of anything outside that range, so what is built here can always be written.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace rt::amf3 {

// The markers of the format, one byte before every value.
enum class Marker : uint8_t {
  UNDEFINED = 0x00,
  NULL_VALUE = 0x01,
  FALSE_VALUE = 0x02,
  TRUE_VALUE = 0x03,
  INTEGER = 0x04,
  DOUBLE = 0x05,
  STRING = 0x06,
  XML_DOCUMENT = 0x07,
  DATE = 0x08,
  ARRAY = 0x09,
  OBJECT = 0x0A,
  XML = 0x0B,
  BYTE_ARRAY = 0x0C,
  VECTOR_INT = 0x0D,
  VECTOR_UINT = 0x0E,
  VECTOR_DOUBLE = 0x0F,
  VECTOR_OBJECT = 0x10,
  DICTIONARY = 0x11,
};

constexpr int32_t INTEGER_MIN = -(1 << 28);      // -268,435,456
constexpr int32_t INTEGER_MAX = (1 << 28) - 1;   //  268,435,455

class Value;
using Member = std::pair<std::string, Value>;

struct Date {
  double millis = 0;   // milliseconds since 1970-01-01 UTC
};

// Both XML kinds: the legacy XMLDocument (0x07) and E4X XML (0x0B).
struct Xml {
  bool legacyDocument = false;
  std::string text;
};

struct ByteArray {
  std::vector<uint8_t> bytes;
};

// An array with its associative part (name/value pairs, in file order) and its dense part.
struct Array {
  std::vector<Member> associative;
  std::vector<Value> dense;
};

// An object: its traits (class name, dynamic flag, sealed member names) and its members.
// Externalizable objects cannot be decoded without their class and so never appear here.
struct Object {
  std::string className;   // empty: an anonymous object
  bool dynamic = true;
  std::vector<Member> sealedMembers;
  std::vector<Member> dynamicMembers;

  const Value* find(const std::string& name) const;   // sealed members first, then dynamic
};

// Vector.<int>, Vector.<uint>, Vector.<Number> and Vector.<Object>; only the list of the
// vector's kind is used.
struct Vector {
  Marker kind = Marker::VECTOR_INT;
  bool fixed = false;
  std::string objectTypeName;   // Vector.<Object> only ("" for the any type "*")
  std::vector<int32_t> ints;
  std::vector<uint32_t> uints;
  std::vector<double> doubles;
  std::vector<Value> objects;

  size_t size() const;
};

struct Dictionary {
  bool weakKeys = false;
  std::vector<std::pair<Value, Value>> entries;
};

// One AMF 3 value. Default-constructed it is `undefined`.
class Value {
 public:
  enum class Type : uint8_t {
    UNDEFINED,
    NULL_VALUE,
    BOOLEAN,
    INTEGER,
    DOUBLE,
    STRING,
    DATE,
    XML,
    ARRAY,
    OBJECT,
    BYTE_ARRAY,
    VECTOR,
    DICTIONARY,
  };

  Value() = default;
  explicit Value(std::shared_ptr<Date> v) : _v(std::move(v)) {}
  explicit Value(std::shared_ptr<Xml> v) : _v(std::move(v)) {}
  explicit Value(std::shared_ptr<Array> v) : _v(std::move(v)) {}
  explicit Value(std::shared_ptr<Object> v) : _v(std::move(v)) {}
  explicit Value(std::shared_ptr<ByteArray> v) : _v(std::move(v)) {}
  explicit Value(std::shared_ptr<Vector> v) : _v(std::move(v)) {}
  explicit Value(std::shared_ptr<Dictionary> v) : _v(std::move(v)) {}

  static Value undefined() { return Value(); }
  static Value null();
  static Value boolean(bool b);
  static Value integer(int64_t n);   // a double when outside the 29-bit range
  static Value number(double d);     // always a double
  static Value string(std::string s);
  static Value byteArray(std::vector<uint8_t> bytes);

  Type type() const { return static_cast<Type>(_v.index()); }
  bool isUndefined() const { return type() == Type::UNDEFINED; }
  bool isNull() const { return type() == Type::NULL_VALUE; }

  // Typed access: nullopt / nullptr when the value is of another type.
  std::optional<bool> asBool() const;
  std::optional<int32_t> asInteger() const;
  std::optional<double> asDouble() const;
  std::optional<double> asNumber() const;   // an integer or a double, as a double
  const std::string* asString() const;
  const std::shared_ptr<Date>* asDate() const { return get<std::shared_ptr<Date>>(); }
  const std::shared_ptr<Xml>* asXml() const { return get<std::shared_ptr<Xml>>(); }
  const std::shared_ptr<Array>* asArray() const { return get<std::shared_ptr<Array>>(); }
  const std::shared_ptr<Object>* asObject() const { return get<std::shared_ptr<Object>>(); }
  const std::shared_ptr<ByteArray>* asByteArray() const { return get<std::shared_ptr<ByteArray>>(); }
  const std::shared_ptr<Vector>* asVector() const { return get<std::shared_ptr<Vector>>(); }
  const std::shared_ptr<Dictionary>* asDictionary() const { return get<std::shared_ptr<Dictionary>>(); }

  // The node of a reference-table type (nullptr for scalars): the identity the writer uses
  // to write a second occurrence as a reference.
  const void* node() const;

 private:
  struct Null {};
  template <typename T>
  const T* get() const { return std::get_if<T>(&_v); }

  std::variant<std::monostate, Null, bool, int32_t, double, std::string, std::shared_ptr<Date>,
               std::shared_ptr<Xml>, std::shared_ptr<Array>, std::shared_ptr<Object>,
               std::shared_ptr<ByteArray>, std::shared_ptr<Vector>, std::shared_ptr<Dictionary>>
      _v;
};

// Deep structural equality (doubles compare bitwise, so NaN equals the same NaN). Shared and
// duplicated nodes compare equal when their contents do.
bool deepEqual(const Value& a, const Value& b);

}   // namespace rt::amf3
