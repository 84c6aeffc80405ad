#include "runtime/backend/sdl/SdlBackend.hpp"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "runtime/art/AssetLibrary.hpp"
#include "runtime/backend/SdlEvents.hpp"
#include "runtime/backend/VideoContext.hpp"
#include "runtime/backend/sdl/SdlAudio.hpp"
#include "runtime/backend/sdl/SubBufferPresent.hpp"
#include "runtime/core/AppIdentity.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/film/FilmRecorder.hpp"

namespace rt {

namespace {

// After a stall (a debugger, a slow disk) the app clock skips ahead at most this much at once,
// so the app never races through hundreds of frames to catch up.
constexpr uint64_t MAX_CATCH_UP_MS = 100;

struct SdlInit {
  bool ok = SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0;
  ~SdlInit() { SDL_Quit(); }
};

}   // namespace

int runWindow(const WindowOptions& options, const std::function<bool(std::string*)>& start) {
  SdlInit sdl;
  if (!sdl.ok) {
    std::fprintf(stderr, "gadgel: cannot start SDL: %s\n", SDL_GetError());
    return EXIT_NO_DISPLAY;
  }
  VideoContext video(options.width, options.height, false, options.title);
  if (!video.ok()) {
    std::fprintf(stderr, "gadgel: %s\n", video.error().c_str());
    return EXIT_NO_DISPLAY;
  }
  Runtime runtime;
  // Sound out and microphone in; without them the app runs silent or deaf (both logged).
  SdlAudioOutput audioOut(runtime.audio());
  attachSdlMicrophone(runtime.microphone());
  // The app's screen is the renderer's output in pixels at start: on a high-density display it
  // is larger than the window's size in points, and the fit and the art density follow it.
  const int screenW = video.renderer().width(), screenH = video.renderer().height();
  runtime.stage().screenWidth = screenW;
  runtime.stage().screenHeight = screenH;
  const AppIdentity& app = appIdentity();
  char* pref = app.appName.empty() ? nullptr : SDL_GetPrefPath(app.organisation.c_str(), app.appName.c_str());
  if (pref) {
    runtime.setStorageDir(pref);
    SDL_free(pref);
  } else if (app.appName.empty()) {
    log("Storage: the app has not said who it is; using the current folder");
    runtime.setStorageDir(".");
  } else {
    log("Storage: no private folder (%s); using the current folder", SDL_GetError());
    runtime.setStorageDir(".");
  }
  log("Window: %dx%d points, screen %dx%d pixels, SDL's %s renderer, storage %s", options.width, options.height,
      screenW, screenH, video.rendererName().c_str(), runtime.storageDir().string().c_str());
  bool drawn = false;
  // Slow motion in the window is drawn when it has moved by a point, a point a step at most, and
  // at least twice a second: a fraction of the drawing while the robot idles, and no eye
  // tells a breath or a drifting cloud so drawn from one drawn 60 times a second.
  video.renderer().setHoldsSlowMotion(true);
  // Where the picture can stay in the window's back buffer, frames are drawn straight into it and
  // only their changed boxes are shown: no copy of the whole screen each frame. The first frame is
  // presented the usual way (a swap), so whatever watches for the window's first picture sees it.
  SubBufferPresent subBuffer(video.window(), video.sdlRenderer());
  bool presentedOnce = false, showWhole = false;
  std::vector<SDL_Rect> shownBoxes;   // boxes drawn into the back buffer since they were last shown
  // A frame that changes nothing on the screen is neither drawn nor shown.
  // While filming, every second frame's picture is read back for the clip (a frame that changed
  // nothing is handed on as a repeat, without reading).
  runtime.setDrawHook([&] {
    const bool changed = video.renderer().draw(runtime.stage(), runtime.assets());
    FilmRecorder::get().frameDrawn(video.renderer(), changed);
    if (!changed) return;
    drawn = true;
    if (video.renderer().drawsIntoWindow()) {
      const std::vector<SDL_Rect>& b = video.renderer().lastBoxes();
      shownBoxes.insert(shownBoxes.end(), b.begin(), b.end());
    }
  });
  runtime.setKeepAwakeHook([](bool on) {
    if (on)
      SDL_DisableScreenSaver();
    else
      SDL_EnableScreenSaver();
  });

  std::string why;
  if (!start(&why)) {
    std::fprintf(stderr, "gadgel: the app cannot start: %s\n", why.c_str());
    return EXIT_CANNOT_START;
  }

  // Input goes to the app in its screen pixels, through the letterbox (the window may have been
  // resized or turned since start: only the letterbox follows it, never the fit).
  SdlEventTranslator events(runtime.input(), [&] { return video.geometry(); });

  const uint64_t t0 = SDL_GetTicks64();
  uint64_t skipped = 0;   // wall time the app clock left out after stalls
  bool running = true;
  while (running) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (events.translate(e)) {
        case WindowChange::Quit:
          running = false;
          break;
        case WindowChange::Inactive:
          runtime.notifyActive(false);   // ends a stroke under way, as every deactivation does
          break;
        case WindowChange::Active:
          runtime.notifyActive(true);
          drawn = showWhole = true;
          break;
        case WindowChange::ShowAgain:
          // Show the picture again, letterboxed anew, even when no frame has changed it.
          drawn = showWhole = true;
          break;
        case WindowChange::None:
          break;
      }
    }
    if (!running) break;
    uint64_t wall = SDL_GetTicks64() - t0 - skipped;
    if (wall > runtime.now64() + MAX_CATCH_UP_MS) {
      skipped += wall - (runtime.now64() + MAX_CATCH_UP_MS);
      wall = runtime.now64() + MAX_CATCH_UP_MS;
    }
    WindowGeometry g = video.geometry();
    video.renderer().setDrawsIntoWindow(subBuffer.ok() && presentedOnce && g.outputW == g.screenW && g.outputH == g.screenH);
    runtime.runUntil(wall);
    if (drawn) {
      g = video.geometry();
      const bool direct = video.renderer().drawsIntoWindow();
      if (direct && g.outputW == g.screenW && g.outputH == g.screenH) {
        if (showWhole) shownBoxes.assign(1, SDL_Rect{0, 0, g.outputW, g.outputH});
        subBuffer.show(shownBoxes, g.outputH);
      } else if (!direct) {
        video.renderer().present(g.outputW, g.outputH);
        presentedOnce = true;
      }
      // A back buffer whose window changed size under it holds nothing to show: the next turn
      // draws into the target and presents it letterboxed.
      shownBoxes.clear();
      drawn = showWhole = false;
    }
    // Sleep until the next frame or timer is due, waking early for input.
    const uint64_t next = std::min(runtime.nextFrameDue(), runtime.timers().nextDue());
    const uint64_t now = SDL_GetTicks64() - t0 - skipped;
    const int waitMs = next > now ? static_cast<int>(std::min<uint64_t>(next - now, 16)) : 0;
    if (waitMs > 0) SDL_WaitEventTimeout(nullptr, waitMs);
  }
  // A clip being filmed when the window closes is kept.
  if (FilmRecorder::get().recording() || FilmRecorder::get().finishing()) {
    FilmRecorder::get().stop();
    FilmRecorder::get().waitFinished(10000);
  }
  log("Window: closed at %u ms", runtime.now());
  return 0;
}

}   // namespace rt
