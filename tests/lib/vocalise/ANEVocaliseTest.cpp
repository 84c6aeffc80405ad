/*
 * Checks that the voice extension is one shared object, made on the first call to instance(), and
 * that its methods can be called with fixed answers coming back. A log observer shows the moment
 * of creation, and constructing the class directly must throw.
 */
#include "lib/vocalise/ANEVocalise.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"

namespace {

TEST(ANEVocaliseTest, OnlyInstanceMakesItAndItAnswersThePlaceholderValues) {
  rt::Runtime runtime;
  std::vector<std::string> lines;
  // Must be in place before the first instance() call, or the creation line is missed. It is taken
  // off again right after, since it refers to the local list.
  rt::setLogObserver([&](const std::string& line) { lines.push_back(line); });
  ANEVocalise& voice = ANEVocalise::instance();
  rt::setLogObserver(nullptr);
  EXPECT_EQ(&voice, &ANEVocalise::instance());
  // With isAndroid true nothing else in the app touches the extension, so it is made here.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Extension Context Created Constructor"), std::string::npos);

  try {
    ANEVocalise direct;
    FAIL() << "a direct construction must fail";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "ERROR CONTEXT NOT INITIALIZED!!");
  }

  // These calls have no result to compare; the test needs them only to return without throwing.
  voice.init();
  voice.initialiseAudioSession();
  voice.unMuteMicrophone();
  voice.beginLiveRecord();
  voice.beginSoundboardRecord();
  voice.endSoundboardRecord();
  voice.playSoundboardFile();
  voice.askForMicrophonePermission();
  EXPECT_FALSE(voice.isPlaying());
  EXPECT_FALSE(voice.isRecording());
  EXPECT_FALSE(voice.isSoundboardAvailable());
  EXPECT_EQ(voice.getSoundboardDuration(), -1.0);
  EXPECT_TRUE(voice.isMicrophoneAvailable());
}

}   // namespace
