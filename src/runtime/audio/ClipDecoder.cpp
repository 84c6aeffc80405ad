#include "runtime/audio/ClipDecoder.hpp"

namespace rt {

ClipDecoder::~ClipDecoder() {
  {
    std::lock_guard lock(_mutex);
    _quit = true;
    _queue.clear();
  }
  _wake.notify_all();
  if (_thread.joinable()) _thread.join();
}

void ClipDecoder::enqueue(std::shared_ptr<const AudioClip> clip) {
  {
    std::lock_guard lock(_mutex);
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
    _wake.wait(lock, [this] { return _quit || !_queue.empty(); });
    if (_quit) break;
    auto clip = std::move(_queue.front());
    _queue.pop_front();
    _busy = true;
    lock.unlock();
    clip->tryDecodeNow();   // false when the app thread got to it first: nothing to do
    clip.reset();
    lock.lock();
    _busy = false;
    if (_queue.empty()) _idle.notify_all();
  }
  _busy = false;
  _idle.notify_all();
}

}  // namespace rt
