// The clip screen and the clips list on the whole app: a clip plays with the microphone shut, the
// heart keeps it beside at most twelve others (the oldest offered, removed only by the child's
// tap), the bin throws it away, the list plays and removes clips, and nothing of a clip leaves
// before a completed hold of the parental gate.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "InfoScene.hpp"
#include "app/controller/androidtuner/AndroidTuner.hpp"
#include "app/view/ClipView.hpp"
#include "app/view/ClipsListView.hpp"
#include "app/view/HUDView.hpp"
#include "runtime/film/FilmRecorder.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "runtime/clips/ClipFixtures.hpp"
#include "runtime/clips/ClipStore.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/services/ClipExport.hpp"
#include "runtime/text/Language.hpp"
#include "support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

const fs::path& sample() {
  static TempDir dir("clip-scene-sample");
  static fs::path clip = testing_support::sampleClip(dir / "sample.webm", 1.0, 440, "180x320");
  return clip;
}

// A private folder holding `count` clips, clip-0001 .. as the recorder leaves them.
fs::path storageWith(const TempDir& tmp, int count) {
  fs::path storage = tmp / "storage";
  fs::create_directories(storage / rt::ClipStore::FOLDER);
  for (int n = 1; n <= count; ++n)
    fs::copy_file(sample(), storage / rt::ClipStore::FOLDER / rt::ClipStore::clipName(static_cast<uint32_t>(n)));
  return storage;
}

ClipView& clipView() { return *ViewManager::getViewAs<ClipView>(ClipView::KEY); }
ClipsListView& clipsList() { return *ViewManager::getViewAs<ClipsListView>(ClipsListView::KEY); }

std::vector<std::string> ids(const fs::path& storage) {
  std::vector<std::string> out;
  rt::ClipStore store(storage);
  for (const auto& c : store.clips()) out.push_back(c.id);
  return out;
}

int clipEvents(const InfoScene& s, const std::string& action) {
  int n = 0;
  for (auto& e : s.events())
    if (e["category"] == "Film" && e["action"] == action) ++n;
  return n;
}

TEST(ClipScreen, PlaysTheNewClipWithTheMicrophoneShutAndTheBinThrowsItAway) {
  ASSERT_FALSE(sample().empty()) << "ffmpeg could not make the sample clip";
  TempDir tmp("clip-screen");
  const fs::path storage = storageWith(tmp, 2);
  InfoScene s(540, 960, 1, storage);
  ASSERT_TRUE(s.playable());
  ASSERT_TRUE(AndroidTuner::getInstance().micGate().open);
  clipView().showClip("clip-0002");
  s.runtime.advance(InfoScene::SETTLE_MS + 200);
  EXPECT_TRUE(clipView().isPlaying());
  const MicGate gate = AndroidTuner::getInstance().micGate();
  EXPECT_FALSE(gate.open) << "the microphone stays shut while a clip plays";
  EXPECT_STREQ(gate.reason, "dialog");
  // Play and pause from its button; the background pauses it too.
  s.tapName("play_btn", ClipView::KEY);
  EXPECT_FALSE(clipView().isPlaying());
  s.tapName("play_btn", ClipView::KEY);
  EXPECT_TRUE(clipView().isPlaying());
  s.runtime.notifyActive(false);
  EXPECT_FALSE(clipView().isPlaying());
  s.runtime.notifyActive(true);
  // The bin: the clip is gone, the screen leaves, the microphone opens again.
  s.tapName("bin_btn", ClipView::KEY);
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_FALSE(clipView().hasArtwork());
  EXPECT_EQ(ids(storage), std::vector<std::string>{"clip-0001"});
  EXPECT_EQ(clipEvents(s, "Clip Thrown Away"), 1);
  EXPECT_TRUE(s.advanceUntil([] { return AndroidTuner::getInstance().micGate().open; }, 3000));
}

