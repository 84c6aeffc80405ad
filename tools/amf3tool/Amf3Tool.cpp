// amf3tool: a small command-line window on the AMF 3 codec and the save file, used by the
// interoperability check against an independent AMF 3 implementation.
//
//   amf3tool write-sample FILE   writes a save file with known values, a recording and
//                                members of other types, exactly as the app would
//   amf3tool read-save FILE      reads a save file as the app does and prints it as JSON:
//                                the known members (the settings under "settings"), the
//                                recording's first floats and every
//                                other member as a JSON rendering of its AMF 3 value
//   amf3tool dump FILE           prints any AMF 3 value as JSON
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/model/datastore/SaveFile.hpp"
#include "runtime/storage/amf3/Amf3Reader.hpp"
#include "runtime/storage/amf3/Amf3Writer.hpp"

namespace amf3 = rt::amf3;
using nlohmann::json;

namespace {

// The sample recording: 4096 floats, a ramp from -1 in steps of 1/2048 (exact in float).
std::vector<float> sampleRecording() {
  std::vector<float> s(4096);
  // The last value is -1 + 4095/2048, just under 1.
  for (size_t i = 0; i < s.size(); ++i) s[i] = -1.0f + static_cast<float>(i) / 2048.0f;
  return s;
}

// Renders a value recursively. What JSON can express directly stays plain; the other types become
// an object whose key names the type, so integer 1 prints as 1 but the double 1 as {"double":1.0},
// and a comparison can tell them apart.
json toJson(const amf3::Value& v, int depth = 0) {
  using T = amf3::Value::Type;
  // AMF 3 references let a value contain itself, which would recurse without end. The root has
  // depth 0, so 65 levels are rendered and anything deeper becomes "...".
  if (depth > 64) return "...";
  switch (v.type()) {
    case T::UNDEFINED: return {{"undefined", true}};
    case T::NULL_VALUE: return nullptr;
    // The accessors are dereferenced without a check here and below, relying on the switch having
    // matched the type.
    case T::BOOLEAN: return *v.asBool();
    case T::INTEGER: return *v.asInteger();
    case T::DOUBLE: {
      const double d = *v.asDouble();
      // JSON has no NaN or infinities and the library would print them as null, so they are
      // written by name.
      if (!std::isfinite(d)) return {{"double", std::isnan(d) ? "NaN" : (d > 0 ? "Infinity" : "-Infinity")}};
      return {{"double", d}};
    }
    case T::STRING: return *v.asString();
    case T::DATE: return {{"date", (*v.asDate())->millis}};
    case T::XML: return {{"xml", (*v.asXml())->text}};
    case T::BYTE_ARRAY: return {{"bytes", (*v.asByteArray())->bytes}};
    case T::ARRAY: {
      const amf3::Array& a = **v.asArray();
      json dense = json::array();
      for (const amf3::Value& item : a.dense) dense.push_back(toJson(item, depth + 1));
      // An array without named members is a plain JSON list; otherwise both parts are kept under
      // their own keys.
      if (a.associative.empty()) return dense;
      json assoc = json::object();
      for (const auto& [k, item] : a.associative) assoc[k] = toJson(item, depth + 1);
      return {{"associative", assoc}, {"dense", dense}};
    }
    case T::OBJECT: {
      const amf3::Object& o = **v.asObject();
      json members = json::object();
      for (const auto& [k, item] : o.sealedMembers) members[k] = toJson(item, depth + 1);
      // Added after the sealed members, so a dynamic member of the same name would replace the
      // sealed one.
      for (const auto& [k, item] : o.dynamicMembers) members[k] = toJson(item, depth + 1);
      // An object without a class name gets no "@class" key.
      if (!o.className.empty()) members["@class"] = o.className;
      return members;
    }
    case T::VECTOR: {
      const amf3::Vector& vec = **v.asVector();
      json items = json::array();
      // The element kind is not printed: a signed 1 and an unsigned 1 look alike, and doubles are
      // not wrapped as a lone double is.
      for (int32_t i : vec.ints) items.push_back(i);
      for (uint32_t u : vec.uints) items.push_back(u);
      for (double d : vec.doubles) items.push_back(d);
      for (const amf3::Value& item : vec.objects) items.push_back(toJson(item, depth + 1));
      return {{"vector", items}};
    }
    case T::DICTIONARY: {
      // Dictionary keys can be values other than strings, which JSON object keys cannot, so
      // entries form a list with key and value side by side.
      json entries = json::array();
      for (const auto& [k, item] : (*v.asDictionary())->entries)
        entries.push_back({toJson(k, depth + 1), toJson(item, depth + 1)});
      return {{"dictionary", entries}};
    }
  }
  // Reached only if type() returns something outside the cases above.
  return nullptr;
}

// Replaces the contents of out. An empty file counts as read and leaves out empty; false means it
// could not be opened.
bool readFile(const char* path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

int writeSample(const char* path) {
  SaveFile s;
  s.recordedTime = 10500;
  s.setRecording(sampleRecording());
  s.whackRatBestScore = 4000000000u;   // above the integer range: written as a double
  s.hideRosette = true;
  s.language = "pl";
  s.volume = 35;
  s.voiceVolume = 80;
  s.listening = false;
  s.analytics = false;
  // This one object is placed both inside "list" and under "first", and the text "note" occurs
  // twice as well, so the sample has repeats that AMF 3 can store as references.
  auto shared = std::make_shared<amf3::Object>();
  shared->dynamicMembers = {{"name", amf3::Value::string("note")}};
  auto list = std::make_shared<amf3::Array>();
  list->dense = {amf3::Value::integer(1), amf3::Value::string("two"), amf3::Value::boolean(false), amf3::Value(shared)};
  // The members other than the app's own, among them both ends of the range AMF 3 holds as an
  // integer.
  s.setOtherMembers({{"level", amf3::Value::integer(42)},
                     {"lowest", amf3::Value::integer(amf3::INTEGER_MIN)},
                     {"highest", amf3::Value::integer(amf3::INTEGER_MAX)},
                     {"ratio", amf3::Value::number(0.25)},
                     {"label", amf3::Value::string("note")},
                     {"list", amf3::Value(list)},
                     {"first", amf3::Value(shared)}});
  const std::vector<uint8_t> bytes = amf3::write(s.toAmf());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that could not be opened leaves the stream failed, so that case returns 1 here too.
  return out ? 0 : 1;
}

// Reads the bytes, decodes them, then turns the value into a SaveFile. A failure at any stage goes
// to stderr with exit code 1, so stdout carries nothing but finished JSON.
int readSave(const char* path) {
  std::vector<uint8_t> bytes;
  if (!readFile(path, bytes)) {
    std::fprintf(stderr, "amf3tool: cannot read %s\n", path);
    return 1;
  }
  const amf3::ReadResult r = amf3::read(bytes);
  if (!r.ok()) {
    std::fprintf(stderr, "amf3tool: %s\n", r.error.c_str());
    return 1;
  }
  std::vector<std::string> problems;
  // Problems with single members do not stop the command: they are printed under "problems" and
  // the exit code is still 0. Only an empty result ends it.
  std::optional<SaveFile> s = SaveFile::fromAmf(r.value, problems);
  if (!s) {
    std::fprintf(stderr, "amf3tool: not an object\n");
    return 1;
  }
  json out;
  out["recordedTime"] = s->recordedTime;
  // Both branches must be json for the conditional to compile; null stands for no recording.
  out["recordedSoundBytes"] = s->recordedSoundBytes() ? json(*s->recordedSoundBytes()) : json(nullptr);
  const std::vector<float> samples = s->recordingSamples();
  json first = json::array();
  // At most eight floats; a shorter recording gives fewer, none an empty list.
  for (size_t i = 0; i < samples.size() && i < 8; ++i) first.push_back(samples[i]);
  out["firstSamples"] = first;
  out["whackRatBestScore"] = s->whackRatBestScore;
  out["hideRosette"] = s->hideRosette;
  out["language"] = s->language;
  // The test on analytics asks whether a value is present, not whether it is true: a stored false
  // prints false, an absent one null.
  out["settings"] = {{"volume", s->volume},
                     {"voiceVolume", s->voiceVolume},
                     {"listening", s->listening},
                     {"analytics", s->analytics ? json(*s->analytics) : json(nullptr)}};
  json other = json::object();
  // These go through toJson, so of the sample's members level prints as 42 but ratio as
  // {"double":0.25}.
  for (const auto& [k, v] : s->otherMembers()) other[k] = toJson(v);
  out["other"] = other;
  out["problems"] = problems;
  std::cout << out.dump() << "\n";
  return 0;
}

// Takes any root value, where read-save insists on an object.
int dump(const char* path) {
  std::vector<uint8_t> bytes;
  if (!readFile(path, bytes)) return 1;
  const amf3::ReadResult r = amf3::read(bytes);
  if (!r.ok()) {
    std::fprintf(stderr, "amf3tool: %s\n", r.error.c_str());
    return 1;
  }
  std::cout << toJson(r.value).dump() << "\n";
  return 0;
}

}   // namespace

// Exit codes: 0 for success, 1 when a command fails, 2 for a wrong argument count or an unknown
// command, which both fall through to the usage line.
int main(int argc, char** argv) {
  if (argc == 3) {
    const std::string cmd = argv[1];
    if (cmd == "write-sample") return writeSample(argv[2]);
    if (cmd == "read-save") return readSave(argv[2]);
    if (cmd == "dump") return dump(argv[2]);
  }
  std::fprintf(stderr, "usage: amf3tool write-sample|read-save|dump FILE\n");
  return 2;
}
