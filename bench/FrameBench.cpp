// Frame and start-up costs of the runtime with the headless renderer (SDL's offscreen driver,
// OpenGL on Mesa's llvmpipe where present, else SDL's software renderer).
//
//   BM_Frame200Bitmaps/540x960: one whole frame (clips, listeners, tweens, drawing) with 200
//   rotated and scaled art pieces on screen; the drawing is waited for by reading one pixel back.
//   BM_StartupToFirstFrame/540x960, /1080x1920, /1536x2048: a new window context, the app's
//   start-up and its first drawn frame (art at density 1 on the first screen, 2 on the others).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "app/Main.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "runtime/art/AssetLibrary.hpp"
#include "runtime/backend/VideoContext.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Paths.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Stage.hpp"

namespace {

void BM_Frame200Bitmaps(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  rt::setLogQuiet(true);
  rt::VideoContext video(w, h, true, "bench");
  if (!video.ok()) {
    state.SkipWithError(video.error().c_str());
    return;
  }
  rt::Runtime runtime;
  std::string error;
  if (!runtime.assets().load(rt::assetDirectory() / "art", 1, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto piece = runtime.assets().piece("intro_flower_coral");
  if (!piece) {
    state.SkipWithError("no piece intro_flower_coral in the art");
    return;
  }
  std::vector<std::shared_ptr<rt::Bitmap>> sprites;
  for (int i = 0; i < 200; ++i) {
    auto b = std::make_shared<rt::Bitmap>(piece);
    b->x = runtime.random().next() * w;
    b->y = runtime.random().next() * h;
    runtime.stage().addChild(b);
    sprites.push_back(b);
  }
  // Every sprite turns and breathes each frame, as animated art does.
  runtime.addFrameListener([&] {
    for (size_t i = 0; i < sprites.size(); ++i) {
      sprites[i]->rotation += 1.5 + static_cast<double>(i % 7);
      sprites[i]->scaleX = sprites[i]->scaleY = 0.8 + 0.4 * std::abs(std::sin(runtime.now() * 0.001 + static_cast<double>(i)));
    }
  });
  runtime.setDrawHook([&] { video.renderer().draw(runtime.stage(), runtime.assets()); });
  runtime.advanceFrames(5);   // warm up textures and the driver
  for (auto _ : state) {
    runtime.advanceFrames(1);
    video.renderer().finish();
  }
  state.SetLabel(video.rendererName());
  runtime.stage().removeChildren();
}
BENCHMARK(BM_Frame200Bitmaps)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StartupToFirstFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  rt::setLogQuiet(true);
  for (auto _ : state) {
    rt::VideoContext video(w, h, true, "bench");
    rt::Runtime runtime;
    runtime.setStorageDir(std::filesystem::temp_directory_path());
    runtime.stage().screenWidth = w;
    runtime.stage().screenHeight = h;
    runtime.setDrawHook([&] { video.renderer().draw(runtime.stage(), runtime.assets()); });
    auto app = std::make_shared<Main>();
    runtime.stage().addChild(app);
    std::string error;
    if (!app->start(&error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    runtime.advanceFrames(1);
    video.renderer().finish();
    runtime.stage().removeChildren();
    ViewManager::clear();
  }
}
BENCHMARK(BM_StartupToFirstFrame)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Args({1536, 2048})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}   // namespace
