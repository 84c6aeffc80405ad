// Clips held compactly (16-bit, the file's own channels) and decoded incrementally: the sound a
// channel plays is the same whether the clip was decoded before it started, streamed while it
// plays, with or without the decoder thread.
#include "runtime/audio/AudioClip.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/audio/AudioEngine.hpp"
#include "runtime/audio/Mixer.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/core/Threads.hpp"

namespace {

namespace fs = std::filesystem;
using rt::AudioEngine;
using rt::ClipDecode;

const fs::path SOUNDS = fs::path(GADGEL_BUILD_DIR) / "assets" / "sounds";
const fs::path MONO = SOUNDS / "SFX_Boing.ogg";               // a short mono effect
const fs::path MUSIC = SOUNDS / "MusicDanceNightFever.ogg";   // 14 s of stereo music

struct ThreadSwitch {
  explicit ThreadSwitch(bool on) { rt::setWorkerThreads(on); }
  ~ThreadSwitch() { rt::setWorkerThreads(true); }
};

// Plays `file` alone from the start, as loaded with `when`, and returns everything mixed over
// `ms` of the clock.
std::vector<float> playAlone(const fs::path& file, ClipDecode when, bool threads, bool decodeFirst, uint64_t ms) {
  ThreadSwitch sw(threads);
  rt::Runtime runtime;
  std::vector<float> out;
  runtime.audio().setSink([&](const float* f, size_t n) { out.insert(out.end(), f, f + 2 * n); });
  rt::ClipRef clip = runtime.audio().loadClip(file, when);
  EXPECT_TRUE(clip);
  if (!clip) return out;
  if (decodeFirst) {
    EXPECT_TRUE(clip->ensureDecoded());
  }
  EXPECT_TRUE(runtime.audio().play(clip, 0.5f));
  const uint64_t bytes = static_cast<uint64_t>(clip->frames()) * static_cast<uint64_t>(clip->channels()) * 2;
  runtime.advance(ms);
  // Played to its end: wholly decoded, and a long clip has given its samples back since.
  if (bytes >= AudioEngine::UNLOAD_MIN_BYTES)
    EXPECT_TRUE(clip->unloaded());
  else
    EXPECT_TRUE(clip->isDecoded());
  return out;
}

TEST(AudioClip, KeepsTheFilesChannelsIn16Bit) {
  ASSERT_TRUE(fs::exists(MONO) && fs::exists(MUSIC)) << "build the sounds first";
  struct Case {
    fs::path file;
    int channels;
  };
  for (const Case& c : {Case{MONO, 1}, Case{MUSIC, 2}}) {
    rt::ClipRef clip = rt::AudioClip::decodeFile(c.file);
    ASSERT_TRUE(clip) << c.file;
    EXPECT_EQ(clip->channels(), c.channels) << c.file;
    EXPECT_EQ(clip->bytes(), clip->frames() * sizeof(int16_t) * static_cast<size_t>(c.channels)) << c.file;
    EXPECT_EQ(clip->available(), clip->frames());
  }
  // A mono clip plays the same on both sides, and is heard.
  const std::vector<float> out = playAlone(MONO, ClipDecode::Ahead, true, true, 300);
  double energy = 0;
  for (size_t i = 0; i + 1 < out.size(); i += 2) {
    ASSERT_EQ(out[i], out[i + 1]) << "frame " << i / 2;
    energy += out[i] * out[i];
  }
  EXPECT_GT(energy, 1.0);
}

TEST(AudioClip, StreamedOrDecodedBeforeTheSoundIsTheSame) {
  ASSERT_TRUE(fs::exists(MUSIC)) << "build the sounds first";
  const uint64_t ms = 14500;   // the whole track and its end
  const std::vector<float> reference = playAlone(MUSIC, ClipDecode::Ahead, true, true, ms);
  ASSERT_GT(reference.size(), 2u * 44100 * 14);
  struct Case {
    const char* what;
    ClipDecode when;
    bool threads;
  };
  const Case cases[] = {
      {"on first play, decoder thread", ClipDecode::OnFirstPlay, true},
      {"on first play, no threads", ClipDecode::OnFirstPlay, false},
      {"ahead, no threads (decoded as it plays)", ClipDecode::Ahead, false},
  };
  for (const Case& c : cases) {
    const std::vector<float> out = playAlone(MUSIC, c.when, c.threads, false, ms);
    ASSERT_EQ(out.size(), reference.size()) << c.what;
    size_t differ = 0;
    for (size_t i = 0; i < out.size(); ++i) differ += out[i] != reference[i];
    EXPECT_EQ(differ, 0u) << c.what;
  }
}

TEST(AudioClip, AClipForTheFirstPlayIsUntouchedUntilThenAndStartsAtOnce) {
  ASSERT_TRUE(fs::exists(MUSIC)) << "build the sounds first";
  rt::Runtime runtime;
  rt::ClipRef clip = runtime.audio().loadClip(MUSIC, ClipDecode::OnFirstPlay);
  ASSERT_TRUE(clip);
  runtime.audio().waitForDecoding();
  EXPECT_EQ(clip->available(), 0u);
  EXPECT_EQ(clip->bytes(), 0u);
  // Started on this turn with only its first block decoded: the channel plays at once.
  std::vector<float> out;
  runtime.audio().setSink([&](const float* f, size_t n) { out.insert(out.end(), f, f + 2 * n); });
  ASSERT_TRUE(runtime.audio().play(clip));
  EXPECT_GE(clip->available(), AudioEngine::DECODE_AHEAD_FRAMES);
  runtime.advance(20);
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 0.0f);
  EXPECT_EQ(runtime.audio().clipStalls(), 0u);
}

