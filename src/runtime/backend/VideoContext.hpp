// VideoContext: SDL's video subsystem, one window and its renderer, and the Renderer on them.
//
// The window backend opens a visible, resizable, high-density-aware window; headless sessions use
// SDL's offscreen video driver. Both try the accelerated (OpenGL) renderer first and fall back to SDL's software
// renderer, logging which one they got.
#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "runtime/backend/WindowFit.hpp"
#include "runtime/render/Renderer.hpp"

namespace rt {

class VideoContext {
 public:
  // Offscreen, screenW x screenH is the app's screen in pixels. A window opens at that size in
  // points; the app's screen is then the renderer's output in pixels (larger on a high-density
  // display: 1080 x 1920 for 540 x 960 points at a scale factor of 2). Either way the screen is
  // upright: a size wider than tall gives its turned twin (1280 x 720 draws at 720 x 1280).
  VideoContext(int screenW, int screenH, bool offscreen, const std::string& title);
  ~VideoContext();
  VideoContext(const VideoContext&) = delete;
  VideoContext& operator=(const VideoContext&) = delete;

  bool ok() const { return _renderer && _renderer->ok(); }
  const std::string& error() const { return _error; }
  const std::string& rendererName() const { return _rendererName; }
  Renderer& renderer() { return *_renderer; }
  SDL_Window* window() const { return _window; }
  SDL_Renderer* sdlRenderer() const { return _sdlRenderer; }
  // The window's size in points, the renderer's output and the app's screen in pixels, now.
  WindowGeometry geometry() const;

 private:
  SDL_Window* _window = nullptr;
  SDL_Renderer* _sdlRenderer = nullptr;
  std::unique_ptr<Renderer> _renderer;
  std::string _error;
  std::string _rendererName;
  bool _shared = false;   // the process-wide offscreen window and renderer
};

}   // namespace rt
