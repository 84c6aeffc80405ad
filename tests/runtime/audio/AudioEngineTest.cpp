#include "runtime/audio/AudioEngine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/core/Runtime.hpp"

namespace {

using rt::AudioEngine;
using rt::ChannelId;

// A clip of `frames` frames holding `left` on the left and `right` on the right.
rt::ClipRef steadyClip(size_t frames, float left = 0.5f, float right = 0.5f, rt::AudioBus bus = rt::AudioBus::Sounds) {
  std::vector<float> s(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    s[2 * i] = left;
    s[2 * i + 1] = right;
  }
  return rt::AudioClip::fromFrames(s, "memory", bus);
}

class AudioEngineTest : public ::testing::Test {
 protected:
  AudioEngineTest() {
    audio().setSink([this](const float* f, size_t n) { out.insert(out.end(), f, f + 2 * n); });
  }
  AudioEngine& audio() { return runtime.audio(); }
  float left(size_t frame) const { return out[2 * frame]; }
  float right(size_t frame) const { return out[2 * frame + 1]; }

  rt::Runtime runtime;
  std::vector<float> out;   // everything mixed, interleaved
};

TEST_F(AudioEngineTest, TheClockDrivesExactly441FramesPerTenMs) {
  // Odd steps must not drift: the total is round(N * 44.1) however the time is cut up.
  for (uint32_t step : {1u, 3u, 7u, 16u, 17u}) runtime.advance(step);
  EXPECT_EQ(audio().framesRendered(), AudioEngine::framesAt(44));
  EXPECT_EQ(AudioEngine::framesAt(44), 1940u);   // 1940.4
  EXPECT_EQ(out.size(), 2 * 1940u);
  runtime.advance(1000 - 44);
  EXPECT_EQ(audio().framesRendered(), 44100u);
}

struct EndCase {
  uint32_t startMs;   // when the clip starts
  size_t frames;      // its length
  double offsetMs;    // start position in the clip
  uint32_t loops;
};

class ClipEnds : public AudioEngineTest, public ::testing::WithParamInterface<EndCase> {};

// The end event comes in the turn at the first ms whose frame count covers the last sample,
// and the last sample is on the mixer frame where it belongs.
TEST_P(ClipEnds, AtTheFrameWhereTheLastSampleFalls) {
  const EndCase c = GetParam();
  runtime.advance(c.startMs);
  const uint64_t startFrame = audio().framesRendered();
  auto ch = audio().play(steadyClip(c.frames), 1.0f, 0.0f, c.offsetMs, c.loops);
  ASSERT_TRUE(ch);
  uint64_t endedAt = 0;
  int calls = 0;
  audio().setEndListener(*ch, [&](ChannelId id) {
    EXPECT_EQ(id, *ch);
    endedAt = runtime.now64();
    ++calls;
  });
  runtime.advance(5000);
  const uint64_t skipped = static_cast<uint64_t>(std::llround(c.offsetMs * 44.1));
  const uint64_t endFrame = startFrame + (c.frames - skipped) + uint64_t{c.loops} * c.frames;
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(endedAt, AudioEngine::msCovering(endFrame));
  EXPECT_GE(AudioEngine::framesAt(endedAt), endFrame);
  EXPECT_LT(AudioEngine::framesAt(endedAt - 1), endFrame);
  EXPECT_FLOAT_EQ(left(endFrame - 1), 0.5f);   // the last sample was played ...
  EXPECT_FLOAT_EQ(left(endFrame), 0.0f);       // ... and nothing after it
  EXPECT_FALSE(audio().isPlaying(*ch));
}

INSTANTIATE_TEST_SUITE_P(Table, ClipEnds,
                         ::testing::Values(EndCase{0, 44100, 0, 0},    // one second: ends at 1000 ms
                                           EndCase{0, 1000, 0, 0},     // 22.68 ms: between frames
                                           EndCase{33, 1024, 0, 0},    // one render chunk exactly
                                           EndCase{5, 1, 0, 0},        // a single frame
                                           EndCase{10, 4410, 50, 0},   // started 50 ms into the clip
                                           EndCase{0, 700, 0, 3}));    // three repeats, no gaps

TEST_F(AudioEngineTest, GainsAddUpAndPanIsAConstantPowerBalance) {
  auto a = audio().play(steadyClip(44100, 0.1f, 0.2f), 2.0f);         // gain above 1 allowed
  auto b = audio().play(steadyClip(44100, 0.1f, 0.1f), 1.0f, 0.5f);   // half right
  ASSERT_TRUE(a && b);
  runtime.advance(10);
  const float side = std::cos(0.5f * 1.5707963f);
  // Clips hold 16-bit samples: each is within half a step (2^-16) of its float source.
  const float q = 3.0f / 65536;
  EXPECT_NEAR(left(100), 0.2f + 0.1f * side, q);
  EXPECT_NEAR(right(100), 0.4f + 0.1f, q);

  // A change glides over a few frames and then holds exactly.
  audio().setPan(*b, -1.0f);
  audio().setGain(*a, 0.0f);
  runtime.advance(10);
  const size_t later = out.size() / 2 - 1;
  EXPECT_NEAR(left(later), 0.1f, q);
  EXPECT_NEAR(right(later), 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(audio().gain(*a), 0.0f);
  EXPECT_FLOAT_EQ(audio().pan(*b), -1.0f);
}

TEST_F(AudioEngineTest, EachBusScalesOnlyItsOwnChannelsNowAndLater) {
  // A sound on the sounds bus, a line on the voice bus, the generated sound on the voice bus.
  auto sound = audio().play(steadyClip(44100, 0.2f, 0.2f), 1.0f);
  auto line = audio().play(steadyClip(44100, 0.1f, 0.1f, rt::AudioBus::Voice), 1.0f);
  ASSERT_TRUE(sound && line);
  audio().startGenerated(
      [](float* f, size_t n) {
        for (size_t i = 0; i < 2 * n; ++i) f[i] = 0.05f;
        return n;
      },
      512, rt::AudioBus::Voice);
  runtime.advance(50);
  const float q = 3.0f / 65536;
  EXPECT_NEAR(left(out.size() / 2 - 1), 0.35f, q);

  // Playing channels glide to the new levels, and the bus's gain stays for channels started later.
  audio().setBusGain(rt::AudioBus::Voice, 0.5f);
  audio().setBusGain(rt::AudioBus::Sounds, 0.25f);
  runtime.advance(20);
  EXPECT_NEAR(left(out.size() / 2 - 1), 0.2f * 0.25f + (0.1f + 0.05f) * 0.5f, q);
  audio().stop(*sound);
  audio().stop(*line);
  ASSERT_TRUE(audio().play(steadyClip(44100, 0.4f, 0.4f, rt::AudioBus::Voice), 1.0f));
  runtime.advance(20);
  EXPECT_NEAR(left(out.size() / 2 - 1), 0.4f * 0.5f + 0.05f * 0.5f, q);
  EXPECT_FLOAT_EQ(audio().busGain(rt::AudioBus::Voice), 0.5f);

  // Silence is silence; nonsense is silence too, never noise.
  audio().setBusGain(rt::AudioBus::Voice, 0.0f);
  runtime.advance(20);
  EXPECT_EQ(left(out.size() / 2 - 1), 0.0f);
  audio().setBusGain(rt::AudioBus::Voice, std::nanf(""));
  EXPECT_EQ(audio().busGain(rt::AudioBus::Voice), 0.0f);
}

TEST_F(AudioEngineTest, TheLimiterKeepsLoudSumsUnderFullScaleAndLetsQuietOnesThrough) {
  // Eight loud clips on top of each other would reach 6.4; nothing may leave -1 .. 1.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(audio().play(steadyClip(4410, 0.8f, -0.8f), 1.0f));
  runtime.advance(100);
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::fabs(s));
  EXPECT_LE(peak, 0.8915f);
  EXPECT_GT(peak, 0.85f);   // limited, not muted
  // After the loud part the gain recovers, and a quiet clip later passes untouched.
  runtime.advance(2000);
  const size_t from = out.size() / 2;
  ASSERT_TRUE(audio().play(steadyClip(441, 0.25f, -0.25f)));
  runtime.advance(10);
  EXPECT_FLOAT_EQ(left(from + 10), 0.25f);
  EXPECT_FLOAT_EQ(right(from + 10), -0.25f);
}

TEST_F(AudioEngineTest, VoicesRunOutAndComeBackAndStaleIdsDoNothing) {
  auto clip = steadyClip(441);   // 10 ms
  std::vector<ChannelId> ids;
  for (int i = 0; i < AudioEngine::CLIP_VOICES; ++i) {
    auto ch = audio().play(clip, 0.01f);
    ASSERT_TRUE(ch) << i;
    ids.push_back(*ch);
  }
  EXPECT_FALSE(audio().play(clip));   // every clip voice busy: no channel
  EXPECT_EQ(audio().busyClipVoices(), AudioEngine::CLIP_VOICES);

  // The generated sound keeps its own voice and still gets one.
  const ChannelId gen = audio().startGenerated([](float*, size_t) { return size_t{0}; });
  EXPECT_TRUE(audio().isPlaying(gen));

  // A stop frees a voice at once, and the stopped channel never reports an end.
  bool stoppedEnded = false;
  audio().setEndListener(ids[0], [&](ChannelId) { stoppedEnded = true; });
  audio().stop(ids[0]);
  auto again = audio().play(clip, 0.01f);
  ASSERT_TRUE(again);
  EXPECT_NE(*again, ids[0]);       // a new id on the same voice
  audio().setGain(ids[0], 1.0f);   // stale: ignored
  EXPECT_FLOAT_EQ(audio().gain(*again), 0.01f);

  runtime.advance(20);
  EXPECT_FALSE(stoppedEnded);
  EXPECT_EQ(audio().busyClipVoices(), 0);
  EXPECT_FALSE(audio().isPlaying(gen));
}

TEST_F(AudioEngineTest, PositionFollowsTheMixAndEmptyClipsGiveNoChannel) {
  auto ch = audio().play(steadyClip(44100), 1.0f, 0.0f, 250.0);
  ASSERT_TRUE(ch);
  EXPECT_NEAR(audio().position(*ch), 250.0, 0.03);
  runtime.advance(500);
  EXPECT_NEAR(audio().position(*ch), 750.0, 0.03);
  EXPECT_FALSE(audio().play(rt::AudioClip::fromFrames({})));
  EXPECT_FALSE(audio().play(nullptr));
  EXPECT_DOUBLE_EQ(audio().position(ChannelId(12345)), 0.0);
}

// ---- the generated sound

// Delivers `total` frames of the value 0.25 in batches, recording each request's size.
struct Feeder {
  size_t total;
  size_t given = 0;
  std::vector<size_t> requests;
  size_t operator()(float* frames, size_t capacity) {
    const size_t n = std::min(capacity, total - given);
    for (size_t i = 0; i < 2 * n; ++i) frames[i] = 0.25f;
    given += n;
    requests.push_back(n);
    return n;
  }
};

struct GenCase {
  size_t total;
  size_t expectedRequests;   // the last one is the short one
};

class GeneratedEnds : public AudioEngineTest, public ::testing::WithParamInterface<GenCase> {};

TEST_P(GeneratedEnds, AfterTheShortBatchHasPlayedOut) {
  Feeder feeder{GetParam().total};
  const ChannelId id = audio().startGenerated([&](float* f, size_t cap) { return feeder(f, cap); });
  uint64_t endedAt = 0;
  audio().setEndListener(id, [&](ChannelId) { endedAt = runtime.now64(); });
  runtime.advance(5);   // the first requests come in the next turn; the sound starts there
  runtime.advance(15000);
  ASSERT_GT(endedAt, 0u);
  EXPECT_EQ(feeder.requests.size(), GetParam().expectedRequests);
  EXPECT_LT(feeder.requests.back(), AudioEngine::GENERATED_BATCH_FRAMES);

  // Every delivered frame was played, gap-free, and the end came with the last of them.
  size_t first = 0;
  while (first < out.size() / 2 && left(first) == 0.0f) ++first;
  size_t played = 0;
  while (first + played < out.size() / 2 && left(first + played) == 0.25f) ++played;
  EXPECT_EQ(played, GetParam().total);
  if (GetParam().total > 0) {
    EXPECT_EQ(endedAt, AudioEngine::msCovering(first + played));
  }
  EXPECT_EQ(audio().generatedUnderruns(), 0u);
  EXPECT_FALSE(audio().isPlaying(id));
}

INSTANTIATE_TEST_SUITE_P(Table, GeneratedEnds,
                         ::testing::Values(GenCase{10000, 5},        // 4 full batches and a short one
                                           GenCase{2048 * 3, 4},     // an exact multiple: an empty last batch
                                           GenCase{0, 1},            // nothing at all: ends at once
                                           GenCase{441000, 216}));   // ten seconds of voice

TEST_F(AudioEngineTest, TheGeneratedSoundIsFedAheadAndNeverStarvesAtSixtyFrames) {
  Feeder feeder{44100 * 3};
  audio().startGenerated([&](float* f, size_t cap) { return feeder(f, cap); });
  runtime.advanceFrames(1);
  EXPECT_GE(feeder.given, AudioEngine::QUEUED_BATCHES * AudioEngine::GENERATED_BATCH_FRAMES);
  runtime.advanceFrames(60 * 4);
  EXPECT_EQ(feeder.given, feeder.total);
  EXPECT_EQ(audio().generatedUnderruns(), 0u);
}

TEST_F(AudioEngineTest, StartingAGeneratedSoundReplacesTheOneThatPlays) {
  Feeder a{100000}, b{100};
  const ChannelId first = audio().startGenerated([&](float* f, size_t cap) { return a(f, cap); });
  bool firstEnded = false;
  audio().setEndListener(first, [&](ChannelId) { firstEnded = true; });
  runtime.advance(50);
  const ChannelId second = audio().startGenerated([&](float* f, size_t cap) { return b(f, cap); });
  bool secondEnded = false;
  audio().setEndListener(second, [&](ChannelId) { secondEnded = true; });
  runtime.advance(100);
  EXPECT_FALSE(audio().isPlaying(first));
  EXPECT_FALSE(firstEnded);
  EXPECT_TRUE(secondEnded);
}

TEST_F(AudioEngineTest, AStarvedGeneratedSoundPlaysSilenceAndStillEnds) {
  // Batches of 16 frames, three queued, cannot cover a 735-frame frame: the mixer runs dry.
  Feeder feeder{2000};
  const ChannelId id = audio().startGenerated([&](float* f, size_t cap) { return feeder(f, cap); }, 16);
  bool ended = false;
  audio().setEndListener(id, [&](ChannelId) { ended = true; });
  runtime.advance(2000);
  EXPECT_TRUE(ended);
  EXPECT_GT(audio().generatedUnderruns(), 0u);
  size_t played = 0;
  for (size_t i = 0; i < out.size() / 2; ++i) played += left(i) == 0.25f;
  EXPECT_EQ(played, 2000u);   // nothing delivered was lost
}

}   // namespace

