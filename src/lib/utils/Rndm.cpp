/*
 * Turns the runtime's uniform numbers into whole numbers, colours, texts and yes/no answers. Even
 * choices go through index, which scales a draw to a position. num rounds instead, so its two end
 * values come up less often.
 */
#include "lib/utils/Rndm.hpp"

#include <cmath>

#include "runtime/core/Runtime.hpp"

double Rndm::draw() { return rt::Runtime::get().random().next(); }

size_t Rndm::index(size_t count) {
  const auto i = static_cast<size_t>(draw() * static_cast<double>(count));
  // Catches a product that rounds up to count itself, which would index past the end.
  return i < count ? i : count - 1;
}

int32_t Rndm::num(int32_t min, int32_t max) { return num(rt::Runtime::get().random(), min, max); }

int32_t Rndm::num(rt::Random& source, int32_t min, int32_t max) {
  const double span = static_cast<double>(max) - static_cast<double>(min);
  // For num(1, 4) a draw of 0.5 gives floor(1.5 + 0.5) = 2, hence 3.
  const double offset = std::floor(source.next() * span + 0.5);
  return static_cast<int32_t>(static_cast<int64_t>(offset) + min);
}

int32_t Rndm::numExclude(int32_t min, int32_t max, const std::vector<int32_t>& exclude) {
  const int32_t lo = std::min(min, max), hi = std::max(min, max);
  // Make sure some value of the range is allowed before looping on it.
  bool anyAllowed = false;
  // A 64-bit counter can step past hi even when hi is the largest int32_t.
  for (int64_t v = lo; v <= hi && !anyAllowed; ++v)
    anyAllowed = std::find(exclude.begin(), exclude.end(), static_cast<int32_t>(v)) == exclude.end();
  if (!anyAllowed) return min;
  for (;;) {
    const int32_t v = num(min, max);
    if (std::find(exclude.begin(), exclude.end(), v) == exclude.end()) return v;
  }
}

uint32_t Rndm::color() { return static_cast<uint32_t>(index(0x1000000)); }

std::string Rndm::str(size_t length, std::string_view alphabet) {
  std::string out;
  if (alphabet.empty()) return out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) out.push_back(alphabet[index(alphabet.size())]);
  return out;
}

bool Rndm::boolean(double threshold) { return draw() >= threshold; }
