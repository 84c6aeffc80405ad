#include "app/controller/SoundAnimationController.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "app/controller/ButtonClickController.hpp"
#include "app/controller/StateController.hpp"
#include "app/controller/androidtuner/AndroidTuner.hpp"
#include "app/model/SoundTypes.hpp"
#include "lib/sound/SoundManager.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/tween/TweenEngine.hpp"

namespace {

// Clips of 7350 samples (10 frames of 60 a second) registered under three keys and the click.
class SoundAnimationControllerTest : public ::testing::Test {
 public:
  rt::Runtime runtime;
  rt::ClipRef clip = rt::AudioClip::fromFrames(std::vector<float>(2 * 7350, 0.1f), "short");
  SoundAnimationController* controller = nullptr;

  void SetUp() override {
    for (const char* key : {"a", "b", "c", SoundTypes::SFX_UICLICK}) SoundManager::addSound(clip, key);
    controller = &SoundAnimationController::getInstance();
    AndroidTuner::getInstance().unMuteMicrophone();
  }
  // The clip's end arrives in the loop turn of the 10th frame, before that frame's step: the
  // 10th frame is the first to see it ended.
  static constexpr int PLAYING_FRAMES = 9;
  bool micMuted() { return AndroidTuner::getInstance().isMicMuted(); }
  // Frames until the microphone opens again (at most `limit`).
  int framesUntilUnmuted(int limit = 400) {
    for (int n = 1; n <= limit; ++n) {
      runtime.advanceFrames(1);
      if (!micMuted()) return n;
    }
    return -1;
  }
};

TEST_F(SoundAnimationControllerTest, MicOpensOnThe61stReadyFrameAfterTheLastSound) {
  controller->playSoundMuteRecord("a");
  EXPECT_TRUE(controller->isSoundsPlaying);
  EXPECT_TRUE(micMuted());
  EXPECT_TRUE(SoundManager::isSoundPlaying("a"));
  // Nine frames of sound, one frame to drop the entry, then 61 counted frames.
  EXPECT_EQ(framesUntilUnmuted(), PLAYING_FRAMES + 1 + 61);
  EXPECT_FALSE(controller->isSoundsPlaying);
  EXPECT_FALSE(controller->watching());
}

struct EntriesCase {
  const char* name;
  std::vector<const char*> keys;
  int frames;   // until the microphone opens
};

class SoundAnimationEntries : public SoundAnimationControllerTest,
                              public ::testing::WithParamInterface<EntriesCase> {};

// Each case starts from an idle controller (a fresh fixture and runtime).
TEST_P(SoundAnimationEntries, EntriesLeaveOneAFrame) {
  const EntriesCase& c = GetParam();
  for (const char* key : c.keys) controller->playSoundMuteRecord(key);
  int n = 0;
  while (micMuted() && n < 400) {
    runtime.advanceFrames(1);
    ++n;
  }
  EXPECT_EQ(n, c.frames) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundAnimationEntries,
    ::testing::Values(
        EntriesCase{"a key played twice is tracked twice", {"a", "a"}, SoundAnimationControllerTest::PLAYING_FRAMES + 2 + 61},
        EntriesCase{"three sounds ending together leave over three frames", {"a", "b", "c"}, SoundAnimationControllerTest::PLAYING_FRAMES + 3 + 61},
        EntriesCase{"an unknown key counts as ended after one frame", {"nope"}, 1 + 61}));

TEST_F(SoundAnimationControllerTest, OnlyReadyFramesCountAndANewPlayRestartsTheCount) {
  StateController::getInstance().currentState = StateController::STATE_ANIMATING;
  controller->playSoundMuteRecord("a");
  runtime.advanceFrames(300);
  EXPECT_TRUE(micMuted());
  EXPECT_TRUE(controller->isSoundsPlaying);
  StateController::getInstance().currentState = StateController::STATE_READY;
  runtime.advanceFrames(30);
  controller->playSoundMuteRecord("nope");   // clears the count
  EXPECT_EQ(framesUntilUnmuted(), 1 + 61);
}

TEST_F(SoundAnimationControllerTest, ClickSquashesWithOrWithoutSound) {
  auto button = std::make_shared<rt::Shape>();
  ButtonClickController::getInstance().click(button.get(), false);
  EXPECT_FALSE(micMuted());
  EXPECT_FALSE(SoundManager::isSoundPlaying(SoundTypes::SFX_UICLICK));
  runtime.advance(100);
  EXPECT_NEAR(button->scaleX, 0.7, 0.02);
  EXPECT_NEAR(button->scaleY, 0.7, 0.02);
  runtime.advance(150);
  EXPECT_DOUBLE_EQ(button->scaleX, 1.0);

  ButtonClickController::getInstance().click(button.get());
  EXPECT_TRUE(micMuted());
  EXPECT_TRUE(SoundManager::isSoundPlaying(SoundTypes::SFX_UICLICK));
  EXPECT_EQ(controller->watchedKeys(), std::vector<std::string>({SoundTypes::SFX_UICLICK}));
}

}   // namespace
