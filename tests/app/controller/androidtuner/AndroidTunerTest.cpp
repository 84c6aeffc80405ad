#include "app/controller/androidtuner/AndroidTuner.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/model/datastore/LocalStorage.hpp"
#include "lib/timing/TimeOut.hpp"
#include "runtime/audio/AudioEngine.hpp"
#include "runtime/audio/Microphone.hpp"
#include "runtime/core/Runtime.hpp"

namespace {

// A microphone that hears a 220 Hz tone at whatever activity level the test sets, in virtual time.
class ToneSource : public rt::MicSource {
 public:
  bool start() override { return true; }
  void stop() override {}
  size_t read(float* out, size_t max, uint64_t nowMs) override {
    const uint64_t due = rt::AudioEngine::framesAt(nowMs);
    size_t n = 0;
    while (n < max && _delivered < due) {
      const double t = static_cast<double>(_delivered) / 44100.0;
      out[n++] = static_cast<float>(_amplitude * std::sin(2 * std::numbers::pi * 220.0 * t));
      ++_delivered;
    }
    return n;
  }
  void setLevel(int level) { _amplitude = level <= 0 ? 0.0 : rt::Microphone::rmsForLevel(level) * std::sqrt(2.0); }

 private:
  double _amplitude = 0;
  uint64_t _delivered = 0;
};

class AndroidTunerTest : public ::testing::Test {
 protected:
  AndroidTunerTest() {
    storage = std::filesystem::temp_directory_path() /
              ("gadgel-voice-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(storage);
    std::filesystem::create_directories(storage);
    runtime.setStorageDir(storage);
    auto source = std::make_unique<ToneSource>();
    tone = source.get();
    runtime.microphone().attachSource(std::move(source));
    runtime.audio().setSink([this](const float* frames, size_t n) { heard.insert(heard.end(), frames, frames + 2 * n); });
    LocalStorage::getInstance().loadFile();
  }
  ~AndroidTunerTest() override { std::filesystem::remove_all(storage); }

  AndroidTuner& engine() { return AndroidTuner::getInstance(); }

  // The start-up and listening sequence of the app.
  void listen() {
    engine().init();
    engine().initialiseAudioSession();
    engine().beginLiveRecord();
    engine().unMuteMicrophone();
  }

  // The child speaks at `level` for `ms`, then is quiet.
  void speak(uint32_t ms, int level = 60) {
    tone->setLevel(level);
    runtime.advance(ms);
    tone->setLevel(0);
  }

  // Advances until `done` holds, at most `limitMs`; returns the clock then.
  template <typename F>
  uint32_t advanceUntil(F done, uint32_t limitMs) {
    const uint64_t end = runtime.now64() + limitMs;
    while (!done() && runtime.now64() < end) runtime.advance(1);
    return runtime.now();
  }

  SaveFile& save() { return LocalStorage::getInstance().saveFile; }

  std::filesystem::path storage;
  rt::Runtime runtime;
  ToneSource* tone = nullptr;
  std::vector<float> heard;   // everything the mixer played, stereo interleaved
};

TEST_F(AndroidTunerTest, InitWritesTheSettingsAndTheEngineStartsQuiet) {
  EXPECT_TRUE(engine().settings().empty());
  engine().init();
  engine().init();
  const TunerSettings& s = engine().settings();
  EXPECT_EQ(s.size(), 18u);
  EXPECT_EQ(std::get<double>(s.at("num_samples")), 2048);
  EXPECT_EQ(std::get<double>(s.at("sample_rate")), 44100);
  EXPECT_EQ(std::get<double>(s.at("pitchPull")), 0.1);
  EXPECT_EQ(std::get<double>(s.at("lfo_depth")), 0.1);
  EXPECT_EQ(std::get<double>(s.at("concert_a")), 440);
  EXPECT_EQ(std::get<std::string>(s.at("key")), "C");
  EXPECT_FALSE(engine().isLiveRecording());
  EXPECT_TRUE(engine().isMicMuted());
  EXPECT_FALSE(engine().isPlaying());
  EXPECT_FALSE(engine().isRecording());
  EXPECT_FALSE(engine().isSoundboardAvailable());
  EXPECT_EQ(engine().getSoundboardDuration(), -1);
}

TEST_F(AndroidTunerTest, OneLiveExchangeRecordsConvertsReplaysAndEndsAfterTheTail) {
  listen();
  runtime.advance(200);
  tone->setLevel(60);
  const uint32_t begun = advanceUntil([&] { return engine().isRecording(); }, 100);
  ASSERT_TRUE(engine().isRecording());
  EXPECT_GT(engine().micVolume(), 25);
  runtime.advance(1200);
  tone->setLevel(0);
  const uint32_t stopped = advanceUntil([&] { return !engine().isRecording(); }, 5000);
  ASSERT_FALSE(engine().isRecording());
  EXPECT_TRUE(engine().isPlaying());
  EXPECT_TRUE(engine().isMicMuted()) << "a finished recording mutes the microphone";
  EXPECT_TRUE(engine().isConverting());
  const size_t recorded = engine().mic().liveData.size();
  EXPECT_NEAR(static_cast<double>(recorded), (stopped - begun) * 44.1, 44.1 * 40);

  // The replay starts when the conversion completes: one tick per 4096 floats, plus one.
  const uint64_t blocks = Tuner::blocksFor(recorded);
  const uint32_t replayStart = advanceUntil([&] { return engine().isReplaying(); }, 5000);
  EXPECT_NEAR(replayStart - stopped, (blocks + 1) * Tuner::TICK_MS, 2.0);
  const size_t heardBefore = heard.size();

  // It lasts as long as the converted result, then 500 ms pass before isPlaying ends.
  const uint32_t replayEnd = advanceUntil([&] { return !engine().isReplaying(); }, 20000);
  EXPECT_NEAR(replayEnd - replayStart, blocks * 4096 / 44.1, 60.0);
  EXPECT_TRUE(engine().isPlaying());
  const uint32_t idle = advanceUntil([&] { return !engine().isPlaying(); }, 2000);
  EXPECT_NEAR(idle - replayEnd, AndroidTuner::PLAYBACK_TAIL, 2.0);

  // What was heard is the converted voice, the same on both sides.
  double energy = 0;
  for (size_t i = heardBefore; i + 1 < heard.size(); i += 2) {
    ASSERT_EQ(heard[i], heard[i + 1]);
    energy += static_cast<double>(heard[i]) * heard[i];
  }
  EXPECT_GT(energy, 1.0);
  EXPECT_TRUE(save().recordedSoundByteArray == std::nullopt) << "a live conversion is never stored";
}

TEST_F(AndroidTunerTest, ReplayBatchesCopyEachFloatToBothSidesAndEndShort) {
  // The stored recording is what a soundboard replay plays; its length decides the batches.
  struct Case {
    size_t floats;
    std::vector<size_t> batches;
  };
  const Case cases[] = {{0, {0}}, {5, {5}}, {2048, {2048, 0}}, {4096 + 7, {2048, 2048, 7}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.floats);
    std::vector<float> samples(c.floats);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i) / 8192.0f;
    save().setRecording(samples);
    engine().playSoundboardFile();
    EXPECT_TRUE(engine().isPlaying());
    std::vector<float> frames(2 * 4096);
    size_t at = 0;
    for (size_t expected : c.batches) {
      const size_t n = engine().fillReplayBatch(frames.data(), 4096);
      ASSERT_EQ(n, expected);
      for (size_t i = 0; i < n; ++i) {
        ASSERT_EQ(frames[2 * i], samples[at + i]);
        ASSERT_EQ(frames[2 * i + 1], samples[at + i]);
      }
      at += n;
    }
    engine().stopPlayback();
  }
}

TEST_F(AndroidTunerTest, BeginLiveRecordTwiceStillOneStepAndEndLiveRecordStopsDetection) {
  engine().init();
  engine().beginLiveRecord();
  engine().beginLiveRecord();
  engine().unMuteMicrophone();
  engine().endLiveRecord();
  tone->setLevel(80);
  runtime.advance(2000);
  EXPECT_FALSE(engine().isRecording()) << "no detection step may remain after endLiveRecord";
  EXPECT_FALSE(engine().isLiveRecording());
}

TEST_F(AndroidTunerTest, MutingDoesNotEndALiveRecordingOnlyItsTenSecondLimitDoes) {
  listen();
  speak(100);
  ASSERT_TRUE(engine().isRecording());
  engine().muteMicrophone();
  runtime.advance(9000);
  EXPECT_TRUE(engine().isRecording());
  advanceUntil([&] { return !engine().isRecording(); }, 2000);
  ASSERT_FALSE(engine().isRecording());
  EXPECT_TRUE(engine().isPlaying());
  EXPECT_FALSE(engine().isSoundboardConverting());
  advanceUntil([&] { return engine().isReplaying(); }, 3000);
  EXPECT_TRUE(engine().isReplaying()) << "listening is still on: the child hears the answer";
  EXPECT_FALSE(save().recordedSoundByteArray.has_value());
}

// Stray words when the HUD's soundboard or game button is tapped, or the app leaves the
// foreground: the recording under way is dropped, and whatever the soundboard holds stays.
TEST_F(AndroidTunerTest, EndingListeningDiscardsALiveRecordingAndKeepsTheStoredOne) {
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "a recording is stored" : "nothing stored");
    const std::vector<float> own(8192, 0.125f);
    if (stored) {
      save().setRecording(own);
    } else {
      save().recordedSoundByteArray.reset();
    }
    const auto before = save().recordedSoundByteArray;
    listen();
    speak(600);
    ASSERT_TRUE(engine().isRecording());
    engine().muteMicrophone();
    engine().endLiveRecord();
    EXPECT_FALSE(engine().isRecording()) << "the recording ends at once";
    EXPECT_FALSE(engine().mic().isRecording);
    EXPECT_TRUE(engine().mic().liveData.empty());
    runtime.advance(12000);
    EXPECT_FALSE(engine().isPlaying()) << "nothing is converted";
    EXPECT_FALSE(engine().isReplaying());
    EXPECT_EQ(save().recordedSoundByteArray, before);
  }
}

