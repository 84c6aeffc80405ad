// Typed handles: one kind of id cannot stand for another, nor be made from an integer unasked,
// and a handle keys maps like its integer.
#include "runtime/core/Handle.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <type_traits>
#include <unordered_set>

#include "lib/timing/TimeInterval.hpp"
#include "lib/timing/TimeOut.hpp"
#include "runtime/audio/AudioEngine.hpp"
#include "runtime/tween/TweenEngine.hpp"

namespace {

// True when a B can be had from an A in any way short of taking its value().
template <typename A, typename B>
constexpr bool mixes = std::is_convertible_v<A, B> || std::is_constructible_v<B, A> || std::is_assignable_v<B&, A>;

using OtherId = rt::Handle<struct OtherTag>;

// Kinds apart: none passes for another.
static_assert(!mixes<rt::TweenId, OtherId> && !mixes<OtherId, rt::TweenId>);
static_assert(!mixes<rt::TweenId, rt::ChannelId> && !mixes<rt::ChannelId, rt::TweenId>);

// From an integer only when asked; back to one only through value(); no implicit bool.
static_assert(!std::is_convertible_v<uint64_t, rt::TweenId> && std::is_constructible_v<rt::TweenId, uint64_t>);
static_assert(!std::is_convertible_v<rt::TweenId, uint64_t> && !std::is_constructible_v<uint64_t, rt::TweenId>);
static_assert(!std::is_convertible_v<rt::TweenId, bool> && std::is_constructible_v<bool, rt::TweenId>);

// An engine asks for its own kind: kill takes a tween's id and nothing else.
static_assert(std::is_invocable_v<decltype(&rt::TweenEngine::kill), rt::TweenEngine&, rt::TweenId>);
static_assert(!std::is_invocable_v<decltype(&rt::TweenEngine::kill), rt::TweenEngine&, OtherId>);
static_assert(!std::is_invocable_v<decltype(&rt::TweenEngine::kill), rt::TweenEngine&, uint64_t>);
static_assert(!std::is_invocable_v<decltype(&rt::TweenEngine::kill), rt::TweenEngine&, rt::ChannelId>);
static_assert(!std::is_invocable_v<decltype(&rt::AudioEngine::stop), rt::AudioEngine&, rt::TweenId>);
static_assert(!std::is_invocable_v<decltype(&rt::AudioEngine::stop), rt::AudioEngine&, uint32_t>);
// A one-shot call and a repeating one count their ids apart: neither cancels the other's.
static_assert(!std::is_invocable_v<decltype(&TimeOut::remove), IntervalId>);
static_assert(!std::is_invocable_v<decltype(&TimeInterval::remove), TimeOutId>);
static_assert(!std::is_invocable_v<decltype(&TimeOut::remove), uint32_t>);

}   // namespace

TEST(Handle, NullIsFalseAndValuesCompareOrderAndHashLikeTheirIntegers) {
  EXPECT_FALSE(rt::TweenId());
  EXPECT_EQ(rt::TweenId().value(), 0u);
  EXPECT_TRUE(rt::TweenId(1));
  EXPECT_EQ(rt::TweenId(42).value(), 42u);

  EXPECT_EQ(rt::TweenId(7), rt::TweenId(7));
  EXPECT_NE(rt::TweenId(7), rt::TweenId(8));
  EXPECT_LT(rt::TweenId(7), rt::TweenId(8));
  EXPECT_GT(rt::TweenId(1u << 20), rt::TweenId(9));

  std::unordered_set<rt::TweenId> seen{rt::TweenId(3), rt::TweenId(5), rt::TweenId(3)};
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen.count(rt::TweenId(5)));
  EXPECT_FALSE(seen.count(rt::TweenId(4)));

  std::map<rt::TweenId, int> ordered{{rt::TweenId(9), 1}, {rt::TweenId(2), 2}};
  EXPECT_EQ(ordered.begin()->first, rt::TweenId(2));
}
