// dotProduct: the sum of a[i] * b[i], the inner loop of the pitch tracker's period searches.
//
// Summed in eight float lanes (two SSE registers' worth on x86, plain loops elsewhere), then added up in
// double. Over the few hundred samples of a period search the float rounding stays near 1e-6 of the sum,
// far below what tells one period from the next.
#pragma once
#include <cstring>

namespace autotuner {

inline double dotProduct(const float* a, const float* b, int n) {
  int i = 0;
  double sum = 0.0;
#if defined(__GNUC__)
  typedef float Float4 __attribute__((vector_size(16)));
  Float4 s0 = {0, 0, 0, 0}, s1 = {0, 0, 0, 0};
  for (; i + 8 <= n; i += 8) {
    Float4 a0, a1, b0, b1;
    std::memcpy(&a0, a + i, 16);
    std::memcpy(&a1, a + i + 4, 16);
    std::memcpy(&b0, b + i, 16);
    std::memcpy(&b1, b + i + 4, 16);
    s0 += a0 * b0;
    s1 += a1 * b1;
  }
  const Float4 s = s0 + s1;
  sum = (double(s[0]) + double(s[1])) + (double(s[2]) + double(s[3]));
#else
  float s[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  for (; i + 8 <= n; i += 8)
    for (int k = 0; k < 8; ++k) s[k] += a[i + k] * b[i + k];
  for (int k = 0; k < 8; ++k) sum += s[k];
#endif
  for (; i < n; ++i) sum += double(a[i]) * b[i];
  return sum;
}

}   // namespace autotuner