TEST_F(AndroidTunerTest, ALiveConversionFinishingAfterListeningEndedIsDropped) {
  listen();
  speak(3000);
  advanceUntil([&] { return engine().isConverting(); }, 3000);
  ASSERT_TRUE(engine().isConverting());
  ASSERT_FALSE(engine().isSoundboardConverting());
  engine().endLiveRecord();   // the HUD's soundboard button while the answer is being made
  advanceUntil([&] { return !engine().isConverting(); }, 3000);
  EXPECT_FALSE(engine().isPlaying());
  EXPECT_FALSE(engine().isReplaying()) << "no answer plays over the soundboard";
  EXPECT_FALSE(save().recordedSoundByteArray.has_value()) << "and the stray words are not kept";
  EXPECT_FALSE(engine().isSoundboardAvailable());
}

// The soundboard's record tap and stop.
class SoundboardTest : public AndroidTunerTest {
 protected:
  void record(uint32_t ms) {
    engine().initialiseAudioSession();
    engine().unMuteMicrophone();
    engine().beginSoundboardRecord();
    tone->setLevel(50);
    runtime.advance(ms);
    tone->setLevel(0);
    engine().muteMicrophone();
    engine().endSoundboardRecord();
  }
};

TEST_F(SoundboardTest, AConversionIsStoredOnlyWhenNoneIsStored) {
  engine().init();
  engine().beginLiveRecord();
  engine().endLiveRecord();   // the HUD's soundboard button
  record(1500);
  EXPECT_FALSE(engine().isRecording()) << "soundboard recordings never show as recording";
  EXPECT_TRUE(engine().isPlaying()) << "true while it is converted";
  advanceUntil([&] { return !engine().isPlaying(); }, 3000);
  ASSERT_TRUE(save().recordedSoundByteArray.has_value());
  const std::vector<uint8_t> first = *save().recordedSoundByteArray;
  // The 1500 ms from the press on, in whole blocks of floats.
  const size_t recorded = engine().mic().liveData.size();
  EXPECT_NEAR(static_cast<double>(recorded), 1500 * 44.1, 1100.0);
  EXPECT_EQ(engine().soundboardRecordedMs(), recorded * 1000 / 44100) << "the length kept";
  EXPECT_EQ(first.size(), Tuner::blocksFor(recorded) * 4096 * 4);
  EXPECT_TRUE(engine().isSoundboardAvailable());
  EXPECT_FALSE(engine().isReplaying()) << "a stored conversion is not played";

  // The file holds it too: a new run's engine finds it.
  record(3000);
  advanceUntil([&] { return !engine().isPlaying(); }, 3000);
  EXPECT_EQ(*save().recordedSoundByteArray, first) << "a second recording is dropped while one is stored";

  LocalStorage::getInstance().loadFile();
  ASSERT_TRUE(save().recordedSoundByteArray.has_value());
  EXPECT_EQ(*save().recordedSoundByteArray, first);
}

