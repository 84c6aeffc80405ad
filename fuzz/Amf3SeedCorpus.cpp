// Writes the fuzzer's seed corpus: save files as the app writes them (empty, with a short
// recording, with unknown members of every type) and small values that use each of the
// reference tables. Usage: amf3-seed-corpus DIR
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
  root->dynamicMembers = {{"a", amf3::Value(array)}, {"d", amf3::Value(dict)}, {"i", amf3::Value(ints)},
                          {"u", amf3::Value(uints)}, {"f", amf3::Value(doubles)}, {"o", amf3::Value(objects)},
                          {"p", amf3::Value(typed)}, {"q", amf3::Value(typed)}, {"s", amf3::Value::string("k")}};
  return amf3::Value(root);
}

}  // namespace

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
  save(dir, "sealed-save", {0x0A, 0x23, 0x01, 0x19, 'r', 'e', 'c', 'o', 'r', 'd', 'e', 'd', 'T', 'i', 'm', 'e',
                            0x17, 'h', 'i', 'd', 'e', 'R', 'o', 's', 'e', 't', 't', 'e', 0x04, 0x05, 0x02});
  return 0;
}