namespace {

// The film's tap: what was played, sample for sample, while it is on, and never the microphone's
// loop-back, even where the limiter works on the two together.
TEST_F(AudioEngineTest, TheTapCopiesWhatIsPlayedWithoutTheMicrophone) {
  audio().play(steadyClip(44100, 0.6f, 0.6f));
  runtime.advance(10);   // before the tap: not in it
  audio().setTap(true);
  std::vector<float> mic(441 * 2, 0.5f);
  audio().feedLoopBack(mic.data(), mic.size(), 1.0f);   // 0.6 + 0.5 goes over the limiter's ceiling
  runtime.advance(20);
  audio().setTap(false);
  runtime.advance(10);   // after the tap: not in it
  std::vector<float> tapped(44100 * 2);
  const size_t n = audio().readTap(tapped.data(), 44100);
  ASSERT_EQ(n, AudioEngine::framesAt(30) - AudioEngine::framesAt(10));
  const size_t from = AudioEngine::framesAt(10);
  for (size_t i = 0; i < n; ++i) {
    const bool withMic = i < mic.size();
    // Where the microphone sounded the output carries it; the tap holds the clip alone, limited
    // as the output was (never above the clip's own level).
    if (withMic) {
      EXPECT_GT(left(from + i), tapped[2 * i] + 0.2f) << i;
      EXPECT_LE(tapped[2 * i], 0.6f) << i;
    } else {
      EXPECT_FLOAT_EQ(tapped[2 * i], left(from + i)) << i;
      EXPECT_FLOAT_EQ(tapped[2 * i + 1], right(from + i)) << i;
    }
  }
  EXPECT_EQ(audio().readTap(tapped.data(), 44100), 0u);
}

}   // namespace
