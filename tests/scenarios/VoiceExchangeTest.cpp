// One spoken exchange on the sim backend: the child's voice goes in through the scripted
// microphone and the robot's voice comes out in audio.wav when the schedule says.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GadgelSessionApp.hpp"
#include "app/controller/androidtuner/AndroidTuner.hpp"
#include "app/controller/androidtuner/Tuner.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "runtime/audio/WavFile.hpp"
#include "support/RunSession.hpp"
#include "support/SessionOutputs.hpp"

namespace fs = std::filesystem;

namespace {

// 1.5 s of a voiced, vowel-like sound at 22,050 (the session converts it to 44,100).
void writeVoice(const fs::path& path) {
  const uint32_t rate = 22050;
  std::vector<float> v(rate * 3 / 2);
  double phase = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    phase += 2 * std::numbers::pi * (200.0 + 15.0 * std::sin(2 * std::numbers::pi * 1.3 * t)) / rate;
    double s = 0;
    for (int h = 1; h <= 6; ++h) s += std::sin(h * phase) / h;
    const double fade = std::min({1.0, t / 0.02, (1.5 - t) / 0.02});
    v[i] = static_cast<float>(0.3 * s * fade);
  }
  rt::WavWriter w;
  ASSERT_TRUE(w.open(path, rate, 1));
  w.write(v.data(), v.size());
}

using testing_support::logTime;
using testing_support::readJson;

// The app every session of this file runs.
std::unique_ptr<rt::SessionApp> gadgelApp() { return std::make_unique<GadgelSessionApp>(); }

class VoiceExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    out = fs::temp_directory_path() / ("gadgel-voice-" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
  }
  void TearDown() override {
    fs::remove_all(out);
  }
  fs::path out;
};

TEST_F(VoiceExchange, TheRobotsVoiceIsHeardWhenTheScheduleSays) {
  const fs::path voice = out / "voice.wav";
  writeVoice(voice);
  // An app that was listening when it left for the background listens again when it comes back.
  const std::string script =
      "seed 7\nstart\nwait 10000\ndeactivate\nactivate\nwait 200\n"
      "speak " +
      voice.string() +
      "\n"
      "wait 300\ndump recording\nwait 2400\ndump converting\nwait 5000\ndump after\n";
  const fs::path dir = out / "session";
  std::string runError;
  ASSERT_EQ(testing_support::runSession(dir, script, gadgelApp, &runError), 0) << runError;
  const long long speakAt = 10200;

  // The flags, as the robot polls them.
  const nlohmann::json recording = readJson(dir / "recording.json")["voice"];
  EXPECT_EQ(recording["liveListening"], true);
  EXPECT_EQ(recording["isRecording"], true);
  const nlohmann::json after = readJson(dir / "after.json")["voice"];
  EXPECT_EQ(after["isRecording"], false);
  EXPECT_EQ(after["isPlaying"], false);
  EXPECT_EQ(after["isSoundboardAvailable"], false);
  EXPECT_EQ(readJson(dir / "after.json")["save"]["recordedSoundBytes"], nullptr);

  // The schedule: detection starts the recording; it stops on the 26th quiet frame after the
  // first test (a test each 1000 ms window) that finds the speech over, the conversion takes one 16 ms tick per block plus one, the replay as long as the
  // result, and isPlaying ends 500 ms after the replay.
  const fs::path log = dir / "log.txt";
  const long long started = logTime(log, "AndroidTuner: recording started");
  const long long stopped = logTime(log, "AndroidTuner: recording stopped");
  const long long replay = logTime(log, "AndroidTuner: replay of");
  const long long ended = logTime(log, "AndroidTuner: replay ended");
  const long long idle = logTime(log, "AndroidTuner: playing ended");
  ASSERT_GE(started, speakAt);
  EXPECT_LE(started - speakAt, 60);
  EXPECT_GE(stopped - started, 1500 + 26 * 16);
  EXPECT_LE(stopped - started, 1500 + 1017 + 26 * 17 + 20);

  const std::vector<float>& result = AndroidTuner::getInstance().tuner().tunedBytes;
  ASSERT_FALSE(result.empty());
  const uint64_t blocks = result.size() / 4096;
  EXPECT_EQ(result.size() % 4096, 0u);
  EXPECT_NEAR(static_cast<double>(replay - stopped), static_cast<double>((blocks + 1) * Tuner::TICK_MS), 1.0);
  EXPECT_NEAR(static_cast<double>(ended - replay), result.size() / 44.1, 50.0);
  EXPECT_NEAR(static_cast<double>(idle - ended), 500.0, 1.0);

  // audio.wav holds the converted voice from the replay's start: find it by correlation near
  // that moment, on the left channel (both sides carry the same value). Alone it correlates at
  // nearly 1; the bound leaves room for the ambience the robot brings back during the replay.
  rt::WavData wav;
  std::string error;
  ASSERT_TRUE(rt::readWav(dir / "audio.wav", wav, &error)) << error;
  ASSERT_EQ(wav.channels, 2);
  ASSERT_EQ(wav.rate, 44100u);
  const size_t span = std::min<size_t>(result.size(), 44100 * 3 / 2);
  const long long expectedAt = static_cast<long long>(std::llround(replay * 44.1));
  const testing_support::HeardAt heard = testing_support::findOnLeftChannel(wav.samples, result, span, expectedAt);
  ASSERT_GT(heard.soundEnergy, 1.0) << "the conversion came out silent";
  EXPECT_GT(heard.correlation, 0.7) << "the robot's voice is not in audio.wav after the conversion";
  EXPECT_NEAR(static_cast<double>(heard.at - expectedAt) / 44.1, 0.0, 30.0) << "the replay is heard off schedule";
}

}   // namespace

