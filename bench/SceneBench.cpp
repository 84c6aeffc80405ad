// Frame cost of the running scene: the whole app, started and past its greeting, with the robot
// dancing in the garden, drawn by the headless renderer (SDL's offscreen driver, OpenGL on
// Mesa's llvmpipe where present, else SDL's software renderer).
//
//   BM_SceneFrameDancing/540x960, /1080x1920: one whole frame (clips, the robot's step, the
//   clouds, the sound coordination, tweens, the mixer and the drawing of the scene); the drawing
//   is waited for by reading one pixel back. The app first runs 12 s of its clock without drawing
//   (intro, entrance, greeting); then the robot is asked for its body-pop dance, and asked again
//   each time the dance has ended, so every measured frame shows a dance.
//   Counters: median_ms, p95_ms and max_ms of the single frames (the reported time is their mean),
//   and dance_starts, how many dances were begun while measuring.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Main.hpp"
#include "app/controller/EventController.hpp"
#include "app/controller/StateController.hpp"
#include "app/model/ViewTypes.hpp"
#include "app/view/MainStageView.hpp"
#include "app/view/component/GADGEL.hpp"
#include "lib/display/view/ViewManager.hpp"
#include "runtime/backend/VideoContext.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Stage.hpp"

namespace {

namespace fs = std::filesystem;

// App time run before measuring: the 2 s intro, the entrance and the greeting wave with its
// 4800 ms wait before listening opens.
constexpr uint32_t SETTLE_MS = 12000;

// A private storage folder for one run, removed when the run ends.
struct TempStorage {
  fs::path dir;
  TempStorage() {
    std::string tmpl = (fs::temp_directory_path() / "gadgel-scenebench-XXXXXX").string();
    if (mkdtemp(tmpl.data())) dir = tmpl;
  }
  ~TempStorage() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

void BM_SceneFrameDancing(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  rt::setLogQuiet(true);
  rt::VideoContext video(w, h, true, "bench");
  if (!video.ok()) {
    state.SkipWithError(video.error().c_str());
    return;
  }
  TempStorage storage;
  rt::Runtime runtime;
  runtime.random().seed(7);
  runtime.setStorageDir(storage.dir.empty() ? fs::temp_directory_path() : storage.dir);
  runtime.stage().screenWidth = w;
  runtime.stage().screenHeight = h;
  auto app = std::make_shared<Main>();
  runtime.stage().addChild(app);
  std::string error;
  if (!app->start(&error)) {
    state.SkipWithError(error.c_str());
    runtime.stage().removeChildren();
    ViewManager::clear();
    return;
  }
  // The start-up and the greeting run undrawn: only their end state matters here.
  runtime.advance(SETTLE_MS);

  auto stageView = ViewManager::getViewAs<MainStageView>(ViewTypes::STAGE);
  GADGEL* robot = stageView ? stageView->robot() : nullptr;
  auto& events = EventController::getInstance();
  auto& appState = StateController::getInstance();
  int64_t danceStarts = 0;
  // Asks for the dance whenever the robot is not dancing; the request is taken only when the
  // robot is ready, which it is on the frame after a dance has played out.
  auto keepDancing = [&] {
    if (robot->activeAnim() == GADGEL::DANCE_BODYPOP) return true;
    if (appState.currentState != StateController::STATE_READY) return false;
    events.playGADGELAnimation.dispatch(GADGEL::DANCE_BODYPOP);
    ++danceStarts;
    return robot->activeAnim() == GADGEL::DANCE_BODYPOP;
  };
  if (!robot || !keepDancing()) {
    state.SkipWithError(("the robot does not take the dance (state " + appState.currentState + ")").c_str());
    runtime.stage().removeChildren();
    ViewManager::clear();
    return;
  }
  danceStarts = 0;

  runtime.setDrawHook([&] { video.renderer().draw(runtime.stage(), runtime.assets()); });
  runtime.advanceFrames(5);   // warm up textures and the driver
  keepDancing();

  std::vector<double> frameMs;
  frameMs.reserve(4096);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    runtime.advanceFrames(1);
    video.renderer().finish();
    keepDancing();
    frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["median_ms"] = percentile(frameMs, 0.5);
  state.counters["p95_ms"] = percentile(frameMs, 0.95);
  state.counters["max_ms"] = frameMs.empty() ? 0 : *std::max_element(frameMs.begin(), frameMs.end());
  state.counters["dance_starts"] = static_cast<double>(danceStarts);
  state.SetLabel(video.rendererName());
  runtime.setDrawHook(nullptr);
  runtime.stage().removeChildren();
  ViewManager::clear();
}
BENCHMARK(BM_SceneFrameDancing)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
