// The soundboard across a restart, as headless sessions drive it: a recording spoken from a
// WAV and stopped by name, the app started again on the same storage, the recording played and
// found in audio.wav, then deleted; the save file is read back with the AMF 3 codec between the
// runs. And on every screen shape, every control of the soundboard lies where the screen shows it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SoundboardScene.hpp"
#include "support/RunSession.hpp"
#include "support/SessionOutputs.hpp"
#include "app/GadgelSessionApp.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "runtime/audio/WavFile.hpp"
#include "runtime/storage/amf3/Amf3Reader.hpp"

namespace fs = std::filesystem;

namespace {

using testing_support::findOnLeftChannel;
using testing_support::HeardAt;
using testing_support::logTime;
using testing_support::readJson;

// The app every session of this file runs.
std::unique_ptr<rt::SessionApp> gadgelApp() { return std::make_unique<GadgelSessionApp>(); }

// The save file as an independent reader sees it: the object's members by name.
struct StoredFile {
  std::optional<double> recordedTime;
  bool recordingIsNull = false;
  std::vector<float> recording;   // big-endian floats, decoded
};

StoredFile readSaveFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  StoredFile out;
  const rt::amf3::ReadResult r = rt::amf3::read(bytes);
  EXPECT_TRUE(r.ok()) << r.error;
  const auto* object = r.value.asObject();
  if (!object) {
    ADD_FAILURE() << "the save file is not an object";
    return out;
  }
  if (const rt::amf3::Value* t = (*object)->find("recordedTime")) out.recordedTime = t->asNumber();
  if (const rt::amf3::Value* rec = (*object)->find("recordedSoundByteArray")) {
    out.recordingIsNull = rec->isNull();
    if (const auto* ba = rec->asByteArray()) {
      const std::vector<uint8_t>& b = (*ba)->bytes;
      for (size_t i = 0; i + 4 <= b.size(); i += 4) {
        const uint32_t u = (uint32_t{b[i]} << 24) | (uint32_t{b[i + 1]} << 16) | (uint32_t{b[i + 2]} << 8) | b[i + 3];
        float f;
        std::memcpy(&f, &u, 4);
        out.recording.push_back(f);
      }
    }
  }
  return out;
}

class SoundboardSession : public ::testing::Test {
 protected:
  void SetUp() override {
    out = fs::temp_directory_path() / ("gadgel-soundboard-" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out / "storage");
  }
  void TearDown() override {
    fs::remove_all(out);
  }
  void run(const std::string& name, const std::string& script) {
    std::string error;
    ASSERT_EQ(testing_support::runSession(out / name, script, gadgelApp, &error), 0) << error;
  }
  fs::path out;
};

TEST_F(SoundboardSession, ARecordingSurvivesARestartIsHeardAndIsDeleted) {
  const fs::path voice = out / "voice.wav";
  {
    const std::vector<float> v = SoundboardScene::speech(3500);
    rt::WavWriter w;
    ASSERT_TRUE(w.open(voice, 44100, 1));
    w.write(v.data(), v.size());
  }
  const std::string storage = "storage " + (out / "storage").string() + "\n";
  run("first", "screen 540 960\nseed 4\n" + storage + "start\nwait 10500\ntapname interactionPanel_mc\nwait 2600\n" +
                   "speak " + voice.string() + "\ntapname record_btn\nwait 3000\ntapname record_btn\n" +
                   "frames 1\ndump stopped\nwait 2000\ndump stored\n");
  const nlohmann::json stopped = readJson(out / "first" / "stopped.json")["soundboard"];
  EXPECT_EQ(stopped["recordState"], "sound_available");
  EXPECT_EQ(stopped["overlayVisible"], true);
  EXPECT_EQ(stopped["recordedTime"], 3000);
  const nlohmann::json stored = readJson(out / "first" / "stored.json");
  EXPECT_EQ(stored["soundboard"]["overlayVisible"], false);
  EXPECT_EQ(stored["voice"]["isSoundboardAvailable"], true);

  // Between the runs: what the recording's file holds (the recording with its length), read by the codec alone.
  const StoredFile file = readSaveFile(out / "storage" / "TalkingGadgelRecording.obj");
  ASSERT_TRUE(file.recordedTime.has_value());
  EXPECT_EQ(*file.recordedTime, 3000);
  ASSERT_FALSE(file.recording.empty());
  EXPECT_EQ(file.recording.size() * 4, stored["save"]["recordedSoundBytes"].get<size_t>());
  EXPECT_NEAR(static_cast<double>(file.recording.size()), 3000 * 44.1, 4096 + 441);

  run("second", "screen 540 960\nseed 5\n" + storage + "start\nwait 10500\ntapname interactionPanel_mc\nwait 2600\n" +
                    "dump reopened\ntapname record_btn\nwait 3200\ndump played\ntapname delete_btn\ndump deleted\n");
  const nlohmann::json reopened = readJson(out / "second" / "reopened.json")["soundboard"];
  EXPECT_EQ(reopened["recordState"], "sound_available");
  EXPECT_EQ(reopened["recordedTime"], 3000);
  EXPECT_EQ(reopened["barX"], 15);
  EXPECT_EQ(readJson(out / "second" / "played.json")["soundboard"]["recordState"], "sound_available");
  const nlohmann::json deleted = readJson(out / "second" / "deleted.json");
  EXPECT_EQ(deleted["soundboard"]["recordState"], "blank_recording");
  EXPECT_EQ(deleted["save"]["recordedSoundBytes"], nullptr);
  const StoredFile after = readSaveFile(out / "storage" / "TalkingGadgelRecording.obj");
  EXPECT_EQ(after.recordedTime, 0);
  EXPECT_TRUE(after.recordingIsNull);

  // The stored recording is what the second run played: find it in audio.wav where the replay began.
  const long long replay = logTime(out / "second" / "log.txt", "AndroidTuner: replay of");
  ASSERT_GT(replay, 0);
  rt::WavData wav;
  std::string error;
  ASSERT_TRUE(rt::readWav(out / "second" / "audio.wav", wav, &error)) << error;
  const size_t span = std::min<size_t>(file.recording.size(), 44100);
  const long long expectedAt = static_cast<long long>(std::llround(replay * 44.1));
  const HeardAt heard = findOnLeftChannel(wav.samples, file.recording, span, expectedAt);
  ASSERT_GT(heard.soundEnergy, 1.0) << "the stored recording is silent";
  EXPECT_GT(heard.correlation, 0.9) << "the stored recording is not what was heard";
  EXPECT_GT(10 * std::log10(heard.energy / span), -35.0) << "heard, at a level a child hears";
}

