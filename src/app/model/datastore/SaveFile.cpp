#include "app/model/datastore/SaveFile.hpp"

#include "runtime/storage/amf3/Amf3Writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace amf3 = rt::amf3;

// An empty buffer gives 0, not nullopt; LocalStorage::writeFile() adds this length to the size it
// passes to the encoder.
std::optional<size_t> SaveFile::recordedSoundBytes() const {
  if (!recordedSoundByteArray) return std::nullopt;
  return recordedSoundByteArray->size();
}

// Leaves recordedTime alone, so the caller sets the length itself. An empty span stores an empty
// buffer, which still counts as a stored recording.
void SaveFile::setRecording(std::span<const float> samples) {
  std::vector<uint8_t> bytes(samples.size() * 4);
  uint8_t* out = bytes.data();
  for (float f : samples) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    // Shifting the bits out makes the byte order independent of the processor: 1.0f is 0x3F800000
    // and is stored as 3F 80 00 00.
    out[0] = static_cast<uint8_t>(bits >> 24);
    out[1] = static_cast<uint8_t>(bits >> 16);
    out[2] = static_cast<uint8_t>(bits >> 8);
    out[3] = static_cast<uint8_t>(bits);
    out += 4;
  }
  recordedSoundByteArray = std::move(bytes);
}

std::vector<float> SaveFile::recordingSamples() const {
  std::vector<float> samples;
  if (!recordedSoundByteArray) return samples;
  const std::vector<uint8_t>& b = *recordedSoundByteArray;
  // Rounds down so that the four-byte reads below stay inside the buffer: 10 bytes give 2 samples.
  samples.resize(b.size() / 4);
  for (size_t i = 0; i < samples.size(); ++i) {
    const uint8_t* p = &b[i * 4];
    // Each byte is widened before its shift, since a plain byte becomes a signed int and 0x80 or
    // more would not fit after << 24.
    const uint32_t bits = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    std::memcpy(&samples[i], &bits, 4);
  }
  return samples;
}

void SaveFile::putSettings(std::vector<amf3::Member>& m) const {
  m.emplace_back(WHACK_RAT_BEST_SCORE, amf3::Value::integer(whackRatBestScore));
  m.emplace_back(HIDE_ROSETTE, amf3::Value::boolean(hideRosette));
  if (!language.empty()) m.emplace_back(LANGUAGE, amf3::Value::string(language));
  // The grown-ups' settings, each only when it is not its default (or, for analytics, once chosen),
  // so the file of a family that changed nothing is as an older version wrote it. Plain integers
  // and booleans: an older version keeps them as members it does not know.
  if (volume < VOLUME_MAX) m.emplace_back(VOLUME, amf3::Value::integer(volume));
  if (voiceVolume < VOLUME_MAX) m.emplace_back(VOICE_VOLUME, amf3::Value::integer(voiceVolume));
  if (!listening) m.emplace_back(LISTENING, amf3::Value::boolean(false));
  if (analytics) m.emplace_back(ANALYTICS, amf3::Value::boolean(*analytics));
  for (const amf3::Member& other : _otherMembers) m.push_back(other);
}

amf3::Value SaveFile::toAmf() const {
  auto o = std::make_shared<amf3::Object>();
  o->dynamic = true;
  auto& m = o->dynamicMembers;
  m.reserve(9 + _otherMembers.size());
  // Unsigned values above the 29-bit integer range become doubles (Value::integer does it).
  m.emplace_back(RECORDED_TIME, amf3::Value::integer(recordedTime));
  m.emplace_back(RECORDED_SOUND_BYTE_ARRAY,
                 recordedSoundByteArray ? amf3::Value::byteArray(*recordedSoundByteArray) : amf3::Value::null());
  putSettings(m);
  return amf3::Value(o);
}

amf3::Value SaveFile::settingsAmf() const {
  auto o = std::make_shared<amf3::Object>();
  o->dynamic = true;
  o->dynamicMembers.reserve(7 + _otherMembers.size());
  putSettings(o->dynamicMembers);
  return amf3::Value(o);
}

amf3::Value SaveFile::recordingAmf() const {
  auto o = std::make_shared<amf3::Object>();
  o->dynamic = true;
  // A length without a recording means nothing and is not stored.
  o->dynamicMembers.emplace_back(RECORDED_TIME, amf3::Value::integer(recordedSoundByteArray ? recordedTime : 0));
  o->dynamicMembers.emplace_back(
      RECORDED_SOUND_BYTE_ARRAY, recordedSoundByteArray ? amf3::Value::byteArray(*recordedSoundByteArray) : amf3::Value::null());
  return amf3::Value(o);
}

