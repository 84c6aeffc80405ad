/*
 * Keeps one texture of a fixed size that is made on first need and can be given back and made
 * again. Whatever draws on or reads the texture goes through ensure() first and gives up when that
 * fails; readWindow() alone reads the window and needs no texture. Reads bind the texture and then
 * unbind it, so the window is the target again afterwards.
 */
#include "runtime/render/ScreenTarget.hpp"

#include <stb_image_write.h>

#include "runtime/backend/WindowFit.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/render/RenderDevice.hpp"

namespace rt {

ScreenTarget::ScreenTarget(RenderDevice& device, int width, int height) : _device(device), _width(width), _height(height) {}

// SDL frees a renderer's textures along with the renderer, so this object has to go before the
// device's renderer does.
ScreenTarget::~ScreenTarget() {
  if (_texture) SDL_DestroyTexture(_texture);
}

bool ScreenTarget::ensure() {
  if (_texture) return true;
  _texture = _device.newTexture(SDL_TEXTUREACCESS_TARGET, _width, _height);
  if (!_texture) log("Renderer: cannot create a %dx%d target: %s", _width, _height, SDL_GetError());
  return _texture != nullptr;
}

bool ScreenTarget::release() {
  if (!_texture) return false;
  // Unbound first, so the renderer is not left drawing into a destroyed texture.
  SDL_SetRenderTarget(_device.sdl(), nullptr);
  SDL_DestroyTexture(_texture);
  _texture = nullptr;
  return true;
}

bool ScreenTarget::readPixels(std::vector<uint8_t>& rgba) {
  if (!ensure()) return false;
  SDL_Renderer* sdl = _device.sdl();
  // Four bytes a pixel; the cast comes first so the product is worked out in size_t, not int.
  // 1920x1080 takes 8294400 bytes.
  rgba.resize(static_cast<size_t>(_width) * _height * 4);
  SDL_SetRenderTarget(sdl, _texture);
  const int rc = SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(), _width * 4);
  SDL_SetRenderTarget(sdl, nullptr);
  if (rc != 0) log("Renderer: cannot read the screen back: %s", SDL_GetError());
  return rc == 0;
}

bool ScreenTarget::readWindow(std::vector<uint8_t>& rgba) {
  rgba.resize(static_cast<size_t>(_width) * _height * 4);
  _device.switchTarget(nullptr);
  // A null rectangle would read the whole viewport, which may be larger than the buffer sized
  // above.
  const SDL_Rect all{0, 0, _width, _height};
  const int rc = SDL_RenderReadPixels(_device.sdl(), &all, SDL_PIXELFORMAT_ABGR8888, rgba.data(), _width * 4);
  if (rc != 0) log("Renderer: cannot read the window back: %s", SDL_GetError());
  return rc == 0;
}

void ScreenTarget::finish() {
  if (!ensure()) return;
  SDL_Renderer* sdl = _device.sdl();
  uint32_t px = 0;
  SDL_Rect one{0, 0, 1, 1};
  SDL_SetRenderTarget(sdl, _texture);
  // Reading a pixel back makes SDL run its queued draws and wait for their result; the value
  // itself is dropped.
  SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_ABGR8888, &px, 4);
  SDL_SetRenderTarget(sdl, nullptr);
}

bool ScreenTarget::savePng(const std::string& path) {
  std::vector<uint8_t> rgba;
  if (!readPixels(rgba)) return false;
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;   // the screen is opaque
  if (!stbi_write_png(path.c_str(), _width, _height, 4, rgba.data(), _width * 4)) {
    log("Renderer: cannot write %s", path.c_str());
    return false;
  }
  return true;
}

void ScreenTarget::present(int outputW, int outputH) {
  if (!ensure()) return;
  SDL_Renderer* sdl = _device.sdl();
  // The window must be the target before the clear and the copy, or the texture would be copied
  // onto itself.
  _device.switchTarget(nullptr);
  const PixelRect box = fitLetterbox(_width, _height, outputW, outputH);
  const SDL_Rect dst{box.x, box.y, box.w, box.h};
  // The bars are cleared only when there are bars. The target's colours are the picture (as
  // snapshots show it): it is copied without blending, and pixel for pixel when it is shown at
  // its own size.
  if (box.x > 0 || box.y > 0 || box.w < outputW || box.h < outputH) {
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
  }
  SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(_texture, box.w == _width && box.h == _height ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_RenderCopy(sdl, _texture, nullptr, &dst);
  SDL_RenderPresent(sdl);
}

}   // namespace rt