TEST_F(SoundboardTest, TheRecordingStartsAtTheTapMutedOrNot) {
  engine().init();
  engine().muteMicrophone();
  engine().beginSoundboardRecord();
  EXPECT_TRUE(engine().mic().isRecording) << "a word spoken at the tap is kept";
  EXPECT_FALSE(engine().isRecording());
  EXPECT_EQ(engine().state(), VoiceState::SoundboardRecording);
}

TEST_F(SoundboardTest, AStopInTheMomentOfTheTapStoresNothing) {
  engine().init();
  engine().beginSoundboardRecord();
  engine().endSoundboardRecord();
  runtime.advance(11000);
  EXPECT_FALSE(engine().mic().isRecording);
  EXPECT_FALSE(engine().isPlaying());
  EXPECT_FALSE(save().recordedSoundByteArray.has_value());
  EXPECT_EQ(engine().state(), VoiceState::Idle);
}

TEST_F(SoundboardTest, TheRecordTapEndsListeningSoWordsBeforeTheStartAreNoLiveRecording) {
  listen();   // a soundboard opened while listening was still on
  engine().beginSoundboardRecord();
  tone->setLevel(60);   // the child starts talking at once
  runtime.advance(450);
  EXPECT_FALSE(engine().isRecording()) << "no live recording under the soundboard";
  EXPECT_FALSE(engine().isLiveRecording());
  runtime.advance(100);
  ASSERT_TRUE(engine().mic().isRecording);
  EXPECT_FALSE(engine().mic().recordingIsLive);
}

