#include "runtime/backend/VideoContext.hpp"

#include "runtime/core/Log.hpp"

namespace rt {

VideoContext::VideoContext(int screenW, int screenH, bool offscreen, const std::string& title) {
  if (offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    _error = std::string("cannot start SDL video: ") + SDL_GetError();
    return;
  }
  _ownsVideo = true;
  Uint32 flags = offscreen ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screenW, screenH, flags);
  if (!_window) {
    _error = std::string("cannot open a window: ") + SDL_GetError();
    return;
  }
  _sdlRenderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!_sdlRenderer) {
    log("Video: no accelerated renderer (%s); using the software renderer", SDL_GetError());
    _sdlRenderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  if (!_sdlRenderer) {
    _error = std::string("cannot create a renderer: ") + SDL_GetError();
    return;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(_sdlRenderer, &info) == 0) _rendererName = info.name;
  _renderer = std::make_unique<Renderer>(_sdlRenderer, screenW, screenH);
  if (!_renderer->ok()) _error = "cannot create the screen texture";
}

VideoContext::~VideoContext() {
  _renderer.reset();
  if (_sdlRenderer) SDL_DestroyRenderer(_sdlRenderer);
  if (_window) SDL_DestroyWindow(_window);
  if (_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace rt
