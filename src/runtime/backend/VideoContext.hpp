// VideoContext: SDL's video subsystem, one window and its renderer, and the Renderer on them.
//
// The window backend opens a visible, resizable window; headless sessions use SDL's offscreen
// video driver. Both try the accelerated (OpenGL) renderer first and fall back to SDL's software
// renderer, logging which one they got.
#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "runtime/render/Renderer.hpp"

namespace rt {

class VideoContext {
 public:
  // screenW x screenH is the app's screen in pixels; the window opens at that size.
  VideoContext(int screenW, int screenH, bool offscreen, const std::string& title);
  ~VideoContext();
  VideoContext(const VideoContext&) = delete;
  VideoContext& operator=(const VideoContext&) = delete;

  bool ok() const { return _renderer && _renderer->ok(); }
  const std::string& error() const { return _error; }
  const std::string& rendererName() const { return _rendererName; }
  Renderer& renderer() { return *_renderer; }
  SDL_Window* window() const { return _window; }

 private:
  SDL_Window* _window = nullptr;
  SDL_Renderer* _sdlRenderer = nullptr;
  std::unique_ptr<Renderer> _renderer;
  std::string _error;
  std::string _rendererName;
  bool _shared = false;   // the process-wide offscreen window and renderer
};

}  // namespace rt
