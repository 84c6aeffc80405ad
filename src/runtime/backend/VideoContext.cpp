#include "runtime/backend/VideoContext.hpp"

#include <algorithm>

#include "runtime/core/Log.hpp"

namespace rt {

namespace {

SDL_Renderer* createRenderer(SDL_Window* window) {
  // SDL's GL renderer compiles its GLSL programs for every texture format at start, the YUV
  // ones too, which the app never draws. On a GPU-less machine the driver keeps each compiled
  // program: about 8 MB at rest. The app draws only RGBA bitmaps and plain colours, which GL's
  // fixed-function path draws to the same pixels. (SDL_RENDER_OPENGL_SHADERS=1 in the
  // environment turns the programs back on.)
  SDL_SetHint(SDL_HINT_RENDER_OPENGL_SHADERS, "0");
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!r) {
    log("Video: no accelerated renderer (%s); using the software renderer", SDL_GetError());
    r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  return r;
}

// The offscreen window and renderer are made once and kept for the whole process: every
// headless session in it draws into its own target texture, and the GL driver is never
// unloaded halfway (leak checkers could no longer trace the driver's own allocations).
struct OffscreenDevice {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::string error;
};

OffscreenDevice& offscreenDevice() {
  static OffscreenDevice d = [] {
    OffscreenDevice dev;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      dev.error = std::string("cannot start SDL video: ") + SDL_GetError();
      return dev;
    }
    dev.window = SDL_CreateWindow("GADGEL", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    if (!dev.window) {
      dev.error = std::string("cannot open an offscreen window: ") + SDL_GetError();
      return dev;
    }
    dev.renderer = createRenderer(dev.window);
    if (!dev.renderer) dev.error = std::string("cannot create a renderer: ") + SDL_GetError();
    return dev;
  }();
  return d;
}

}   // namespace

VideoContext::VideoContext(int screenW, int screenH, bool offscreen, const std::string& title) {
  if (offscreen) {
    OffscreenDevice& dev = offscreenDevice();
    if (!dev.renderer) {
      _error = dev.error;
      return;
    }
    _window = dev.window;
    _sdlRenderer = dev.renderer;
    _shared = true;
  } else {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      _error = std::string("cannot start SDL video: ") + SDL_GetError();
      return;
    }
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screenW, screenH,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_window) {
      _error = std::string("cannot open a window: ") + SDL_GetError();
      return;
    }
    _sdlRenderer = createRenderer(_window);
    if (!_sdlRenderer) {
      _error = std::string("cannot create a renderer: ") + SDL_GetError();
      return;
    }
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(_sdlRenderer, &info) == 0) _rendererName = info.name;
  int pixelW = screenW, pixelH = screenH;
  if (!offscreen && (SDL_GetRendererOutputSize(_sdlRenderer, &pixelW, &pixelH) != 0 || pixelW <= 0 || pixelH <= 0)) {
    log("Video: the renderer's output size is unknown (%s); drawing at %dx%d", SDL_GetError(), screenW, screenH);
    pixelW = screenW;
    pixelH = screenH;
  }
  // The app is drawn upright only: a landscape output (a window, canvas or session screen wider
  // than tall) shows the same portrait screen as its turned twin, letterboxed into it.
  const int portraitW = std::min(pixelW, pixelH), portraitH = std::max(pixelW, pixelH);
  if (portraitW != pixelW)
    log("Video: the output is %dx%d, wider than tall; the app's screen is %dx%d, upright and letterboxed", pixelW,
        pixelH, portraitW, portraitH);
  _renderer = std::make_unique<Renderer>(_sdlRenderer, portraitW, portraitH);
  if (!_renderer->ok()) _error = "cannot create the screen texture";
}

WindowGeometry VideoContext::geometry() const {
  WindowGeometry g;
  g.screenW = _renderer ? _renderer->width() : 0;
  g.screenH = _renderer ? _renderer->height() : 0;
  SDL_GetWindowSize(_window, &g.windowW, &g.windowH);
  if (!_sdlRenderer || SDL_GetRendererOutputSize(_sdlRenderer, &g.outputW, &g.outputH) != 0) {
    g.outputW = g.windowW;
    g.outputH = g.windowH;
  }
  return g;
}

VideoContext::~VideoContext() {
  _renderer.reset();
  if (_shared) return;
  if (_sdlRenderer) SDL_DestroyRenderer(_sdlRenderer);
  if (_window) SDL_DestroyWindow(_window);
}

}   // namespace rt
