// RenderDevice: the SDL renderer the frames are drawn with, and what its GL driver needs done
// differently from what SDL does by itself.
//
// Every texture of the renderer is made here (newTexture) and every change of render target goes
// through here (switchTarget), so the two driver quirks the app works around live in one place:
// SDL's desktop GL renderer forgetting that it switched texturing off, and a GL driver that
// rasterises on the CPU holding the memory of every batch it once had in flight.
#pragma once
#include <SDL.h>

namespace rt {

class RenderDevice {
 public:
  explicit RenderDevice(SDL_Renderer* renderer);
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  SDL_Renderer* sdl() const { return _sdl; }
  // A new RGBA texture (SDL_PIXELFORMAT_ABGR8888) of the given access; null when it cannot be made.
  SDL_Texture* newTexture(int access, int w, int h);
  // Sets the render target (null: the window); on a GL driver that rasterises on the CPU, what
  // was drawn before is finished first.
  void switchTarget(SDL_Texture* into);

 private:
  SDL_Renderer* _sdl;
  bool _desktopGl = false;   // SDL's "opengl" renderer (newTexture)
  // glFinish on a GL driver that rasterises on the CPU, null elsewhere (switchTarget).
  void (*_finishBeforeSwitch)() = nullptr;
};

}   // namespace rt
