/*
 * Checks the sound build from single buffer operations up to a whole run. The first tests feed
 * synthetic sine tones to the length, loop and level functions, the next parse table text held in
 * strings, and the last writes a table and a score to a scratch folder, builds them twice and
 * compares the files byte by byte. Each test makes its own buffers, tables or folders, so none
 * depends on another having run.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "soundbuild/AudioBuffer.hpp"
#include "soundbuild/SoundBuilder.hpp"
#include "soundbuild/SoundRecipe.hpp"

namespace {

using soundbuild::AudioBuffer;
using soundbuild::SAMPLE_RATE;

AudioBuffer sine(double seconds, double freq, double amp, int channels = 1) {
  AudioBuffer b;
  b.channels = channels;
  // Rounds down to whole frames; the crossfade test repeats this same expression to get the exact
  // count it starts from.
  size_t n = static_cast<size_t>(seconds * SAMPLE_RATE);
  // Samples are interleaved: each frame holds the same value once per channel, so n frames give n
  // * channels samples.
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < channels; ++c)
      b.samples.push_back(static_cast<float>(amp * std::sin(2 * M_PI * freq * static_cast<double>(i) / SAMPLE_RATE)));
  return b;
}

TEST(SoundBuildTest, FitLengthIsExactAndEndsSilent) {
  // One length below the target, one equal to it and one above.
  for (double have : {9.3, 12.0, 13.7}) {
    AudioBuffer b = sine(have, 220, 0.5, 2);
    soundbuild::fitLength(b, 12.0, 0.5);
    // Counts frames, not samples: the buffer is stereo.
    EXPECT_EQ(b.frames(), 12u * SAMPLE_RATE) << have;
    EXPECT_FLOAT_EQ(b.samples.back(), 0.0f) << have;
  }
}

TEST(SoundBuildTest, LoopsJoinWithoutAJump) {
  // 1.05 periods of noise-free tone would click at the wrap if simply cut; both loop forms must not.
  AudioBuffer cross = sine(3.013, 330, 0.5);
  soundbuild::makeLoopByCrossfade(cross, 0.5);
  // The crossfade uses up its own length, half a second of frames: 3.013 s in, 2.513 s out. At 330
  // Hz that is about 829.3 periods, so a plain cut of that length would end in mid-period.
  EXPECT_EQ(cross.frames(), static_cast<size_t>(3.013 * SAMPLE_RATE) - SAMPLE_RATE / 2);
  const double step = 2 * M_PI * 330 / SAMPLE_RATE * 0.5;   // the largest step of the tone itself
  // The last sample is followed by the first when the clip loops, so the two may differ by about
  // one ordinary step of the tone; the factor leaves a little room.
  EXPECT_LT(std::fabs(cross.samples.front() - cross.samples.back()), step * 1.5);

  AudioBuffer periodic = sine(3.0, 2.0, 0.5);   // a period of exactly 0.5 s
  ASSERT_TRUE(soundbuild::makeLoopByCut(periodic, 1.0));
  // One second holds two whole periods, so the wrap lands on the same phase.
  EXPECT_EQ(periodic.frames(), static_cast<size_t>(SAMPLE_RATE));
  EXPECT_LT(std::fabs(periodic.samples.front() - periodic.samples.back()), 1e-3);
  AudioBuffer tooShort = sine(1.5, 2.0, 0.5);
  EXPECT_FALSE(soundbuild::makeLoopByCut(tooShort, 1.0));
}

TEST(SoundBuildTest, NormaliseReachesTheTargetUnlessThePeakForbidsIt) {
  AudioBuffer steady = sine(1.0, 440, 0.01);
  // The tone's RMS is about -43 dB, so it needs 23 dB of gain; its peak then reaches only about
  // -17 dB and the ceiling of -1 plays no part.
  soundbuild::normalise(steady, -20, -1);
  EXPECT_NEAR(soundbuild::gatedRmsDb(steady), -20, 0.05);

  AudioBuffer spiky = sine(1.0, 440, 0.001);
  // The click peaks at about -6 dB, which leaves 5 dB of gain below the ceiling, far less than the
  // quiet tone needs to reach -20.
  spiky.samples[100] = 0.5f;   // one click far above the rest
  soundbuild::normalise(spiky, -20, -1);
  EXPECT_NEAR(soundbuild::peakDb(spiky), -1, 0.01);
  EXPECT_LT(soundbuild::gatedRmsDb(spiky), -20);

  AudioBuffer silent;
  silent.samples.assign(1000, 0.0f);
  // Silence has no level to scale from, so the returned value must be a plain 0.
  EXPECT_DOUBLE_EQ(soundbuild::normalise(silent, -20, -1), 0);
}

TEST(SoundBuildTest, TableProblemsAreReportedByLine) {
  const std::string text =
      "@speech espeak-ng -v en\n"
      "Good | speech | Hello! | pitch 80, speed 140\n"
      "Bad name | sfx | synth 1 sine 440 |\n"
      "Odd | noise | x |\n"
      "Good | sfx | synth 1 sine 440 |\n"
      "Loopy | sfx | synth 1 sine 440 | loop 0.2, loopcut 1\n"
      "Steps | sfx | synth 1 sine 440 | length twelve\n"
      "Short | sfx | synth 1 sine 440\n";
  std::vector<std::string> errors;
  soundbuild::SoundTable table = soundbuild::parseSoundTable(text, errors);
  ASSERT_EQ(table.clips.size(), 1u);
  EXPECT_EQ(table.clips[0].pitch, 80);
  EXPECT_EQ(table.clips[0].speed, 140);
  // One message per bad line, in the order of the text. The last shows that the third | is
  // required even when there are no processing steps.
  const std::vector<std::string> expected = {
      "line 3: bad clip name \"Bad name\"",
      "line 4: Odd: unknown kind \"noise\"",
      "line 5: clip Good appears twice",
      "line 6: Loopy: loop and loopcut exclude each other",
      "line 7: Steps: bad processing step \"length twelve\"",
      "line 8: a clip line needs four columns separated by |",
  };
  EXPECT_EQ(errors, expected);
}

TEST(SoundBuildTest, EffectLayersAreSplitIntoArgumentVectors) {
  std::vector<std::string> errors;
  auto table = soundbuild::parseSoundTable(
      "@speech espeak-ng\nBoom | sfx | synth 0.1 sine 60 ; synth 0.1 whitenoise ; | \n", errors);
  // The semicolon before the last | opens a layer with nothing in it.
  ASSERT_EQ(errors, std::vector<std::string>({"line 2: Boom: an empty layer"}));
  table = soundbuild::parseSoundTable("@speech espeak-ng\nBoom | sfx | synth 0.1 sine 60 ; synth 0.1 whitenoise | \n", errors);
  ASSERT_EQ(table.clips.size(), 1u);
  // Arguments stay strings, numbers included, and the semicolon itself is not passed on.
  EXPECT_EQ(table.clips[0].layers,
            (std::vector<std::vector<std::string>>{{"synth", "0.1", "sine", "60"}, {"synth", "0.1", "whitenoise"}}));
}

// A file that cannot be opened reads as an empty string.
std::string fileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two builds of one table give the same bytes for every kind of clip: the noise of the effects, the
// synthesised voice, a score through the sound font, and the OGG stream around each of them.
TEST(SoundBuildTest, TwoBuildsOfOneTableAreByteIdentical) {
  namespace fs = std::filesystem;
  const char* tmp = std::getenv("TMPDIR");
  // The process id keeps test runs going on at the same time out of each other's folders.
  const fs::path root = fs::path(tmp ? tmp : "/tmp") / ("soundbuild-twice-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "scores");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // build reads it.
  std::ofstream(root / "scores" / "Tune.abc") << "X:1\nT:Tune\nM:4/4\nL:1/8\nQ:1/4=160\nK:C\n"
                                                 "%%MIDI program 12\nCEGc GEC2|]\n";
  std::ofstream(root / "sounds.table")
      << "@speech espeak-ng -v en-us+m3 -p 78 -s 150\n"
         "@colour highpass 110 tremolo 62 16\n"
         "@target -20\n@peak -1\n@soundfont /usr/share/sounds/sf2/FluidR3_GM.sf2\n"
         "Hello | speech | Hello, friend! | \n"
         "Puff  | sfx    | synth 0.3 pinknoise lowpass 1300 ; synth 0.2 whitenoise highpass 3000 ; "
         "synth 0.2 brownnoise | \n"
         "Breeze | sfx   | synth 1.2 pinknoise lowpass 650 | stereo, loop 0.3\n"
         "Tune  | music  | scores/Tune.abc | length 1.5\n";

  std::vector<fs::path> outs;
  for (int run = 0; run < 2; ++run) {
    soundbuild::SoundBuilder::Options options;
    options.tablePath = root / "sounds.table";
    // Separate output and temp folders, so the second run finds nothing of the first to reuse.
    options.outputDir = root / ("out" + std::to_string(run));
    options.tempDir = root / ("tmp" + std::to_string(run));
    options.jobs = 2;
    soundbuild::SoundBuilder::Report report = soundbuild::SoundBuilder::build(options);
    // The message is evaluated only on failure, so front() is not called on an empty list.
    ASSERT_TRUE(report.errors.empty()) << report.errors.front();
    ASSERT_EQ(report.built.size(), 4u);
    outs.push_back(options.outputDir);
  }
  for (const char* clip : {"Hello", "Puff", "Breeze", "Tune"}) {
    const std::string name = std::string(clip) + ".ogg";
    const std::string first = fileBytes(outs[0] / name);
    // Without this check two missing files would compare as equal.
    EXPECT_GT(first.size(), 1000u) << name;
    // Compared inside EXPECT_TRUE so that a failure prints the clip's name and not two binary
    // streams.
    EXPECT_TRUE(first == fileBytes(outs[1] / name)) << name << " differs between two builds";
  }
  fs::remove_all(root);
}

}   // namespace
