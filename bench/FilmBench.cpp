// Filming's cost.
//
//   BM_FilmEncode/540/960: the desktop's film sink encoding the app's own pictures (60 frames of
//   the robot dancing, drawn by the headless renderer and read back first) at 540 x 960, 30 a
//   second, with their sound, from the first picture queued until the file is closed. The app
//   thread only queues; the encoder thread does the work, so run it on one core
//   (taskset -c N) to see what one core does. Counters: realtime_x, how many times faster than
//   the clip plays (1.5 is the goal); encode_fps.
//   BM_FilmSceneFrame/540/960/F: one frame of the dancing garden as in BM_SceneFrameDancing, with
//   filming off (F 0) or on (F 1, the window's way: every second frame read back and queued, a
//   picture dropped when the encoder is behind). Registered off, on, on, off, so the two are
//   measured side by side; run pinned (taskset) to compare. Counters: median_ms, p95_ms, and
//   dropped, the pictures the encoder had no room for.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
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
#include "runtime/film/FilmRecorder.hpp"
#include "runtime/render/Renderer.hpp"

namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path dir;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "gadgel-filmbench-XXXXXX").string();
    if (mkdtemp(tmpl.data())) dir = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(std::lround(q * static_cast<double>(v.size() - 1))));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// The app started, settled and dancing in an offscreen screen of w x h pixels.
struct DancingApp {
  rt::VideoContext video;
  TempDir storage;
  rt::Runtime runtime;
  std::shared_ptr<Main> app = std::make_shared<Main>();
  std::string error;

  DancingApp(int w, int h) : video(w, h, true, "bench") {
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
    runtime.advance(12000);   // the intro, the entrance and the greeting, undrawn
  }
  ~DancingApp() {
    runtime.setDrawHook(nullptr);
    runtime.stage().removeChildren();
    ViewManager::clear();
  }
  bool ok() const { return error.empty(); }
  // Asks for the body-pop dance whenever the robot is ready and not dancing.
  void keepDancing() {
    auto stageView = ViewManager::getViewAs<MainStageView>(ViewTypes::STAGE);
    GADGEL* robot = stageView ? stageView->robot() : nullptr;
    if (!robot || robot->activeAnim() == GADGEL::DANCE_BODYPOP) return;
    if (StateController::getInstance().currentState != StateController::STATE_READY) return;
    EventController::getInstance().playGADGELAnimation.dispatch(GADGEL::DANCE_BODYPOP);
  }
};

void BM_FilmEncode(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  rt::setLogQuiet(true);
  // The app's own pictures: 60 frames of the dance, read back.
  std::vector<std::vector<uint8_t>> shots;
  {
    DancingApp run(w, h);
    if (!run.ok()) {
      state.SkipWithError(run.error.c_str());
      return;
    }
    run.keepDancing();
    bool drew = false;
    run.runtime.setDrawHook([&] { drew = run.video.renderer().draw(run.runtime.stage(), run.runtime.assets()); });
    for (int i = 0; i < 120; ++i) {
      run.runtime.advanceFrames(1);
      run.keepDancing();
      if (i % 2) continue;
      shots.emplace_back();
      run.video.renderer().readShown(shots.back());
    }
  }
  // 1470 frames of sound a picture: a tone, so the Opus encoder has something to code.
  std::vector<float> sound(2 * 1470);
  for (size_t i = 0; i < 1470; ++i) sound[2 * i] = sound[2 * i + 1] = static_cast<float>(0.3 * std::sin(i * 0.0627));
  const int pictures = 150;   // 5 s of clip
  TempDir dir;
  double seconds = 0;
  int64_t clips = 0;
  for (auto _ : state) {
    std::unique_ptr<rt::FilmSink> sink = rt::makeFilmSink();
    rt::FilmFormat f;
    f.screenW = f.width = w;
    f.screenH = f.height = h;
    f.waitForRoom = true;
    std::string why;
    const auto t0 = std::chrono::steady_clock::now();
    if (!sink->open(f, dir.dir / "bench.webm.part", &why)) {
      state.SkipWithError(why.c_str());
      return;
    }
    for (int i = 0; i < pictures; ++i) {
      rt::FilmFrame frame;
      frame.index = static_cast<uint64_t>(i);
      frame.rgba = sink->spareBuffer();
      frame.rgba = shots[static_cast<size_t>(i) % shots.size()];
      sink->videoFrame(std::move(frame));
      sink->audio(sound.data(), 1470);
    }
    bool done = false, ok = false;
    sink->close([&](bool good, const std::string&) {
      done = true;
      ok = good;
    });
    while (!done) {
      sink->poll();
      if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!ok) {
      state.SkipWithError("the clip was not written");
      return;
    }
    ++clips;
  }
  const double clipSeconds = static_cast<double>(clips) * pictures / 30.0;
  state.counters["realtime_x"] = seconds > 0 ? clipSeconds / seconds : 0;
  state.counters["encode_fps"] = seconds > 0 ? static_cast<double>(clips) * pictures / seconds : 0;
}
BENCHMARK(BM_FilmEncode)->Args({540, 960})->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_FilmSceneFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const bool filming = state.range(2) != 0;
  rt::setLogQuiet(true);
  DancingApp run(w, h);
  if (!run.ok()) {
    state.SkipWithError(run.error.c_str());
    return;
  }
  rt::Renderer& renderer = run.video.renderer();
  run.runtime.setDrawHook([&] {
    const bool changed = renderer.draw(run.runtime.stage(), run.runtime.assets());
    rt::FilmRecorder::get().frameDrawn(renderer, changed);
  });
  run.keepDancing();
  run.runtime.advanceFrames(5);
  std::string why;
  if (filming && !rt::FilmRecorder::get().start(&why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  std::vector<double> frameMs;
  frameMs.reserve(4096);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    run.runtime.advanceFrames(1);
    renderer.finish();
    run.keepDancing();
    frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    // A clip is at most 30 s: start the next at once, as a child would.
    if (filming && !rt::FilmRecorder::get().recording()) {
      state.PauseTiming();
      rt::FilmRecorder::get().waitFinished(10000);
      rt::FilmRecorder::get().onTurn();
      rt::FilmRecorder::get().start();
      state.ResumeTiming();
    }
  }
  state.counters["dropped"] = static_cast<double>(rt::FilmRecorder::get().droppedFrames());
  if (filming) {
    rt::FilmRecorder::get().stop();
    rt::FilmRecorder::get().waitFinished(10000);
  }
  state.counters["median_ms"] = percentile(frameMs, 0.5);
  state.counters["p95_ms"] = percentile(frameMs, 0.95);
}
BENCHMARK(BM_FilmSceneFrame)
    ->Args({540, 960, 0})
    ->Args({540, 960, 1})
    ->Args({540, 960, 1})
    ->Args({540, 960, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0)
    ->UseRealTime();

}   // namespace
