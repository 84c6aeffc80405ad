// Amf3Reader: decodes AMF 3 bytes into the value tree of Amf3Value.hpp.
//
// Reads every value type of the format, with the string, object and traits reference tables,
// sealed and dynamic object members, associative arrays, vectors and dictionaries. The input
// is treated as hostile: every length is checked against the bytes that are left before
// anything is allocated, reference indexes must be in their table, nesting is limited, and a
// reference to an object that is still being read (a cycle) is refused, so the tree that comes
// out is always finite and acyclic. Everything the reader allocates (nodes, members, copies out
// of the reference tables, the tables themselves, the blocks growing lists move into) is
// charged against a budget of ALLOCATION_FACTOR times the input size plus ALLOCATION_BASE
// before it is allocated, so no input can make the reader hold much more than its own size;
// running out of memory anyway is reported as an error like any other. Externalizable objects
// cannot be decoded without their class and are refused.
//
//   amf3::ReadResult r = amf3::read(bytes);
//   if (!r.ok()) rt::log("bad file: %s", r.error.c_str());
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "runtime/storage/amf3/Amf3Value.hpp"

namespace rt::amf3 {

constexpr int MAX_DEPTH = 200;   // nesting of arrays, objects, vectors and dictionaries
// The allocation budget: a byte array costs its size once, a value in an array about 40 bytes,
// a growing list of members the blocks it grows into. Three times the input: a save file (a
// recording and a few numbers) needs little more than its size, while a hostile file of tiny
// values refused at the budget has cost at most a few times its own size by then. The base of
// 8 MB is room for what reference tables make of a small file: the same tree written again
// (strings and traits shared by reference) can be much smaller than the file it was read
// from, and must still read back.
constexpr size_t ALLOCATION_FACTOR = 3;
constexpr size_t ALLOCATION_BASE = 8 << 20;

struct ReadResult {
  Value value;
  size_t consumed = 0;   // bytes the value took; the rest of the input was not looked at
  std::string error;     // empty on success; otherwise what is wrong and at which offset

  bool ok() const { return error.empty(); }
};

// Reads one value from the start of `bytes`.
ReadResult read(std::span<const uint8_t> bytes);

}   // namespace rt::amf3
