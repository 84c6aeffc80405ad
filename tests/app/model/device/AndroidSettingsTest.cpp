/*
 * Checks that the settings object is shared within one runtime and starts from its initial flags
 * again under the next.
 */
#include "app/model/device/AndroidSettings.hpp"

#include <gtest/gtest.h>

#include <type_traits>

#include "runtime/core/Runtime.hpp"

namespace {

static_assert(!std::is_default_constructible_v<AndroidSettings>, "reached only through getInstance");
static_assert(!std::is_copy_constructible_v<AndroidSettings>);

TEST(AndroidSettings, FlagsStartAtTheirValuesInEveryRun) {
  {
    rt::Runtime first;
    AndroidSettings& s = AndroidSettings::getInstance();
    EXPECT_TRUE(s.isAndroid);
    EXPECT_TRUE(s.isParentalGateEnabled);
    EXPECT_FALSE(s.isRatePromptInitiated);
    // Both flags move away from their starting values, so a leftover instance would show up in the
    // second run.
    s.isRatePromptInitiated = true;
    s.isAndroid = false;
    EXPECT_TRUE(AndroidSettings::getInstance().isRatePromptInitiated);
    EXPECT_FALSE(AndroidSettings::getInstance().isAndroid);
  }
  // The inner scope has already destroyed the first runtime, so the two never overlap.
  rt::Runtime second;
  AndroidSettings& s = AndroidSettings::getInstance();
  EXPECT_TRUE(s.isAndroid);
  EXPECT_TRUE(s.isParentalGateEnabled);
  EXPECT_FALSE(s.isRatePromptInitiated);
}

}   // namespace
