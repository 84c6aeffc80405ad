// Filming the garden on the sim backend: the clip is read back with the ffmpeg program (not the
// app's own encoder or reader) and compared with what the session showed (its snapshots) and
// played (its audio.wav); the clip's length limit, the pause under screens, the stop by the
// background, the film button's marks and what a kill while filming leaves.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GadgelSessionApp.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "runtime/audio/AudioEngine.hpp"
#include "runtime/audio/WavFile.hpp"
#include "support/RunSession.hpp"
#include "support/SessionOutputs.hpp"

namespace fs = std::filesystem;

namespace {

using testing_support::logTime;
using testing_support::readJson;

std::unique_ptr<rt::SessionApp> gadgelApp() { return std::make_unique<GadgelSessionApp>(); }

// What a command prints on its standard output (empty when it fails).
std::vector<uint8_t> commandOutput(const std::string& cmd) {
  std::vector<uint8_t> out;
  std::FILE* p = ::popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  uint8_t buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.insert(out.end(), buf, buf + n);
  if (::pclose(p) != 0) out.clear();
  return out;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// ffprobe's view of a clip: codecs, size, pictures counted by decoding, duration.
struct Probe {
  std::string video, audio;
  int width = 0, height = 0, pictures = 0, sampleRate = 0;
  double seconds = 0;
};

Probe probe(const fs::path& clip) {
  Probe p;
  const auto bytes = commandOutput(
      "ffprobe -v error -count_frames -show_entries "
      "stream=codec_name,codec_type,width,height,nb_read_frames,sample_rate:format=duration "
      "-of json " +
      quoted(clip));
  if (bytes.empty()) return p;
  const nlohmann::json j = nlohmann::json::parse(bytes.begin(), bytes.end());
  for (const auto& s : j["streams"]) {
    if (s["codec_type"] == "video") {
      p.video = s["codec_name"];
      p.width = s["width"];
      p.height = s["height"];
      p.pictures = std::stoi(s["nb_read_frames"].get<std::string>());
    } else if (s["codec_type"] == "audio") {
      p.audio = s["codec_name"];
      p.sampleRate = std::stoi(s["sample_rate"].get<std::string>());
    }
  }
  p.seconds = std::stod(j["format"]["duration"].get<std::string>());
  return p;
}

// Pictures `numbers` of a clip (counted from 0) as RGB rows of w x h, decoded by ffmpeg.
std::vector<std::vector<uint8_t>> pictures(const fs::path& clip, const std::vector<int>& numbers, int w, int h) {
  std::string select;
  for (int n : numbers) select += (select.empty() ? "" : "+") + std::string("eq(n\\,") + std::to_string(n) + ")";
  const auto raw = commandOutput("ffmpeg -v error -i " + quoted(clip) + " -vf \"select='" + select +
                                 "'\" -vsync 0 -f rawvideo -pix_fmt rgb24 -");
  const size_t one = static_cast<size_t>(w) * h * 3;
  std::vector<std::vector<uint8_t>> out;
  for (size_t at = 0; at + one <= raw.size(); at += one) out.emplace_back(raw.begin() + at, raw.begin() + at + one);
  return out;
}

std::vector<uint8_t> pngRgb(const fs::path& p, int& w, int& h) {
  int comp = 0;
  unsigned char* data = stbi_load(p.string().c_str(), &w, &h, &comp, 3);
  std::vector<uint8_t> rgb;
  if (data) rgb.assign(data, data + static_cast<size_t>(w) * h * 3);
  stbi_image_free(data);
  return rgb;
}

// How far a decoded picture is from a snapshot: the mean difference of a channel, in levels.
double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 1e9;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
  return sum / static_cast<double>(a.size());
}

// The clip's sound decoded by ffmpeg at the mixer's rate: interleaved stereo floats.
std::vector<float> clipSound(const fs::path& clip) {
  const auto raw = commandOutput("ffmpeg -v error -i " + quoted(clip) + " -vn -ac 2 -ar 44100 -f f32le -");
  std::vector<float> s(raw.size() / sizeof(float));
  std::memcpy(s.data(), raw.data(), s.size() * sizeof(float));
  return s;
}

// The normalised correlation of `a` with `b` from frame `offset` of b, over `frames` stereo frames.
double correlation(const std::vector<float>& a, const std::vector<float>& b, size_t offset, size_t frames) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < 2 * frames; ++i) {
    const double x = a[i], y = b[2 * offset + i];
    ab += x * y;
    aa += x * x;
    bb += y * y;
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// 1.5 s of a voiced, vowel-like sound: the child's line the robot answers.
void writeVoice(const fs::path& path) {
  const uint32_t rate = 22050;
  std::vector<float> v(rate * 3 / 2);
  double phase = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    phase += 2 * std::numbers::pi * (220.0 + 20.0 * std::sin(2 * std::numbers::pi * 1.1 * t)) / rate;
    double s = 0;
    for (int k = 1; k <= 6; ++k) s += std::sin(k * phase) / k;
    v[i] = static_cast<float>(0.3 * s * std::min({1.0, t / 0.02, (1.5 - t) / 0.02}));
  }
  rt::WavWriter w;
  ASSERT_TRUE(w.open(path, rate, 1));
  w.write(v.data(), v.size());
}