TEST(ClipScreen, TheHeartOffersTheOldestWhenTwelveAreKeptAndRemovesNothingByItself) {
  ASSERT_FALSE(sample().empty());
  TempDir tmp("clip-full");
  const fs::path storage = storageWith(tmp, 13);
  InfoScene s(540, 960, 1, storage);
  ASSERT_TRUE(s.playable());
  clipView().showClip("clip-0013");
  s.runtime.advance(InfoScene::SETTLE_MS);
  s.tapName("keep_btn", ClipView::KEY);
  s.runtime.advance(100);
  EXPECT_TRUE(clipView().fullCardShown());
  EXPECT_TRUE(s.control("oldestPicture_mc", ClipView::KEY)) << "the oldest clip's picture shows";
  EXPECT_EQ(ids(storage).size(), 13u);
  // Back: nothing removed, the choice is still open.
  s.tapName("fullBack_btn", ClipView::KEY);
  EXPECT_FALSE(clipView().fullCardShown());
  EXPECT_TRUE(clipView().hasArtwork());
  EXPECT_EQ(ids(storage).size(), 13u);
  // The heart again, then the bin on the card: the oldest goes, the new one is kept.
  s.tapName("keep_btn", ClipView::KEY);
  s.tapName("removeOldest_btn", ClipView::KEY);
  s.runtime.advance(InfoScene::SETTLE_MS);
  const auto left = ids(storage);
  ASSERT_EQ(left.size(), 12u);
  EXPECT_EQ(left.front(), "clip-0002");
  EXPECT_EQ(left.back(), "clip-0013");
  EXPECT_FALSE(clipView().hasArtwork());
  EXPECT_EQ(clipEvents(s, "Clip Kept"), 1);
}

TEST(ClipsList, ShowsEachClipPlaysTheTappedOneAndRemovesOnlyInDeleteMode) {
  ASSERT_FALSE(sample().empty());
  TempDir tmp("clip-list");
  const fs::path storage = storageWith(tmp, 3);
  // A damaged file among them is left out and the list still comes up.
  testing_support::writeBytes(storage / rt::ClipStore::FOLDER / "clip-0004.webm", std::vector<char>(3000, 'x'));
  InfoScene s(540, 960, 1, storage);
  ASSERT_TRUE(s.playable());
  clipsList().transitionIn();
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_EQ(clipsList().shownIds(), (std::vector<std::string>{"clip-0001", "clip-0002", "clip-0003"}));
  EXPECT_TRUE(s.control("slot3_btn", ClipsListView::KEY));
  EXPECT_FALSE(s.control("slot4_btn", ClipsListView::KEY));
  // The grown-ups' line counts the listed clips and every byte of the folder, the damaged file's too,
  // in the language of the moment.
  auto diskLine = [] {
    auto t = clipsList().graphics()->find<rt::TextField>("diskUse_txt");
    return t ? t->text : std::string("(none)");
  };
  EXPECT_EQ(diskLine().rfind("For grown-ups: 3 clips, ", 0), 0u) << diskLine();
  ASSERT_TRUE(rt::setLanguage("de"));
  EXPECT_EQ(diskLine().rfind("Für Erwachsene: 3 Filme, ", 0), 0u) << diskLine();
  ASSERT_TRUE(rt::setLanguage("en"));
  // A tap plays it; the heart brings the list back.
  s.tapName("slot2_btn", ClipsListView::KEY);
  s.runtime.advance(InfoScene::SETTLE_MS + 200);
  EXPECT_EQ(clipView().clipId(), "clip-0002");
  EXPECT_TRUE(clipView().isPlaying());
  EXPECT_FALSE(clipsList().hasArtwork());
  s.tapName("keep_btn", ClipView::KEY);
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_TRUE(clipsList().hasArtwork());
  EXPECT_EQ(ids(storage).size(), 3u);
  // Delete mode: a tap removes that clip, and the list closes up.
  s.tapName("delete_btn", ClipsListView::KEY);
  EXPECT_TRUE(clipsList().deleting());
  s.tapName("slot1_btn", ClipsListView::KEY);
  EXPECT_EQ(ids(storage), (std::vector<std::string>{"clip-0002", "clip-0003"}));
  EXPECT_EQ(clipsList().shownIds(), (std::vector<std::string>{"clip-0002", "clip-0003"}));
  EXPECT_TRUE(fs::exists(storage / rt::ClipStore::FOLDER / "clip-0004.webm")) << "a damaged file is never removed by itself";
}

