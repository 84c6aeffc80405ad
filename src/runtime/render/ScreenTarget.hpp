// ScreenTarget: the screen-sized texture frames are drawn into, and what is done with it once
// drawn: shown in the window letterboxed (present), read back as RGBA rows or a PNG (readPixels,
// savePng: snapshots), or waited for (finish).
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rt {

class RenderDevice;

class ScreenTarget {
 public:
  ScreenTarget(RenderDevice& device, int width, int height);
  ~ScreenTarget();
  ScreenTarget(const ScreenTarget&) = delete;
  ScreenTarget& operator=(const ScreenTarget&) = delete;

  // Makes the texture if there is none; false when it cannot be made.
  bool ensure();
  SDL_Texture* texture() const { return _texture; }
  // Gives the texture back (while frames go into the window instead); true when there was one.
  bool release();
  bool readPixels(std::vector<uint8_t>& rgba);
  // Reads the window's back buffer (the screen's size at its top left) as RGBA rows, for frames
  // drawn straight into the window.
  bool readWindow(std::vector<uint8_t>& rgba);
  bool savePng(const std::string& path);
  void finish();
  // Copies the target into the window's renderer output (outputW x outputH pixels), scaled to fit
  // and centred (letterboxed), and shows it.
  void present(int outputW, int outputH);

 private:
  RenderDevice& _device;
  int _width, _height;
  SDL_Texture* _texture = nullptr;
};

}   // namespace rt
