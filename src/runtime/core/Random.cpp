#include "runtime/core/Random.hpp"

#include <chrono>

namespace rt {

Random::Random()
    : _engine(static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count())) {}

double Random::next() {
  // Top 53 bits of a 64-bit draw, scaled: exactly representable, never 1.
  return static_cast<double>(_engine() >> 11) * (1.0 / 9007199254740992.0);
}

void Random::seed(uint64_t value) { _engine.seed(value); }

}   // namespace rt