class Film : public ::testing::Test {
 protected:
  void SetUp() override {
    out = fs::temp_directory_path() / ("gadgel-film-" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
  }
  void TearDown() override {
    ViewManager::clear();
    fs::remove_all(out);
  }
  // Runs `script` with storage in out/storage; the outputs in out/session.
  void run(const std::string& script) {
    std::string error;
    ASSERT_EQ(testing_support::runSession(dir(), "storage " + storage().string() + "\n" + script, gadgelApp, &error), 0)
        << error;
  }
  fs::path dir() const { return out / "session"; }
  fs::path storage() const { return out / "storage"; }
  fs::path clip(int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "clip-%04d.webm", n);
    return storage() / "clips" / name;
  }
  fs::path out;
};

// A seeded exchange filmed from before the child speaks until after the robot's answer: every
// picture compared is the snapshot of the same frame, and the sound is audio.wav's from the first
// picture on.
TEST_F(Film, AClipIsWhatTheAppShowedAndPlayed) {
  writeVoice(out / "voice.wav");
  // At 11000 ms the app's frame 660 has just run: picture k of the clip is frame 661 + 2k.
  // `frames 2k+1` after the start reaches picture k; the snapshot there shows that frame.
  const std::vector<int> at = {30, 120, 240};
  std::string script = "screen 360 640\nseed 7\nstart\nwait 11000\nfilm start\nspeak " + (out / "voice.wav").string() + "\n";
  int reached = 0;
  for (int k : at) {
    script += "frames " + std::to_string(reached == 0 ? 2 * k + 1 : 2 * (k - reached)) + "\nsnapshot p" + std::to_string(k) + "\n";
    reached = k;
  }
  script += "frames 18\nfilm stop\ndump after\n";   // picture 249 is the last: 250 pictures
  run(script);

  const nlohmann::json film = readJson(dir() / "after.json")["film"];
  EXPECT_EQ(film["recording"], false);
  ASSERT_EQ(film["clipCount"], 1);
  EXPECT_EQ(film["clips"][0]["id"], "clip-0001");
  EXPECT_EQ(film["droppedFrames"], 0);
  ASSERT_TRUE(fs::exists(clip(1)));
  EXPECT_FALSE(fs::exists(clip(1).string() + ".part"));

  const Probe p = probe(clip(1));
  EXPECT_EQ(p.video, "vp8");
  EXPECT_EQ(p.audio, "opus");
  EXPECT_EQ(p.width, 360);
  EXPECT_EQ(p.height, 640);
  EXPECT_EQ(p.pictures, 250);
  EXPECT_NEAR(p.seconds, 250 / 30.0, 0.03);
  // The robot answered while it was filmed.
  EXPECT_GT(logTime(dir() / "log.txt", "AndroidTuner: replay of"), 11000);

  // Each picture is its snapshot, within the encoder's loss (the colour's 4:2:0 sampling alone
  // costs these cartoon pictures about 2.8 levels); a picture against another frame's snapshot is
  // far off (the check can fail).
  const auto decoded = pictures(clip(1), at, 360, 640);
  ASSERT_EQ(decoded.size(), at.size());
  std::vector<std::vector<uint8_t>> shots;
  for (int k : at) {
    int w = 0, h = 0;
    shots.push_back(pngRgb(dir() / ("p" + std::to_string(k) + ".png"), w, h));
    ASSERT_EQ(w, 360);
    ASSERT_EQ(h, 640);
  }
  for (size_t i = 0; i < at.size(); ++i) EXPECT_LT(meanDifference(decoded[i], shots[i]), 5.0) << "picture " << at[i];
  EXPECT_GT(meanDifference(decoded[0], shots[2]), 2 * meanDifference(decoded[0], shots[0]));

  // The sound: audio.wav from the mixer frame of the first picture's frame (11017 ms).
  rt::WavData wav;
  std::string error;
  ASSERT_TRUE(rt::readWav(dir() / "audio.wav", wav, &error)) << error;
  const std::vector<float> sound = clipSound(clip(1));
  const size_t origin = static_cast<size_t>(rt::AudioEngine::framesAt(11017));
  const size_t span = 250 * 1470 - 2205;   // all but the last 50 ms (filled with silence at the stop)
  ASSERT_GE(sound.size() / 2, span);
  ASSERT_GE(wav.samples.size() / 2, origin + span);
  double energy = 0;
  for (size_t i = 0; i < 2 * span; ++i) energy += static_cast<double>(sound[i]) * sound[i];
  EXPECT_GT(std::sqrt(energy / (2.0 * span)), 0.01) << "the clip is silent";
  const double c = correlation(sound, wav.samples, origin, span);
  EXPECT_GT(c, 0.99);
  // 20 ms early is no match: the sound lines up with the pictures.
  EXPECT_LT(correlation(sound, wav.samples, origin - 882, span), 0.9 * c);
}

