#include "runtime/storage/amf3/Amf3Reader.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace rt::amf3;
using Bytes = std::vector<uint8_t>;

ReadResult readBytes(const Bytes& b) { return read(std::span<const uint8_t>(b)); }

Value readOk(const Bytes& b) {
  ReadResult r = readBytes(b);
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.consumed, b.size());
  return r.value;
}

// ---- scalars

TEST(Amf3Reader, IntegersAcrossTheU29Encodings) {
  struct Case {
    Bytes bytes;
    int32_t expected;
  };
  const Case cases[] = {
      {{0x04, 0x00}, 0},
      {{0x04, 0x7F}, 127},
      {{0x04, 0x81, 0x00}, 128},
      {{0x04, 0xFF, 0x7F}, 16383},
      {{0x04, 0x81, 0x80, 0x00}, 16384},
      {{0x04, 0xFF, 0xFF, 0x7F}, 2097151},
      {{0x04, 0x80, 0xC0, 0x80, 0x00}, 2097152},
      {{0x04, 0xBF, 0xFF, 0xFF, 0xFF}, 268435455},    // the largest integer
      {{0x04, 0xC0, 0x80, 0x80, 0x00}, -268435456},   // the smallest integer
      {{0x04, 0xFF, 0xFF, 0xFF, 0xFF}, -1},
  };
  for (const Case& c : cases) {
    Value v = readOk(c.bytes);
    ASSERT_EQ(v.type(), Value::Type::INTEGER);
    EXPECT_EQ(*v.asInteger(), c.expected);
  }
}

TEST(Amf3Reader, OtherScalars) {
  EXPECT_TRUE(readOk({0x00}).isUndefined());
  EXPECT_TRUE(readOk({0x01}).isNull());
  EXPECT_EQ(readOk({0x02}).asBool(), false);
  EXPECT_EQ(readOk({0x03}).asBool(), true);
  EXPECT_EQ(readOk({0x05, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0}).asDouble(), 1.5);
  EXPECT_EQ(readOk({0x05, 0x41, 0xEF, 0xFF, 0xFF, 0xFF, 0xE0, 0, 0}).asDouble(), 4294967295.0);
  EXPECT_TRUE(std::isnan(*readOk({0x05, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0}).asDouble()));
  EXPECT_EQ(*readOk({0x06, 0x09, 'a', 0xC3, 0xA9, 'b'}).asString(),
            "a\xC3\xA9"
            "b");
  EXPECT_EQ(*readOk({0x06, 0x01}).asString(), "");
}

// ---- the reference tables

