// The analytics client's transport in the browser: no thread. A hook of the app's loop asks the
// shared rules what to do at each turn and starts at most one request at a time through the
// page's fetch; its answer comes back on the app thread and goes through the same rules.
#include <emscripten/fetch.h>

#include <cstring>
#include <memory>

#include "runtime/core/Runtime.hpp"
#include "runtime/services/AnalyticsClient.hpp"

namespace rt {

namespace {

// One request in flight: what the answer needs to find its client and its batch again. The
// client may be gone by the time the answer comes (the run ended); then it is only freed.
struct WebRequest {
  AnalyticsClient* client;
  std::vector<AnalyticsHit> batch;
  std::string body;
  std::shared_ptr<bool> alive;   // shared with the client: false once it has been destroyed
};

}   // namespace

void AnalyticsClient::startTransport() {
  if (!Runtime::exists()) return;   // without a loop nothing is sent; hits stay queued
  _turnHook = Runtime::get().addTurnHook([this] { run(); });
}

void AnalyticsClient::stopTransport() {
  _stop = true;
  if (_turnHook != 0 && Runtime::exists()) Runtime::get().removeTurnHook(_turnHook);
  // A request in flight is abandoned: its answer finds the client gone and its hits stay queued.
  if (_alive) *_alive = false;
  std::unique_lock<std::mutex> lock(_mutex);
  if (_dirty) persistLocked(lock);
}

// Waiting with a thread is impossible in the page: flush only says whether everything went.
bool AnalyticsClient::flush(uint32_t) {
  std::lock_guard<std::mutex> lock(_mutex);
  return _queue.empty() && !_sending;
}

// Not used in the page: requests go through fetch and answer in run's callbacks.
AnalyticsClient::PostResult AnalyticsClient::post(const std::string&) { return {}; }

void AnalyticsClient::run() {
  if (_sending || _stop) return;
  std::unique_lock<std::mutex> lock(_mutex);
  std::chrono::steady_clock::time_point due;
  auto request = std::make_unique<WebRequest>();
  for (;;) {
    const Step step = nextStep(&due, &request->batch, &request->body);
    if (step == Step::PERSIST) {
      persistLocked(lock);
      continue;
    }
    if (step != Step::SEND) return;   // nothing due now; asked again at the next turn
    break;
  }
  if (!_alive) _alive = std::make_shared<bool>(true);
  request->client = this;
  request->alive = _alive;
  _sending = true;
  ++_stats.requests;

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "POST");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  static const char* const headers[] = {"Content-Type", "application/json", nullptr};
  attr.requestHeaders = headers;
  attr.requestData = request->body.data();
  attr.requestDataSize = request->body.size();
  attr.timeoutMSecs = _config.requestTimeoutMs;
  attr.userData = request.get();
  auto done = [](emscripten_fetch_t* fetch) {
    std::unique_ptr<WebRequest> req(static_cast<WebRequest*>(fetch->userData));
    PostResult r;
    // Status 0: no answer (no connection, refused by the browser, timed out).
    if (fetch->status != 0) {
      r.answered = true;
      r.status = fetch->status;
    } else {
      r.error = "no answer";
    }
    emscripten_fetch_close(fetch);
    if (!*req->alive) return;
    AnalyticsClient& c = *req->client;
    std::unique_lock<std::mutex> lock(c._mutex);
    c._sending = false;
    c.finishSend(req->batch, r);
    if (c._dirty) c.persistLocked(lock);
  };
  attr.onsuccess = done;
  attr.onerror = done;
  const std::string url = requestUrl();
  request.release();   // owned by the callback from here on
  emscripten_fetch(&attr, url.c_str());
}

}   // namespace rt
