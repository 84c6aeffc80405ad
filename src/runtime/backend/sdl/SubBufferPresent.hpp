// SubBufferPresent: shows parts of the window's back buffer without swapping it.
//
// A swap leaves the back buffer undefined, so each frame must fill all of it: a copy of the whole
// screen even when a cloud moved. With GLX_MESA_copy_sub_buffer (Mesa's GLX, software and
// hardware drivers alike) boxes of the back buffer are copied to the window and the back buffer
// keeps its pixels. The window can then draw the changed boxes straight into the back buffer and
// show only them: the back buffer is the persistent screen. Available only for SDL's OpenGL
// renderer on X11; elsewhere ok() is false and the window presents as usual.
#pragma once
#include <SDL.h>

#include <vector>

namespace rt {

class SubBufferPresent {
 public:
  SubBufferPresent(SDL_Window* window, SDL_Renderer* renderer);
  bool ok() const { return _copy != nullptr; }
  // Sends what SDL has queued, then copies each box (in output pixels, top-left origin) of the
  // back buffer to the window.
  void show(const std::vector<SDL_Rect>& boxes, int outputH);

 private:
  using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int w, int h);
  SDL_Renderer* _renderer;
  CopySubBuffer _copy = nullptr;
  void* _display = nullptr;
  unsigned long _drawable = 0;
};

}   // namespace rt
