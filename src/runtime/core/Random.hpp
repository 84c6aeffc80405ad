// Random: the platform's uniform source of reals in [0, 1).
// Seeded from the clock at start; only tests and session scripts set a seed.
#pragma once
#include <cstdint>
#include <random>

namespace rt {

class Random {
 public:
  Random();
  double next();               // uniform in [0, 1), 53 bits of resolution
  void seed(uint64_t value);   // for tests and session scripts only

 private:
  std::mt19937_64 _engine;
};

}   // namespace rt
