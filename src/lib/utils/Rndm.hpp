// Rndm: class-level random draws of whole numbers, choices, colours and texts; never instantiated.
//
// num is the draw the app's behaviour is built on: r * (max - min) rounded to the nearest whole
// number (halves up), plus min. Every value from min to max can come out, but the two end
// values are half as likely as each inner one (num(1, 4): 1 and 4 one in six, 2 and 3 one in
// three). For an even spread with an excluded upper bound use MathUtils::randInteger.
// Every draw takes its numbers from the runtime's uniform source (rt::Runtime::get().random()).
//
//   int32_t line = Rndm::num(1, 23);
//   std::vector<int> shuffled = Rndm::arr(std::vector<int>{1, 2, 3});
#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
class Random;
}

class Rndm {
 public:
  Rndm() = delete;

  static constexpr std::string_view DEFAULT_ALPHABET = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

  static int32_t num(int32_t min = 0, int32_t max = 1);
  // The same draw from another uniform source (a seeded one of a test, or of a class handed one).
  static int32_t num(rt::Random& source, int32_t min, int32_t max);
  // A draw as num, repeated while it is one of `exclude`; min when every value is excluded.
  static int32_t numExclude(int32_t min, int32_t max, const std::vector<int32_t>& exclude);
  // An element of `list` (all equally likely) that is not in `exclude`; none when no element qualifies.
  template <typename T>
  static std::optional<T> objExclude(const std::vector<T>& list, const std::vector<T>& exclude);
  static uint32_t color();   // 0x000000 .. 0xFFFFFF, all equally likely
  // `length` characters, each drawn evenly from `alphabet` (empty when the alphabet is).
  static std::string str(size_t length = 10, std::string_view alphabet = DEFAULT_ALPHABET);
  static bool boolean(double threshold = 0.5);   // true when the draw is at least `threshold`
  template <typename T>
  static std::vector<T> arr(std::vector<T> list);   // the list in random order (every order equally likely)

 private:
  static double draw();
  static size_t index(size_t count);   // uniform in 0 .. count - 1 (count > 0)
};

template <typename T>
std::optional<T> Rndm::objExclude(const std::vector<T>& list, const std::vector<T>& exclude) {
  std::vector<const T*> allowed;
  for (const T& item : list)
    if (std::find(exclude.begin(), exclude.end(), item) == exclude.end()) allowed.push_back(&item);
  if (allowed.empty()) return std::nullopt;
  // Drawing among the allowed elements gives the same distribution as redrawing from the
  // whole list until an allowed one comes, without the unbounded loop.
  return *allowed[index(allowed.size())];
}

template <typename T>
std::vector<T> Rndm::arr(std::vector<T> list) {
  for (size_t i = list.size(); i > 1; --i) std::swap(list[i - 1], list[index(i)]);
  return list;
}