TEST_F(SoundboardTest, PlayDeleteAndStop) {
  engine().init();
  engine().playSoundboardFile();   // nothing stored: nothing happens
  EXPECT_FALSE(engine().isPlaying());
  engine().stopPlayback();   // no replay yet in this run: nothing
  EXPECT_FALSE(engine().isPlaying());

  record(1200);
  advanceUntil([&] { return !engine().isPlaying(); }, 3000);
  ASSERT_TRUE(engine().isSoundboardAvailable());
  const size_t stored = save().recordingSamples().size();

  engine().playSoundboardFile();
  EXPECT_TRUE(engine().isPlaying());
  const uint32_t started = runtime.now();
  const uint32_t ended = advanceUntil([&] { return !engine().isReplaying(); }, 5000);
  EXPECT_NEAR(ended - started, stored / 44.1, 60.0);
  EXPECT_TRUE(engine().isPlaying()) << "the 500 ms tail";
  runtime.advance(AndroidTuner::PLAYBACK_TAIL);
  EXPECT_FALSE(engine().isPlaying());

  // Stopped halfway: both flags clear at once and no tail step follows.
  engine().playSoundboardFile();
  runtime.advance(300);
  engine().stopPlayback();
  EXPECT_FALSE(engine().isPlaying());
  EXPECT_FALSE(engine().isReplaying());
  runtime.advance(2000);
  EXPECT_FALSE(engine().isPlaying());
  engine().stopPlayback();   // after a replay: clears the flags again, playing or not
  EXPECT_FALSE(engine().isPlaying());

  engine().deleteSoundboardFile();
  EXPECT_FALSE(engine().isSoundboardAvailable());
  EXPECT_FALSE(save().recordedSoundByteArray.has_value());
  engine().playSoundboardFile();
  EXPECT_FALSE(engine().isPlaying());
}

