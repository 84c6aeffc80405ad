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
//   BM_SceneFrameIdle/540x960, /1080x1920: one frame of the idle garden as the window shows it
//   (the robot at rest, nothing touched; the clouds drift and the smoke loops): the app's frame,
//   the drawing and the copy to the window's output, waited for by reading one pixel back. The
//   robot's 600-frame idle timer would start an idle animation, so the run is restarted from the
//   settled state whenever one begins.
//   Both also report painted_kpx, the mean thousands of pixels a frame painted (box fills and
//   copies and every piece within them, in the cache and the target), which the machine's load
//   does not change, and cached_pieces, the pieces held in the renderer's cache at the end.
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
#include "runtime/render/Renderer.hpp"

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

// The app started and settled in an offscreen window of w x h pixels.
struct SettledApp {
  rt::VideoContext video;
  TempStorage storage;
  rt::Runtime runtime;
  std::shared_ptr<Main> app = std::make_shared<Main>();
  std::string error;

  SettledApp(int w, int h) : video(w, h, true, "bench") {
    if (!video.ok()) {
      error = video.error();
      return;
    }
    runtime.random().seed(7);
    runtime.setStorageDir(storage.dir.empty() ? fs::temp_directory_path() : storage.dir);
    runtime.stage().screenWidth = w;
    runtime.stage().screenHeight = h;
    runtime.stage().addChild(app);
    if (!app->start(&error)) return;
    // The start-up and the greeting run undrawn: only their end state matters here.
    runtime.advance(SETTLE_MS);
  }
  ~SettledApp() {
    runtime.setDrawHook(nullptr);
    runtime.stage().removeChildren();
    ViewManager::clear();
  }
  bool ok() const { return error.empty(); }
  GADGEL* robot() {
    auto stageView = ViewManager::getViewAs<MainStageView>(ViewTypes::STAGE);
    return stageView ? stageView->robot() : nullptr;
  }
};

// Counters of the drawing itself, which do not depend on the machine's load: the mean pixels a
// frame painted (fills, copies and pieces over all layers) and the pieces held in the cache at
// the end.
struct PaintTally {
  double painted = 0;
  int64_t frames = 0;
  void add(const rt::Renderer& r, bool drew) {
    if (drew) painted += static_cast<double>(r.lastPaintedPixels());
    ++frames;
  }
};

void reportFrames(benchmark::State& state, std::vector<double>& frameMs, const rt::Renderer& renderer, const PaintTally& tally) {
  state.counters["cached_pieces"] = static_cast<double>(renderer.cachedPieces());
  state.counters["painted_kpx"] = tally.frames ? tally.painted / static_cast<double>(tally.frames) / 1000 : 0;
  state.counters["median_ms"] = percentile(frameMs, 0.5);
  state.counters["p95_ms"] = percentile(frameMs, 0.95);
  state.counters["max_ms"] = frameMs.empty() ? 0 : *std::max_element(frameMs.begin(), frameMs.end());
}

void BM_SceneFrameDancing(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  rt::setLogQuiet(true);
  SettledApp run(w, h);
  if (!run.ok()) {
    state.SkipWithError(run.error.c_str());
    return;
  }
  rt::VideoContext& video = run.video;
  rt::Runtime& runtime = run.runtime;
  GADGEL* robot = run.robot();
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
    return;
  }
  danceStarts = 0;

  bool drew = false;
  runtime.setDrawHook([&] { drew = video.renderer().draw(runtime.stage(), runtime.assets()); });
  runtime.advanceFrames(5);   // warm up textures and the driver
  keepDancing();

  std::vector<double> frameMs;
  frameMs.reserve(4096);
  PaintTally tally;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    drew = false;
    runtime.advanceFrames(1);
    video.renderer().finish();
    keepDancing();
    frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    tally.add(video.renderer(), drew);
  }
  reportFrames(state, frameMs, video.renderer(), tally);
  state.counters["dance_starts"] = static_cast<double>(danceStarts);
  state.SetLabel(video.rendererName());
}
BENCHMARK(BM_SceneFrameDancing)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_SceneFrameIdle(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  rt::setLogQuiet(true);
  auto run = std::make_unique<SettledApp>(w, h);
  if (!run->ok()) {
    state.SkipWithError(run->error.c_str());
    return;
  }
  GADGEL* robot = run->robot();
  if (!robot || robot->activeAnim() != GADGEL::IDLE) {
    state.SkipWithError("the robot is not at rest after the greeting");
    return;
  }
  // As the window does: draw when a frame is due, then copy the picture to the output.
  bool drawn = false;
  auto hook = [&] { drawn = run->video.renderer().draw(run->runtime.stage(), run->runtime.assets()); };
  run->runtime.setDrawHook(hook);
  run->runtime.advanceFrames(5);   // warm up textures and the driver
  std::vector<double> frameMs;
  frameMs.reserve(4096);
  int64_t restarts = 0;
  PaintTally tally;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    drawn = false;
    run->runtime.advanceFrames(1);
    if (drawn) run->video.renderer().present(w, h);
    run->video.renderer().finish();
    frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    tally.add(run->video.renderer(), drawn);
    if (robot->activeAnim() != GADGEL::IDLE) {
      state.PauseTiming();
      run.reset();
      run = std::make_unique<SettledApp>(w, h);
      robot = run->robot();
      run->runtime.setDrawHook(hook);
      run->runtime.advanceFrames(5);
      ++restarts;
      state.ResumeTiming();
      if (!robot) break;
    }
  }
  reportFrames(state, frameMs, run->video.renderer(), tally);
  state.counters["restarts"] = static_cast<double>(restarts);
  state.SetLabel(run->video.rendererName());
}
BENCHMARK(BM_SceneFrameIdle)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->MinTime(3.0);

}   // namespace
