#include "runtime/render/RenderDevice.hpp"

#include <cstring>

#include "runtime/core/Log.hpp"

namespace rt {

RenderDevice::RenderDevice(SDL_Renderer* renderer) : _sdl(renderer) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // A GL driver that rasterises on the CPU (Mesa's llvmpipe or softpipe, on a machine without a
  // GPU) keeps each batch it has had in flight, with the textures it drew from and its command
  // blocks, until that batch's slot is used again; it takes the first free slot, so a moment with
  // several in flight (start-up, a busy frame) leaves slots that hold a frame's memory for good,
  // a closed screen's page among it. Waiting for each target's drawing to finish before the next
  // target is begun keeps one batch in flight: the CPU does the same work, only in order. (On a
  // GPU the wait would stall the pipeline, so it is left out there.) The renderer's GL context is
  // current once SDL has made the renderer.
  SDL_RendererInfo info;
  _desktopGl = SDL_GetRendererInfo(_sdl, &info) == 0 && std::strcmp(info.name, "opengl") == 0;
  if (_desktopGl) {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned GL_RENDERER_NAME = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = getString ? reinterpret_cast<const char*>(getString(GL_RENDERER_NAME)) : nullptr;
    if (name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe"))) {
      _finishBeforeSwitch = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
      if (_finishBeforeSwitch) log("Renderer: %s rasterises on the CPU: each target is finished before the next", name);
    }
  }
}

void RenderDevice::switchTarget(SDL_Texture* into) {
  if (_finishBeforeSwitch && SDL_GetRenderTarget(_sdl) != into) {
    SDL_RenderFlush(_sdl);
    _finishBeforeSwitch();
  }
  SDL_SetRenderTarget(_sdl, into);
}

// SDL's desktop GL renderer switches texturing off once it has made a texture, yet its record of
// the GL state still says on; with its shaders (which ignore that switch) nothing shows it, but
// the fixed-function path the app runs (VideoContext) would then draw the next bitmaps
// untextured, as white boxes. Binding and unbinding the new texture through SDL sets the switch
// and the record alike to off, so the next textured draw turns texturing on again. Other
// renderers (the web page's, the software one) have no such switch and are left alone.
SDL_Texture* RenderDevice::newTexture(int access, int w, int h) {
  SDL_Texture* t = SDL_CreateTexture(_sdl, SDL_PIXELFORMAT_ABGR8888, access, w, h);
  if (t && _desktopGl && SDL_GL_BindTexture(t, nullptr, nullptr) == 0) SDL_GL_UnbindTexture(t);
  return t;
}

}   // namespace rt
