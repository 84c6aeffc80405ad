/*
 * Checks that AppSettings cannot be default-constructed or copied here, and that its isPoweredDown
 * flag begins false under a new Runtime.
 */
#include "app/model/AppSettings.hpp"

#include <gtest/gtest.h>

#include <type_traits>

#include "runtime/core/Runtime.hpp"

namespace {

static_assert(!std::is_default_constructible_v<AppSettings>, "reached only through getInstance");
static_assert(!std::is_copy_constructible_v<AppSettings>);

TEST(AppSettings, PoweredDownStartsFalseInEveryRunAndIsWritable) {
  {
    // The inner scope destroys this runtime before the second is made.
    rt::Runtime first;
    EXPECT_FALSE(AppSettings::getInstance().isPoweredDown);
    AppSettings::getInstance().isPoweredDown = true;
    EXPECT_TRUE(AppSettings::getInstance().isPoweredDown);
  }
  rt::Runtime second;
  EXPECT_FALSE(AppSettings::getInstance().isPoweredDown);
}

}   // namespace
