// ClipDecoder: decodes clips on a worker thread of its own, in the order they were loaded, so
// that start-up can register every sound without waiting for the samples. A clip that is
// needed before the worker reaches it is decoded by whoever needs it (AudioClip::ensureDecoded).
#pragma once
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "runtime/audio/AudioClip.hpp"

namespace rt {

class ClipDecoder {
 public:
  ClipDecoder() = default;
  ~ClipDecoder();   // finishes the clip in hand; the rest decode on demand later
  ClipDecoder(const ClipDecoder&) = delete;
  ClipDecoder& operator=(const ClipDecoder&) = delete;

  void enqueue(std::shared_ptr<const AudioClip> clip);
  void waitIdle();   // until the queue is empty and nothing is being decoded (tests, measurements)

 private:
  void run();

  std::mutex _mutex;
  std::condition_variable _wake, _idle;
  std::deque<std::shared_ptr<const AudioClip>> _queue;
  bool _busy = false;
  bool _quit = false;
  std::thread _thread;
};

}  // namespace rt