// Every control the child presses lies inside the visible part of the design area on each screen
// shape (on a tall phone only design x 122 to 646 shows), and none lies under the lifted robot.
TEST(SoundboardLayout, EveryControlIsOnTheScreenOnEveryShape) {
  struct Shape {
    int w, h;
  };
  for (const Shape shape : {Shape{768, 1136}, Shape{540, 960}, Shape{384, 512}, Shape{1080, 2340}}) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    SoundboardScene s(shape.w, shape.h);
    ASSERT_TRUE(s.open());
    // Every state's controls: delete and the stop/play frames show once there is a recording.
    ASSERT_TRUE(s.recordFor(1200));
    auto art = s.board().artwork();
    std::vector<std::pair<std::string, std::string>> controls = {
        {"close_btn", ""}, {"record_btn", ""}, {"delete_btn", ""}, {"pipets_mc", ""}};
    for (int page = 1; page <= 2; ++page)
      for (int n = 1; n <= 6; ++n)
        controls.push_back({"sound" + std::to_string(n) + "_mc", "soundboard" + std::to_string(page) + "_mc"});
    const rt::Rect screen{0, 0, static_cast<double>(shape.w), static_cast<double>(shape.h)};
    for (int page = 1; page <= 2; ++page) {
      std::vector<std::pair<std::string, rt::Rect>> shown;
      for (const auto& [name, within] : controls) {
        if (!within.empty() && within != "soundboard" + std::to_string(page) + "_mc") continue;
        SCOPED_TRACE(name + " " + within);
        rt::DisplayObject* c = s.control(name, within);
        ASSERT_NE(c, nullptr);
        const rt::Rect r = rt::drawnBounds(*c);
        EXPECT_GE(r.x, screen.x);
        EXPECT_GE(r.y, screen.y);
        EXPECT_LE(r.x + r.width, screen.width);
        EXPECT_LE(r.y + r.height, screen.height);
        // What a finger at its centre hits is the control itself, not the robot in front.
        EXPECT_EQ(s.runtime.stage().hitTarget(r.x + r.width / 2, r.y + r.height / 2), c);
        EXPECT_GE(r.width / s.device().appScale(), 90.0 - 1e-6) << "big enough for a small finger";
        shown.push_back({name, r});
      }
      // And at least 20 design units from the next one, so a small finger does not hit two.
      for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j) {
          const rt::Rect &a = shown[i].second, &b = shown[j].second;
          const double dx = std::max({0.0, b.x - (a.x + a.width), a.x - (b.x + b.width)});
          const double dy = std::max({0.0, b.y - (a.y + a.height), a.y - (b.y + b.height)});
          EXPECT_GE(std::max(dx, dy) / s.device().appScale(), 19.5) << shown[i].first << " and " << shown[j].first;
        }
      }
      s.press("pipets_mc");
      s.runtime.advance(600);
    }
  }
}

}   // namespace
