// Start-up of the whole app on a bare runtime: registry order, visibility, the fit and the intro.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/Main.hpp"
#include "app/model/ViewTypes.hpp"
#include "app/view/ClipView.hpp"
#include "app/view/CornerView.hpp"
#include "app/view/ClipsListView.hpp"
#include "app/view/IntroSequenceView.hpp"
#include "app/view/MainStageView.hpp"
#include "app/AppRootContainer.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Stage.hpp"

namespace {

// Starts the whole app once per test and screen size; the parameter is width and height. Members
// are destroyed in reverse order, so the fixture lets go of app before runtime is torn down.
class StartupTest : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  void SetUp() override {
    storage = std::filesystem::temp_directory_path() / ("gadgel-startup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(storage);
    // Storage folder and screen size are set before start(), because the views are laid out for
    // the screen during start-up.
    runtime.setStorageDir(storage);
    runtime.stage().screenWidth = GetParam().first;
    runtime.stage().screenHeight = GetParam().second;
    app = std::make_shared<Main>();
    runtime.stage().addChild(app);
    std::string error;
    // A fatal failure here skips the test body, which would otherwise use views that were never
    // made; TearDown still runs.
    ASSERT_TRUE(app->start(&error)) << error;
  }
  void TearDown() override {
    std::filesystem::remove_all(storage);
  }
  rt::Runtime runtime;
  std::filesystem::path storage;
  std::shared_ptr<Main> app;
};

TEST_P(StartupTest, RegistersEveryViewInDrawingOrderWithThreeVisible) {
  auto base = ViewManager::getView(ViewTypes::BASE);
  ASSERT_TRUE(base);
  const std::vector<std::string> order = {
      ViewTypes::BACKGROUND, ViewTypes::STAGE, ViewTypes::GESTURES, ViewTypes::HUD,
      ViewTypes::INFO, ViewTypes::SOUND, ViewTypes::HOWTOPLAY, ViewTypes::VISITGADGEL,
      ViewTypes::RATEAPP, ViewTypes::SHAREAPP, ViewTypes::CREDITS, CornerView::KEY, ClipsListView::KEY, ClipView::KEY, ViewTypes::PARENTAL_GATE,
      ViewTypes::NO_MIC, ViewTypes::INTRO, ViewTypes::WHACK_RAT};
  // Fatal, because the loop reads a child for each entry of order. It also catches an extra view,
  // which the loop alone would miss.
  ASSERT_EQ(base->numChildren(), order.size());
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(base->getChildAt(i), ViewManager::getView(order[i])) << order[i];
  std::set<std::string> visible;
  // Walks the registry and not base's children, so registered views outside the list above are
  // covered too. The set makes the comparison independent of registry order.
  for (const auto& [key, view] : ViewManager::views())
    if (view->visible) visible.insert(key);
  EXPECT_EQ(visible, (std::set<std::string>{"application", "intro", "whack_rat"}));
  EXPECT_EQ(ViewManager::getViewAs<MainStageView>(ViewTypes::STAGE)->index, 1);
  EXPECT_EQ(ViewManager::getView(ViewTypes::PRELOADER), nullptr);
}

TEST_P(StartupTest, BaseViewCarriesTheFitAndTheIntroIsCentred) {
  const DeviceSettings& d = DeviceSettings::getInstance();
  auto base = ViewManager::getView(ViewTypes::BASE);
  EXPECT_DOUBLE_EQ(base->scaleX, d.appScale());
  EXPECT_DOUBLE_EQ(base->scaleY, d.appScale());
  EXPECT_DOUBLE_EQ(base->x, d.stageX());
  EXPECT_DOUBLE_EQ(base->y, d.stageY());
  auto intro = ViewManager::getViewAs<IntroSequenceView>(ViewTypes::INTRO);
  ASSERT_TRUE(intro->graphics());
  // This position is in the base view's own coordinates, before its scale and offset apply.
  EXPECT_DOUBLE_EQ(intro->graphics()->x, d.centerPoint().x);
  EXPECT_DOUBLE_EQ(intro->graphics()->y, d.centerPoint().y);
  // The intro's centre lands in the middle of the screen.
  const rt::Point p = intro->graphics()->localToGlobal({0, 0});
  // localToGlobal has applied the fit's scale and offset, so on a 768 by 1136 screen the point
  // should be (384, 568). The tolerance absorbs rounding in those steps.
  EXPECT_NEAR(p.x, runtime.stage().screenWidth / 2.0, 1e-6);
  EXPECT_NEAR(p.y, runtime.stage().screenHeight / 2.0, 1e-6);
  auto logo = intro->graphics()->getChildByName("vexlo_mc");
  ASSERT_TRUE(logo);
  EXPECT_DOUBLE_EQ(logo->alpha, 1);
}

TEST_P(StartupTest, VersionTextIsPreparedButNeverPlaced) {
  auto root = std::dynamic_pointer_cast<AppRootContainer>(app->rootContainer());
  ASSERT_TRUE(root);
  const DeviceSettings& d = DeviceSettings::getInstance();
  EXPECT_EQ(root->versionText()->text, "v 2.4.6");
  EXPECT_DOUBLE_EQ(root->versionText()->x, d.left() + 400);
  EXPECT_DOUBLE_EQ(root->versionText()->y, d.top() + 30);
  // Text and position are set, but without a parent the field belongs to no display tree and is
  // not drawn.
  EXPECT_EQ(root->versionText()->parent(), nullptr);
}

TEST_P(StartupTest, IntroWaitsTwoSecondsOnTheClock) {
  auto intro = ViewManager::getViewAs<IntroSequenceView>(ViewTypes::INTRO);
  // Moves the app clock without real waiting. At 60 frames a second frame 119 falls at about 1983
  // ms, so the wait is still one frame short.
  runtime.advance(1999);
  EXPECT_FALSE(intro->waitOver());
  runtime.advance(1);   // frame 120 is due at exactly 2000 ms
  EXPECT_TRUE(intro->waitOver());
}

// 384x512 and 1536x2048 have the same 3:4 shape at four times the size, which varies the scale
// alone; the other two sizes are narrower.
INSTANTIATE_TEST_SUITE_P(Screens, StartupTest,
                         ::testing::Values(std::make_pair(768, 1136), std::make_pair(540, 960),
                                           std::make_pair(384, 512), std::make_pair(1536, 2048)));

}   // namespace
