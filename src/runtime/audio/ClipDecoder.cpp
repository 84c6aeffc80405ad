#include "runtime/audio/ClipDecoder.hpp"

namespace rt {

ClipDecoder::~ClipDecoder() {
  {
    std::lock_guard lock(_mutex);
    _quit.store(true);
    _queue.clear();
  }
  _wake.notify_all();
  if (_thread.joinable()) _thread.join();
}

void ClipDecoder::enqueue(std::shared_ptr<const AudioClip> clip) { add(std::move(clip), false); }

void ClipDecoder::prioritise(std::shared_ptr<const AudioClip> clip) { add(std::move(clip), true); }

void ClipDecoder::add(std::shared_ptr<const AudioClip> clip, bool front) {
  if (!_threaded || !clip || clip->isDecoded()) return;
  {
    std::lock_guard lock(_mutex);
    if (front)
      _queue.push_front(std::move(clip));
    else
      _queue.push_back(std::move(clip));
    if (!_thread.joinable()) _thread = std::thread([this] { run(); });
  }
  _wake.notify_one();
}

void ClipDecoder::waitIdle() {
  std::unique_lock lock(_mutex);
  _idle.wait(lock, [this] { return _queue.empty() && !_busy; });
}

void ClipDecoder::run() {
  std::unique_lock lock(_mutex);
  for (;;) {
    _wake.wait(lock, [this] { return _quit.load() || !_queue.empty(); });
    if (_quit.load()) break;
    auto clip = std::move(_queue.front());
    _queue.pop_front();
    _busy = true;
    lock.unlock();
    // A second of sound at a time, letting go of the clip in between: a channel starting on the
    // app thread waits at most one step, and whatever it decoded itself is kept.
    // A clip whose samples were given back before its turn came waits for its next play.
    while (!clip->isDecoded() && !clip->failed() && !clip->unloaded() && !_quit.load(std::memory_order_relaxed))
      if (!clip->decodeUntil(clip->available() + AudioClip::RATE)) break;
    clip.reset();
    lock.lock();
    _busy = false;
    if (_queue.empty()) _idle.notify_all();
  }
  _busy = false;
  _idle.notify_all();
}

}   // namespace rt
