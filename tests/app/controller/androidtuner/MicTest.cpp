#include "app/controller/androidtuner/Mic.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/core/Runtime.hpp"

namespace {

// A Mic whose activity level the test sets, with one detection step per frame, as the engine
// gives it while live listening is on.
class MicTest : public ::testing::Test {
 protected:
  MicTest() {
    mic.isMuted = false;
    mic.liveRecordBegin.add([this] { begins.push_back(runtime.now()); });
    mic.liveRecordStop.add([this] {
      stops.push_back(runtime.now());
      stoppedWithSamples = mic.liveData.size();
    });
    runtime.addFrameListener([this] {
      if (feedBlocks) deliverSamples();
      mic.detectLiveRecord();
    });
  }

  // Hands the Mic the samples captured since the last block, as the platform does between frames.
  void deliverSamples() {
    const uint64_t due = runtime.now64() * 441 / 10;
    if (due > delivered) mic.onSampleBlock(std::vector<float>(due - delivered, 0.3f));
    delivered = due;
  }

  // Runs frames at `value` until the clock reaches `untilMs`.
  void levelUntil(double value, uint64_t untilMs) {
    level = value;
    runtime.runUntil(untilMs);
  }

  uint32_t recordedMs() const { return stops.at(0) - begins.at(0); }

  rt::Runtime runtime;
  double level = 0;
  Mic mic{[this] { return level; }};
  std::vector<uint32_t> begins, stops;
  size_t stoppedWithSamples = 0;
  bool feedBlocks = false;
  uint64_t delivered = 0;
};

TEST_F(MicTest, OneLoudFrameRecordsAWindowAndTwentySixQuietFrames) {
  levelUntil(0, 500);
  level = 60;
  runtime.advanceFrames(1);
  level = 0;
  ASSERT_EQ(begins.size(), 1u);
  EXPECT_TRUE(mic.isRecording);
  runtime.advance(5000);
  ASSERT_EQ(stops.size(), 1u);
  // 1000 ms plus 26 frames of 16.7 ms: about 1.43 s.
  EXPECT_GE(recordedMs(), 1430u);
  EXPECT_LE(recordedMs(), 1440u);
  EXPECT_FALSE(mic.isRecording);
  EXPECT_TRUE(mic.isMuted) << "every stop mutes the microphone";
  EXPECT_EQ(mic.startTime, 0);
}

TEST_F(MicTest, SpeechOfTwoAndAHalfSecondsStopsAtAboutThreePointFourSeven) {
  levelUntil(0, 200);
  levelUntil(50, 200 + 2500);
  levelUntil(0, 10000);
  ASSERT_EQ(begins.size(), 1u);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_GE(recordedMs(), 3450u);
  EXPECT_LE(recordedMs(), 3490u);
}

TEST_F(MicTest, ContinuousSpeechStopsAtTheTenSecondLimit) {
  // With sample blocks coming in, the first block past 10 s ends the recording.
  feedBlocks = true;
  levelUntil(80, 30000);
  ASSERT_EQ(begins.size(), 1u);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_GT(recordedMs(), 10000u);
  EXPECT_LE(recordedMs(), 10000u + 17);
  EXPECT_GT(stoppedWithSamples, 441000u);
  EXPECT_LE(stoppedWithSamples, 441000u + 17 * 45);
}

TEST_F(MicTest, WithoutBlocksTheLimitEndsTheRecordingAtTheFirstTestOutsideAWindow) {
  levelUntil(80, 30000);
  ASSERT_EQ(stops.size(), 1u);
  // Loud tests reopen the window about every 1017 ms; the first test after 10 s stops it.
  EXPECT_GT(recordedMs(), 10000u);
  EXPECT_LE(recordedMs(), 11020u);
}

TEST_F(MicTest, TheFirstBlockPastTheLimitStopsTheRecordingWithItsSamples) {
  mic.isMuted = true;   // detection plays no part
  mic.recordStart(false);
  const std::vector<float> block(441, 0.25f);
  for (uint32_t t = 10; t <= 10000; t += 10) {
    runtime.runUntil(t);
    mic.onSampleBlock(block);
  }
  EXPECT_TRUE(mic.isRecording) << "10000 ms is not yet more than the limit";
  runtime.runUntil(10001);
  mic.onSampleBlock(block);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stoppedWithSamples, 1001u * 441) << "the crossing block is kept";
  mic.onSampleBlock(block);
  EXPECT_EQ(mic.liveData.size(), 1001u * 441) << "no samples are taken after a stop";
}

