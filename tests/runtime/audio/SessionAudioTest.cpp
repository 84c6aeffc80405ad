// A headless session's audio contract: audio.wav holds everything mixed, sounds.jsonl every
// logged play/stop/update, and the microphone hears `speak` and `level`.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/audio/AudioEngine.hpp"
#include "runtime/audio/Microphone.hpp"
#include "runtime/audio/WavFile.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/session/SessionRunner.hpp"

namespace {

namespace fs = std::filesystem;

// Plays a 100 ms clip at 0.5 on start and logs it; records the activity level each frame.
class ToneApp : public rt::SessionApp {
 public:
  explicit ToneApp(std::vector<int>* levels) : _levels(levels) {}
  bool start(std::string*) override {
    auto& rtm = rt::Runtime::get();
    rtm.audio().play(rt::AudioClip::fromFrames(std::vector<float>(4410 * 2, 0.5f)));
    rtm.audio().logSound(rt::SoundOp::Play, "sfx_tone");
    rtm.audio().logSound(rt::SoundOp::Update, "sfx_tone");
    rtm.microphone().open();
    rtm.addFrameListener([this] { _levels->push_back(rt::Runtime::get().microphone().activityLevel()); });
    return true;
  }
  nlohmann::json dump() override { return nlohmann::json::object(); }
  bool playAnimation(uint32_t, std::string*) override { return true; }

 private:
  std::vector<int>* _levels;
};

TEST(SessionAudio, WritesTheMixAndTheSoundLogAndFeedsTheMicrophone) {
  const fs::path dir = fs::temp_directory_path() / ("gadgel-session-audio-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A 22,050 Hz stereo voice file: converted to 44,100 mono on the way in.
  {
    rt::WavWriter w;
    ASSERT_TRUE(w.open(dir / "voice.wav", 22050, 2));
    std::vector<float> s(22050 * 2);   // one second
    for (size_t i = 0; i < 22050; ++i) s[2 * i] = s[2 * i + 1] = static_cast<float>(0.1 * std::sin(2 * M_PI * 200 * i / 22050.0));
    w.write(s.data(), 22050);
  }
  std::vector<int> levels;
  const std::string script = "start\nwait 200\nspeak " + (dir / "voice.wav").string() +
                             "\nwait 500\nlevel 60 300\nwait 400\nspeak " + (dir / "missing.wav").string() + "\n";
  std::string error;
  auto parsed = rt::parseSessionScript(script, &error);
  ASSERT_TRUE(parsed) << error;
  rt::SessionRunner runner(dir / "out", [&] { return std::make_unique<ToneApp>(&levels); });
  EXPECT_EQ(runner.run(*parsed), 2);   // the missing file fails its line ...
  EXPECT_NE(runner.error().find("line 7: speak"), std::string::npos) << runner.error();

  // ... and the outputs up to it are still complete.
  rt::WavData wav;
  ASSERT_TRUE(rt::readWav(dir / "out" / "audio.wav", wav, &error)) << error;
  EXPECT_EQ(wav.rate, 44100u);
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.samples.size(), 2 * rt::AudioEngine::framesAt(1100));
  EXPECT_NEAR(wav.samples[0], 0.5f, 1e-4);
  EXPECT_NEAR(wav.samples[2 * 4409 + 1], 0.5f, 1e-4);
  EXPECT_EQ(wav.samples[2 * 4410], 0.0f);

  std::ifstream log(dir / "out" / "sounds.jsonl");
  std::stringstream ss;
  ss << log.rdbuf();
  EXPECT_EQ(ss.str(), "{\"t\":0,\"op\":\"play\",\"key\":\"sfx_tone\"}\n{\"t\":0,\"op\":\"update\",\"key\":\"sfx_tone\"}\n");

  // Frames at 60 a second: 0-200 ms silence, 200-700 ms the voice (a 0.1 sine: -23 dBFS, about 62),
  // 700-1000 ms level 60, then silence.
  ASSERT_GE(levels.size(), 60u);
  EXPECT_EQ(levels[6], 0);          // ~100 ms
  EXPECT_NEAR(levels[27], 62, 1);   // ~450 ms
  EXPECT_EQ(levels[51], 60);        // ~850 ms
  EXPECT_EQ(levels.back(), 0);      // ~1100 ms
  fs::remove_all(dir);
}

}   // namespace
