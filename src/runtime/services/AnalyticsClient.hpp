// AnalyticsClient: a Google Analytics 4 Measurement Protocol client that never holds up the app.
//
// enqueue() (app thread) puts a hit into a bounded queue and returns at once; a thread of the
// client's own sends the queue on libcurl, at most maxBatch (25, the protocol's limit) events a
// request, POSTed as JSON to ENDPOINT?measurement_id=ID&api_secret=SECRET. The queue is kept in
// analytics-queue.jsonl in the private directory, so hits that could not be sent survive a restart.
//
// - A 2xx answer delivers the batch. Failures that may pass (no connection, a time-out, HTTP 408,
//   429 and 5xx) keep the batch and try again after a back-off that doubles from retryInitialMs up
//   to retryMaxMs, with a little jitter. Any other answer would refuse the batch every time: it is
//   dropped.
// - Each hit carries the wall time when it was made. Hits older than maxAgeMs (72 hours, what the
//   protocol accepts) are dropped when their turn to be sent comes; past maxQueuedHits the oldest go
//   first. Every drop is counted in the log.
// - Privacy: a request carries a random client id made for this installation (its own file,
//   analytics-client-id), a session id from the start time of the run, the events and the flag
//   non_personalized_ads. No user id, no user properties, no advertising or device identifiers,
//   nothing about the device. The API secret goes into the request and nowhere else: never a log,
//   never a proxy (the native transport ignores the environment's proxies for every host).
//
// The log lines of the sending thread are handed to the app thread through takeMessages().
// Destroying the client stops the thread at once (a request in flight is abandoned, its hits
// stay queued) and writes the queue.
//
// The rules above are shared by both transports: libcurl on a thread of the client's own
// (AnalyticsTransportCurl.cpp), and in the browser the page's fetch, started and answered on
// the app thread at each turn of the loop (AnalyticsTransportWeb.cpp). The web build has no
// secret: it sends to a relay of the maker's that adds it, and leaves api_secret out.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "runtime/services/HitQueue.hpp"

namespace rt {

struct AnalyticsClientConfig {
  std::string endpoint;
  std::string measurementId;
  std::string apiSecret;
  std::filesystem::path storageDir;   // queue and client id; empty: kept in memory only
  size_t maxQueuedHits = 1000;
  size_t maxBatch = 25;
  uint32_t dispatchDelayMs = 2000;   // gathers hits into one request
  uint32_t retryInitialMs = 2000;
  uint32_t retryMaxMs = 5 * 60 * 1000;
  uint32_t connectTimeoutMs = 10000;
  uint32_t requestTimeoutMs = 20000;
  int64_t maxAgeMs = 72LL * 60 * 60 * 1000;
  std::function<int64_t()> wallClock;   // ms since 1970; empty: the system clock
};

class AnalyticsClient {
 public:
  static constexpr const char* QUEUE_FILE = "analytics-queue.jsonl";
  static constexpr const char* CLIENT_ID_FILE = "analytics-client-id";
  // A queue entry is well under 2 KB; a queue file larger than this many bytes is not ours.
  size_t maxQueueFileBytes() const { return _config.maxQueuedHits * 4096 + 65536; }

  struct Stats {
    uint64_t delivered = 0;        // hits the collector accepted
    uint64_t droppedOld = 0;       // older than maxAgeMs
    uint64_t droppedBound = 0;     // pushed out past maxQueuedHits
    uint64_t droppedRefused = 0;   // in a batch the collector refused for good
    uint64_t requests = 0;         // requests made, answered or not
    uint64_t failures = 0;         // requests that will be tried again
  };

  explicit AnalyticsClient(AnalyticsClientConfig config);
  ~AnalyticsClient();
  AnalyticsClient(const AnalyticsClient&) = delete;
  AnalyticsClient& operator=(const AnalyticsClient&) = delete;

  void enqueue(AnalyticsHit hit);   // stamps the wall time when the hit has none
  // Sends what is queued without the gathering delay and waits, at most timeoutMs of wall time,
  // until nothing is queued. True when everything went. Not for the app's frames: sessions use it
  // once, at their end.
  bool flush(uint32_t timeoutMs);
  std::vector<std::string> takeMessages();   // log lines of the sending thread, oldest first

  size_t queued() const;
  Stats stats() const;
  const std::string& clientId() const { return _clientId; }
  int64_t sessionId() const { return _sessionId; }
  const AnalyticsClientConfig& config() const { return _config; }

 private:
  struct PostResult {
    bool answered = false;   // an HTTP answer came (status is valid)
    long status = 0;
    bool aborted = false;   // the client is stopping
    std::string error;      // why there was no answer
  };

  // What the sender does next, decided under the lock by the queue's rules.
  enum class Step { PERSIST,
                    STOP,
                    IDLE,
                    WAIT,
                    SEND };
  Step nextStep(std::chrono::steady_clock::time_point* due, std::vector<AnalyticsHit>* batch, std::string* body);
  void finishSend(const std::vector<AnalyticsHit>& batch, const PostResult& r);   // under the lock
  std::string requestUrl() const;
  void startTransport();   // the constructor's last step
  void stopTransport();    // the destructor's first step

  void run();
  PostResult post(const std::string& body);
  std::string requestBody(const std::vector<AnalyticsHit>& batch) const;
  void note(std::string line);   // under the lock
  void persistLocked(std::unique_lock<std::mutex>& lock);
  int64_t wallNow() const;
  void loadClientId();

  AnalyticsClientConfig _config;
  std::string _clientId;
  int64_t _sessionId = 0;

  mutable std::mutex _mutex;
  std::condition_variable _wake;      // the thread waits on it for hits, time or stop
  std::condition_variable _drained;   // flush waits on it
  HitQueue _queue;
  bool _dirty = false;   // the file is behind the queue
  bool _stop = false;
  bool _flushing = false;
  bool _sending = false;
  std::chrono::steady_clock::time_point _pendingSince;
  std::chrono::steady_clock::time_point _retryAt;
  uint32_t _backoffMs;
  uint64_t _droppedSinceNote = 0;
  Stats _stats;
  std::vector<std::string> _messages;
  void* _multi = nullptr;   // the curl multi handle (woken to stop)
  std::thread _thread;
  uint64_t _turnHook = 0;         // in the browser: the loop hook that drives the sender
  std::shared_ptr<bool> _alive;   // in the browser: false once destroyed (answers still coming)
  std::mt19937 _jitter{std::random_device{}()};
};

}   // namespace rt
