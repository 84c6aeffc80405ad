#include "runtime/render/Renderer.hpp"

#include <algorithm>
#include <utility>

#include "runtime/display/Stage.hpp"

namespace rt {

Renderer::Renderer(SDL_Renderer* renderer, int width, int height)
    : _device(renderer),
      _width(width),
      _height(height),
      _slowShift(std::max(1.0f, std::min(static_cast<float>(width) / SLOW_REFERENCE_WIDTH, static_cast<float>(height) / SLOW_REFERENCE_HEIGHT))),
      _target(_device, width, height),
      _store(_device),
      _recorder(_store, width, height),
      _painter(_device, width, height) {
  _ok = _target.ensure();
}

void Renderer::setHoldsSlowMotion(bool on) {
  _holdSlow = on;
  _recorder.setTracksMoves(on);
}

void Renderer::setIncremental(bool on) {
  _incremental = on;
  _painter.setIncremental(on);
}

bool Renderer::draw(Stage& stage, AssetLibrary& assets) {
  if (!_ok || (!_intoWindow && !_target.ensure())) return false;
  _store.beginDraw();
  if (_store.sync(assets)) _valid = false;       // the shown pieces drew with the old textures: nothing of them matches
  if (_store.dropLetGo(stage)) _valid = false;   // nor do those drawn with a texture given back
  _store.prefetch(stage);
  _recorder.record(stage);
  // The bitmaps that moved only a little since the shown frame (each for up to SLOW_HOLD_FRAMES
  // frames in a row) are recorded where they were shown: only the rest of what changed is drawn now.
  _heldBack = 0;
  if (_holdSlow && _valid && _incremental && (_heldBack = _recorder.freezeSlowMoves(_slowShift, SLOW_HOLD_FRAMES)) > 0)
    _recorder.recordHeld(stage);
  _store.releasePrefetched();

  DrawFrame& frame = _recorder.frame();
  const SDL_Rect whole{0, 0, _width, _height};
  std::vector<SDL_Rect> boxes;
  size_t cut = 0;
  _painter.beginCounting();
  if (!_valid || !_incremental) {
    boxes.push_back(whole);
    _painter.forgetCache();
  } else {
    FrameChanges changes = compareFrames(_recorder.shown(), _painter.cachedPieces(), frame);
    cut = _painter.keepCache(changes, frame, _store.draws());
    boxes = std::move(changes.screen);
    mergeBoxes(boxes, _width, _height);
    if (boxes.empty()) {
      _store.uploadAhead();
      _recorder.frameShown();
      dropIdle();
      return false;
    }
  }
  _store.uploadAhead();
  _lastDrawnPixels = 0;
  for (const SDL_Rect& b : boxes) {
    _painter.paint(frame, _intoWindow ? nullptr : _target.texture(), b, cut > 0 ? Painter::Base::Cache : Painter::Base::Black, cut,
                   frame.pieces.size());
    _lastDrawnPixels += static_cast<uint64_t>(b.w) * static_cast<uint64_t>(b.h);
  }
  _lastPaintedPixels = _painter.painted();
  _lastBoxes = std::move(boxes);
  SDL_RenderSetClipRect(_device.sdl(), nullptr);
  _device.switchTarget(nullptr);
  _recorder.frameShown();
  _valid = true;
  dropIdle();
  return true;
}

void Renderer::dropIdle() {
  if (!_store.checkDue()) return;
  _store.giveBackFreed();
  bool dropped = _store.dropIdle();
  if (_painter.dropIdleCache(_store.draws(), PAGE_IDLE_DRAWS)) dropped = true;
  if (dropped) _store.noteFreed();
}

bool Renderer::readPixels(std::vector<uint8_t>& rgba) { return _ok && _target.readPixels(rgba); }

bool Renderer::readShown(std::vector<uint8_t>& rgba) {
  if (!_intoWindow) return readPixels(rgba);
  return _ok && _target.readWindow(rgba);
}

void Renderer::finish() {
  if (_ok) _target.finish();
}

bool Renderer::savePng(const std::string& path) { return _ok && _target.savePng(path); }

void Renderer::setDrawsIntoWindow(bool on) {
  if (on == _intoWindow) return;
  _intoWindow = on;
  _valid = false;   // the other surface does not hold the picture
  // While frames go into the window the target holds nothing that is shown: its texture (a
  // screen's worth of pixels, 12 MB at 1536 x 2048) goes, and a new one is made when frames go
  // back to it, the next of them drawn whole.
  if (on && _target.release()) _store.noteFreed();
}

void Renderer::present(int outputW, int outputH) {
  if (_ok) _target.present(outputW, outputH);
}

}   // namespace rt
