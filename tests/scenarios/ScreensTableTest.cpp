// The screens' table as the running app reads it: every view registered under its row's key in
// the row's order, and each covering row's screen covering the garden (and shutting the
// microphone where its row says so) exactly while its artwork is up.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "InfoScene.hpp"
#include "app/Screens.hpp"
#include "app/controller/GardenCover.hpp"
#include "app/controller/androidtuner/AndroidTuner.hpp"

namespace {

std::string gateReason() { return AndroidTuner::getInstance().micGate().reason; }

TEST(ScreensTable, EveryRowIsRegisteredUnderItsKeyInDrawingOrder) {
  InfoScene s(540, 960);
  std::set<std::string> keys;
  int lastIndex = -1;
  for (const ScreenRow& row : screens()) {
    SCOPED_TRACE(row.key);
    EXPECT_TRUE(keys.insert(row.key).second) << "two rows share a key";
    ViewPtr view = ViewManager::getView(row.key);
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->parent());
    const int index = view->parent()->getChildIndex(view.get());
    EXPECT_GT(index, lastIndex) << "a row lies below the rows before it";
    lastIndex = index;
  }
}

TEST(ScreensTable, ACoveringScreenCoversTheGardenAndADialogShutsTheMicrophoneWhileItIsUp) {
  for (const ScreenRow& row : screens()) {
    const bool dialog = row.microphone == ScreenRow::Microphone::ShutWhileUp;
    if (!row.coversGarden && !dialog) continue;
    SCOPED_TRACE(row.key);
    InfoScene s(540, 960);
    ASSERT_TRUE(s.playable());
    ASSERT_TRUE(s.settle());
    const GardenCover& cover = GardenCover::getInstance();
    ASSERT_FALSE(cover.isCovered());
    ASSERT_EQ(gateReason(), "open");

    ViewPtr view = ViewManager::getView(row.key);
    view->transitionIn();
    s.runtime.advance(InfoScene::SETTLE_MS);
    ASSERT_TRUE(view->hasArtwork());
    EXPECT_TRUE(cover.isCovered());
    EXPECT_EQ(cover.isDialogUp(), dialog);
    if (dialog)
      EXPECT_EQ(gateReason(), "dialog");
    else
      EXPECT_NE(gateReason(), "dialog");

    view->transitionOut();
    EXPECT_TRUE(s.advanceUntil([&] { return !view->hasArtwork(); }, 3000));
    EXPECT_FALSE(cover.isCovered());
    EXPECT_FALSE(cover.isDialogUp());
  }
}

}   // namespace
