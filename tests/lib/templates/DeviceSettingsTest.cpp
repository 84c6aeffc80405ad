#include "lib/templates/DeviceSettings.hpp"

#include <gtest/gtest.h>

#include "runtime/core/Runtime.hpp"

namespace {

// w and h are the reported screen size. The vp fields are the scaled design in screen pixels, with
// a negative offset where it overhangs. The last four are the edges of the visible part in design
// units.
struct FitCase {
  double w, h;
  double appScale;
  double vpX, vpY, vpW, vpH;
  double left, right, top, bottom;
};

class DeviceSettingsFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(DeviceSettingsFit, CoversTheScreenAndReportsTheVisiblePart) {
  const FitCase c = GetParam();
  rt::Runtime run;   // a run of its own: settings not yet fitted
  DeviceSettings& d = DeviceSettings::getInstance();
  d.orientation = DeviceSettings::PORTRAIT;
  d.setup(c.w, c.h, false);
  EXPECT_NEAR(d.appScale(), c.appScale, 1e-3);
  EXPECT_NEAR(d.vp().x, c.vpX, 1e-3);
  EXPECT_NEAR(d.vp().y, c.vpY, 1e-3);
  EXPECT_NEAR(d.vp().width, c.vpW, 1e-3);
  EXPECT_NEAR(d.vp().height, c.vpH, 1e-3);
  EXPECT_NEAR(d.left(), c.left, 1e-3);
  EXPECT_NEAR(d.right(), c.right, 1e-3);
  EXPECT_NEAR(d.top(), c.top, 1e-3);
  EXPECT_NEAR(d.bottom(), c.bottom, 1e-3);
  // The fit is centred, so the visible centre never moves.
  EXPECT_NEAR(d.centerPoint().x, 384, 1e-9);
  EXPECT_NEAR(d.centerPoint().y, 568, 1e-9);
  EXPECT_DOUBLE_EQ(d.stageX(), d.vp().x);
  EXPECT_DOUBLE_EQ(d.stageY(), d.vp().y);
  EXPECT_NEAR(d.widthToScale(), std::min(c.w, c.h) / d.appScale(), 1e-9);
  EXPECT_NEAR(d.heightToScale(), std::max(c.w, c.h) / d.appScale(), 1e-9);
}

// For 540 x 960 the ratios are 540 / 768 = 0.703 and 960 / 1136 = 0.845, and the larger wins. The
// width becomes 768 x 0.845 = 649.014, so x is (540 - 649.014) / 2 = -54.507. Divided by the
// scale, that hides 64.5 units on each side.
INSTANTIATE_TEST_SUITE_P(
    Screens, DeviceSettingsFit,
    ::testing::Values(
        // The design proportion shows everything.
        FitCase{768, 1136, 1, 0, 0, 768, 1136, 0, 768, 0, 1136},
        // Phones (9:16) cut the sides.
        FitCase{540, 960, 960.0 / 1136, -54.507, 0, 649.014, 960, 64.5, 703.5, 0, 1136},
        FitCase{1080, 1920, 1920.0 / 1136, -109.014, 0, 1298.028, 1920, 64.5, 703.5, 0, 1136},
        // Tablets (3:4) cut the top and bottom, and small screens keep a scale below 1.
        FitCase{384, 512, 0.5, 0, -28, 384, 568, 0, 768, 56, 1080},
        FitCase{1536, 2048, 2, 0, -112, 1536, 2272, 0, 768, 56, 1080},
        // Reported in landscape, the same portrait fit.
        FitCase{960, 540, 960.0 / 1136, -54.507, 0, 649.014, 960, 64.5, 703.5, 0, 1136}));

TEST(DeviceSettings, HoldScaleAtOneKeepsTheViewportOfTheCoveringFactor) {
  rt::Runtime run;   // a run of its own: settings not yet fitted
  DeviceSettings& d = DeviceSettings::getInstance();
  d.orientation = DeviceSettings::PORTRAIT;
  d.setup(384, 512, true);
  EXPECT_DOUBLE_EQ(d.appScale(), 1);
  EXPECT_DOUBLE_EQ(d.vp().width, 384);   // still the factor 0.5
  EXPECT_DOUBLE_EQ(d.vp().y, -28);
}

TEST(DeviceSettings, LandscapeEntriesAreBuiltFromTheLongerSide) {
  rt::Runtime run;   // a run of its own: settings not yet fitted
  DeviceSettings& d = DeviceSettings::getInstance();
  d.orientation = DeviceSettings::PORTRAIT;
  d.setup(540, 960, false);
  d.orientation = DeviceSettings::LANDSCAPE;
  EXPECT_DOUBLE_EQ(d.screen().width, 960);
  EXPECT_DOUBLE_EQ(d.screen().height, 540);
  EXPECT_DOUBLE_EQ(d.guiSize().width, 1136);
  EXPECT_DOUBLE_EQ(d.guiSize().height, 768);
}

TEST(DeviceSettings, EachRunStartsUnfitted) {
  {
    rt::Runtime first;
    DeviceSettings& d = DeviceSettings::getInstance();
    d.orientation = DeviceSettings::PORTRAIT;
    d.setup(540, 960, false);
    ASSERT_TRUE(d.isSetUp());
  }
  rt::Runtime second;
  const DeviceSettings& d = DeviceSettings::getInstance();
  EXPECT_FALSE(d.isSetUp());
  EXPECT_EQ(d.orientation, 0u);
  EXPECT_DOUBLE_EQ(d.appScale(), 1);
  EXPECT_DOUBLE_EQ(d.vp().width, 0);
}

}   // namespace
