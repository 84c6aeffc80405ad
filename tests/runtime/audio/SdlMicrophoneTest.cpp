// Runs the real capture path (SDL's audio thread, the lock-free ring, the app-thread pump) on
// SDL's disk audio driver, which reads the "captured" samples from a file.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "runtime/audio/Microphone.hpp"
#include "runtime/backend/sdl/SdlAudio.hpp"
#include "runtime/core/Runtime.hpp"

namespace {

namespace fs = std::filesystem;

TEST(SdlMicrophone, CapturesFromTheDiskDriverIntoBlocksOnTheAppThread) {
  // A second of a -30 dBFS sine, as raw float32 mono: the format the capture device is opened in.
  const fs::path file = fs::temp_directory_path() / ("gadgel-mic-" + std::to_string(::getpid()) + ".raw");
  std::vector<float> samples(44100);
  const double amp = std::pow(10.0, -30.0 / 20.0) * std::sqrt(2.0);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(amp * std::sin(2 * M_PI * 330 * i / 44100.0));
  {
    std::ofstream o(file, std::ios::binary);
    o.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILEIN", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);   // deliver buffers quickly instead of in real time

  std::vector<float> heard;
  {
    rt::Runtime runtime;
    auto& mic = runtime.microphone();
    ASSERT_TRUE(rt::attachSdlMicrophone(mic));
    ASSERT_TRUE(mic.available());
    // The level is read as each block arrives: on a loaded machine the driver may hand over the
    // whole file and the silence after it between two frames, so a read per frame can miss the tone.
    int level = 0;
    mic.addBlockListener([&](const float* s, size_t n) {
      EXPECT_LE(n, rt::Microphone::BLOCK_SAMPLES);
      heard.insert(heard.end(), s, s + n);
      if (heard.size() > 4096 && heard.size() < 40000) level = std::max(level, mic.activityLevel());
    });
    ASSERT_TRUE(mic.open());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (heard.size() < 22050 && std::chrono::steady_clock::now() < deadline) {
      runtime.advanceFrames(1);
      SDL_Delay(2);
    }
    mic.close();
    ASSERT_GE(heard.size(), 22050u);
    // The samples arrive unchanged, in order (gain 50 is unity).
    for (size_t i = 0; i < 22050; ++i) ASSERT_FLOAT_EQ(heard[i], samples[i]) << i;
    EXPECT_NEAR(level, 50, 1);   // -30 dBFS
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILEIN");
  unsetenv("SDL_DISKAUDIODELAY");
  fs::remove(file);
}

// Captures `samples` (float32 mono at `deviceRate`) through the disk driver and the whole capture
// path, and returns the first `want` samples the app thread was handed (mono 44,100).
std::vector<float> captureThroughDisk(const std::vector<float>& samples, int deviceRate, size_t want) {
  const fs::path file = fs::temp_directory_path() / ("gadgel-sweep-" + std::to_string(::getpid()) + ".raw");
  {
    std::ofstream o(file, std::ios::binary);
    o.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILEIN", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  std::vector<float> heard;
  {
    rt::Runtime runtime;
    auto& mic = runtime.microphone();
    auto source = std::make_unique<rt::SdlMicSource>(deviceRate);
    rt::SdlMicSource* sdl = source.get();
    mic.attachSource(std::move(source));
    mic.addBlockListener([&](const float* s, size_t n) { heard.insert(heard.end(), s, s + n); });
    if (mic.open()) {
      EXPECT_EQ(sdl->deviceRate(), deviceRate);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (heard.size() < want && std::chrono::steady_clock::now() < deadline) {
        runtime.advanceFrames(1);
        SDL_Delay(1);
      }
      mic.close();
    }
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILEIN");
  unsetenv("SDL_DISKAUDIODELAY");
  fs::remove(file);
  if (heard.size() > want) heard.resize(want);
  return heard;
}

double rmsDb(const std::vector<float>& v, double fromS, double toS) {
  const size_t a = static_cast<size_t>(fromS * 44100), b = std::min(v.size(), static_cast<size_t>(toS * 44100));
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += static_cast<double>(v[i]) * v[i];
  return 10 * std::log10(sum / static_cast<double>(std::max<size_t>(b - a, 1)) + 1e-30);
}

TEST(SdlMicrophone, AFortyEightKilohertzDeviceIsConvertedWithoutFoldingBack) {
  // Two seconds of a sweep from 15 to 24 kHz at -10 dBFS RMS, captured at 48,000.
  constexpr double RATE = 48000, SECONDS = 2, F0 = 15000, F1 = 24000;
  std::vector<float> sweep(static_cast<size_t>(RATE * SECONDS));
  const double amp = std::pow(10.0, -10.0 / 20.0) * std::sqrt(2.0);
  for (size_t i = 0; i < sweep.size(); ++i) {
    const double t = static_cast<double>(i) / RATE;
    sweep[i] = static_cast<float>(amp * std::sin(2 * M_PI * (F0 * t + (F1 - F0) * t * t / (2 * SECONDS))));
  }
  // The sweep passes 22,050 Hz, the Nyquist frequency of 44,100, at 1.567 s; from 1.62 s on all of it
  // lies above and must be filtered out, not folded back to 20 to 22 kHz.
  auto aliasDb = [](const std::vector<float>& converted) { return rmsDb(converted, 1.62, 1.95) - (-10.0); };

  const std::vector<float> heard = captureThroughDisk(sweep, 48000, static_cast<size_t>(44100 * SECONDS));
  ASSERT_GE(heard.size(), static_cast<size_t>(44100 * 1.95));
  EXPECT_LT(aliasDb(heard), -60.0);
  EXPECT_NEAR(rmsDb(heard, 0.1, 0.9), -10.0, 1.0) << "15 to 19 kHz pass";

  // The measure sees aliasing when it is there: linear interpolation, with no low-pass, folds back.
  std::vector<float> linear(heard.size());
  for (size_t i = 0; i < linear.size(); ++i) {
    const double p = static_cast<double>(i) * RATE / 44100.0;
    const size_t k = static_cast<size_t>(p);
    const double f = p - static_cast<double>(k);
    linear[i] = static_cast<float>(sweep[k] + f * (sweep[std::min(k + 1, sweep.size() - 1)] - sweep[k]));
  }
  EXPECT_GT(aliasDb(linear), -30.0);
}

}   // namespace
