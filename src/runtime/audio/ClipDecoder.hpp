// ClipDecoder: decodes clips on a worker thread of its own, in the order they were loaded, so
// that start-up can register every sound without waiting for the samples. A clip that is
// needed before the worker reaches it is decoded by whoever needs it, as far as needed
// (AudioClip::decodeUntil), and a clip that starts playing half-decoded goes to the front.
// Without worker threads (workerThreads() false when the decoder is made) nothing is queued:
// clips decode on the app thread when first played and ahead of their channel.
#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "runtime/audio/AudioClip.hpp"
#include "runtime/core/Threads.hpp"

namespace rt {

class ClipDecoder {
 public:
  ClipDecoder() = default;
  ~ClipDecoder();   // stops after the step in hand; the rest decode on demand later
  ClipDecoder(const ClipDecoder&) = delete;
  ClipDecoder& operator=(const ClipDecoder&) = delete;

  void enqueue(std::shared_ptr<const AudioClip> clip);
  void prioritise(std::shared_ptr<const AudioClip> clip);   // decoded next, before the queue
  bool threaded() const { return _threaded; }
  void waitIdle();   // until the queue is empty and nothing is being decoded (tests, measurements)

 private:
  void run();
  void add(std::shared_ptr<const AudioClip> clip, bool front);

  std::mutex _mutex;
  std::condition_variable _wake, _idle;
  std::deque<std::shared_ptr<const AudioClip>> _queue;
  bool _busy = false;
  std::atomic<bool> _quit{false};
  const bool _threaded = workerThreads();
  std::thread _thread;
};

}   // namespace rt
