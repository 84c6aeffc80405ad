// The one WAV reader and writer: what each format writes reads back, a streamed file's unset
// data size still gives its samples, and the tools' unclamped reading keeps the peaks.
#include "runtime/audio/WavFile.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(WavFile, EachFormatReadsBackWhatWasWritten) {
  testing_support::TempDir tmp("wav");
  const std::vector<float> samples = {0.0f, 0.5f, -0.25f, 1.5f, -1.0f, 0.125f};   // three stereo frames
  struct Case {
    const char* name;
    rt::WavFormat format;
    float tolerance;
    bool clamp;
    float peak;   // what 1.5 reads back as
  };
  // The tolerance of 1/16384 is two 16-bit steps, which leaves room for rounding and for full
  // scale reading back as 32767/32768. The float rows allow no error at all, since each of these
  // values is exact in a float32.
  const Case cases[] = {
      {"16-bit PCM", rt::WavFormat::PCM16, 1.0f / 16384, true, 1.0f},
      {"32-bit float, clamped", rt::WavFormat::FLOAT32, 0.0f, true, 1.0f},
      {"32-bit float, peaks kept", rt::WavFormat::FLOAT32, 0.0f, false, 1.5f},
  };
  for (const Case& c : cases) {
    const fs::path file = tmp / "out.wav";
    rt::WavWriter w;
    ASSERT_TRUE(w.open(file, 22050, 2, c.format)) << c.name;
    // The count is in frames, not floats: 3 frames of 2 channels cover all 6 samples.
    ASSERT_TRUE(w.write(samples.data(), 3)) << c.name;
    ASSERT_TRUE(w.close()) << c.name;
    rt::WavData back;
    std::string error;
    rt::WavLimits limits;
    limits.clamp = c.clamp;
    ASSERT_TRUE(rt::readWav(file, back, &error, limits)) << c.name << ": " << error;
    EXPECT_EQ(back.rate, 22050u) << c.name;
    EXPECT_EQ(back.channels, 2) << c.name;
    ASSERT_EQ(back.samples.size(), samples.size()) << c.name;
    for (size_t i = 0; i < samples.size(); ++i) {
      // Index 3 holds 1.5, the only sample outside -1..1 and so the only one that clamping can
      // change.
      const float want = i == 3 ? c.peak : samples[i];
      EXPECT_NEAR(back.samples[i], want, c.tolerance) << c.name << " sample " << i;
    }
  }
}

TEST(WavFile, AStreamedFileWithoutItsDataSizeIsReadToTheEnd) {
  testing_support::TempDir tmp("wav");
  const fs::path file = tmp / "streamed.wav";
  const std::vector<int16_t> pcm = {1000, -1000, 2000, -2000};
  {
    rt::WavWriter w;
    ASSERT_TRUE(w.open(file, 44100, 1));
    ASSERT_TRUE(w.writePcm16(pcm.data(), pcm.size()));
    // Closing first matters: the size field is patched below, on a finished file that the writer
    // no longer touches.
    ASSERT_TRUE(w.close());
  }
  // Both values stand for a size that was not filled in. The second pass overwrites the same four
  // bytes, so the samples stay as written.
  for (uint32_t unset : {0u, 0xFFFFFFFFu}) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    // The data size sits at byte 40 of the plain PCM header: 12 bytes of RIFF header, 24 of fmt
    // chunk, then the 4-byte "data" tag.
    f.seekp(40);
    // WAV sizes are little-endian, so the lowest byte goes first whatever the host's byte order.
    const char b[4] = {static_cast<char>(unset), static_cast<char>(unset >> 8), static_cast<char>(unset >> 16),
                       static_cast<char>(unset >> 24)};
    f.write(b, 4);
    f.close();
    rt::WavData back;
    std::string error;
    ASSERT_TRUE(rt::readWav(file, back, &error)) << error;
    ASSERT_EQ(back.samples.size(), pcm.size()) << unset;
    EXPECT_NEAR(back.samples[2], 2000.0f / 32768.0f, 1e-6) << unset;
  }
}

}   // namespace
