#include "runtime/backend/web/WebBackend.hpp"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "runtime/backend/SdlEvents.hpp"
#include "runtime/backend/VideoContext.hpp"
#include "runtime/backend/WindowFit.hpp"
#include "runtime/backend/web/WebAudio.hpp"
#include "runtime/backend/sim/SimMicSource.hpp"
#include "runtime/core/AssetPacks.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/film/FilmRecorder.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/services/SystemBrowser.hpp"
#include "runtime/session/SessionApp.hpp"
#include "runtime/session/SessionRunner.hpp"
#include "runtime/storage/FileStore.hpp"

extern "C" void gadgel_pack_loaded(int id, int ok);   // the page's answer to an asset pack asked for (below)

namespace rt {

namespace {

// After a stall (a tab in the background, a slow device) the app clock skips ahead at most this
// much at once, as in the window.
constexpr uint64_t MAX_CATCH_UP_MS = 100;

// Everything the loop touches. The browser calls the loop long after the function that started
// it has returned, so none of this may live on that function's stack; it lives as long as the page.
struct WebApp {
  WebOptions options;
  std::unique_ptr<VideoContext> video;
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<SdlEventTranslator> events;   // the canvas's input, in the app's screen pixels
  std::unique_ptr<WebAudioOutput> audioOut;
  std::unique_ptr<SessionApp> app;
  double t0 = 0;           // wall time of the start, ms
  uint64_t skipped = 0;    // wall time the app clock left out after stalls
  bool frameDue = false;   // the app ran a frame since the last draw
  bool drawn = false;      // a frame was drawn since the last present
  bool resized = false;    // the canvas changed: present again even without a new frame
  bool firstPresented = false;
  std::string dumpText;   // kept so the page can read it after gadgel_dump returns
  std::string aimText;    // the same for gadgel_aim
  // Counts for gadgel_frames: loop turns, frames that drew something (and the screen pixels they
  // redrew), frames shown on the canvas.
  uint64_t turns = 0, framesDrawn = 0, pixelsDrawn = 0, framesPresented = 0;
  std::string framesText;
  bool pageHidden = false;
  int lastPack = 0;   // asset packs asked of the page, by number
  std::map<int, AssetPackReady> packsAsked;
  bool micStoppedByHiding = false;   // the capture was let go when the page was hidden: taken again on return
};

WebApp* g_web = nullptr;

void pollEvents(WebApp& a) {
  Runtime& runtime = *a.runtime;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (a.events->translate(e)) {
      // Hidden and shown come from the page itself, at once (gadgel_page_visible): SDL's own events wait in
      // its queue until the page's frames run again, which is only when the page is back.
      case WindowChange::Inactive:
        runtime.notifyActive(false);
        break;
      case WindowChange::Active:
        if (!a.pageHidden) runtime.notifyActive(true);
        break;
      case WindowChange::ShowAgain:
        a.resized = true;
        break;
      case WindowChange::Quit:   // the page has no close of its own: leaving it ends everything
      case WindowChange::None:
        break;
    }
  }
}

// Draws the app's latest frame and shows it. A frame that changes nothing on the screen is neither
// drawn nor shown: the canvas keeps the last picture it was given.
void presentIfNeeded(WebApp& a) {
  if (a.frameDue) {
    a.frameDue = false;
    Renderer& renderer = a.video->renderer();
    const bool changed = renderer.draw(a.runtime->stage(), a.runtime->assets());
    // The page films its own canvas; the recorder counts the clip's pictures and its 30 s.
    FilmRecorder::get().frameDrawn(renderer, changed);
    if (changed) {
      a.drawn = true;
      ++a.framesDrawn;
      a.pixelsDrawn += renderer.lastDrawnPixels();
    }
  }
  if (!a.drawn && !a.resized) return;
  const WindowGeometry g = a.video->geometry();
  a.video->renderer().present(g.outputW, g.outputH);
  a.drawn = a.resized = false;
  ++a.framesPresented;
  if (!a.firstPresented) {
    a.firstPresented = true;
    log("Web: first frame shown");
    EM_ASM({ if (Module.gadgelFirstFrame) Module.gadgelFirstFrame(); });
  }
}

void tick(void* self) {
  WebApp& a = *static_cast<WebApp*>(self);
  ++a.turns;
  pollEvents(a);
  if (!a.options.manualClock) {
    Runtime& runtime = *a.runtime;
    uint64_t wall = static_cast<uint64_t>(std::max(0.0, emscripten_get_now() - a.t0)) - a.skipped;
    if (wall > runtime.now64() + MAX_CATCH_UP_MS) {
      a.skipped += wall - (runtime.now64() + MAX_CATCH_UP_MS);
      wall = runtime.now64() + MAX_CATCH_UP_MS;
    }
    runtime.runUntil(wall);
  }
  if (a.audioOut) a.audioOut->pump();
  presentIfNeeded(a);
}

// Asks the page to copy the private folder to IndexedDB (the page coalesces overlapping requests).
void syncStorage() {
  EM_ASM({ if (Module.gadgelSyncStorage) Module.gadgelSyncStorage(); });
}

}   // namespace