namespace {

// The whole exchange as a child lives it: the robot listens while the child speaks, talks back
// with its listening clip while the voice plays, is ready again afterwards, and a tap on its
// chest then starts an animation that plays out back to ready.
TEST_F(VoiceExchange, TheRobotListensTalksBackAndPlaysOnAfterwards) {
  const fs::path voice = out / "voice.wav";
  writeVoice(voice);
  // 540 x 960: the chest's centre (384, 775) shows at pixel (270, 655).
  const std::string script = "screen 540 960\nseed 9\nstart\nwait 11000\nspeak " + voice.string() +
                             "\nwait 400\ndump listening\nwait 3200\ndump talking\nwait 6000\ndump ready\n"
                             "tap 270 655\nwait 100\ndump tapped\nwait 16000\ndump after\n";
  const fs::path dir = out / "exchange";
  std::string runError;
  ASSERT_EQ(testing_support::runSession(dir, script, gadgelApp, &runError), 0) << runError;
  const nlohmann::json listening = readJson(dir / "listening.json");
  EXPECT_EQ(listening["currentState"], "state_recording_user_audio");
  EXPECT_EQ(listening["robot"]["clip"], "GADGEL_31");
  const nlohmann::json talking = readJson(dir / "talking.json");
  EXPECT_EQ(talking["currentState"], "state_playing_user_audio");
  EXPECT_EQ(talking["voice"]["isPlaying"], true);
  EXPECT_EQ(talking["voice"]["micMuted"], true);   // the robot never records itself
  EXPECT_EQ(talking["robot"]["clip"], "GADGEL_31");
  EXPECT_GE(talking["robot"]["frame"].get<int>(), 151);   // the talking part, from "endRecord"
  const nlohmann::json ready = readJson(dir / "ready.json");
  EXPECT_EQ(ready["currentState"], "state_ready");
  EXPECT_EQ(ready["voice"]["isPlaying"], false);
  EXPECT_EQ(ready["voice"]["micMuted"], false);
  const nlohmann::json tapped = readJson(dir / "tapped.json");
  EXPECT_EQ(tapped["currentState"], "state_animating");
  EXPECT_NE(tapped["robot"]["clip"], "GADGEL_31");
  const nlohmann::json after = readJson(dir / "after.json");
  EXPECT_EQ(after["currentState"], "state_ready");
  // The ambience went quiet while the child spoke and came back after.
  std::ifstream sounds(dir / "sounds.jsonl");
  int ambienceUpdates = 0;
  for (std::string line; std::getline(sounds, line);)
    if (line.find("\"update\"") != std::string::npos && line.find("sfx_ambience") != std::string::npos) ++ambienceUpdates;
  EXPECT_EQ(ambienceUpdates, 2);
}

// Whatever sound arrives during the intro and the greeting, nothing is recorded before listening
// begins: bursts of loud sound 300 ms long, 100 ms apart, from the start until after it has begun.
TEST_F(VoiceExchange, NothingIsRecordedBeforeListeningBegins) {
  for (const uint64_t seed : {7u, 8u}) {
    SCOPED_TRACE(seed);
    std::string script = "screen 540 960\nseed " + std::to_string(seed) + "\nstart\n";
    for (int t = 0; t < 14000; t += 400) script += "level 60 300\nwait 400\n";
    script += "wait 12000\ndump end\n";
    const fs::path dir = out / ("greeting-" + std::to_string(seed));
    std::string runError;
    ASSERT_EQ(testing_support::runSession(dir, script, gadgelApp, &runError), 0) << runError;
    const long long opens = logTime(dir / "log.txt", "AndroidTuner: the microphone opens");
    const long long recorded = logTime(dir / "log.txt", "AndroidTuner: recording started");
    ASSERT_GE(opens, 6000) << "listening begins 4800 ms after the greeting wave";
    ASSERT_GE(recorded, 0) << "a burst after listening began is heard";
    EXPECT_GE(recorded, opens) << "a recording started during the intro or the greeting";
  }
}

}   // namespace
