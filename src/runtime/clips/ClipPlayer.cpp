#include "runtime/clips/ClipPlayer.hpp"

#include <algorithm>

#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"

namespace rt {

ClipPlayer::ClipPlayer(const std::filesystem::path& path, int maxW, int maxH)
    : _reader(path), _maxW(maxW), _maxH(maxH), _picture(std::make_shared<Picture>()) {
  if (!_reader.ok()) {
    log("ClipPlayer: %s cannot be played: %s", path.filename().c_str(), _reader.error().c_str());
    return;
  }
  if (_reader.hasSound()) {
    std::vector<float> frames = _reader.decodeSound();
    if (!frames.empty()) _sound = AudioClip::fromFrames(frames, path.filename().string());
  }
  showUpTo(0);
}

ClipPlayer::~ClipPlayer() { stopSound(); }

uint32_t ClipPlayer::positionMs() const {
  if (!_playing) return _pausedAt;
  const uint32_t at = _startPos + (Runtime::get().now() - _startClock);
  return std::min(at, durationMs());
}

double ClipPlayer::progress() const {
  return durationMs() ? static_cast<double>(positionMs()) / durationMs() : 0.0;
}

void ClipPlayer::play() {
  if (!ok() || _playing) return;
  if (_ended || _pausedAt >= durationMs()) {
    _pausedAt = 0;
    _ended = false;
    _reader.rewind();
    _pendingValid = false;
    _atEnd = false;
    _picture->clearPixels();
    showUpTo(0);
  }
  _playing = true;
  _startPos = _pausedAt;
  _startClock = Runtime::get().now();
  if (_sound) _channel = Runtime::get().audio().play(_sound, 1.0f, 0.0f, _startPos);
}

void ClipPlayer::pause() {
  if (!_playing) return;
  _pausedAt = positionMs();
  _playing = false;
  stopSound();
}

void ClipPlayer::stopSound() {
  if (_channel && Runtime::exists()) Runtime::get().audio().stop(*_channel);
  _channel.reset();
}

void ClipPlayer::step() {
  if (!_playing) return;
  const uint32_t at = positionMs();
  showUpTo(at);
  if (at >= durationMs()) {
    _pausedAt = durationMs();
    _playing = false;
    _ended = true;
    stopSound();
    if (_onEnded) _onEnded();
  }
}

void ClipPlayer::showUpTo(uint32_t ms) {
  // The latest picture due by `ms`: pictures passed over on a slow frame are skipped, not shown late.
  bool got = false;
  ClipFrame latest;
  for (;;) {
    if (!_pendingValid) {
      if (_atEnd || !_reader.nextFrame(_pending, _maxW, _maxH)) {
        _atEnd = true;
        break;
      }
      _pendingValid = true;
    }
    // The first picture shows at once; each later one when it falls due.
    if ((got || !_picture->empty()) && _pending.ptsMs > ms) break;
    latest = std::move(_pending);
    _pendingValid = false;
    got = true;
  }
  if (!got) return;
  _shownPts = latest.ptsMs;
  _picture->setPixels(latest.width, latest.height, std::move(latest.rgba));
}

}   // namespace rt