bool parseWebArguments(int argc, char** argv, WebOptions* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--manual-clock") {
      options->manualClock = true;
    } else if (a == "--seed" && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long long n = std::strtoull(argv[++i], &end, 10);
      if (!end || *end != 0 || argv[i][0] == 0 || argv[i][0] == '-') {
        *error = std::string("--seed needs a whole number (got ") + argv[i] + ")";
        return false;
      }
      options->seed = n;
    } else {
      *error = "unknown argument " + a;
      return false;
    }
  }
  return true;
}

int runWeb(const WebOptions& options, std::unique_ptr<SessionApp> app) {
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "gadgel: cannot start SDL: %s\n", SDL_GetError());
    return 3;
  }
  auto* a = new WebApp();   // lives as long as the page
  g_web = a;
  a->options = options;
  a->app = std::move(app);

  double cssW = 0, cssH = 0;
  if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS || cssW < 16 ||
      cssH < 16) {
    log("Web: the canvas has no size (%.0fx%.0f); using 540x960", cssW, cssH);
    cssW = 540;
    cssH = 960;
  }
  const int w = static_cast<int>(cssW), h = static_cast<int>(cssH);
  a->video = std::make_unique<VideoContext>(w, h, false, "GADGEL");
  if (!a->video->ok()) {
    std::fprintf(stderr, "gadgel: %s\n", a->video->error().c_str());
    return 3;
  }
  a->runtime = std::make_unique<Runtime>();
  Runtime& runtime = *a->runtime;
  // The canvas's input in the app's screen pixels, through the letterbox of the present: the
  // canvas may be resized or turned since start; the fit stays as it was.
  a->events = std::make_unique<SdlEventTranslator>(runtime.input(), [v = a->video.get()] { return v->geometry(); });
  if (options.seed) runtime.random().seed(*options.seed);
  // With the real clock, slow motion is drawn at a lower frame rate, as in the desktop window:
  // less drawing while the robot idles on a tablet's battery. A stepped clock draws every frame
  // as it is, like a headless session.
  a->video->renderer().setHoldsSlowMotion(!options.manualClock);
  if (options.manualClock) {
    // A stepped clock plays like a headless session: the mixer follows the app clock (nothing is
    // heard) and the microphone hears silence, so the page draws what the session draws.
    runtime.microphone().attachSource(std::make_unique<SimMicSource>());
  } else {
    a->audioOut = std::make_unique<WebAudioOutput>(runtime.audio());
    attachWebMicrophone(runtime.microphone());
  }
  // The app's screen is the canvas in pixels at start: its CSS size times the device pixel ratio.
  const int screenW = a->video->renderer().width(), screenH = a->video->renderer().height();
  runtime.stage().screenWidth = screenW;
  runtime.stage().screenHeight = screenH;
  runtime.setStorageDir(options.storageDir);
  setFileWrittenListener([](const std::filesystem::path&) { syncStorage(); });
  log("Web: canvas %dx%d, screen %dx%d pixels, SDL's %s renderer, storage %s%s", w, h, screenW, screenH,
      a->video->rendererName().c_str(), options.storageDir.c_str(), options.manualClock ? ", clock stepped by the page" : "");

  // The app's frames only mark the picture as due: it is drawn once, at the end of the loop turn
  // (presentIfNeeded). A turn that runs several frames (a slow device, a busy GPU process) would
  // otherwise draw each into the target though only the last is ever shown, and the extra GPU
  // work makes the next turn later still.
  runtime.setDrawHook([a] { a->frameDue = true; });
  runtime.setKeepAwakeHook([](bool on) {
    EM_ASM({ if (Module.gadgelKeepAwake) Module.gadgelKeepAwake(!!$0); }, on ? 1 : 0);
  });
  // The robot's lines of a language are a data package of their own: the page fetches it and calls
  // gadgel_pack_loaded with the request's number once its files are in the file system (or failed).
  setAssetPackFetcher([a](const std::string& name, AssetPackReady ready) {
    const int id = ++a->lastPack;
    a->packsAsked[id] = std::move(ready);
    // (No comma of the script may stand outside parentheses: the macro would split the script there.)
    const int asked = EM_ASM_INT({
      if (!Module.gadgelLoadPack) return 0;
      Module.gadgelLoadPack(UTF8ToString($0), $1);
      return 1;
    },
                                 name.c_str(), id);
    if (!asked) {
      log("Web: the page loads no asset packs; %s is not fetched", name.c_str());
      gadgel_pack_loaded(id, 0);
    }
  });
  SystemBrowser::setHandler([](const std::string& url, const std::string& window) {
    const int opened = EM_ASM_INT({ return window.open(UTF8ToString($0), UTF8ToString($1), 'noopener') ? 1 : 0; },
                                  url.c_str(), window.c_str());
    // With noopener the browser hands back no window even when it opened one: only a throw fails.
    (void)opened;
    return true;
  });

  std::string why;
  if (!a->app->start(&why)) {
    std::fprintf(stderr, "gadgel: the app cannot start: %s\n", why.c_str());
    EM_ASM({ if (Module.gadgelFailed) Module.gadgelFailed(UTF8ToString($0)); }, why.c_str());
    return 4;
  }
  a->t0 = emscripten_get_now();
  // One loop turn per animation frame of the page; the call returns and the page goes on.
  emscripten_set_main_loop_arg(&tick, a, 0, 0);
  return 0;
}

}   // namespace rt

