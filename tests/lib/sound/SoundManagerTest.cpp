/*
 * Plays short and long clips through the sound manager on a runtime whose clock is moved by hand,
 * so ends, repeats and fades fall at known milliseconds. Sounds are registered under string keys
 * with loosely typed options, then started, changed and stopped through static calls. Results are
 * read from the gains of the live channels, the stored settings, callback counters and a log of
 * sound operations. The fixture gives each test its own runtime.
 */
#include "lib/sound/SoundManager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/audio/AudioEngine.hpp"
#include "runtime/core/Runtime.hpp"

namespace {

// A runtime with a 100 ms clip registered under a few keys.
class SoundManagerTest : public ::testing::Test {
 protected:
  rt::Runtime runtime;
  // 2 x 4410 values make 4410 stereo frames, which last 100 ms at 44100 frames a second.
  rt::ClipRef clip = rt::AudioClip::fromFrames(std::vector<float>(2 * 4410, 0.25f), "tone");
  std::vector<std::string> log;

  void SetUp() override {
    runtime.audio().setSoundLog([this](uint32_t, rt::SoundOp op, std::string_view key) {
      // An operation that is neither Play nor Stop is logged as "update".
      const char* name = op == rt::SoundOp::Play ? "play" : op == rt::SoundOp::Stop ? "stop"
                                                                                    : "update";
      log.push_back(std::string(name) + " " + std::string(key));
    });
  }
  std::vector<float> gains(const std::string& key) { return SoundManager::liveChannelGains(key); }
  // n is captured by reference, so the variable must stay in scope for as long as the sound may
  // still call back.
  static SoundMethod counter(int& n) {
    return SoundMethod([&n](const SoundList*) { ++n; });
  }
};

TEST_F(SoundManagerTest, RegistrationKeepsTheFirstAndKeysAreIndependent) {
  SoundManager::addSound(clip, "a", soundOptions({{"volume", 0.5}}));
  // The key is taken, so this call is ignored as a whole: neither the null clip nor the volume of
  // 0.9 replaces what the first call stored.
  SoundManager::addSound(nullptr, "a", soundOptions({{"volume", 0.9}}));
  SoundManager::addSound(clip, "b");
  EXPECT_DOUBLE_EQ(SoundManager::getSoundVars("a")->volume, 0.5);
  EXPECT_EQ(SoundManager::getSound("a"), clip);

  SoundManager::play("a");
  EXPECT_TRUE(SoundManager::isSoundPlaying("a"));
  EXPECT_FALSE(SoundManager::isSoundPlaying("b"));
  SoundManager::play("b");
  SoundManager::stop("b");
  EXPECT_TRUE(SoundManager::isSoundPlaying("a"));
  // The gain is the volume setting alone; the clip's sample level of 0.25 plays no part in it.
  EXPECT_EQ(gains("a"), std::vector<float>({0.5f}));
}

// For a key that was never registered, commands have no effect, queries answer false, null or 0,
// and no voice is taken.
TEST_F(SoundManagerTest, UnknownKeysDoNothing) {
  SoundManager::play("nope");
  SoundManager::stop("nope");
  SoundManager::pause("nope");
  SoundManager::resume("nope");
  EXPECT_FALSE(SoundManager::isSoundPlaying("nope"));
  EXPECT_EQ(SoundManager::getSound("nope"), nullptr);
  EXPECT_EQ(SoundManager::getSoundVars("nope"), nullptr);
  EXPECT_DOUBLE_EQ(SoundManager::getPosition("nope"), 0);
  EXPECT_EQ(runtime.audio().busyClipVoices(), 0);
}

TEST_F(SoundManagerTest, AFailedRegistrationCallsOnErrorAndStaysSilent) {
  int errors = 0;
  // There are two ways to fail, a null clip and an option of the wrong kind. Both report through
  // onError while addSound is running, and both leave the key registered, so a later play finds
  // the key but starts nothing.
  SoundManager::addSound(nullptr, "broken", soundOptions({{"onError", counter(errors)}}));
  SoundManager::addSound(clip, "typo", soundOptions({{"volume", "x"}, {"onError", counter(errors)}}));
  EXPECT_EQ(errors, 2);
  EXPECT_TRUE(SoundManager::isRegistered("broken"));
  EXPECT_TRUE(SoundManager::isRegistered("typo"));
  SoundManager::play("broken");
  SoundManager::play("typo");
  EXPECT_EQ(runtime.audio().busyClipVoices(), 0);
}

TEST_F(SoundManagerTest, ATypeFaultInPlayStartsNothing) {
  SoundManager::addSound(clip, "a");
  // In play a wrong kind is thrown to the caller, unlike in addSound, which turns it into an
  // onError call. The options have to be checked before a voice is taken, or the throw would leave
  // a channel running.
  EXPECT_THROW(SoundManager::play("a", soundOptions({{"onStop", "x"}})), SoundTypeError);
  EXPECT_FALSE(SoundManager::isSoundPlaying("a"));
  EXPECT_EQ(runtime.audio().busyClipVoices(), 0);
}

TEST_F(SoundManagerTest, OverlappingPlaysAndTheFirstEndClearsThePlayingFlag) {
  SoundManager::addSound(clip, "a");
  SoundManager::play("a");
  runtime.advance(50);
  SoundManager::play("a");
  EXPECT_EQ(gains("a").size(), 2u);
  // The first channel runs from 0 to 100 ms and the second from 50 to 150 ms, so at 110 ms one is
  // left. The playing flag belongs to the key and not to a channel, so it can be false while gains
  // still lists a channel.
  runtime.advance(60);   // the first channel has ended; the second still plays
  EXPECT_FALSE(SoundManager::isSoundPlaying("a"));
  EXPECT_EQ(gains("a").size(), 1u);
}

TEST_F(SoundManagerTest, RepeatsCallOnLoopAndOnCompleteOnce) {
  int loops = 0, completes = 0;
  // loop counts the repeats after the first pass: 2 gives three passes, ending at 300 ms. At 250
  // ms the third is still running, and at 350 ms all are over.
  SoundManager::addSound(clip, "a", soundOptions({{"loop", 2}, {"onLoop", counter(loops)}, {"onComplete", counter(completes)}}));
  SoundManager::play("a");
  runtime.advance(250);
  EXPECT_TRUE(SoundManager::isSoundPlaying("a"));
  runtime.advance(100);   // three passes of 100 ms
  EXPECT_EQ(loops, 2);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(SoundManager::isSoundPlaying("a"));
}

TEST_F(SoundManagerTest, GlobalMuteSilencesNewPlaysRepeatsAndLeavesOldChannelsSilent) {
  SoundManager::addSound(clip, "a", soundOptions({{"volume", 0.8}, {"looping", true}}));
  SoundManager::mute(true);
  SoundManager::play("a");
  EXPECT_EQ(gains("a"), std::vector<float>({0.0f}));
  runtime.advance(150);   // a repeat has started, muted too
  EXPECT_EQ(gains("a"), std::vector<float>({0.0f}));
  SoundManager::play("a");   // a second, overlapping channel
  SoundManager::mute(false);
  // Unmuting restores the volume only on the channel started last. The earlier one keeps its gain
  // of 0 although it is still looping.
  EXPECT_EQ(gains("a"), std::vector<float>({0.0f, 0.8f}));   // only the current channel comes back
  // A sound registered while muted starts muted.
  SoundManager::mute(true);
  SoundManager::addSound(clip, "late");
  EXPECT_TRUE(SoundManager::getSoundVars("late")->muteAll);
  // The library's own updates are not logged.
  EXPECT_EQ(log, std::vector<std::string>({"play a", "play a"}));
}

TEST_F(SoundManagerTest, AnUpdatedVolumeStaysForLaterPlays) {
  SoundManager::addSound(clip, "a");
  SoundManager::play("a");
  // update changes the live channel and also the stored volume. The clip has ended by 150 ms, so
  // the silent second play can only come from the stored value.
  SoundManager::update("a", soundOptions({{"volume", 0}}));
  EXPECT_EQ(gains("a"), std::vector<float>({0.0f}));
  runtime.advance(150);
  SoundManager::play("a");
  EXPECT_EQ(gains("a"), std::vector<float>({0.0f}));
  EXPECT_EQ(log, std::vector<std::string>({"play a", "update a", "play a"}));
}

TEST_F(SoundManagerTest, StopAllChannelsOrOnlyTheCurrentOne) {
  int stops = 0;
  SoundManager::addSound(clip, "all", soundOptions({{"onStop", counter(stops)}}));
  // With stopAll set to false, stop ends one channel, so one of the two overlapping plays
  // survives.
  SoundManager::addSound(clip, "one", soundOptions({{"stopAll", false}}));
  for (const char* k : {"all", "one"}) {
    SoundManager::play(k);
    SoundManager::play(k);
    SoundManager::stop(k);
  }
  EXPECT_TRUE(gains("all").empty());
  EXPECT_EQ(gains("one").size(), 1u);
  // Stopping "all" ended two channels but called onStop once: the callback belongs to the stop
  // call and not to each channel.
  EXPECT_EQ(stops, 1);
}

TEST_F(SoundManagerTest, GroupsReachOnlyTheirMembers) {
  SoundManager::addSound(clip, "m1", soundOptions({{"group", "music"}}));
  SoundManager::addSound(clip, "m2", soundOptions({{"group", "music"}}));
  SoundManager::addSound(clip, "fx");
  SoundManager::playGroup("music");
  EXPECT_TRUE(SoundManager::isSoundPlaying("m1"));
  EXPECT_TRUE(SoundManager::isSoundPlaying("m2"));
  EXPECT_FALSE(SoundManager::isSoundPlaying("fx"));
  SoundManager::play("fx");
  SoundManager::stopGroup();   // the default group "" holds the sounds registered without one
  EXPECT_FALSE(SoundManager::isSoundPlaying("fx"));
  EXPECT_TRUE(SoundManager::isSoundPlaying("m1"));
  SoundManager::updateGroup("music", soundOptions({{"volume", 0.5}}));
  EXPECT_EQ(gains("m2"), std::vector<float>({0.5f}));
}

// A long clip for fades, so channels outlive the fade.
class SoundFadeTest : public SoundManagerTest {
 protected:
  // 2 x 44100 x 5 values are five seconds of stereo sound.
  rt::ClipRef longClip = rt::AudioClip::fromFrames(std::vector<float>(2 * 44100 * 5, 0.1f), "long");
};

TEST_F(SoundFadeTest, AFadeFollowsTheClockAndEndsWithItsCallback) {
  int done = 0;
  SoundManager::addSound(longClip, "a");
  // The fade is a record nested in the play options. Its duration is in seconds, while
  // runtime.advance takes milliseconds, so after 500 ms the gain is halfway from 1 to 0.
  SoundManager::play("a", soundOptions({{"fade", soundRecord({{"from", 1}, {"to", 0}, {"duration", 1}, {"onComplete", counter(done)}})}}));
  EXPECT_EQ(gains("a"), std::vector<float>({1.0f}));
  runtime.advance(500);
  EXPECT_NEAR(gains("a")[0], 0.5f, 1e-4);
  runtime.advance(500);   // elapsed == duration: the last interpolated tick
  // A tick at exactly 1000 ms still interpolates. Completion needs a tick with more elapsed time
  // than the duration, so the callback comes only after the next advance.
  EXPECT_EQ(done, 0);
  runtime.advance(100);
  EXPECT_EQ(done, 1);
  EXPECT_FLOAT_EQ(gains("a")[0], 0.0f);
  EXPECT_FALSE(SoundManager::isFading("a"));
  // The end value of the fade is also written to the stored volume, so it outlasts the fade.
  EXPECT_DOUBLE_EQ(SoundManager::getSoundVars("a")->volume, 0);
}

TEST_F(SoundFadeTest, AFadeWithoutFromStartsAtTheGainOfItsFirstTick) {
  SoundManager::addSound(longClip, "a", soundOptions({{"volume", 0.6}}));
  // The test keeps its own handle to the record because the manager fills in missing fields in
  // that same record.
  SoundRecordRef fade = soundRecord({{"to", 0}, {"duration", 2}});
  SoundManager::play("a", soundOptions({{"fade", fade}}));
  runtime.advance(100);
  EXPECT_DOUBLE_EQ(fade->at("from").number(), 0.6);   // filled in from the channel, then kept
  EXPECT_DOUBLE_EQ(fade->at("panFrom").number(), 0);
}

TEST_F(SoundFadeTest, NoDurationMeansNoFadeAndFromAppliesAtOnce) {
  SoundManager::addSound(longClip, "a");
  // Without a duration "from" becomes the gain at once and "to" is not approached: 300 ms later
  // the gain is still 0.3.
  SoundManager::play("a", soundOptions({{"fade", soundRecord({{"from", 0.3}, {"to", 1}})}}));
  EXPECT_FALSE(SoundManager::isFading("a"));
  EXPECT_EQ(gains("a"), std::vector<float>({0.3f}));
  runtime.advance(300);
  EXPECT_EQ(gains("a"), std::vector<float>({0.3f}));
}

TEST_F(SoundFadeTest, ItsOwnMuteTurnsTheTargetToSilenceAndStopEndsTheFade) {
  int done = 0;
  SoundRecordRef fade = soundRecord({{"from", 1}, {"to", 1}, {"duration", 1}, {"onComplete", counter(done)}});
  SoundManager::addSound(longClip, "a", soundOptions({{"mute", true}}));
  SoundManager::play("a", soundOptions({{"fade", fade}}));
  // The sound's own mute rewrites the fade's target from 1 to 0 as soon as play is called, and the
  // caller's record shows it.
  EXPECT_DOUBLE_EQ(fade->at("to").number(), 0);
  runtime.advance(300);
  SoundManager::stop("a");
  EXPECT_FALSE(SoundManager::isFading("a"));
  // This runs well past the fade's one second. done stays 0 because stop drops the fade without
  // calling its onComplete.
  runtime.advance(2000);
  EXPECT_EQ(done, 0);
}

TEST_F(SoundFadeTest, CrossFadeStopsTheOutgoingSoundAndRaisesTheOther) {
  int done = 0;
  SoundManager::addSound(longClip, "out");
  SoundManager::addSound(longClip, "in");
  SoundManager::play("out");
  // "in" begins at gain 0 and rises to 0.8 within one second. Advancing 1200 ms leaves room for
  // the tick after the full duration, on which a fade completes.
  SoundManager::crossFade("out", "in", 1, 0.8, counter(done));
  EXPECT_EQ(gains("in"), std::vector<float>({0.0f}));
  runtime.advance(1200);
  EXPECT_FALSE(SoundManager::isSoundPlaying("out"));
  EXPECT_TRUE(SoundManager::isSoundPlaying("in"));
  EXPECT_NEAR(gains("in")[0], 0.8f, 1e-5);
  EXPECT_EQ(done, 1);
}

TEST_F(SoundFadeTest, PauseAndResumePickUpWhereTheSoundWas) {
  SoundManager::addSound(longClip, "a");
  SoundManager::play("a");
  runtime.advance(1500);
  SoundManager::pause("a");
  EXPECT_FALSE(SoundManager::isSoundPlaying("a"));
  const double paused = SoundManager::getSoundVars("a")->pauseTime;
  EXPECT_NEAR(paused, 1.5, 0.05);
  // Time spent paused must not count: right after resume the position is still about 1.5 s, not
  // 2.5 s.
  runtime.advance(1000);
  SoundManager::resume("a");
  EXPECT_NEAR(SoundManager::getPosition("a"), paused, 0.05);
  EXPECT_DOUBLE_EQ(SoundManager::getSoundVars("a")->startTime, 0);   // a later play starts at 0 again
}

TEST_F(SoundManagerTest, PositionOfASoundThatNeverPlayedIsZero) {
  SoundManager::addSound(clip, "a");
  // The key is registered here, so this differs from the unknown key above: there are settings but
  // there has been no channel to read a position from.
  EXPECT_DOUBLE_EQ(SoundManager::getPosition("a"), 0);
  EXPECT_FALSE(SoundManager::version().empty());
}

}   // namespace