TEST_F(SoundboardTest, ClosingWhileRecordingStoresItEvenWhenListeningIsBackOn) {
  engine().init();
  engine().endLiveRecord();
  engine().unMuteMicrophone();
  engine().beginSoundboardRecord();
  tone->setLevel(50);
  runtime.advance(6000);   // long enough that its conversion outlasts the return of listening
  // Closing: the recording ends, and live listening comes back before the conversion is done.
  engine().muteMicrophone();
  engine().endSoundboardRecord();
  tone->setLevel(0);
  EXPECT_TRUE(engine().isSoundboardConverting());
  EXPECT_TRUE(engine().isPlaying());
  runtime.advance(500);
  engine().initialiseAudioSession();
  engine().beginLiveRecord();
  engine().muteMicrophone();
  ASSERT_TRUE(engine().isSoundboardConverting());
  bool replayed = false;
  advanceUntil(
      [&] {
        replayed = replayed || engine().isReplaying();
        return !engine().isSoundboardConverting();
      },
      3000);
  EXPECT_FALSE(replayed) << "a soundboard recording is never answered as live speech";
  EXPECT_FALSE(engine().isPlaying());
  ASSERT_TRUE(save().recordedSoundByteArray.has_value()) << "stored, not lost";
  EXPECT_GE(save().recordingSamples().size(), 50u * 4096);
  EXPECT_TRUE(engine().isSoundboardAvailable());
}

TEST_F(SoundboardTest, ALiveRecordingNeverStartsDuringASoundboardConversion) {
  engine().init();
  record(8000);
  ASSERT_TRUE(engine().isSoundboardConverting());
  // Listening is back and the child talks while the soundboard recording is still converted.
  engine().beginLiveRecord();
  engine().unMuteMicrophone();
  EXPECT_STREQ(engine().micGate().reason, "soundboard");
  tone->setLevel(50);
  runtime.advance(200);
  EXPECT_FALSE(engine().mic().isRecording) << "the microphone stays shut until the conversion is stored";
  EXPECT_FALSE(engine().isRecording());
  EXPECT_TRUE(engine().isSoundboardConverting());
  advanceUntil([&] { return !engine().isSoundboardConverting(); }, 3000);
  ASSERT_TRUE(save().recordedSoundByteArray.has_value());
  EXPECT_GE(save().recordingSamples().size(), 80u * 4096) << "the soundboard recording, not the live one";
  EXPECT_FALSE(engine().isPlaying());
  EXPECT_FALSE(engine().isReplaying());
}

// The HUD's soundboard button tapped while the robot is still answering, then the record button:
// the answer stops at the record press (on a device it would be recorded into the child's own
// line), and the child's recording is stored whole.
TEST_F(SoundboardTest, TheRecordPressStopsALiveAnswerStillSounding) {
  listen();
  speak(11000);   // stopped by the 10 s limit
  advanceUntil([&] { return engine().isReplaying(); }, 5000);
  ASSERT_TRUE(engine().isReplaying());
  engine().endLiveRecord();
  runtime.advance(1000);
  ASSERT_TRUE(engine().isReplaying()) << "closing the garden alone does not cut the answer";
  engine().beginSoundboardRecord();
  EXPECT_FALSE(engine().isReplaying());
  tone->setLevel(50);
  runtime.advance(1500);
  tone->setLevel(0);
  engine().endSoundboardRecord();
  advanceUntil([&] { return save().recordedSoundByteArray.has_value(); }, 5000);
  ASSERT_TRUE(save().recordedSoundByteArray.has_value());
  EXPECT_TRUE(engine().isSoundboardAvailable());
  EXPECT_FALSE(engine().isPlaying());
  runtime.advance(3000);
  EXPECT_FALSE(engine().isReplaying()) << "the stopped answer never comes back";
  // The stored recording plays whole from its start.
  const size_t stored = save().recordingSamples().size();
  EXPECT_NEAR(static_cast<double>(stored), 1500 * 44.1, 4096 + 441);
  engine().playSoundboardFile();
  const uint32_t ownStart = runtime.now();
  const uint32_t ownEnd = advanceUntil([&] { return !engine().isReplaying(); }, 20000);
  EXPECT_NEAR(ownEnd - ownStart, stored / 44.1, 60.0);
}