// A clip stops by itself at 30 s, and is 30 s of pictures and sound long.
TEST_F(Film, StopsByItselfAtThirtySeconds) {
  run("screen 180 320\nseed 3\nstart\nwait 8000\nfilm start\nwait 29900\ndump before\nwait 200\ndump after\n");
  EXPECT_EQ(readJson(dir() / "before.json")["film"]["recording"], true);
  const nlohmann::json after = readJson(dir() / "after.json")["film"];
  EXPECT_EQ(after["recording"], false);
  ASSERT_EQ(after["clipCount"], 1);
  // The first picture is the frame after the start; the 900th is 1798 frames later.
  EXPECT_EQ(logTime(dir() / "log.txt", "the most a clip may be"), 37984);
  const Probe p = probe(clip(1));
  EXPECT_EQ(p.pictures, 900);
  EXPECT_NEAR(p.seconds, 30.0, 0.03);
}

// The film button starts and stops; a screen over the garden pauses the clip (its time stands and
// nothing of it is filmed), and the app going to the background stops it and keeps what was filmed.
TEST_F(Film, TheButtonPausesUnderAScreenAndTheBackgroundStopsIt) {
  run("screen 270 480\nseed 5\nstart\nwait 13000\n"
      "tapname film_mc\nwait 900\ndump filming\n"
      "tapname info_mc\nwait 3000\ndump covered\n"
      "tapname close_btn\nwait 2000\ndump back\n"
      "deactivate\nwait 300\ndump away\nactivate\nwait 1000\n"
      // the clip screen came up with the clip: keep it, and film again once it has gone
      "tapname keep_btn\nwait 1500\n"
      "tapname film_mc\nwait 500\ntapname film_mc\nwait 300\ndump again\n");
  const nlohmann::json filming = readJson(dir() / "filming.json");
  EXPECT_EQ(filming["film"]["recording"], true);
  EXPECT_EQ(filming["film"]["paused"], false);
  EXPECT_EQ(filming["hud"]["filmRing"], 1);   // the first second's segment

  const nlohmann::json covered = readJson(dir() / "covered.json")["film"];
  EXPECT_EQ(covered["recording"], true);
  EXPECT_EQ(covered["paused"], true);
  const int pausedAt = covered["elapsedMs"];
  EXPECT_GE(pausedAt, 900);
  EXPECT_LE(pausedAt, 1000);   // the menu's artwork is up within a frame or two of the tap

  const nlohmann::json back = readJson(dir() / "back.json");
  EXPECT_EQ(back["film"]["paused"], false);
  const int backAt = back["film"]["elapsedMs"];
  EXPECT_GT(backAt, pausedAt + 1000);   // filming again once the menu's slide-out is over ...
  EXPECT_LT(backAt, pausedAt + 2000);   // ... but none of the 3 s under the menu counted
  EXPECT_GE(back["hud"]["filmRing"].get<int>(), backAt / 1000);

  const nlohmann::json away = readJson(dir() / "away.json")["film"];
  EXPECT_EQ(away["recording"], false);
  ASSERT_EQ(away["clipCount"], 1);
  const int kept = away["clips"][0]["durationMs"];
  EXPECT_NEAR(kept, backAt, 100);
  EXPECT_NEAR(probe(clip(1)).seconds, kept / 1000.0, 0.05);

  // The button again, after the clip screen: a second clip, numbered after the first; the marks go
  // when it stops.
  const nlohmann::json again = readJson(dir() / "again.json");
  EXPECT_EQ(again["film"]["clipCount"], 2);
  EXPECT_EQ(again["film"]["clips"][1]["id"], "clip-0002");
  EXPECT_EQ(again["hud"]["filmDot"], false);
  EXPECT_EQ(again["hud"]["filmRing"], 0);
}

// A kill while filming leaves only a .part file: it is never listed as a clip, and the next
// filming removes it and numbers its clip past it.
TEST_F(Film, AHalfWrittenClipIsNeverListedAndGoesAtTheNextStart) {
  fs::create_directories(storage() / "clips");
  const fs::path part = storage() / "clips" / "clip-0003.webm.part";
  std::ofstream(part) << "\x1a\x45\xdf\xa3 cut short by a kill";
  run("screen 180 320\nseed 2\nstart\nwait 8000\ndump before\nfilm start\nwait 1000\nfilm stop\ndump after\n");
  EXPECT_EQ(readJson(dir() / "before.json")["film"]["clipCount"], 0);
  const nlohmann::json after = readJson(dir() / "after.json")["film"];
  ASSERT_EQ(after["clipCount"], 1);
  EXPECT_EQ(after["clips"][0]["id"], "clip-0004");
  EXPECT_FALSE(fs::exists(part));
  EXPECT_TRUE(fs::exists(clip(4)));
}

}   // namespace
