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
    mic.addBlockListener([&](const float* s, size_t n) {
      EXPECT_LE(n, rt::Microphone::BLOCK_SAMPLES);
      heard.insert(heard.end(), s, s + n);
    });
    ASSERT_TRUE(mic.open());
    int level = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (heard.size() < 22050 && std::chrono::steady_clock::now() < deadline) {
      runtime.advanceFrames(1);
      if (heard.size() > 4096 && heard.size() < 40000) level = std::max(level, mic.activityLevel());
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

}  // namespace
