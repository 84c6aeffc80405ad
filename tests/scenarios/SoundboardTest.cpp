// The soundboard in the running app: recording by speaking, stopping by tap and by the 10 s
// limit, playing to the end and stopped early, deleting, closing while recording or playing,
// turning pages by the dots and by swipes, the twelve lines, and the faults it must not have
// (stray words kept, a recording replayed or lost, presses under the "thinking" overlay, a
// recorded time of 0, two exits fighting over the panel).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SoundboardScene.hpp"
#include "app/controller/androidtuner/Tuner.hpp"

namespace {

using S = SoundPlaybackView;

// ---- recording

TEST(Soundboard, ARecordingStopsByTapOrAtTheLimitAndIsStored) {
  struct Case {
    const char* name;
    uint32_t stopAfter;   // 0: left to run
  };
  // Both endings run through the same checks. A stopAfter of 3000 ends the recording with a second
  // press; 0 is false in the branches below, so that case waits for the board to stop by itself at
  // its limit.
  for (const Case c : {Case{"stopped by a tap", 3000}, Case{"left to run", 0}}) {
    SCOPED_TRACE(c.name);
    SoundboardScene s;
    ASSERT_TRUE(s.open());
    EXPECT_EQ(s.recordState(), S::RecordState::Blank);
    s.clearRecords();
    // The speech outlasts the longest wait below (11,000 ms), so the voice is still going when the
    // recording stops and its end cannot be what stopped it.
    s.speak(SoundboardScene::speech(12000));
    // A press moves the pointer but not the clock, so this is the exact moment the recording
    // starts. The recorded time can then be compared with the clock without a tolerance.
    const uint32_t pressed = s.runtime.now();
    ASSERT_TRUE(s.press("record_btn"));
    EXPECT_EQ(s.recordState(), S::RecordState::Recording);
    EXPECT_EQ(s.board().artwork()->find<rt::Clip>("record_btn")->currentFrame(), 2u);
    EXPECT_EQ(s.control("delete_btn"), nullptr) << "no delete while recording";
    if (c.stopAfter) {
      s.runtime.advance(c.stopAfter);
      ASSERT_TRUE(s.press("record_btn"));
    } else {
      // The bound lies past the limit, so a recording that never stops fails here and does not
      // hang the test.
      ASSERT_TRUE(s.advanceUntil([&] { return s.recordState() != S::RecordState::Recording; }, 11000));
    }
    const uint32_t recorded = s.board().recordedTime();
    if (c.stopAfter) {
      EXPECT_EQ(recorded, c.stopAfter);
    } else {
      EXPECT_GE(recorded, S::MAX_RECORD_TIME);
      EXPECT_LE(recorded, S::MAX_RECORD_TIME + 17) << "the first frame past the limit";
    }
    EXPECT_EQ(s.recordState(), S::RecordState::SoundAvailable);
    EXPECT_EQ(s.save().recordedTime, recorded) << "saved at the stop";
    // Nothing has moved the clock since the stop, so the current time is still the stop time. This
    // line must stay ahead of the next wait.
    EXPECT_EQ(s.board().recordedTime(), s.runtime.now() - pressed);
    EXPECT_TRUE(s.board().overlayVisible());
    // A stop at the limit logs no stop event, since the child pressed nothing; the tap logs its
    // own after the one for the start.
    EXPECT_EQ(s.boardEvents(), (c.stopAfter ? std::vector<std::string>{"User Generated Sound/Record",
                                                                       "User Generated Sound/Stop Recording"}
                                            : std::vector<std::string>{"User Generated Sound/Record"}));

    // The overlay comes down when the conversion is stored; nothing is played.
    bool replayed = false;
    ASSERT_TRUE(s.advanceUntil(
        [&] {
          // The flag latches, because a replay that began and ended while the overlay was up would
          // be missed by a single look afterwards.
          replayed = replayed || s.voice().isReplaying();
          return !s.board().overlayVisible();
        },
        3000));
    EXPECT_FALSE(replayed);
    ASSERT_TRUE(s.voice().isSoundboardAvailable());
    // Audio is stored in blocks of 4096 floats, so the length overshoots the recorded time. For
    // 3000 ms, 132,300 samples round up to 33 blocks, or 135,168 floats: 2868 too many, inside the
    // tolerance below of one block plus 10 ms (441 samples).
    const size_t floats = s.save().recordingSamples().size();
    EXPECT_EQ(floats % 4096, 0u);
    // The engine captures from the press on: the recording holds the recorded time, rounded up
    // to whole blocks.
    EXPECT_NEAR(static_cast<double>(floats), recorded * 44.1, 4096 + 441);
    // The button's frame follows the state: 2 while recording, as checked above, and 3 once there
    // is a sound to play. A blank board shows frame 1.
    EXPECT_EQ(s.board().artwork()->find<rt::Clip>("record_btn")->currentFrame(), 3u);
    EXPECT_NE(s.control("delete_btn"), nullptr);
    // The bar is given time to reach its end position before its x is compared exactly.
    s.runtime.advance(500);
    EXPECT_EQ(s.board().artwork()->find<rt::Clip>("bar_mc")->x, S::BAR_FULL_X) << "the bar fills at the stop";
  }
}

// A child who speaks at the very tap: the word is in the recording, not lost to a start delay,
// and the saved length is the length kept.
TEST(Soundboard, AWordSpokenAtTheTapIsKept) {
  SoundboardScene s;
  ASSERT_TRUE(s.open());
  s.speak(SoundboardScene::speech(300));   // one short word, then silence
  ASSERT_TRUE(s.press("record_btn"));
  s.runtime.advance(2000);
  ASSERT_TRUE(s.press("record_btn"));
  ASSERT_TRUE(s.advanceUntil([&] { return !s.board().overlayVisible(); }, 4000));
  ASSERT_TRUE(s.voice().isSoundboardAvailable());
  const std::vector<float> stored = s.save().recordingSamples();
  // Besides checking the length (88,200 floats for 2000 ms), this keeps the windows measured below
  // inside the vector: the later one ends at float 30,870.
  ASSERT_GE(stored.size(), 2000u * 441 / 10);
  // Root mean square level of the floats from `from` up to but not including `to`. The range must
  // not be empty, or the division is by zero, and `to` must not pass the end of the recording.
  auto rms = [&](size_t from, size_t to) {
    double e = 0;
    for (size_t i = from; i < to; ++i) e += static_cast<double>(stored[i]) * stored[i];
    return std::sqrt(e / static_cast<double>(to - from));
  };
  // 300 ms at 44.1 samples per millisecond, in whole numbers: 13,230 floats. A start delay in the
  // capture would push the word out of this first window and lower its level.
  const size_t word = 300 * 441 / 10;
  EXPECT_GT(rms(0, word), 0.05) << "the word spoken at the tap is in the recording";
  // The quiet window starts 4410 floats (100 ms) after the word, which leaves room for a slightly
  // late ending. It runs from float 17,640 to 30,870, or 400 to 700 ms into the recording.
  EXPECT_LT(rms(word + 4410, 2 * word + 4410), 0.01) << "and the silence after it";
  // The save file and the engine must agree exactly, while the length itself may differ from the
  // 2000 ms between the presses by up to 25 ms.
  EXPECT_EQ(s.save().recordedTime, s.voice().soundboardRecordedMs());
  EXPECT_NEAR(static_cast<double>(s.save().recordedTime), 2000.0, 25.0);
}

// ---- playing

TEST(Soundboard, APlaybackEndsWhenTheRecordedTimeHasPassedOrWhenStoppedOrDeleted) {
  enum class End { ToTheEnd,
                   Stopped,
                   Deleted };
  struct Case {
    const char* name;
    End end;
  };
  for (const Case c : {Case{"to the end", End::ToTheEnd}, Case{"stopped", End::Stopped},
                       Case{"deleted while playing", End::Deleted}}) {
    SCOPED_TRACE(c.name);
    SoundboardScene s;
    ASSERT_TRUE(s.open());
    // This returns once the overlay is down. A press made sooner would land on the overlay and
    // start no playback.
    ASSERT_TRUE(s.recordFor(2000));
    const uint32_t recorded = s.board().recordedTime();
    s.clearRecords();
    const uint32_t pressed = s.runtime.now();
    ASSERT_TRUE(s.press("record_btn"));
    EXPECT_EQ(s.recordState(), S::RecordState::Playing);
    EXPECT_TRUE(s.voice().isPlaying());
    s.runtime.advanceFrames(2);
    EXPECT_TRUE(s.voice().isReplaying());
    switch (c.end) {
      case End::ToTheEnd: {
        ASSERT_TRUE(s.advanceUntil([&] { return s.recordState() != S::RecordState::Playing; }, 5000));
        // The playback may not end before the recorded time has passed, and may overrun it by at
        // most 17 ms, about one frame at 60 frames a second.
        EXPECT_GE(s.runtime.now() - pressed, recorded);
        EXPECT_LE(s.runtime.now() - pressed, recorded + 17);
        EXPECT_EQ(s.boardEvents(), std::vector<std::string>{"User Generated Sound/Play"});
        break;
      }
      case End::Stopped:
        s.runtime.advance(700);
        ASSERT_TRUE(s.press("record_btn"));
        EXPECT_EQ(s.boardEvents(),
                  (std::vector<std::string>{"User Generated Sound/Play", "User Generated Sound/Stop Playing"}));
        break;
      case End::Deleted:
        s.runtime.advance(700);
        ASSERT_TRUE(s.press("delete_btn"));
        break;
    }
    // No time passes between the ending and this check, so an engine that went quiet a few frames
    // later would fail.
    EXPECT_FALSE(s.voice().isPlaying()) << "the engine stops at once";
    EXPECT_FALSE(s.voice().isReplaying());
    if (c.end == End::Deleted) {
      EXPECT_EQ(s.recordState(), S::RecordState::Blank);
      EXPECT_FALSE(s.voice().isSoundboardAvailable());
      EXPECT_EQ(s.control("delete_btn"), nullptr);
      // After a delete the bar is expected at its empty position with no wait, unlike the other
      // endings, where it gets 600 ms to fill.
      EXPECT_EQ(s.board().artwork()->find<rt::Clip>("bar_mc")->x, S::BAR_EMPTY_X);
      // Loading again puts the checks below on what the delete wrote to storage; values changed in
      // memory alone would not pass.
      LocalStorage::getInstance().loadFile();   // what the file holds
      EXPECT_EQ(s.save().recordedTime, 0u);
      EXPECT_FALSE(s.save().recordedSoundByteArray.has_value());
    } else {
      EXPECT_EQ(s.recordState(), S::RecordState::SoundAvailable);
      s.runtime.advance(600);
      EXPECT_EQ(s.board().artwork()->find<rt::Clip>("bar_mc")->x, S::BAR_FULL_X);
      EXPECT_TRUE(s.voice().isSoundboardAvailable()) << "playing keeps the recording";
    }
  }
}

// ---- closing

TEST(Soundboard, ClosingKeepsTheRecordingAndSendsTheRobotBack) {
  for (const bool whileRecording : {true, false}) {
    SCOPED_TRACE(whileRecording ? "while recording" : "while playing");
    SoundboardScene s;
    ASSERT_TRUE(s.open());
    // The stage's own place among the base view's children. While lifted it is the last child,
    // drawn in front of its siblings, and it must return to this index after the close.
    const int32_t index = s.stage().index;
    auto base = ViewManager::getView(ViewTypes::BASE);
    EXPECT_EQ(base->getChildIndex(&s.stage()), static_cast<int>(base->numChildren()) - 1) << "lifted";
    EXPECT_TRUE(AppSettings::getInstance().isPoweredDown);
    EXPECT_EQ(s.screenViews().back(), "Soundboard View");
    // In front of the panel the robot plays its soundboard clip.
    EXPECT_EQ(s.requestsOf(GADGEL::SOUNDBOARD).size(), 1u);
    ASSERT_NE(s.robot().activeClip(), nullptr);
    EXPECT_EQ(s.robot().activeClip()->symbolName(), "GADGEL_17");
    if (whileRecording) {
      s.speak(SoundboardScene::speech(4000));
      ASSERT_TRUE(s.press("record_btn"));
      s.runtime.advance(2500);
    } else {
      ASSERT_TRUE(s.recordFor(1500));
      ASSERT_TRUE(s.press("record_btn"));
      // 300 ms into a recording of 1500 ms, so the close comes while it is still playing.
      s.runtime.advance(300);
      ASSERT_TRUE(s.voice().isPlaying());
    }
    s.clearRecords();
    // The times below are measured from this press: the robot re-enters at 500 ms, the artwork is
    // gone at 700 ms, and the HUD is back at 1500 ms.
    const uint32_t closed = s.runtime.now();
    ASSERT_TRUE(s.press("close_btn"));
    EXPECT_FALSE(s.board().enabled());
    // Closing counts as stopping. A recording in progress is kept with the length it had at the
    // close, so the state is already the one for a stored sound.
    EXPECT_EQ(s.recordState(), S::RecordState::SoundAvailable);
    EXPECT_EQ(s.screenViews().back(), "GADGEL Interaction View");
    s.runtime.advanceFrames(1);
    EXPECT_GE(s.robot().activeClip()->currentFrame(), 23u) << "the clip plays on from its way back down";
    if (whileRecording) {
      // The 2500 ms that ran between the record press and the close; the exit itself adds nothing
      // to the length.
      EXPECT_EQ(s.save().recordedTime, 2500u);
    } else {
      EXPECT_FALSE(s.voice().isPlaying());
    }

    // The robot: back at its place 500 ms after the close; the gesture layer and the HUD 1000 ms later.
    ASSERT_TRUE(s.advanceUntil([&] { return !s.requestsOf(GADGEL::ENTER).empty(); }, 1000));
    EXPECT_NEAR(s.requestsOf(GADGEL::ENTER)[0] - closed, 500, 17);
    EXPECT_EQ(base->getChildIndex(&s.stage()), index);
    EXPECT_TRUE(s.voice().isLiveRecording());
    // The engine is live again at this point but still muted, so both flags are true together.
    // Code that takes live recording to mean the microphone is heard would be wrong here.
    EXPECT_TRUE(s.voice().isMicMuted()) << "listening restarts deaf";
    ASSERT_TRUE(s.advanceUntil([&] { return !s.board().hasArtwork(); }, 1000));
    EXPECT_NEAR(s.runtime.now() - closed, 700, 20);
    EXPECT_FALSE(AppSettings::getInstance().isPoweredDown);
    ASSERT_TRUE(s.advanceUntil([&] { return s.hud().visible && s.hud().isEnabled(); }, 1500));
    EXPECT_NEAR(s.runtime.now() - closed, 1500, 20);
    EXPECT_TRUE(s.gestures().interactionsEnabled);

    // The recording is stored and offered at the next show.
    ASSERT_TRUE(s.advanceUntil([&] { return s.voice().isSoundboardAvailable() && !s.voice().isPlaying(); }, 3000));
    ASSERT_TRUE(s.settle());
    ASSERT_TRUE(s.tapHudSoundboard());
    ASSERT_TRUE(s.advanceUntil([&] { return s.board().hasArtwork(); }, 2000));
    EXPECT_EQ(s.recordState(), S::RecordState::SoundAvailable);
    EXPECT_EQ(s.board().recordedTime(), whileRecording ? 2500u : 1500u);
    EXPECT_EQ(s.board().currentPage(), 1);
  }
}

// ---- pages

TEST(Soundboard, PagesTurnByTheDotsAndBySwipesAnywhere) {
  SoundboardScene s;
  ASSERT_TRUE(s.open());
  const double cx = s.cx();
  // The steps share one soundboard and run in order, each starting from the page the one before it
  // left, so `page` is the page expected after the step. Moving a step changes what the later ones
  // should give.
  struct Step {
    const char* name;
    std::function<void()> act;
    int page;
  };
  // The dots toggle between the two pages, while a swipe has a direction and stops at the end: a
  // second swipe left stays on page 2. A swipe up turns nothing.
  const Step steps[] = {
      {"dots", [&] { s.press("pipets_mc"); }, 2},
      {"dots again", [&] { s.press("pipets_mc"); }, 1},
      {"swipe left on the panel", [&] { s.swipe(cx, 300, -1, 0); }, 2},
      {"swipe left again", [&] { s.swipe(cx, 300, -1, 0); }, 2},
      {"swipe right over the robot", [&] { s.swipe(cx - 200, 900, 1, 0); }, 1},
      {"swipe up", [&] { s.swipe(cx, 900, 0, -1); }, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    // The page number changes at once but the pages slide into place, so the exact positions below
    // need the slide to be over.
    s.runtime.advance(600);
    EXPECT_EQ(s.board().currentPage(), step.page);
    auto art = s.board().artwork();
    EXPECT_EQ(art->find<rt::Clip>("pipets_mc")->currentFrame(), static_cast<uint32_t>(step.page));
    // The pages sit side by side and move together. On page 1 they are at 0 and PAGE_OFFSET; on
    // page 2 at -PAGE_OFFSET and 0.
    EXPECT_EQ(art->find<rt::Clip>("soundboard1_mc")->x, step.page == 1 ? 0 : -S::PAGE_OFFSET);
    EXPECT_EQ(art->find<rt::Clip>("soundboard2_mc")->x, step.page == 1 ? S::PAGE_OFFSET : 0);
    // The page not shown lies outside the window: none of its buttons shows.
    EXPECT_EQ(s.control("sound1_mc", step.page == 1 ? "soundboard2_mc" : "soundboard1_mc"), nullptr);
    EXPECT_NE(s.control("sound1_mc", step.page == 1 ? "soundboard1_mc" : "soundboard2_mc"), nullptr);
  }

  // Closed on page 2: presses are ignored from the close on, a swipe during the fade-out still turns.
  s.press("pipets_mc");
  s.runtime.advance(600);
  ASSERT_EQ(s.board().currentPage(), 2);
  s.clearRecords();
  s.press("close_btn");
  // Far enough into the exit to be after the close, yet before the artwork is removed, so the
  // button is still there to be pressed.
  s.runtime.advance(250);
  s.press("sound1_mc", "soundboard2_mc");
  EXPECT_TRUE(s.playsOf("bye_small_person").empty()) << "no press after the close";
  s.swipe(cx, 300, 1, 0);
  EXPECT_EQ(s.board().currentPage(), 1);
  ASSERT_TRUE(s.advanceUntil([&] { return !s.board().hasArtwork(); }, 1000));

  // The next show starts on page 1, and the first press on the dots turns to page 2.
  ASSERT_TRUE(s.settle());
  s.swipe(cx, 300, -1, 0);   // in the garden: not the soundboard's
  ASSERT_TRUE(s.tapHudSoundboard());
  ASSERT_TRUE(s.advanceUntil([&] { return s.board().hasArtwork(); }, 2000));
  ASSERT_TRUE(s.waitIn());
  // Had the swipe in the garden reached the soundboard, the show could open on page 2, or the
  // first press on the dots could turn back to page 1.
  EXPECT_EQ(s.board().currentPage(), 1);
  s.press("pipets_mc");
  EXPECT_EQ(s.board().currentPage(), 2);
}

// ---- the twelve lines

TEST(Soundboard, EachLineButtonPlaysItsLineOverTheOwnRecording) {
  SoundboardScene s;
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(s.recordFor(1500));
  ASSERT_TRUE(s.press("record_btn"));   // the own recording plays; the lines are heard over it
  for (size_t i = 0; i < S::LINES.size(); ++i) {
    SCOPED_TRACE(S::LINES[i].name);
    if (i == 6) {
      s.press("pipets_mc");
      s.runtime.advance(600);
    }
    const std::string page = i < 6 ? "soundboard1_mc" : "soundboard2_mc";
    // Button names start again at 1 on each page, while the picture's frame counts through both.
    // For i = 7 this is sound2_mc on soundboard2_mc, showing frame 8.
    const std::string button = "sound" + std::to_string(i % 6 + 1) + "_mc";
    auto phrase = s.board().artwork()->find<rt::Container>(page)->find<rt::Container>(button)->find<rt::Clip>(
        "phrase_mc");
    EXPECT_EQ(phrase->currentFrame(), i + 1) << "the picture of its line";
    // Cleared for each line, so the counts below belong to this one press.
    s.clearRecords();
    const int64_t counted = s.ratingEvents();
    ASSERT_TRUE(s.press(button, page));
    EXPECT_EQ(s.playsOf(S::LINES[i].key).size(), 1u);
    EXPECT_TRUE(s.playsOf("sfx_uiclick").empty()) << "the lines click without a sound";
    EXPECT_EQ(s.boardEvents(), std::vector<std::string>{std::string("Pre-Recorded Sound/") + S::LINES[i].name});
    EXPECT_EQ(s.ratingEvents(), counted + 1);
    // Checked for the first line alone, because the own recording lasts 1500 ms and the loop
    // outlives it: with 100 ms per line and 600 ms for the page turn, the last press comes at 1700
    // ms.
    if (i == 0) {
      EXPECT_TRUE(s.voice().isReplaying()) << "a line does not stop the own recording";
    }
    s.runtime.advance(100);
  }
}

// ---- the faults it must not have

TEST(Soundboard, StrayWordsWhenTheButtonIsTappedAreNeitherKeptNorPlayed) {
  for (const bool ownStored : {false, true}) {
    SCOPED_TRACE(ownStored ? "the own recording is stored" : "nothing stored");
    SoundboardScene s;
    ASSERT_TRUE(s.playable());
    std::vector<uint8_t> own;
    if (ownStored) {
      ASSERT_TRUE(s.open());
      ASSERT_TRUE(s.recordFor(1500));
      // A copy of the bytes, compared at the end to show that the stray words did not overwrite
      // the stored recording.
      own = *s.save().recordedSoundByteArray;
      s.press("close_btn");
    }
    // Back in the garden, listening: the child talks and taps the soundboard button mid-sentence.
    ASSERT_TRUE(s.advanceUntil([&] { return !s.voice().isMicMuted() && s.voice().isLiveRecording() &&
                                            s.state() == StateController::STATE_READY; },
                               20000));
    // Pitched at 180 Hz where the own recording uses 210, so the two voices differ in their
    // samples and a mix-up would show in the bytes.
    s.speak(SoundboardScene::speech(6000, 180));
    // The engine has started to record the child by itself here. Without that, the tap would
    // interrupt nothing and the checks below would prove little.
    ASSERT_TRUE(s.advanceUntil([&] { return s.voice().isRecording(); }, 500));
    s.runtime.advance(1500);
    ASSERT_TRUE(s.tapHudSoundboard());
    EXPECT_FALSE(s.voice().isRecording());
    ASSERT_TRUE(s.advanceUntil([&] { return s.board().hasArtwork(); }, 2000));
    ASSERT_TRUE(s.waitIn());
    s.runtime.advance(10000);   // longer than the stray recording could have run
    EXPECT_FALSE(s.voice().isPlaying());
    if (ownStored) {
      EXPECT_EQ(s.recordState(), S::RecordState::SoundAvailable);
      EXPECT_EQ(*s.save().recordedSoundByteArray, own);
      EXPECT_EQ(s.save().recordedTime, 1500u);
    } else {
      EXPECT_EQ(s.recordState(), S::RecordState::Blank);
      EXPECT_FALSE(s.save().recordedSoundByteArray.has_value());
      ASSERT_TRUE(s.recordFor(2000));   // the child's real recording is the one kept
      EXPECT_NEAR(static_cast<double>(s.save().recordingSamples().size()), 2000 * 44.1, 4096 + 441);
      EXPECT_EQ(s.save().recordedTime, 2000u);
    }
  }
}

TEST(Soundboard, ALongRecordingClosedWhileConvertingIsStoredNotReplayed) {
  SoundboardScene s;
  ASSERT_TRUE(s.open());
  // The close comes at 9000 ms, while the voice is still speaking. So long a recording takes a
  // while to convert, which lets listening come back before the conversion is over.
  s.speak(SoundboardScene::speech(9500));
  ASSERT_TRUE(s.press("record_btn"));
  s.runtime.advance(9000);
  ASSERT_TRUE(s.press("close_btn"));
  bool replayed = false, listeningWhileConverting = false;
  ASSERT_TRUE(s.advanceUntil(
      [&] {
        replayed = replayed || s.voice().isReplaying();
        listeningWhileConverting =
            listeningWhileConverting || (s.voice().isLiveRecording() && s.voice().isSoundboardConverting());
        return s.voice().isSoundboardAvailable() && !s.voice().isSoundboardConverting();
      },
      4000));
  // This guards the test itself: if the two never overlapped, the absence of a replay would say
  // nothing about the case.
  EXPECT_TRUE(listeningWhileConverting) << "the case of the fault: listening is back before the conversion ends";
  EXPECT_FALSE(replayed);
  EXPECT_NEAR(static_cast<double>(s.save().recordingSamples().size()), 9000 * 44.1, 4096 + 441);
  // A replay could also start late, after the conversion has been reported finished, so the engine
  // is watched a little longer.
  s.runtime.advance(3000);
  EXPECT_FALSE(s.voice().isReplaying());
  EXPECT_TRUE(s.settle()) << "the robot is back to ready in the garden";
  EXPECT_TRUE(s.advanceUntil([&] { return !s.voice().isMicMuted(); }, 5000)) << "and listens again";
}

TEST(Soundboard, TheOverlayStaysUpWhileConvertingAndTakesThePresses) {
  SoundboardScene s;
  ASSERT_TRUE(s.open());
  s.speak(SoundboardScene::speech(7000));
  ASSERT_TRUE(s.press("record_btn"));
  s.runtime.advance(6500);
  ASSERT_TRUE(s.press("record_btn"));
  ASSERT_TRUE(s.voice().isSoundboardConverting());
  s.clearRecords();
  int frames = 0;
  while (s.voice().isSoundboardConverting()) {
    ASSERT_TRUE(s.board().overlayVisible()) << "frame " << frames;
    // Some frames into the conversion, with many still to come. The control is looked up by name
    // even when covered, so the presses go to the centre of the buttons and the overlay receives
    // them.
    if (frames == 5) {
      // What covers the buttons now is the overlay: presses at them change nothing.
      EXPECT_EQ(s.runtime.stage().hitTarget(rt::drawnBounds(*s.control("record_btn")).x + 60,
                                            rt::drawnBounds(*s.control("record_btn")).y + 60)
                    ->name,
                "renderOverlay_mc");
      s.press("record_btn");
      s.press("delete_btn");
      EXPECT_EQ(s.recordState(), S::RecordState::SoundAvailable);
      EXPECT_TRUE(s.boardEvents().empty());
    }
    s.runtime.advanceFrames(1);
    ++frames;
  }
  // Shows that the loop really ran and that the presses at frame 5 came well before the conversion
  // ended.
  EXPECT_GT(frames, 30);
  // The overlay may come down one frame after the engine stops converting, as the board is given a
  // frame to notice.
  s.runtime.advanceFrames(1);
  EXPECT_FALSE(s.board().overlayVisible());
  EXPECT_TRUE(s.voice().isSoundboardAvailable()) << "the delete under the overlay did nothing";
  ASSERT_TRUE(s.press("record_btn"));
  EXPECT_EQ(s.recordState(), S::RecordState::Playing);
}

TEST(Soundboard, ARecordedTimeOfZeroOrARecordingMissingOnEitherSideIsNoRecording) {
  struct Case {
    const char* name;
    std::function<void(SoundboardScene&)> before;   // with the soundboard open
    std::function<void(SoundboardScene&)> act;      // after a close and a new show
  };
  // An ASSERT that fails in here leaves this lambda and not the test, so the checks after the call
  // still run and may fail as a consequence.
  const auto reopen = [](SoundboardScene& s) {
    s.press("close_btn");
    ASSERT_TRUE(s.advanceUntil([&] { return !s.board().hasArtwork(); }, 1000));
    s.runtime.advance(1500);
    ASSERT_TRUE(s.tapHudSoundboard());
    ASSERT_TRUE(s.advanceUntil([&] { return s.board().hasArtwork(); }, 2000));
    ASSERT_TRUE(s.waitIn());
  };
  const Case cases[] = {
      {"a saved time without a recording",
       [&](SoundboardScene& s) {
         // No recording exists yet, so the file now claims 4000 ms of nothing. On the next show
         // the board must come up blank and not offer a sound it cannot play.
         s.save().recordedTime = 4000;
         LocalStorage::getInstance().writeFile();
         reopen(s);
       }},
      {"two presses in the same moment",
       [](SoundboardScene& s) {
         // The clock does not move between the two presses, so the second one stops a recording of
         // 0 ms, which has to be dropped.
         s.press("record_btn");
         s.press("record_btn");
         s.runtime.advanceFrames(2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundboardScene s;
    ASSERT_TRUE(s.open());
    c.before(s);
    EXPECT_EQ(s.recordState(), S::RecordState::Blank);
    EXPECT_FALSE(s.board().overlayVisible());
    EXPECT_EQ(s.control("delete_btn"), nullptr);
    EXPECT_EQ(s.board().artwork()->find<rt::Clip>("record_btn")->currentFrame(), 1u);
    // The next recording is the one kept and played, with its own length.
    ASSERT_TRUE(s.recordFor(1800));
    EXPECT_EQ(s.save().recordedTime, 1800u);
    EXPECT_NEAR(static_cast<double>(s.save().recordingSamples().size()), 1800 * 44.1, 4096 + 441);
    ASSERT_TRUE(s.press("record_btn"));
    EXPECT_EQ(s.recordState(), S::RecordState::Playing);
  }
}

// A save file whose recordedTime was damaged or lost (read as 0, or a number far beyond the
// longest recording) still holds the child's recording: it is offered with the length the
// recording itself gives, is not deleted by the next press, and its playback ends with it.
TEST(Soundboard, AStoredRecordingWhoseSavedTimeIsDamagedIsOfferedWithItsOwnLength) {
  // 0 stands for a lost time and 11,500 lies just past the limit. 4,000,000,000 fits a uint32_t
  // but not a signed 32-bit integer, so signed arithmetic on it would go wrong.
  for (const uint32_t damaged : {0u, 11500u, 4000000000u}) {
    SCOPED_TRACE(damaged);
    SoundboardScene s;
    ASSERT_TRUE(s.open());
    ASSERT_TRUE(s.recordFor(2400));
    const std::vector<uint8_t> own = *s.save().recordedSoundByteArray;
    const size_t floats = own.size() / 4;   // the stored recording: whole 4-byte floats
    // The length the stored audio itself gives, a little over the 2400 ms recorded because of the
    // whole blocks. With 26 blocks, 106,496 floats give about 2414.9 ms.
    const double replayMs = static_cast<double>(floats) * 1000 / 44100;
    s.save().recordedTime = damaged;
    LocalStorage::getInstance().writeFile();
    s.press("close_btn");
    ASSERT_TRUE(s.advanceUntil([&] { return !s.board().hasArtwork(); }, 1000));
    s.runtime.advance(1500);
    ASSERT_TRUE(s.tapHudSoundboard());
    ASSERT_TRUE(s.advanceUntil([&] { return s.board().hasArtwork(); }, 2000));
    ASSERT_TRUE(s.waitIn());

    EXPECT_EQ(s.recordState(), S::RecordState::SoundAvailable);
    EXPECT_NE(s.control("delete_btn"), nullptr);
    EXPECT_NEAR(static_cast<double>(s.save().recordedTime), replayMs, 1) << "the length is saved again";
    EXPECT_GT(s.save().recordedTime, 1500u);
    ASSERT_TRUE(s.press("record_btn"));
    EXPECT_EQ(s.recordState(), S::RecordState::Playing);
    // 100 ms past the recording's own end. A playback still timed by a damaged value such as
    // 11,500 would be in the Playing state here.
    s.runtime.advance(static_cast<uint32_t>(replayMs) + 100);
    EXPECT_EQ(s.recordState(), S::RecordState::SoundAvailable) << "the playback ends after the recording's length";
    EXPECT_EQ(*s.save().recordedSoundByteArray, own);
  }
}

TEST(Soundboard, ACloseDuringTheSlideInStartsOneExit) {
  // Both moments fall before the robot has been lifted, so the exit has to cancel an entrance that
  // is still under way.
  for (const uint32_t closeAt : {100u, 400u}) {
    SCOPED_TRACE(closeAt);
    SoundboardScene s;
    ASSERT_TRUE(s.playable() && s.settle());
    ASSERT_TRUE(s.tapHudSoundboard());
    ASSERT_TRUE(s.advanceUntil([&] { return s.board().hasArtwork(); }, 2000));
    s.runtime.advance(closeAt);
    s.clearRecords();
    // Held in a variable because the panel's final position is read after the board has let go of
    // its artwork.
    auto panel = s.board().artwork()->findByName("panel");
    // The close press (the close button may not be on the screen yet), twice.
    s.board().transitionOut();
    // The second call must change nothing. A second exit would move the panel again and bring the
    // robot in twice, which the single ENTER request below rules out.
    s.board().transitionOut();
    ASSERT_TRUE(s.advanceUntil([&] { return !s.board().hasArtwork(); }, 1500));
    EXPECT_NEAR(panel->x, -800, 5) << "gone to the left";
    EXPECT_TRUE(s.requestsOf(GADGEL::SOUNDBOARD).empty()) << "the robot is not lifted after the close";
    s.runtime.advance(2000);
    EXPECT_EQ(s.requestsOf(GADGEL::ENTER).size(), 1u);
    EXPECT_EQ(ViewManager::getView(ViewTypes::BASE)->getChildIndex(&s.stage()), s.stage().index);
    EXPECT_FALSE(AppSettings::getInstance().isPoweredDown);
  }
}

TEST(Soundboard, TheLiftedRobotTakesNoPressesOfItsOwn) {
  SoundboardScene s;
  ASSERT_TRUE(s.open());
  // The robot's head, drawn over everything: a press there belongs to the soundboard's view.
  const rt::Point head = s.screenOf(205, 660);
  rt::DisplayObject* hit = s.runtime.stage().hitTarget(head.x, head.y);
  ASSERT_NE(hit, nullptr);
  bool inBoard = false, inStage = false;
  // Walks from the object hit up to the root and notes whether the board or the robot's stage is
  // among its ancestors. The robot is drawn in front, yet the press has to belong to the board.
  for (rt::DisplayObject* o = hit; o; o = o->parent()) {
    inBoard = inBoard || o == &s.board();
    inStage = inStage || o == &s.stage();
  }
  EXPECT_TRUE(inBoard);
  EXPECT_FALSE(inStage);
  s.press("close_btn");
  ASSERT_TRUE(s.advanceUntil([&] { return s.gestures().interactionsEnabled && !s.board().hasArtwork(); }, 2500));
  // Whatever the lift changed about taking presses must be undone by the close, or the robot could
  // not be touched in the garden.
  EXPECT_TRUE(s.stage().mouseEnabled) << "back in the garden the stage is as it was";
  EXPECT_TRUE(s.stage().mouseChildren);
}

}   // namespace