TEST(Amf3Reader, StringReferencesSkipTheEmptyString) {
  // ["ab", "", "ab", "cd", "cd"]: "" takes no table slot, so "cd" is reference 1.
  Value v = readOk({0x09, 0x0B, 0x01, 0x06, 0x05, 'a', 'b', 0x06, 0x01, 0x06, 0x00, 0x06, 0x05, 'c', 'd', 0x06, 0x02});
  const Array& a = **v.asArray();
  ASSERT_EQ(a.dense.size(), 5u);
  const char* expected[] = {"ab", "", "ab", "cd", "cd"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(*a.dense[i].asString(), expected[i]);
}

TEST(Amf3Reader, ObjectReferencesShareTheNode) {
  // [o, o, b, b] with o = {} and b a byte array; the array itself is object 0.
  Value v = readOk({0x09, 0x09, 0x01, 0x0A, 0x0B, 0x01, 0x01, 0x0A, 0x02, 0x0C, 0x03, 0x7E, 0x0C, 0x04});
  const Array& a = **v.asArray();
  ASSERT_EQ(a.dense.size(), 4u);
  EXPECT_NE(a.dense[0].node(), nullptr);
  EXPECT_EQ(a.dense[0].node(), a.dense[1].node());
  EXPECT_EQ(a.dense[2].node(), a.dense[3].node());
  EXPECT_EQ((*a.dense[3].asByteArray())->bytes, Bytes{0x7E});
}

TEST(Amf3Reader, SealedMembersAndTraitsReferences) {
  // Two objects of class "P" with sealed x; the second refers to the first one's traits.
  // The second is also dynamic-less, so it has no member list end.
  Value v = readOk({0x09, 0x05, 0x01,                   // dense array of 2
                    0x0A, 0x13, 0x03, 'P', 0x03, 'x',   // traits: 1 sealed, not dynamic, "P", "x"
                    0x04, 0x01,                         // x = 1
                    0x0A, 0x01,                         // traits reference 0
                    0x04, 0x02});                       // x = 2
  const Array& a = **v.asArray();
  ASSERT_EQ(a.dense.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const Object& o = **a.dense[i].asObject();
    EXPECT_EQ(o.className, "P");
    EXPECT_FALSE(o.dynamic);
    ASSERT_EQ(o.sealedMembers.size(), 1u);
    EXPECT_EQ(o.sealedMembers[0].first, "x");
    EXPECT_EQ(o.sealedMembers[0].second.asInteger(), i + 1);
  }
}

TEST(Amf3Reader, SealedAndDynamicMembersTogether) {
  // Anonymous dynamic object with sealed "a" = true and dynamic "b" = null.
  Value v = readOk({0x0A, 0x1B, 0x01, 0x03, 'a', 0x03, 0x03, 'b', 0x01, 0x01});
  const Object& o = **v.asObject();
  EXPECT_TRUE(o.dynamic);
  EXPECT_EQ(o.className, "");
  ASSERT_NE(o.find("a"), nullptr);
  EXPECT_EQ(o.find("a")->asBool(), true);
  ASSERT_NE(o.find("b"), nullptr);
  EXPECT_TRUE(o.find("b")->isNull());
  EXPECT_EQ(o.find("c"), nullptr);
}

// ---- the other reference-table types

TEST(Amf3Reader, ArrayWithAssociativePart) {
  Value v = readOk({0x09, 0x03, 0x03, 'k', 0x04, 0x05, 0x01, 0x06, 0x03, 'z'});
  const Array& a = **v.asArray();
  ASSERT_EQ(a.associative.size(), 1u);
  EXPECT_EQ(a.associative[0].first, "k");
  EXPECT_EQ(a.associative[0].second.asInteger(), 5);
  ASSERT_EQ(a.dense.size(), 1u);
  EXPECT_EQ(*a.dense[0].asString(), "z");
}

TEST(Amf3Reader, DatesXmlAndVectors) {
  Value date = readOk({0x08, 0x01, 0x42, 0x77, 0x6B, 0xB3, 0xE7, 0x00, 0x00, 0x00});
  EXPECT_EQ((*date.asDate())->millis, 1609459200000.0);

  Value xml = readOk({0x0B, 0x07, '<', 'a', '>'});
  EXPECT_FALSE((*xml.asXml())->legacyDocument);
  EXPECT_EQ((*xml.asXml())->text, "<a>");
  EXPECT_TRUE((*readOk({0x07, 0x01}).asXml())->legacyDocument);

  Value ints = readOk({0x0D, 0x05, 0x01, 0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x00, 0x01, 0x00});
  const Vector& vi = **ints.asVector();
  EXPECT_TRUE(vi.fixed);
  EXPECT_EQ(vi.ints, (std::vector<int32_t>{-2, 256}));

  Value uints = readOk({0x0E, 0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ((*uints.asVector())->uints, (std::vector<uint32_t>{4294967295u}));

  Value doubles = readOk({0x0F, 0x03, 0x00, 0xBF, 0xF0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ((*doubles.asVector())->doubles, (std::vector<double>{-1.0}));

  // Vector.<T> with type name "T" and two elements: an integer and null.
  Value objects = readOk({0x10, 0x05, 0x00, 0x03, 'T', 0x04, 0x07, 0x01});
  const Vector& vo = **objects.asVector();
  EXPECT_EQ(vo.kind, Marker::VECTOR_OBJECT);
  EXPECT_EQ(vo.objectTypeName, "T");
  ASSERT_EQ(vo.objects.size(), 2u);
  EXPECT_EQ(vo.objects[0].asInteger(), 7);
  EXPECT_TRUE(vo.objects[1].isNull());
}

TEST(Amf3Reader, DictionaryWithKeysOfAnyType) {
  Value v = readOk({0x11, 0x05, 0x01, 0x04, 0x01, 0x06, 0x03, 'a', 0x06, 0x00, 0x03});
  const Dictionary& d = **v.asDictionary();
  EXPECT_TRUE(d.weakKeys);
  ASSERT_EQ(d.entries.size(), 2u);
  EXPECT_EQ(d.entries[0].first.asInteger(), 1);
  EXPECT_EQ(*d.entries[0].second.asString(), "a");
  EXPECT_EQ(*d.entries[1].first.asString(), "a");   // a string reference as a key
  EXPECT_EQ(d.entries[1].second.asBool(), true);
}

// ---- damaged and hostile input: each is refused with a reason, never a crash

TEST(Amf3Reader, RefusesDamagedInput) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* errorPart;
  };
  const Case cases[] = {
      {"empty input", {}, "truncated"},
      {"unknown marker", {0x12}, "unknown marker 0x12"},
      {"integer cut short", {0x04, 0x81}, "truncated"},
      {"double cut short", {0x05, 0x3F, 0xF0}, "truncated"},
      {"string longer than the file", {0x06, 0x0B, 'a'}, "truncated string"},
      {"byte array longer than the file", {0x0C, 0x8F, 0x69, 0x00}, "truncated byte array"},
      {"huge dense count", {0x09, 0xBF, 0xFF, 0xFF, 0xFF, 0x01}, "truncated array"},
      {"huge vector", {0x0D, 0xBF, 0xFF, 0xFF, 0xFF, 0x00}, "truncated vector"},
      {"huge sealed count", {0x0A, 0xBF, 0xFF, 0xFF, 0xF3, 0x01}, "truncated traits"},
      {"huge dictionary", {0x11, 0xBF, 0xFF, 0xFF, 0xFF, 0x00}, "truncated dictionary"},
      {"string reference out of range", {0x06, 0x02}, "string reference 1 out of range"},
      {"object reference out of range", {0x0A, 0x04}, "object reference 2 out of range"},
      {"traits reference out of range", {0x0A, 0x05}, "traits reference 1 out of range"},
      {"array that contains itself", {0x09, 0x03, 0x01, 0x09, 0x00}, "makes a cycle"},
      {"object that contains itself", {0x0A, 0x0B, 0x01, 0x03, 's', 0x0A, 0x00, 0x01}, "makes a cycle"},
      {"reference of the wrong type", {0x09, 0x05, 0x01, 0x0C, 0x01, 0x09, 0x02}, "another type"},
      {"externalizable object", {0x0A, 0x07, 0x07, 'E', 'x', 't', 0x00}, "externalizable object of class \"Ext\""},
      {"member list without its end", {0x0A, 0x0B, 0x01, 0x03, 'a', 0x04, 0x01}, "truncated"},
  };
  for (const Case& c : cases) {
    ReadResult r = readBytes(c.bytes);
    EXPECT_FALSE(r.ok()) << c.name;
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << c.name << ": " << r.error;
    EXPECT_TRUE(r.value.isUndefined()) << c.name;
  }
}

TEST(Amf3Reader, NestingIsLimited) {
  auto nested = [](int depth) {
    Bytes b;
    for (int i = 0; i < depth; ++i) b.insert(b.end(), {0x09, 0x03, 0x01});   // [ [ [ ...
    b.push_back(0x01);
    return b;
  };
  EXPECT_TRUE(readBytes(nested(MAX_DEPTH)).ok());
  ReadResult deep = readBytes(nested(MAX_DEPTH + 1));
  EXPECT_FALSE(deep.ok());
  EXPECT_NE(deep.error.find("nesting"), std::string::npos) << deep.error;
  // Far deeper input (a stack overflow without the limit) is refused the same way.
  EXPECT_FALSE(readBytes(nested(100000)).ok());
}

// The U29 of an inline length or count: (n << 1) | 1.
Bytes inlineHeader(uint32_t n) {
  const uint32_t v = (n << 1) | 1;
  if (v < 0x80) return {static_cast<uint8_t>(v)};
  if (v < 0x4000) return {static_cast<uint8_t>((v >> 7) | 0x80), static_cast<uint8_t>(v & 0x7F)};
  if (v < 0x200000)
    return {static_cast<uint8_t>((v >> 14) | 0x80), static_cast<uint8_t>(((v >> 7) & 0x7F) | 0x80),
            static_cast<uint8_t>(v & 0x7F)};
  return {static_cast<uint8_t>((v >> 22) | 0x80), static_cast<uint8_t>(((v >> 15) & 0x7F) | 0x80),
          static_cast<uint8_t>(((v >> 8) & 0x7F) | 0x80), static_cast<uint8_t>(v & 0xFF)};
}

// A dense array of `count` strings: one of 1000 bytes, then references to it.
Bytes arrayOfStringReferences(uint32_t count) {
  Bytes b = {0x09};
  const Bytes h = inlineHeader(count);
  b.insert(b.end(), h.begin(), h.end());
  b.insert(b.end(), {0x01, 0x06});
  const Bytes len = inlineHeader(1000);
  b.insert(b.end(), len.begin(), len.end());
  b.insert(b.end(), 1000, 'x');
  for (uint32_t i = 1; i < count; ++i) b.insert(b.end(), {0x06, 0x00});
  return b;
}

// A dense array of `count` null values: one byte each in the file, a whole node in memory.
Bytes arrayOfNulls(uint32_t count) {
  Bytes b = {0x09};
  const Bytes h = inlineHeader(count);
  b.insert(b.end(), h.begin(), h.end());
  b.push_back(0x01);
  b.insert(b.end(), count, 0x01);
  return b;
}

// An object whose traits name `names` sealed members of 200 bytes each, then `uses` more
// objects that refer to those traits: every use copies all the names.
Bytes traitsReuse(uint32_t names, uint32_t uses) {
  Bytes b = {0x09};
  const Bytes h = inlineHeader(uses + 1);
  b.insert(b.end(), h.begin(), h.end());
  b.push_back(0x01);
  b.push_back(0x0A);
  const Bytes t = inlineHeader((names << 3) | 1);   // inline traits, sealed, `names` names
  b.insert(b.end(), t.begin(), t.end());
  b.push_back(0x01);   // anonymous
  for (uint32_t i = 0; i < names; ++i) {
    const Bytes len = inlineHeader(200);
    b.insert(b.end(), len.begin(), len.end());
    b.insert(b.end(), 199, 'n');
    b.push_back(static_cast<uint8_t>('0' + i));
  }
  b.insert(b.end(), names, 0x01);   // the values
  for (uint32_t u = 0; u < uses; ++u) {
    b.insert(b.end(), {0x0A, 0x01});   // traits reference 0
    b.insert(b.end(), names, 0x01);
  }
  return b;
}

// Inputs whose decoded tree would be far larger than themselves are refused before the memory
// is taken; honest inputs of the same shapes read fine. The reader charges every allocation
// against ALLOCATION_FACTOR times the input plus ALLOCATION_BASE.
TEST(Amf3Reader, NoInputMakesTheReaderHoldMuchMoreThanItsSize) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool refused;
  };
  const Case cases[] = {
      {"100 KB of references to a 1000-byte string (50 MB of copies)", arrayOfStringReferences(50000), true},
      {"1 MB of references to a 1000-byte string", arrayOfStringReferences(500000), true},
      {"a few references to a long string", arrayOfStringReferences(20), false},
      {"half a megabyte of null values (20 MB of nodes)", arrayOfNulls(1 << 19), true},
      {"a thousand null values", arrayOfNulls(1000), false},
      {"traits of ten long names used 5000 times", traitsReuse(10, 5000), true},
      {"traits of ten long names used 20 times", traitsReuse(10, 20), false},
  };
  for (const Case& c : cases) {
    ReadResult r = readBytes(c.bytes);
    if (c.refused) {
      EXPECT_FALSE(r.ok()) << c.name;
      EXPECT_NE(r.error.find("more data than the input justifies"), std::string::npos) << c.name << ": " << r.error;
    } else {
      EXPECT_TRUE(r.ok()) << c.name << ": " << r.error;
      EXPECT_EQ(r.consumed, c.bytes.size()) << c.name;
    }
  }
}

// An object of `count` members that all refer to one one-letter name, each with a null value:
// two bytes a member in the file, a member's worth of memory each in the tree.
Bytes membersOfOneName(uint32_t count, uint8_t marker = 0x0A) {
  Bytes b = marker == 0x0A ? Bytes{0x0A, 0x0B, 0x01} : Bytes{0x09, 0x01};   // a dynamic object, or an array's named part
  b.insert(b.end(), {0x03, 'a', 0x01});
  for (uint32_t i = 1; i < count; ++i) b.insert(b.end(), {0x00, 0x01});
  b.push_back(0x01);
  return b;
}

// An object of members with names of their own, each holding 200 bytes: a file that reads.
Bytes membersOfBytes(uint32_t count) {
  Bytes b = {0x0A, 0x0B, 0x01};
  for (uint32_t i = 0; i < count; ++i) {
    const std::string name = "m" + std::to_string(i);
    const Bytes len = inlineHeader(static_cast<uint32_t>(name.size()));
    b.insert(b.end(), len.begin(), len.end());
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0x0C);
    const Bytes size = inlineHeader(200);
    b.insert(b.end(), size.begin(), size.end());
    b.insert(b.end(), 200, static_cast<uint8_t>(i));
  }
  b.push_back(0x01);
  return b;
}

