// SpscRing: a fixed-size, lock-free queue between exactly one producer thread and one consumer
// thread. The audio device thread and the app thread talk only through these rings, so neither
// ever waits for the other.
//
//   SpscRing<Event> events(256);          // capacity rounded up to a power of two
//   events.push(e);                        // producer; false when full
//   Event e; while (events.pop(e)) ...     // consumer
#pragma once
#include <atomic>
#include <cstddef>
#include <vector>

namespace rt {

template <typename T>
class SpscRing {
 public:
  explicit SpscRing(size_t capacity) {
    size_t n = 1;
    while (n < capacity) n <<= 1;
    _items.resize(n);
    _mask = n - 1;
  }

  bool push(const T& item) {
    const size_t w = _write.load(std::memory_order_relaxed);
    if (w - _read.load(std::memory_order_acquire) > _mask) return false;
    _items[w & _mask] = item;
    _write.store(w + 1, std::memory_order_release);
    return true;
  }

  bool pop(T& item) {
    const size_t r = _read.load(std::memory_order_relaxed);
    if (r == _write.load(std::memory_order_acquire)) return false;
    item = _items[r & _mask];
    _read.store(r + 1, std::memory_order_release);
    return true;
  }

  size_t size() const { return _write.load(std::memory_order_acquire) - _read.load(std::memory_order_acquire); }
  size_t capacity() const { return _mask + 1; }

 private:
  std::vector<T> _items;
  size_t _mask = 0;
  alignas(64) std::atomic<size_t> _write{0};
  alignas(64) std::atomic<size_t> _read{0};
};

// A ring of samples for streaming: the producer writes runs of floats, the consumer reads them.
class SampleRing {
 public:
  explicit SampleRing(size_t capacity) : _buf(capacity) {}

  size_t capacity() const { return _buf.size(); }
  size_t available() const { return _write.load(std::memory_order_acquire) - _read.load(std::memory_order_acquire); }
  size_t space() const { return capacity() - available(); }
  uint64_t written() const { return _write.load(std::memory_order_acquire); }
  uint64_t consumed() const { return _read.load(std::memory_order_acquire); }

  // Producer: writes up to n floats; returns how many fit.
  size_t write(const float* src, size_t n) {
    const uint64_t w = _write.load(std::memory_order_relaxed);
    const size_t room = capacity() - static_cast<size_t>(w - _read.load(std::memory_order_acquire));
    if (n > room) n = room;
    for (size_t i = 0; i < n; ++i) _buf[(w + i) % _buf.size()] = src[i];
    _write.store(w + n, std::memory_order_release);
    return n;
  }

  // Consumer: reads up to n floats; returns how many there were.
  size_t read(float* dst, size_t n) {
    const uint64_t r = _read.load(std::memory_order_relaxed);
    const size_t have = static_cast<size_t>(_write.load(std::memory_order_acquire) - r);
    if (n > have) n = have;
    for (size_t i = 0; i < n; ++i) dst[i] = _buf[(r + i) % _buf.size()];
    _read.store(r + n, std::memory_order_release);
    return n;
  }

 private:
  std::vector<float> _buf;
  alignas(64) std::atomic<uint64_t> _write{0};
  alignas(64) std::atomic<uint64_t> _read{0};
};

}   // namespace rt
