// The grown-ups' settings, each checked by what it says it does, in whole headless sessions: the
// two volumes in audio.wav, listening off in what is recorded, analytics off in the hits and the
// queue, and the deletion of the memories in what a later start finds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SoundboardScene.hpp"
#include "app/GadgelSessionApp.hpp"
#include "app/model/datastore/LocalStorage.hpp"
#include "app/model/datastore/SaveFile.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "runtime/audio/WavFile.hpp"
#include "runtime/services/AnalyticsClient.hpp"
#include "runtime/services/LoopbackCollector.hpp"
#include "runtime/storage/amf3/Amf3Writer.hpp"
#include "support/RunSession.hpp"
#include "support/SessionOutputs.hpp"

namespace fs = std::filesystem;

namespace {

using testing_support::logTime;
using testing_support::readJson;

class ParentSettingsSession : public ::testing::Test {
 protected:
  void SetUp() override {
    out = fs::temp_directory_path() / ("gadgel-settings-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(out);
    fs::create_directories(out / "storage");
  }
  void TearDown() override {
    ViewManager::clear();
    fs::remove_all(out);
  }
  void run(const std::string& name, const std::string& script) {
    std::string error;
    ASSERT_EQ(testing_support::runSession(
                  out / name, script, [] { return std::make_unique<GadgelSessionApp>(); }, &error),
              0)
        << error;
  }
  std::string storage() const { return "storage " + (out / "storage").string() + "\n"; }
  std::vector<float> left(const std::string& name) const {
    rt::WavData wav;
    std::string error;
    EXPECT_TRUE(rt::readWav(out / name / "audio.wav", wav, &error)) << error;
    std::vector<float> l;
    for (size_t i = 0; i + 1 < wav.samples.size(); i += 2) l.push_back(wav.samples[i]);
    return l;
  }
  fs::path out;
};

// The RMS of `s` over [fromMs, toMs).
double rms(const std::vector<float>& s, double fromMs, double toMs) {
  const size_t a = static_cast<size_t>(fromMs * 44.1), b = std::min(s.size(), static_cast<size_t>(toMs * 44.1));
  double e = 0;
  for (size_t i = a; i < b; ++i) e += static_cast<double>(s[i]) * s[i];
  return b > a ? std::sqrt(e / static_cast<double>(b - a)) : 0;
}

TEST_F(ParentSettingsSession, EachVolumeScalesItsOwnSoundsInAudioWav) {
  // One seeded session three times: as it comes, with the app's sounds at 50 and the robot's
  // voice at 25, and with both at 0. The settings change no timing, so the same sounds play.
  run("full", "seed 5\nstart\nwait 12000\n");
  run("lower", "seed 5\nstart\nsetting volume 50\nsetting voiceVolume 25\nwait 12000\n");
  run("silent", "seed 5\n" + storage() + "start\nsetting volume 0\nsetting voiceVolume 0\nwait 12000\n");
  const std::vector<float> full = left("full"), lower = left("lower"), silent = left("silent");
  ASSERT_EQ(full.size(), lower.size());

  // The garden's ambience alone (before the robot's first words), then the robot speaking its
  // first line (its voice far louder than the ambience under it).
  const nlohmann::json plays = [&] {
    nlohmann::json all = nlohmann::json::array();
    std::ifstream in(out / "full" / "sounds.jsonl");
    for (std::string line; std::getline(in, line);) all.push_back(nlohmann::json::parse(line));
    return all;
  }();
  double firstLine = -1;
  for (const auto& p : plays)
    if (p["op"] == "play" && p["key"] == "sfx_gadgel_hiimgadgel") firstLine = p["t"].get<double>();
  ASSERT_GT(firstLine, 3000);
  const double ambience = rms(full, 2500, firstLine - 100);
  ASSERT_GT(ambience, 1e-4);
  EXPECT_NEAR(rms(lower, 2500, firstLine - 100) / ambience, 0.25, 0.01);   // (50 / 100)^2
  const double voice = rms(full, firstLine + 100, firstLine + 600);
  ASSERT_GT(voice, 10 * ambience);
  EXPECT_NEAR(rms(lower, firstLine + 100, firstLine + 600) / voice, 0.0625, 0.01);   // (25 / 100)^2

  // Both at 0: not a sample is heard, and the stored levels are what the next start plays at.
  double peak = 0;
  for (float v : silent) peak = std::max(peak, static_cast<double>(std::fabs(v)));
  EXPECT_EQ(peak, 0.0);
  run("again", storage() + "start\nwait 100\ndump d\n");
  const nlohmann::json d = readJson(out / "again" / "d.json");
  EXPECT_EQ(d["settings"]["volume"], 0);
  EXPECT_EQ(d["settings"]["voiceVolume"], 0);
}

TEST_F(ParentSettingsSession, WithListeningOffTheRobotAndTheSoundboardRecordNothing) {
  const fs::path voice = out / "voice.wav";
  {
    const std::vector<float> v = SoundboardScene::speech(2500);
    rt::WavWriter w;
    ASSERT_TRUE(w.open(voice, 44100, 1));
    w.write(v.data(), v.size());
  }
  // Loud speech in the garden, then a press of the soundboard's record button while speaking.
  const std::string walk =
      "start\nwait 11000\nlevel 70 600\nwait 3000\ndump garden\ntapname interactionPanel_mc\nwait 2600\n"
      "speak " +
      voice.string() + "\ntapname record_btn\nwait 3000\ntapname record_btn\nwait 2000\ndump board\n";
  run("on", "screen 540 960\nseed 4\n" + walk);
  run("off", "screen 540 960\nseed 4\nstart\nsetting listening off\n" + walk.substr(6));
  // Listening on, the same walk records twice: the control that the walk provokes recordings.
  EXPECT_GE(logTime(out / "on" / "log.txt", "-> recording"), 0);
  EXPECT_GE(logTime(out / "on" / "log.txt", "-> soundboard_recording"), 0);
  // Listening off: nothing is recorded, and the gate says why.
  EXPECT_EQ(logTime(out / "off" / "log.txt", "-> recording"), -1);
  EXPECT_EQ(logTime(out / "off" / "log.txt", "-> soundboard_recording"), -1);
  const nlohmann::json garden = readJson(out / "off" / "garden.json");
  EXPECT_EQ(garden["voice"]["micOpen"], false);
  EXPECT_EQ(garden["voice"]["micReason"], "parent_off");
  EXPECT_EQ(garden["settings"]["listening"], false);
  const nlohmann::json board = readJson(out / "off" / "board.json");
  EXPECT_EQ(board["soundboard"]["recordState"], "blank_recording");
  EXPECT_EQ(board["soundboard"]["recordDimmed"], true);
  EXPECT_EQ(readJson(out / "on" / "board.json")["soundboard"]["recordDimmed"], false);
  EXPECT_TRUE(board["save"]["recordedSoundBytes"].is_null());
}

TEST_F(ParentSettingsSession, WithAnalyticsOffNoHitIsRecordedQueuedOrSent) {
  // A collector that is down: the hits made wait in the queue file.
  testing_support::LoopbackCollector collector;
  const std::string url = collector.url();
  collector.stop();
  const std::string walk = "analytics " + url + "\nstart\nwait 11000\ntapname info_mc\nwait 1500\n";
  const fs::path queue = out / "storage" / rt::AnalyticsClient::QUEUE_FILE;
  run("kept", storage() + walk);
  ASSERT_TRUE(fs::exists(queue)) << "the control: hits wait in the queue while the collector is down";
  run("off", storage() + walk + "setting analytics off\ntapname close_btn info\nwait 3000\ndump d\n");
  EXPECT_FALSE(fs::exists(queue));
  const long long offAt = logTime(out / "off" / "log.txt", "Analytics: off");
  ASSERT_GT(offAt, 0);
  std::ifstream hits(out / "off" / "analytics.jsonl");
  for (std::string line; std::getline(hits, line);) EXPECT_LT(nlohmann::json::parse(line)["t"].get<long long>(), offAt);
  EXPECT_EQ(readJson(out / "off" / "d.json")["settings"]["analytics"], false);

  // The choice is kept: the next start sends nothing to a collector that is up, and logs no hit.
  testing_support::LoopbackCollector up;
  run("next", storage() + "analytics " + up.url() + "\nstart\nwait 11000\ntapname info_mc\nwait 3000\n");
  EXPECT_EQ(up.requestCount(), 0u);
  EXPECT_EQ(fs::file_size(out / "next" / "analytics.jsonl"), 0u);
  EXPECT_FALSE(fs::exists(queue));
}

// Writes a save record of a child who has played: a recording, a best score, the rosette seen,
// a grown-up's volume; with an analytics id, a queue, a damaged copy and two clips beside it.
void writePlayedStorage(const fs::path& dir) {
  SaveFile s;
  const std::vector<float> rec(44100, 0.25f);
  s.setRecording(rec);
  s.recordedTime = 1000;
  s.whackRatBestScore = 17;
  s.hideRosette = true;
  s.volume = 40;
  auto put = [&dir](const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  };
  put(LocalStorage::FILE_NAME, rt::amf3::write(s.settingsAmf()));
  put(LocalStorage::RECORDING_FILE_NAME, rt::amf3::write(s.recordingAmf()));
  std::ofstream(dir / rt::AnalyticsClient::CLIENT_ID_FILE) << "12345.67890\n";
  std::ofstream(dir / rt::AnalyticsClient::QUEUE_FILE) << "{}\n";
  put((std::string(LocalStorage::FILE_NAME) + ".unreadable").c_str(), rt::amf3::write(s.toAmf()));
  fs::create_directories(dir / "clips");
  std::ofstream(dir / "clips" / "clip-0001.webm") << "a filmed clip";
  std::ofstream(dir / "clips" / "clip-0002.webm.part") << "half a clip";
}

TEST_F(ParentSettingsSession, DeletingTheMemoriesLeavesAnAppAsOnItsFirstStart) {
  writePlayedStorage(out / "storage");
  const std::string look = "start\nwait 12000\ndump d\n";
  run("before", "screen 540 960\nseed 3\n" + storage() + look);
  const nlohmann::json before = readJson(out / "before" / "d.json");
  ASSERT_EQ(before["save"]["whackRatBestScore"], 17);
  ASSERT_EQ(before["voice"]["isSoundboardAvailable"], true);
  ASSERT_EQ(before["hud"]["rosetteVisible"], false);

  run("forget", "screen 540 960\nseed 3\n" + storage() + "start\nwait 12000\nforget\ndump d\n");
  const nlohmann::json now = readJson(out / "forget" / "d.json");
  EXPECT_EQ(now["hud"]["rosetteVisible"], true) << "the rosette comes back at once";
  EXPECT_EQ(now["voice"]["isSoundboardAvailable"], false);
  for (const char* gone : {rt::AnalyticsClient::CLIENT_ID_FILE, rt::AnalyticsClient::QUEUE_FILE, "TalkingGadgel.obj.unreadable"})
    EXPECT_FALSE(fs::exists(out / "storage" / gone)) << gone;
  EXPECT_TRUE(!fs::exists(out / "storage" / "clips") || fs::is_empty(out / "storage" / "clips"));

  // The next start finds what a first start finds; the grown-up's own choice stays.
  run("after", "screen 540 960\nseed 3\n" + storage() + look);
  run("first", "screen 540 960\nseed 3\n" + look);
  const nlohmann::json after = readJson(out / "after" / "d.json"), first = readJson(out / "first" / "d.json");
  EXPECT_EQ(after["save"], first["save"]);
  EXPECT_EQ(after["hud"]["rosetteVisible"], first["hud"]["rosetteVisible"]);
  EXPECT_EQ(after["voice"]["isSoundboardAvailable"], false);
  EXPECT_EQ(after["settings"]["volume"], 40);
}

}   // namespace
