// Writes the fuzzer's seed corpus: save files as the app writes them (empty, with a short
// recording, with unknown members of every type), small values that use each of the reference
// tables, and hostile shapes that once made loading slow or large: very many member names (and
// names given twice), references nested deep into a shared structure, and references that copy
// a long string or long traits far more often than the file's size justifies.
// Usage: amf3-seed-corpus DIR
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/model/datastore/SaveFile.hpp"
#include "runtime/storage/amf3/Amf3Writer.hpp"

namespace amf3 = rt::amf3;

namespace {

void save(const std::filesystem::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

amf3::Value everyType() {
  auto bytes = std::make_shared<amf3::ByteArray>();
  bytes->bytes = {1, 2, 3};
  auto date = std::make_shared<amf3::Date>();
  date->millis = 1.6e12;
  auto xml = std::make_shared<amf3::Xml>();
  xml->text = "<a/>";
  auto ints = std::make_shared<amf3::Vector>();
  ints->kind = amf3::Marker::VECTOR_INT;
  ints->ints = {-1, 7};
  auto uints = std::make_shared<amf3::Vector>();
  uints->kind = amf3::Marker::VECTOR_UINT;
  uints->uints = {4000000000u};
  auto doubles = std::make_shared<amf3::Vector>();
  doubles->kind = amf3::Marker::VECTOR_DOUBLE;
  doubles->doubles = {0.5};
  auto objects = std::make_shared<amf3::Vector>();
  objects->kind = amf3::Marker::VECTOR_OBJECT;
  objects->objectTypeName = "T";
  objects->objects = {amf3::Value(bytes)};
  auto dict = std::make_shared<amf3::Dictionary>();
  dict->entries = {{amf3::Value::string("k"), amf3::Value(date)}};
  auto array = std::make_shared<amf3::Array>();
  array->associative = {{"k", amf3::Value::integer(1)}};
  array->dense = {amf3::Value(xml), amf3::Value(bytes)};
  auto typed = std::make_shared<amf3::Object>();
  typed->className = "P";
  typed->dynamic = false;
  typed->sealedMembers = {{"x", amf3::Value::number(-2.5)}};
  auto root = std::make_shared<amf3::Object>();
  root->dynamicMembers = {{"a", amf3::Value(array)}, {"d", amf3::Value(dict)}, {"i", amf3::Value(ints)}, {"u", amf3::Value(uints)}, {"f", amf3::Value(doubles)}, {"o", amf3::Value(objects)}, {"p", amf3::Value(typed)}, {"q", amf3::Value(typed)}, {"s", amf3::Value::string("k")}};
  return amf3::Value(root);
}

// A save object with `count` dynamic members, the recording's name given again at the end.
amf3::Value manyNames(size_t count) {
  auto root = std::make_shared<amf3::Object>();
  root->dynamicMembers.emplace_back(SaveFile::RECORDED_SOUND_BYTE_ARRAY, amf3::Value::byteArray({1, 2, 3, 4}));
  for (size_t i = 0; i < count; ++i) root->dynamicMembers.emplace_back("n" + std::to_string(i), amf3::Value::integer(1));
  root->dynamicMembers.emplace_back(SaveFile::RECORDED_SOUND_BYTE_ARRAY, amf3::Value::null());
  return amf3::Value(root);
}

// Each level holds the level below twice: a file linear in `depth` whose tree, walked without
// regard to sharing, has 2^depth nodes.
amf3::Value deepReferences(int depth) {
  amf3::Value below = amf3::Value::string("leaf");
  for (int i = 0; i < depth; ++i) {
    auto level = std::make_shared<amf3::Array>();
    level->dense = {below, below};
    below = amf3::Value(level);
  }
  auto root = std::make_shared<amf3::Object>();
  root->dynamicMembers.emplace_back("deep", below);
  return amf3::Value(root);
}

// Raw bytes: a dense array of `count` strings, one of `length` bytes, then references to it.
std::vector<uint8_t> hugeCopies(uint32_t count, uint32_t length) {
  auto u29 = [](std::vector<uint8_t>& b, uint32_t v) {
    if (v >= 0x4000) b.push_back(static_cast<uint8_t>((v >> 14) | 0x80));
    if (v >= 0x80) b.push_back(static_cast<uint8_t>(((v >> 7) & 0x7F) | 0x80));
    b.push_back(static_cast<uint8_t>(v & 0x7F));
  };
  std::vector<uint8_t> b = {0x09};
  u29(b, (count << 1) | 1);
  b.insert(b.end(), {0x01, 0x06});
  u29(b, (length << 1) | 1);
  b.insert(b.end(), length, 'x');
  for (uint32_t i = 1; i < count; ++i) b.insert(b.end(), {0x06, 0x00});
  return b;
}

}   // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);

  save(dir, "save-default", amf3::write(SaveFile().toAmf()));

  SaveFile full;
  std::vector<float> samples(64);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(std::sin(0.3 * static_cast<double>(i)));
  full.setRecording(samples);
  full.recordedTime = 1200;
  full.whackRatBestScore = 4000000000u;
  full.hideRosette = true;
  save(dir, "save-recording", amf3::write(full.toAmf()));

  SaveFile extra = full;
  extra.setOtherMembers({{"extra", everyType()}, {"n", amf3::Value::null()}, {"u", amf3::Value::undefined()}});
  save(dir, "save-unknown-members", amf3::write(extra.toAmf()));

  save(dir, "every-type", amf3::write(everyType()));
  save(dir, "sealed-save", {0x0A, 0x23, 0x01, 0x19, 'r', 'e', 'c', 'o', 'r', 'd', 'e', 'd', 'T', 'i', 'm', 'e', 0x17, 'h', 'i', 'd', 'e', 'R', 'o', 's', 'e', 't', 't', 'e', 0x04, 0x05, 0x02});
  save(dir, "hostile-many-names", amf3::write(manyNames(6000)));
  save(dir, "hostile-deep-references", amf3::write(deepReferences(150)));
  save(dir, "hostile-huge-copies", hugeCopies(30000, 2000));
  return 0;
}