// Reads `bytes` in a child process whose address space may grow by at most `allowance` bytes.
// Its exit code: 0 the input was refused for the budget, 1 it was read, 2 the memory ran out
// first, 3 another error, 4 the limit could not be set.
int readWithin(const Bytes& bytes, size_t allowance) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;   // the address space in use now
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + allowance;
    const rlimit rl{limit, limit};
    if (::setrlimit(RLIMIT_AS, &rl) != 0) ::_exit(4);
    const ReadResult r = readBytes(bytes);
    if (r.ok()) ::_exit(1);
    if (r.error.find("more data than the input justifies") != std::string::npos) ::_exit(0);
    ::_exit(r.error.find("out of memory") != std::string::npos ? 2 : 3);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A hostile file costs at most a few times its size: each is read by a process that may take
// four times the input (and 8 MB) more, and is refused for the budget before the memory runs
// out; a file of the same size whose tree is about its size reads within the same limit.
TEST(Amf3Reader, AHostileInputIsRefusedBeforeItCostsMoreThanAFewTimesItsSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves address space of its own";
#endif
  constexpr uint32_t MB = 1 << 20;
  struct Case {
    const char* name;
    Bytes bytes;
    int outcome;
  };
  const Case cases[] = {
      {"8 MB of members of one name", membersOfOneName(4 * MB), 0},
      {"8 MB of named array entries of one name", membersOfOneName(4 * MB, 0x09), 0},
      {"8 MB of null values in an array", arrayOfNulls(8 * MB), 0},
      {"8 MB of references to a 1000-byte string", arrayOfStringReferences(4 * MB), 0},
      {"8 MB of members of 200 bytes each", membersOfBytes(8 * MB / 210), 1},
  };
  for (const Case& c : cases) {
    const int outcome = readWithin(c.bytes, 4 * c.bytes.size() + 8 * MB);
    EXPECT_EQ(outcome, c.outcome) << c.name << " (0 refused, 1 read, 2 out of memory first)";
  }
}

TEST(Amf3Reader, ReadsOneValueAndReportsWhereItEnded) {
  ReadResult r = readBytes({0x04, 0x05, 0xAA, 0xBB});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.consumed, 2u);
  EXPECT_EQ(r.value.asInteger(), 5);
}

}   // namespace
