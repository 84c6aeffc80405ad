/*
 * Pins down how loosely typed options become sound settings, both when the settings are built and
 * when more options are merged in later. A value of the wrong kind throws SoundTypeError with an
 * exact message, except that onComplete and onLoop ignore values that are no function at all. A
 * merge changes only the keys it is given and works through them in a fixed order. The fade record
 * is shared with the caller and not copied, so changes made to it are visible on both sides.
 */
#include "lib/sound/SoundVars.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Builds the bound kind of callback, which the settings tell apart from a plain SoundFunction.
SoundMethod method() {
  return SoundMethod([](const SoundList*) {});
}

TEST(SoundVarsTest, DefaultsWhenBuiltFromNothing) {
  SoundVars v(nullptr);
  EXPECT_TRUE(v.loopFromStart);
  EXPECT_FALSE(v.muteAll);
  EXPECT_EQ(v.loop, 0u);
  EXPECT_DOUBLE_EQ(v.volume, 1);
  EXPECT_DOUBLE_EQ(v.panning, 0);
  EXPECT_DOUBLE_EQ(v.startTime, 0);
  EXPECT_TRUE(v.stopAll);
  EXPECT_FALSE(v.mute);
  EXPECT_FALSE(v.overwrite);
  EXPECT_EQ(v.group, "");
  EXPECT_EQ(v.fade, nullptr);
  EXPECT_FALSE(v.onComplete);
}

TEST(SoundVarsTest, LoopAndLoopingGiveTheRepeatCount) {
  struct Case {
    const char* name;
    SoundOptions options;
    uint32_t loop;
  };
  // The count is an unsigned 32-bit number, so -1 wraps to 4294967295 and 2.7 is cut to 2. looping
  // true overrides a given loop, while looping false leaves a loop of 3 as it is.
  const Case cases[] = {
      {"negative wraps", soundOptions({{"loop", -1}}), 4294967295u},
      {"fraction dropped", soundOptions({{"loop", 2.7}}), 2u},
      {"looping true", soundOptions({{"looping", true}}), SoundVars::LOOP_FOREVER},
      {"looping true beats loop", soundOptions({{"loop", 3}, {"looping", true}}), SoundVars::LOOP_FOREVER},
      {"looping false keeps loop", soundOptions({{"loop", 3}, {"looping", false}}), 3u},
      {"looping false alone", soundOptions({{"looping", false}}), 0u},
      {"null counts as missing", soundOptions({{"loop", nullptr}}), 0u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SoundVars(c.options).loop, c.loop) << c.name;
  }
}

TEST(SoundVarsTest, MergeLeavesMissingKeysAndNeverLoopsBackToZero) {
  SoundVars v(soundOptions({{"looping", true}, {"volume", 0.3}, {"group", "music"}}));
  v.merge(soundOptions({{"panning", -1}}));
  EXPECT_EQ(v.loop, SoundVars::LOOP_FOREVER);
  EXPECT_DOUBLE_EQ(v.volume, 0.3);
  EXPECT_DOUBLE_EQ(v.panning, -1);
  EXPECT_EQ(v.group, "music");
  v.merge(nullptr);
  EXPECT_DOUBLE_EQ(v.volume, 0.3);
  // Here looping false does change the count: the endless loop held from construction goes to 0.
  v.merge(soundOptions({{"looping", false}}));
  EXPECT_EQ(v.loop, 0u);
}

TEST(SoundVarsTest, TypeFaultsNameTheKeyAndBothKinds) {
  struct Case {
    SoundOptions options;
    const char* message;
  };
  // The messages are compared character by character, spelling included. A fault inside the fade
  // record is reported with its path, as in fade.duration. onComplete appears here with a plain
  // function, which is a fault, although text or a number in its place is ignored.
  const Case cases[] = {
      {soundOptions({{"volume", "loud"}}), "[SoundManager] volume is not of type [number] instead recieved [text]"},
      {soundOptions({{"looping", 1}}), "[SoundManager] looping is not of type [Boolean] instead recieved [number]"},
      {soundOptions({{"group", true}}), "[SoundManager] group is not of type [text] instead recieved [Boolean]"},
      {soundOptions({{"onStop", "stop"}}), "[SoundManager] onStop is not of type [bound method] instead recieved [text]"},
      {soundOptions({{"onInit", SoundFunction([](const SoundList*) {})}}),
       "[SoundManager] onInit is not of type [bound method] instead recieved [function]"},
      {soundOptions({{"onComplete", SoundFunction([](const SoundList*) {})}}),
       "[SoundManager] onComplete is not of type [bound method] instead recieved [function]"},
      {soundOptions({{"onStopParams", soundRecord()}}),
       "[SoundManager] onStopParams is not of type [list] instead recieved [record]"},
      {soundOptions({{"fade", 3}}), "[SoundManager] fade is not of type [record] instead recieved [number]"},
      {soundOptions({{"fade", soundRecord({{"duration", "long"}})}}),
       "[SoundManager] fade.duration is not of type [number] instead recieved [text]"},
      {soundOptions({{"fade", soundRecord({{"to", SoundTypedObject{"Point"}}})}}),
       "[SoundManager] fade.to is not of type [number] instead recieved [object Point]"},
  };
  for (const Case& c : cases) {
    try {
      SoundVars v(c.options);
      // Reached only if the constructor did not throw. ADD_FAILURE records the failure without
      // leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "no fault for " << c.message;
    } catch (const SoundTypeError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(SoundVarsTest, LenientCallbacksIgnoreValuesThatAreNoFunction) {
  SoundVars v(soundOptions({{"onComplete", "done"}, {"onLoop", 4}}));
  EXPECT_FALSE(v.onComplete);
  EXPECT_FALSE(v.onLoop);
  v.merge(soundOptions({{"onLoop", method()}, {"onComplete", method()}}));
  EXPECT_TRUE(v.onLoop);
  // A value that is no function does not clear the callback either: the one merged in before
  // stays.
  v.merge(soundOptions({{"onComplete", "ignored"}}));
  EXPECT_TRUE(v.onComplete);
  v.merge(soundOptions({{"onLoop", nullptr}}));   // null clears the loop callback
  EXPECT_FALSE(v.onLoop);
}

TEST(SoundVarsTest, AFaultInAMergeKeepsTheKeysHandledBeforeIt) {
  SoundVars v;
  // The merge handles "volume" before "onStop" and "group" after it.
  EXPECT_THROW(v.merge(soundOptions({{"volume", 0.4}, {"onStop", 7}, {"group", "g"}})), SoundTypeError);
  // A merge that throws is not rolled back. volume was already stored, onStop threw, and group was
  // never reached, so it keeps its default.
  EXPECT_DOUBLE_EQ(v.volume, 0.4);
  EXPECT_EQ(v.group, "");
}

TEST(SoundVarsTest, TheFadeRecordIsHeldAndNormalised) {
  SoundRecordRef fade = soundRecord({{"from", 1}, {"to", nullptr}, {"panTo", 1}});
  SoundVars v(soundOptions({{"fade", fade}}));
  EXPECT_EQ(v.fade, fade);   // the very record
  // The record was given no duration. The 0 was written into the caller's own record, which is why
  // it can be read through fade.
  EXPECT_DOUBLE_EQ(fade->at("duration").number(), 0);
  EXPECT_EQ(fade->count("to"), 0u);             // a null "to" is removed
  v.merge(soundOptions({{"fade", nullptr}}));   // null keeps the held fade in a merge
  EXPECT_EQ(v.fade, fade);
}

}   // namespace