namespace {

// An unsigned 32-bit member: an integer or a double that holds a whole number in range.
std::optional<uint32_t> readUnsigned(const amf3::Value& v) {
  if (auto i = v.asInteger()) {
    if (*i < 0) return std::nullopt;
    return static_cast<uint32_t>(*i);
  }
  if (auto d = v.asDouble()) {
    // The range is checked before the cast, which is undefined for values that do not fit.
    // 3000000000, stored as a double by toAmf(), passes; 1.5, -1 and NaN do not.
    if (!std::isfinite(*d) || *d < 0 || *d > 4294967295.0 || std::trunc(*d) != *d) return std::nullopt;
    return static_cast<uint32_t>(*d);
  }
  return std::nullopt;
}

const char* typeName(const amf3::Value& v) {
  using T = amf3::Value::Type;
  switch (v.type()) {
    case T::UNDEFINED: return "undefined";
    case T::NULL_VALUE: return "null";
    case T::BOOLEAN: return "a boolean";
    case T::INTEGER: return "an integer";
    case T::DOUBLE: return "a double";
    case T::STRING: return "a string";
    case T::DATE: return "a date";
    case T::XML: return "XML";
    case T::ARRAY: return "an array";
    case T::OBJECT: return "an object";
    case T::BYTE_ARRAY: return "a byte array";
    case T::VECTOR: return "a vector";
    case T::DICTIONARY: return "a dictionary";
  }
  return "?";
}

}   // namespace

std::optional<SaveFile> SaveFile::fromAmf(const amf3::Value& value, std::vector<std::string>& problems) {
  const std::shared_ptr<amf3::Object>* obj = value.asObject();
  if (!obj) return std::nullopt;

  // Sealed members first, then dynamic ones; a name given twice keeps its last value, in the
  // place of its first. The names are looked up by hash: a damaged file may hold hundreds of
  // thousands of them. Only pointers into the tree are kept here, not copies of the members.
  std::vector<const amf3::Member*> members;
  std::unordered_map<std::string_view, size_t> at;
  const size_t total = (*obj)->sealedMembers.size() + (*obj)->dynamicMembers.size();
  members.reserve(total);
  at.reserve(total);
  auto put = [&members, &at](const amf3::Member& m) {
    const auto [it, added] = at.try_emplace(m.first, members.size());
    if (added) {
      members.push_back(&m);
    } else {
      members[it->second] = &m;
    }
  };
  for (const amf3::Member& m : (*obj)->sealedMembers) put(m);
  for (const amf3::Member& m : (*obj)->dynamicMembers) put(m);

  SaveFile s;
  size_t otherBytes = 0;
  for (const amf3::Member* member : members) {
    const amf3::Member& m = *member;
    const std::string& name = m.first;
    const amf3::Value& v = m.second;
    if (name == RECORDED_TIME) {
      if (auto u = readUnsigned(v)) {
        s.recordedTime = *u;
      } else {
        problems.push_back(std::string(RECORDED_TIME) + ": " + typeName(v) + " that is no unsigned 32-bit number; using 0");
      }
    } else if (name == RECORDED_SOUND_BYTE_ARRAY) {
      if (auto b = v.asByteArray()) {
        s.recordedSoundByteArray = (*b)->bytes;
      } else if (!v.isNull() && !v.isUndefined()) {
        problems.push_back(std::string(RECORDED_SOUND_BYTE_ARRAY) + ": " + typeName(v) + " instead of a byte array; no recording");
      }
    } else if (name == WHACK_RAT_BEST_SCORE) {
      if (auto u = readUnsigned(v)) {
        s.whackRatBestScore = *u;
      } else {
        problems.push_back(std::string(WHACK_RAT_BEST_SCORE) + ": " + typeName(v) + " that is no unsigned 32-bit number; using 0");
      }
    } else if (name == HIDE_ROSETTE) {
      if (auto b = v.asBool()) {
        s.hideRosette = *b;
      } else {
        problems.push_back(std::string(HIDE_ROSETTE) + ": " + typeName(v) + " instead of a boolean; using false");
      }
    } else if (name == LANGUAGE) {
      // Kept as read (a newer version's language stays in the file); only a known code is applied.
      if (const std::string* str = v.asString(); str && str->size() <= 64) {
        s.language = *str;
      } else {
        problems.push_back(std::string(LANGUAGE) + ": " + typeName(v) + " instead of a short string; the system's language");
      }
    } else if (name == VOLUME || name == VOICE_VOLUME) {
      uint32_t& level = name == VOLUME ? s.volume : s.voiceVolume;
      if (auto u = readUnsigned(v); u && *u <= VOLUME_MAX) {
        level = *u;
      } else {
        problems.push_back(name + ": " + typeName(v) + " that is no volume from 0 to 100; using 100");
      }
    } else if (name == LISTENING) {
      if (auto b = v.asBool()) {
        s.listening = *b;
      } else {
        problems.push_back(std::string(LISTENING) + ": " + typeName(v) + " instead of a boolean; listening");
      }
    } else if (name == ANALYTICS) {
      if (auto b = v.asBool()) {
        s.analytics = *b;
      } else {
        problems.push_back(std::string(ANALYTICS) + ": " + typeName(v) + " instead of a boolean; the default holds");
      }
    } else {
      const size_t bytes = name.size() + rt::amf3::write(v).size();
      if (otherBytes + bytes > OTHER_MEMBERS_MAX_BYTES) {
        problems.push_back(std::string(name) + ": an unknown member of " + std::to_string(bytes) +
                           " bytes beyond the " + std::to_string(OTHER_MEMBERS_MAX_BYTES) + " kept; not kept");
        continue;
      }
      otherBytes += bytes;
      s._otherMembers.push_back(m);
    }
  }
  return s;
}