// ---- the page's hooks (the browser check uses them; the app does not need them to play)

extern "C" {

// Moves the app's clock by ms (with --manual-clock), after the input the page has delivered.
EMSCRIPTEN_KEEPALIVE void gadgel_advance(int ms) {
  rt::WebApp* a = rt::g_web;
  if (!a || !a->runtime || ms < 0) return;
  rt::pollEvents(*a);
  a->runtime->advance(static_cast<uint32_t>(ms));
  rt::presentIfNeeded(*a);
}

// The page was hidden (0) or shown again (1): the app goes to the background or comes back to the
// foreground now. Hidden, the microphone's capture is stopped outright (the browser then shows it as no longer
// in use), whatever the app was doing with it; shown, it is taken again if the app still has it open.
EMSCRIPTEN_KEEPALIVE void gadgel_page_visible(int visible) {
  rt::WebApp* a = rt::g_web;
  if (!a || !a->runtime) return;
  rt::Runtime& runtime = *a->runtime;
  rt::Microphone& mic = runtime.microphone();
  if (!visible) {
    if (a->pageHidden) return;
    a->pageHidden = true;
    runtime.notifyActive(false);
    a->micStoppedByHiding = mic.isOpen() && mic.source();
    if (a->micStoppedByHiding) mic.source()->stop();
    rt::log("Web: page hidden: the app is in the background%s", a->micStoppedByHiding ? ", microphone let go" : "");
  } else {
    if (!a->pageHidden) return;
    a->pageHidden = false;
    if (a->micStoppedByHiding && mic.isOpen() && mic.source()) mic.source()->start();
    a->micStoppedByHiding = false;
    runtime.notifyActive(true);
    rt::log("Web: page shown: the app is in the foreground");
  }
}

// The page has put the files of the asset pack asked for as `id` in place (ok 1) or could not fetch it (0).
EMSCRIPTEN_KEEPALIVE void gadgel_pack_loaded(int id, int ok) {
  rt::WebApp* a = rt::g_web;
  if (!a || !a->runtime) return;
  auto it = a->packsAsked.find(id);
  if (it == a->packsAsked.end()) return;
  rt::AssetPackReady ready = std::move(it->second);
  a->packsAsked.erase(it);
  rt::log("Web: asset pack %d %s", id, ok ? "in place" : "could not be fetched");
  ready(ok != 0);
}

// The app's state as a headless session's dump writes it (JSON), with the clock.
EMSCRIPTEN_KEEPALIVE const char* gadgel_dump() {
  rt::WebApp* a = rt::g_web;
  if (!a || !a->runtime || !a->app) return "null";
  nlohmann::json j = a->app->dump();
  j["clock"] = a->runtime->now64();
  a->dumpText = j.dump();
  return a->dumpText.c_str();
}

// Where a session's tapname NAME [WITHIN] would touch, in the app's screen pixels: "x y", or
// "" when nothing visible has that name (the check then fails the step, as a session would).
EMSCRIPTEN_KEEPALIVE const char* gadgel_aim(const char* name, const char* within) {
  rt::WebApp* a = rt::g_web;
  if (!a || !a->runtime || !a->app || !name) return "";
  rt::Point at;
  std::string why;
  if (!rt::aimAtNamed(a->runtime->stage(), a->app.get(), name, within ? within : "", at, why)) {
    rt::log("Web: %s", why.c_str());
    return "";
  }
  a->aimText = std::to_string(at.x) + " " + std::to_string(at.y);
  return a->aimText.c_str();
}

// What the loop did since start, for measurements: "turns drawn pixels presented" (loop turns,
// frames that drew something, the screen pixels they redrew, frames shown on the canvas).
EMSCRIPTEN_KEEPALIVE const char* gadgel_frames() {
  rt::WebApp* a = rt::g_web;
  if (!a) return "";
  a->framesText = std::to_string(a->turns) + " " + std::to_string(a->framesDrawn) + " " +
                  std::to_string(a->pixelsDrawn) + " " + std::to_string(a->framesPresented);
  return a->framesText.c_str();
}
}
