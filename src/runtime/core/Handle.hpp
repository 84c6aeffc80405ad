// Handle: a typed id. Each kind of id the runtime hands out (a frame listener's, a turn hook's, a
// sound channel's, a tween's ...) is a Handle with a tag of its own, so that an id of one kind
// cannot be passed where another kind is asked for: that does not compile.
//
// A handle is made from its integer only explicitly, gives it back with value(), is false when it
// is 0 (the null handle, which no list or engine ever gives out), compares and orders like its
// integer and can key an unordered container.
//
//   struct TweenTag;
//   using TweenId = rt::Handle<TweenTag>;
//   TweenId id{7};
//   if (id) engine.cancel(id);
#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace rt {

template <typename Tag, typename Rep = uint64_t>
class Handle {
 public:
  using Value = Rep;

  constexpr Handle() = default;   // the null handle
  constexpr explicit Handle(Rep value) : _value(value) {}

  constexpr Rep value() const { return _value; }
  constexpr explicit operator bool() const { return _value != 0; }

  friend constexpr bool operator==(Handle, Handle) = default;
  friend constexpr auto operator<=>(Handle, Handle) = default;

 private:
  Rep _value = 0;
};

}   // namespace rt

template <typename Tag, typename Rep>
struct std::hash<rt::Handle<Tag, Rep>> {
  size_t operator()(rt::Handle<Tag, Rep> h) const noexcept { return std::hash<Rep>{}(h.value()); }
};
