#include "runtime/storage/amf3/Amf3Writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "runtime/storage/amf3/Amf3Reader.hpp"

namespace {

using namespace rt::amf3;
using Bytes = std::vector<uint8_t>;

Value readBack(const Bytes& b) {
  ReadResult r = read(std::span<const uint8_t>(b));
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.consumed, b.size());
  return r.value;
}

TEST(Amf3Writer, IntegersAtTheEdgesAndBeyond) {
  struct Case {
    int64_t n;
    Bytes expected;
  };
  const Case cases[] = {
      {0, {0x04, 0x00}},
      {127, {0x04, 0x7F}},
      {128, {0x04, 0x81, 0x00}},
      {16383, {0x04, 0xFF, 0x7F}},
      {16384, {0x04, 0x81, 0x80, 0x00}},
      {2097151, {0x04, 0xFF, 0xFF, 0x7F}},
      {2097152, {0x04, 0x80, 0xC0, 0x80, 0x00}},
      {268435455, {0x04, 0xBF, 0xFF, 0xFF, 0xFF}},
      {-268435456, {0x04, 0xC0, 0x80, 0x80, 0x00}},
      {-1, {0x04, 0xFF, 0xFF, 0xFF, 0xFF}},
      // Outside the 29-bit range: doubles.
      {268435456, {0x05, 0x41, 0xB0, 0, 0, 0, 0, 0, 0}},
      {-268435457, {0x05, 0xC1, 0xB0, 0, 0, 0x01, 0, 0, 0}},
      {4294967295, {0x05, 0x41, 0xEF, 0xFF, 0xFF, 0xFF, 0xE0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Bytes out = write(Value::integer(c.n));
    EXPECT_EQ(out, c.expected) << c.n;
    EXPECT_EQ(readBack(out).asNumber(), static_cast<double>(c.n)) << c.n;
  }
}

TEST(Amf3Writer, RebuildsTheStringObjectAndTraitsTables) {
  auto shared = std::make_shared<Object>();   // {} met twice: inline, then a reference
  auto p1 = std::make_shared<Object>();
  p1->className = "P";
  p1->dynamic = false;
  p1->sealedMembers = {{"x", Value::integer(1)}};
  auto p2 = std::make_shared<Object>(*p1);   // same traits: a traits reference
  p2->sealedMembers[0].second = Value::integer(2);
  auto a = std::make_shared<Array>();
  a->dense = {Value::string("ab"), Value::string(""), Value::string("ab"), Value(shared), Value(shared),
              Value(p1), Value(p2)};
  const Bytes expected = {0x09, 0x0F, 0x01,
                          0x06, 0x05, 'a', 'b', 0x06, 0x01, 0x06, 0x00,   // "ab", "", ref "ab"
                          0x0A, 0x0B, 0x01, 0x01, 0x0A, 0x02,             // {}, then object ref 1
                          0x0A, 0x13, 0x03, 'P', 0x03, 'x', 0x04, 0x01,   // P{x: 1}
                          0x0A, 0x05, 0x04, 0x02};                        // traits ref 1, x: 2
  const Bytes out = write(Value(a));
  EXPECT_EQ(out, expected);
  const Value read = readBack(out);   // keep the tree alive while its nodes are looked at
  const Array& back = **read.asArray();
  EXPECT_EQ(back.dense[3].node(), back.dense[4].node());
}

// A tree holding every value type, with shared nodes and repeated strings.
Value everyType() {
  auto bytes = std::make_shared<ByteArray>();
  bytes->bytes = {0x00, 0xFF, 0x10};
  auto date = std::make_shared<Date>();
  date->millis = 1609459200000.0;
  auto xml = std::make_shared<Xml>();
  xml->text = "<a/>";
  auto doc = std::make_shared<Xml>();
  doc->legacyDocument = true;
  doc->text = "<d/>";
  auto ints = std::make_shared<Vector>();
  ints->kind = Marker::VECTOR_INT;
  ints->fixed = true;
  ints->ints = {std::numeric_limits<int32_t>::min(), -1, 0, std::numeric_limits<int32_t>::max()};
  auto uints = std::make_shared<Vector>();
  uints->kind = Marker::VECTOR_UINT;
  uints->uints = {0, 4294967295u};
  auto doubles = std::make_shared<Vector>();
  doubles->kind = Marker::VECTOR_DOUBLE;
  doubles->doubles = {-0.0, 1e300, std::numeric_limits<double>::infinity()};
  auto objects = std::make_shared<Vector>();
  objects->kind = Marker::VECTOR_OBJECT;
  objects->objectTypeName = "com.x.Item";
  objects->objects = {Value(bytes), Value::null()};
  auto dict = std::make_shared<Dictionary>();
  dict->weakKeys = true;
  dict->entries = {{Value::string("k"), Value::integer(1)}, {Value(date), Value::boolean(false)}};
  auto mixed = std::make_shared<Array>();
  mixed->associative = {{"k", Value::string("k")}, {"n", Value::number(std::nan(""))}};
  mixed->dense = {Value::undefined(), Value(bytes)};
  auto typed = std::make_shared<Object>();
  typed->className = "com.x.Thing";
  typed->dynamic = true;
  typed->sealedMembers = {{"s", Value::integer(-5)}};
  typed->dynamicMembers = {{"d", Value(dict)}};
  auto root = std::make_shared<Object>();
  root->dynamicMembers = {{"bytes", Value(bytes)}, {"date", Value(date)}, {"xml", Value(xml)}, {"doc", Value(doc)}, {"ints", Value(ints)}, {"uints", Value(uints)}, {"doubles", Value(doubles)}, {"objects", Value(objects)}, {"mixed", Value(mixed)}, {"typed", Value(typed)}, {"typedAgain", Value(typed)}, {"t", Value::boolean(true)}, {"big", Value::integer(1LL << 40)}, {"text", Value::string("gr\xC3\xBC\xC3\x9F")}};
  return Value(root);
}

TEST(Amf3Writer, EveryTypeSurvivesARoundTrip) {
  const Value original = everyType();
  const Bytes first = write(original);
  const Value back = readBack(first);
  EXPECT_TRUE(deepEqual(original, back));
  // The tree read back writes to the same bytes, shared nodes and tables included.
  EXPECT_EQ(write(back), first);
  const Object& root = **back.asObject();
  EXPECT_EQ(root.find("bytes")->node(), (*(*root.find("objects")->asVector())->objects[0].asByteArray()).get());
  EXPECT_EQ(root.find("typed")->node(), root.find("typedAgain")->node());
}

TEST(Amf3Writer, AHandMadeFileIsWrittenBackByteForByte) {
  // Sealed and dynamic members, a traits reference, string and object references, an
  // associative array and a dictionary: reading and writing changes nothing.
  Bytes b = {0x0A, 0x1B, 0x03, 'C', 0x03, 'a'};                    // traits 0: C, sealed a, dynamic
  b.insert(b.end(), {0x09, 0x05, 0x03, 'k', 0x03, 0x01});          // a = [k: true; 2 dense]
  b.insert(b.end(), {0x0A, 0x01, 0x04, 0x7F, 0x01});               //   C (traits ref 0) {a: 127}
  b.insert(b.end(), {0x11, 0x03, 0x00, 0x06, 0x02, 0x0A, 0x04});   //   dict {"a" (string ref 1): ref object 2}
  b.insert(b.end(), {0x00, 0x06, 0x04, 0x01});                     // dynamic "C" (ref 0) = "k" (ref 2); end
  const Value v = readBack(b);
  EXPECT_EQ(write(v), b);
}

}   // namespace