// A long clip gives its samples back once no channel plays it (ended or stopped), not while
// another channel still does, and plays the same again, decoded anew; a short one keeps them.
TEST(AudioClip, ALongClipGivesItsSamplesBackWhenItsLastChannelEndsAndSoundsTheSameAgain) {
  const fs::path line = SOUNDS / "SFX_Laugh.ogg";   // about 2.8 s of mono speech
  ASSERT_TRUE(fs::exists(line) && fs::exists(MONO)) << "build the sounds first";
  rt::Runtime runtime;
  std::vector<float> out;
  runtime.audio().setSink([&](const float* f, size_t n) { out.insert(out.end(), f, f + 2 * n); });
  rt::ClipRef laugh = runtime.audio().loadClip(line, ClipDecode::OnFirstPlay);
  rt::ClipRef boing = runtime.audio().loadClip(MONO, ClipDecode::OnFirstPlay);
  ASSERT_TRUE(laugh && boing);
  const uint32_t length = static_cast<uint32_t>(laugh->durationMs()) + 50;
  ASSERT_GE(static_cast<uint64_t>(laugh->frames()) * 2, AudioEngine::UNLOAD_MIN_BYTES);
  auto playOnce = [&] {
    out.clear();
    EXPECT_TRUE(runtime.audio().play(laugh));
    runtime.advance(length);
    return out;
  };
  const std::vector<float> first = playOnce();
  EXPECT_TRUE(laugh->unloaded());
  EXPECT_EQ(laugh->bytes(), 0u);
  EXPECT_EQ(static_cast<uint32_t>(laugh->durationMs()) + 50, length) << "its length was forgotten";
  const std::vector<float> again = playOnce();
  // The clock's milliseconds round to a frame more or less: the sound itself must match.
  const size_t common = std::min(again.size(), first.size());
  ASSERT_GT(common, static_cast<size_t>(laugh->frames()) * 2);
  EXPECT_TRUE(std::equal(first.begin(), first.begin() + static_cast<long>(common), again.begin()))
      << "decoded anew, it sounds otherwise";

  ASSERT_TRUE(runtime.audio().play(boing));
  runtime.advance(static_cast<uint32_t>(boing->durationMs()) + 50);
  EXPECT_TRUE(boing->isDecoded()) << "a short effect gave its samples back";

  ASSERT_TRUE(runtime.audio().play(laugh));
  runtime.advance(length / 2);
  ASSERT_TRUE(runtime.audio().play(laugh));
  runtime.advance(length / 2 + 30);   // the first has ended, the second plays on
  EXPECT_TRUE(laugh->isDecoded()) << "given back while a channel still plays it";
  runtime.advance(length);
  EXPECT_TRUE(laugh->unloaded());

  const auto stopped = runtime.audio().play(laugh);
  ASSERT_TRUE(stopped);
  runtime.advance(100);
  runtime.audio().stop(*stopped);
  runtime.advance(20);
  EXPECT_TRUE(laugh->unloaded()) << "a stopped clip kept its samples";
  EXPECT_EQ(runtime.audio().clipStalls(), 0u);
}

TEST(AudioClip, ABrokenFileFailsWithoutPlaying) {
  const fs::path bad = fs::temp_directory_path() / "gadgel-audioclip-broken.ogg";
  {
    std::ofstream f(bad, std::ios::binary);
    f << "OggS" << std::string(4000, '\x5a');
  }
  rt::Runtime runtime;
  rt::ClipRef clip = runtime.audio().loadClip(bad, ClipDecode::OnFirstPlay);
  ASSERT_TRUE(clip);   // the signature is all that is checked at load
  EXPECT_FALSE(runtime.audio().play(clip));
  EXPECT_TRUE(clip->failed());
  fs::remove(bad);
}

TEST(Mixer, AVoiceWaitsForFramesNotYetDecodedInsteadOfSkippingThem) {
  std::vector<int16_t> samples(1000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i);
  std::atomic<uint64_t> available{100};
  rt::Mixer mixer;
  rt::MixCommand c;
  c.type = rt::MixCommand::PLAY;
  c.generation = 1;
  c.data = samples.data();
  c.available = &available;
  c.channels = 1;
  c.frames = samples.size();
  ASSERT_TRUE(mixer.commands().push(c));
  std::vector<float> out(2 * 200);
  mixer.render(out.data(), 200);
  EXPECT_EQ(mixer.position(0), 100u);
  EXPECT_EQ(mixer.clipStalls(), 100u);
  EXPECT_FLOAT_EQ(out[2 * 99], 99.0f / 32768);
  EXPECT_EQ(out[2 * 100], 0.0f);
  available = 1000;
  mixer.render(out.data(), 200);
  EXPECT_FLOAT_EQ(out[0], 100.0f / 32768);   // goes on where it stopped
  EXPECT_EQ(mixer.position(0), 300u);
}

}   // namespace
