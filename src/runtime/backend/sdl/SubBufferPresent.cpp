#include "runtime/backend/sdl/SubBufferPresent.hpp"

#include <SDL_syswm.h>

#include <cstring>
#include <string>

#include "runtime/core/Log.hpp"

namespace rt {

SubBufferPresent::SubBufferPresent(SDL_Window* window, SDL_Renderer* renderer) : _renderer(renderer) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_RendererInfo info;
  if (!window || !renderer || SDL_GetRendererInfo(renderer, &info) != 0 || std::strcmp(info.name, "opengl") != 0) return;
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return;
  // SDL has loaded libGL and libX11 already; their functions are looked up, not linked, so the
  // app keeps no link to either.
  using QueryExtensions = const char* (*)(void* display, int screen);
  using DefaultScreen = int (*)(void* display);
  auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  void* x11 = SDL_LoadObject("libX11.so.6");
  auto screenOf = x11 ? reinterpret_cast<DefaultScreen>(SDL_LoadFunction(x11, "XDefaultScreen")) : nullptr;
  if (!query || !screenOf) {
    if (x11) SDL_UnloadObject(x11);
    return;
  }
  const char* ext = query(wm.info.x11.display, screenOf(wm.info.x11.display));
  SDL_UnloadObject(x11);
  // Whole names only: the list is separated by spaces.
  const std::string list = std::string(" ") + (ext ? ext : "") + " ";
  if (list.find(" GLX_MESA_copy_sub_buffer ") == std::string::npos) return;
  _copy = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
  _display = wm.info.x11.display;
  _drawable = wm.info.x11.window;
  if (_copy) log("Window: shows changed boxes of its back buffer (GLX_MESA_copy_sub_buffer)");
#else
  (void)window;
#endif
}

void SubBufferPresent::show(const std::vector<SDL_Rect>& boxes, int outputH) {
  if (!_copy) return;
  SDL_RenderFlush(_renderer);
  // GLX counts rows from the bottom of the window.
  for (const SDL_Rect& b : boxes) _copy(_display, _drawable, b.x, outputH - b.y - b.h, b.w, b.h);
}

}   // namespace rt