// ---- the mended faults

TEST_F(AndroidTunerTest, CancellingAllTimeOutsKeepsTheEnginesOwnSteps) {
  listen();
  speak(300);
  advanceUntil([&] { return engine().isReplaying(); }, 5000);
  advanceUntil([&] { return !engine().isReplaying(); }, 5000);
  ASSERT_TRUE(engine().isPlaying());
  runtime.advance(100);
  TimeOut::removeAll();   // the gesture layer on power up or a house visit
  runtime.advance(AndroidTuner::PLAYBACK_TAIL);
  EXPECT_FALSE(engine().isPlaying()) << "the end-of-replay step must survive removeAll";
}

TEST_F(SoundboardTest, DeletingDuringTheConversionEndsItCleanly) {
  engine().init();
  record(5000);
  ASSERT_TRUE(engine().isConverting());
  runtime.advance(100);
  engine().deleteSoundboardFile();
  EXPECT_FALSE(engine().isPlaying());
  EXPECT_FALSE(engine().isSoundboardAvailable());
  EXPECT_FALSE(engine().isConverting());
  runtime.advance(3000);
  EXPECT_FALSE(save().recordedSoundByteArray.has_value()) << "nothing is stored after a delete";
  EXPECT_FALSE(engine().isSoundboardAvailable());

  // The next recording works.
  record(1500);
  advanceUntil([&] { return !engine().isPlaying(); }, 3000);
  EXPECT_FALSE(engine().isPlaying());
  EXPECT_TRUE(save().recordedSoundByteArray.has_value());
  EXPECT_TRUE(engine().isSoundboardAvailable());
}

TEST_F(AndroidTunerTest, ASoundboardRecordingDuringALiveConversionReplacesIt) {
  listen();
  speak(11000);   // stopped by the 10 s limit; its conversion takes about 1.75 s
  ASSERT_FALSE(engine().isRecording());
  ASSERT_TRUE(engine().isConverting());
  // A soundboard recording is made while the live one is still being converted.
  engine().endLiveRecord();
  engine().beginSoundboardRecord();
  EXPECT_FALSE(engine().isConverting()) << "the live conversion is given up";
  tone->setLevel(50);
  runtime.advance(300);
  tone->setLevel(0);
  engine().endSoundboardRecord();
  const uint32_t stopped = runtime.now();
  const size_t second = engine().mic().liveData.size();
  ASSERT_TRUE(engine().isSoundboardConverting());
  const uint32_t done = advanceUntil([&] { return !engine().isConverting(); }, 5000);
  EXPECT_NEAR(done - stopped, (Tuner::blocksFor(second) + 1) * Tuner::TICK_MS, 2.0)
      << "the newer recording is converted at once";
  ASSERT_TRUE(save().recordedSoundByteArray.has_value());
  EXPECT_EQ(save().recordingSamples().size(), Tuner::blocksFor(second) * 4096);
  EXPECT_FALSE(engine().isPlaying());
  runtime.advance(3000);
  EXPECT_FALSE(engine().isReplaying()) << "the abandoned live conversion never plays";
}

TEST_F(AndroidTunerTest, AStoredRecordingIsFoundWhenTheEngineIsMade) {
  // The engine of this run is made only now, after the save file holds a recording.
  save().setRecording(std::vector<float>(4096, 0.25f));
  LocalStorage::getInstance().writeFile();
  EXPECT_TRUE(engine().isSoundboardAvailable());
  engine().playSoundboardFile();
  EXPECT_TRUE(engine().isPlaying());
}

}   // namespace
