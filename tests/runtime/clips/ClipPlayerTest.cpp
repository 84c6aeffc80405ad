#include "runtime/clips/ClipPlayer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "runtime/clips/ClipFixtures.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path& toneClip() {
  static testing_support::TempDir dir("clip-player");
  static fs::path clip = testing_support::sampleClip(dir / "tone.webm", 1.0, 440);
  return clip;
}

// RMS and rising zero crossings per second of the left channel over [fromMs, toMs).
struct Span {
  double rms = 0;
  double risesPerSecond = 0;
};
Span measure(const std::vector<float>& out, uint32_t fromMs, uint32_t toMs) {
  const size_t a = rt::AudioEngine::framesAt(fromMs), b = std::min(rt::AudioEngine::framesAt(toMs), out.size() / 2);
  Span s;
  if (b <= a + 1) return s;
  double e = 0;
  int rises = 0;
  for (size_t i = a + 1; i < b; ++i) {
    e += out[2 * i] * out[2 * i];
    if (out[2 * i - 2] < 0 && out[2 * i] >= 0) ++rises;
  }
  s.rms = std::sqrt(e / static_cast<double>(b - a));
  s.risesPerSecond = rises * 44100.0 / static_cast<double>(b - a);
  return s;
}

TEST(ClipPlayer, PlaysTheClipsSoundThroughTheMixerWithItsPicturesAndPausesBoth) {
  ASSERT_FALSE(toneClip().empty()) << "ffmpeg could not make the sample clip";
  rt::setLogQuiet(true);
  rt::Runtime runtime;
  std::vector<float> out;
  runtime.audio().setSink([&](const float* f, size_t n) { out.insert(out.end(), f, f + 2 * n); });
  rt::ClipPlayer player(toneClip(), 320, 320);
  ASSERT_TRUE(player.ok()) << player.error();
  ASSERT_TRUE(player.hasSound());
  // The first picture shows before playing starts.
  ASSERT_FALSE(player.picture()->empty());
  EXPECT_EQ(player.picture()->pixelWidth(), 160);
  int ends = 0;
  player.setEndListener([&] { ++ends; });
  std::vector<uint32_t> shown;
  uint64_t lastVersion = player.picture()->version();
  runtime.addFrameListener([&] {
    player.step();
    if (player.picture()->version() != lastVersion) {
      lastVersion = player.picture()->version();
      shown.push_back(player.shownPtsMs());
    }
  });
  runtime.advance(200);
  player.play();   // at 200 ms
  EXPECT_TRUE(player.soundChannel());
  runtime.advance(400);
  player.pause();   // at 600 ms, 400 ms into the clip
  EXPECT_NEAR(player.positionMs(), 400, 20);
  const size_t shownBeforePause = shown.size();
  runtime.advance(300);
  EXPECT_EQ(shown.size(), shownBeforePause) << "the picture stands still while paused";
  player.play();   // at 900 ms, on from 400 ms
  runtime.advance(800);
  EXPECT_TRUE(player.ended());
  EXPECT_FALSE(player.playing());
  EXPECT_EQ(ends, 1);
  EXPECT_DOUBLE_EQ(player.progress(), 1.0);
  runtime.advance(300);

  // Sound: the tone while playing (200-600 and 900-1500 ms), silence before, while paused and after.
  const Span before = measure(out, 0, 190), first = measure(out, 220, 580), paused = measure(out, 620, 880),
             second = measure(out, 920, 1480), after = measure(out, 1560, 1900);
  EXPECT_LT(before.rms, 1e-4);
  EXPECT_LT(paused.rms, 1e-4);
  EXPECT_LT(after.rms, 1e-4);
  for (const Span& s : {first, second}) {
    EXPECT_GT(s.rms, 0.05);
    EXPECT_NEAR(s.risesPerSecond, 440, 15);
  }
  // Pictures: each in order, none shown twice, about 30 a second of clip, up to the last.
  ASSERT_FALSE(shown.empty());
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]);
  EXPECT_GE(shown.size(), 25u);
  EXPECT_GE(shown.back(), 950u);
  // Played again after its end, it starts from its first picture.
  player.play();
  EXPECT_EQ(player.shownPtsMs(), 0u);
  EXPECT_LT(player.positionMs(), 20u);
  rt::setLogQuiet(false);
}

}   // namespace

namespace {

// With a sound device (the window) the sound is decoded off the app thread and joins the clip
// where its pictures have got to.
TEST(ClipPlayer, WithADeviceTheSoundComesInLaterAtThePicturesPosition) {
  ASSERT_FALSE(toneClip().empty());
  rt::setLogQuiet(true);
  rt::Runtime runtime;
  runtime.audio().attachDevice();
  rt::ClipPlayer player(toneClip(), 160, 120);
  ASSERT_TRUE(player.ok());
  EXPECT_TRUE(player.hasSound());
  player.play();
  // The app clock moves on while the thread decodes; the channel starts once the sound is there.
  for (int i = 0; i < 500 && !player.soundChannel(); ++i) {
    runtime.advance(1);
    player.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(player.soundChannel()) << "the sound never came";
  // Started where the pictures are: 10 ms mixed by the "device" later it stands 10 ms further.
  const double at = player.positionMs();
  std::vector<float> block(2 * 441);
  runtime.audio().renderFromDevice(block.data(), 441);
  EXPECT_NEAR(runtime.audio().position(*player.soundChannel()), at + 10, 3.0);
  double energy = 0;
  for (float v : block) energy += v * v;
  EXPECT_GT(energy, 0.0) << "the tone is mixed";
  player.pause();
  EXPECT_FALSE(player.soundChannel());
  runtime.audio().detachDevice();
  rt::setLogQuiet(false);
}

}   // namespace