TEST(ClipsList, TheFilmButtonsLongPressOpensItAndATapStillFilms) {
  ASSERT_FALSE(sample().empty());
  TempDir tmp("clip-long-press");
  InfoScene s(540, 960, 1, storageWith(tmp, 1));
  ASSERT_TRUE(s.playable());
  ASSERT_TRUE(s.advanceUntil([&] { return s.hud().isEnabled() && s.control(HUDView::FILM, ViewTypes::HUD); }, 5000));
  s.runtime.advance(1000);   // the buttons' slide-in
  s.pressName(HUDView::FILM, ViewTypes::HUD);
  s.runtime.advance(HUDView::FILM_LONG_PRESS_MS + 50);
  s.releaseAtPixel(s.centreOf(HUDView::FILM, ViewTypes::HUD).x, s.centreOf(HUDView::FILM, ViewTypes::HUD).y);
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_TRUE(clipsList().hasArtwork());
  EXPECT_FALSE(rt::FilmRecorder::get().recording()) << "the long press films nothing";
  s.tapName("close_btn", ClipsListView::KEY);
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_FALSE(clipsList().hasArtwork());
  // A short press is the film button's tap.
  s.tapName(HUDView::FILM, ViewTypes::HUD);
  EXPECT_TRUE(rt::FilmRecorder::get().recording());
  EXPECT_FALSE(clipsList().hasArtwork());
  rt::FilmRecorder::get().stop();
}

TEST(ClipShare, NothingLeavesBeforeACompletedHoldThenOneCopyAndOneEvent) {
  ASSERT_FALSE(sample().empty());
  TempDir tmp("clip-share");
  const fs::path storage = storageWith(tmp, 1);
  InfoScene s(540, 960, 1, storage);
  ASSERT_TRUE(s.playable());
  const fs::path videos = tmp / "Videos";
  rt::ClipExport::setFolder(videos);
  clipView().showClip("clip-0001");
  s.runtime.advance(InfoScene::SETTLE_MS);
  auto nothingLeft = [&](const char* when) {
    EXPECT_TRUE(s.outbound().empty()) << when;
    EXPECT_EQ(clipEvents(s, "Clip Shared"), 0) << when;
    EXPECT_FALSE(fs::exists(videos)) << when;
  };
  // The grown-ups' button brings the gate; the clip pauses.
  s.tapName("share_btn", ClipView::KEY);
  s.runtime.advance(InfoScene::SETTLE_MS);
  EXPECT_EQ(s.gate().phase(), ParentalGateView::Phase::WAITING);
  EXPECT_FALSE(clipView().isPlaying());
  nothingLeft("the gate is only up");
  // A hold too short, and the trip to the background mid-hold, run nothing.
  s.pressName("continue_btn");
  s.runtime.advance(2000);
  s.releaseAtPixel(10, 10);
  nothingLeft("after a short hold");
  s.pressName("continue_btn");
  s.runtime.advance(1500);
  s.runtime.notifyActive(false);
  s.runtime.notifyActive(true);
  s.runtime.advance(2000);
  s.releaseAtPixel(10, 10);
  nothingLeft("after a hold broken by the background");
  // Closing forgets the request: a later hold from elsewhere would not save the clip.
  s.tapName("close_btn", ViewTypes::PARENTAL_GATE);
  s.runtime.advance(InfoScene::SETTLE_MS);
  nothingLeft("after closing the gate");
  EXPECT_EQ(s.gate().pendingAction(), ParentalGateView::Action::NONE);
  // Asked again and held: one copy, byte for byte, one line and one event.
  s.tapName("share_btn", ClipView::KEY);
  s.runtime.advance(InfoScene::SETTLE_MS);
  s.pressName("continue_btn");
  s.runtime.advance(ParentalGateView::HOLD_MS + 100);
  s.releaseAtPixel(10, 10);
  const auto out = s.outbound();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["kind"], "clip");
  EXPECT_EQ(out[0]["file"], "GADGEL clip-0001.webm");
  EXPECT_EQ(out[0]["ok"], true);
  EXPECT_EQ(clipEvents(s, "Clip Shared"), 1);
  EXPECT_EQ(testing_support::fileBytes(videos / "GADGEL clip-0001.webm"), testing_support::fileBytes(sample()));
  // The clip is still the child's.
  EXPECT_EQ(ids(storage), std::vector<std::string>{"clip-0001"});
}

}   // namespace