TEST_F(MicTest, MiddleLevelsKeepARecordingGoingButStartNone) {
  struct Case {
    double value;
    bool starts;
    bool keepsGoing;
  };
  const Case cases[] = {{10, false, false}, {11, false, true}, {25, false, true}, {26, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    begins.clear();
    stops.clear();
    mic.isMuted = false;
    const uint64_t t0 = runtime.now64();
    levelUntil(c.value, t0 + 3000);
    EXPECT_EQ(!begins.empty(), c.starts);
    if (mic.isRecording) mic.recordStop();

    // A recording started by one loud frame, then this level for 4 s.
    stops.clear();
    mic.isMuted = false;
    level = 60;
    runtime.advanceFrames(1);
    ASSERT_TRUE(mic.isRecording);
    levelUntil(c.value, runtime.now64() + 4000);
    EXPECT_EQ(mic.isRecording, c.keepsGoing);
    levelUntil(0, runtime.now64() + 2000);
    EXPECT_FALSE(mic.isRecording);
  }
}

TEST_F(MicTest, MutedDetectionDoesNothingAtAll) {
  mic.isMuted = true;
  levelUntil(90, 3000);
  EXPECT_TRUE(begins.empty()) << "a live start needs an unmuted microphone";
  mic.recordStart(true);
  EXPECT_FALSE(mic.isRecording);

  // A recording running when the microphone is muted is not ended by silence, only by the limit.
  mic.isMuted = false;
  level = 90;
  runtime.advanceFrames(1);
  ASSERT_TRUE(mic.isRecording);
  mic.isMuted = true;
  levelUntil(0, runtime.now64() + 9000);
  EXPECT_TRUE(mic.isRecording);
  mic.onSampleBlock(std::vector<float>(441, 0.1f));
  runtime.advance(1100);
  mic.onSampleBlock(std::vector<float>(441, 0.1f));
  EXPECT_FALSE(mic.isRecording);
  EXPECT_EQ(stops.size(), 1u);
}

TEST_F(MicTest, SoundboardStartsRecordWhetherMutedOrNotAndStartAfresh) {
  mic.isMuted = true;
  mic.recordStart(false);
  ASSERT_TRUE(mic.isRecording);
  mic.onSampleBlock(std::vector<float>(100, 0.5f));
  runtime.advance(3000);
  mic.recordStart(false);   // while one runs: the data goes and the start time is taken anew
  EXPECT_TRUE(mic.liveData.empty());
  EXPECT_EQ(mic.startTime, 3000);
  mic.onSampleBlock(std::vector<float>(7, 0.5f));
  mic.recordStop();
  EXPECT_TRUE(begins.empty()) << "liveRecordBegin is for detected recordings only";
  EXPECT_EQ(stops.size(), 1u);
  EXPECT_EQ(stoppedWithSamples, 7u);
  mic.recordStop();   // none running: nothing happens
  EXPECT_EQ(stops.size(), 1u);
}

TEST_F(MicTest, DetectionDiscardsTheOldRecordingBeforeANewOne) {
  mic.recordStart(false);
  mic.onSampleBlock(std::vector<float>(300, 0.5f));
  mic.recordStop();
  mic.isMuted = false;
  level = 70;
  runtime.advanceFrames(1);
  ASSERT_TRUE(mic.isRecording);
  EXPECT_TRUE(mic.liveData.empty());
  mic.onSampleBlock(std::vector<float>(5, 0.5f));
  mic.deleteRecordData();
  EXPECT_TRUE(mic.liveData.empty());
  EXPECT_TRUE(mic.isRecording) << "discarding the data does not stop the recording";
}

// Detection keeps running while the soundboard records when listening was not turned off first
// (a screen opened without the HUD): a pause in the child's words must not end that recording.
TEST_F(MicTest, DetectionNeverEndsASoundboardRecordingOnlyItsLimitDoes) {
  feedBlocks = true;
  mic.recordStart(false);
  ASSERT_FALSE(mic.recordingIsLive);
  level = 0;
  runtime.advance(9000);
  EXPECT_TRUE(mic.isRecording) << "silence for 9 s";
  level = 80;
  runtime.advance(900);
  EXPECT_TRUE(begins.empty()) << "loud speech starts no live recording over it";
  runtime.advance(200);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_NEAR(stops[0], 10000, 20);
}

TEST_F(MicTest, DiscardEndsARecordingWithoutAStopAndKeepsNothing) {
  level = 60;
  runtime.advanceFrames(1);
  ASSERT_TRUE(mic.isRecording);
  ASSERT_TRUE(mic.recordingIsLive);
  mic.onSampleBlock(std::vector<float>(500, 0.5f));
  mic.recordDiscard();
  EXPECT_FALSE(mic.isRecording);
  EXPECT_TRUE(mic.liveData.empty());
  EXPECT_TRUE(stops.empty()) << "nothing is handed on to be converted";
  mic.onSampleBlock(std::vector<float>(500, 0.5f));
  EXPECT_TRUE(mic.liveData.empty()) << "later blocks are not collected";
}

TEST(MicWithoutMicrophoneTest, NothingIsEverRecorded) {
  rt::Runtime runtime;   // no microphone source attached
  Mic mic;
  int stops = 0;
  mic.liveRecordStop.add([&] { ++stops; });
  mic.isMuted = false;
  EXPECT_FALSE(mic.hasMicrophone());
  mic.recordStart(false);
  mic.recordStart(true);
  mic.detectLiveRecord();
  mic.onSampleBlock(std::vector<float>(64, 0.5f));
  mic.recordStop();
  EXPECT_FALSE(mic.isRecording);
  EXPECT_TRUE(mic.liveData.empty());
  EXPECT_EQ(stops, 0);
  EXPECT_EQ(mic.recordLevel(), 0);
}

}   // namespace
