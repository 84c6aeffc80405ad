// libFuzzer target for the AMF 3 reader and the save file's lenient loading.
//
// Any input must be read without a crash, a sanitizer report or a large allocation (the run
// sets -malloc_limit_mb). What reads also writes, and writing is stable: the bytes written
// from the tree read back from our own output are the same bytes again.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "app/model/datastore/SaveFile.hpp"
#include "runtime/storage/amf3/Amf3Reader.hpp"
#include "runtime/storage/amf3/Amf3Writer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace amf3 = rt::amf3;
  const amf3::ReadResult first = amf3::read(std::span<const uint8_t>(data, size));
  if (!first.ok()) return 0;
  if (first.consumed > size) std::abort();

  const std::vector<uint8_t> written = amf3::write(first.value);
  const amf3::ReadResult second = amf3::read(written);
  if (!second.ok() || second.consumed != written.size()) std::abort();
  if (!amf3::deepEqual(first.value, second.value)) std::abort();
  if (amf3::write(second.value) != written) std::abort();

  std::vector<std::string> problems;
  if (std::optional<SaveFile> save = SaveFile::fromAmf(first.value, problems)) {
    const amf3::ReadResult again = amf3::read(amf3::write(save->toAmf()));
    if (!again.ok() || !SaveFile::fromAmf(again.value, problems)) std::abort();
  }
  return 0;
}
