// Amf3Writer: encodes a value tree of Amf3Value.hpp as AMF 3 bytes.
//
// Writes every value type the reader reads and rebuilds the three reference tables as it
// goes: a repeated non-empty string is written as a string reference, a node met a second
// time (the same shared pointer) as an object reference, and objects with the same class
// name, dynamic flag and sealed names share one traits entry. Integers outside the 29-bit
// range are written as doubles.
//
//   std::vector<uint8_t> bytes = amf3::write(value);
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/storage/amf3/Amf3Value.hpp"

namespace rt::amf3 {

// Encodes one value; `reserveBytes` is a size hint for the output buffer.
std::vector<uint8_t> write(const Value& value, size_t reserveBytes = 0);

}   // namespace rt::amf3
