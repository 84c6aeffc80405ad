// The analytics client's native transport: libcurl on a thread of the client's own, which
// sleeps until hits, a due time or the stop wake it.
#include <curl/curl.h>

#include <mutex>

#include "runtime/services/AnalyticsClient.hpp"

namespace rt {

namespace {

std::once_flag g_curlInit;

size_t discardBody(char*, size_t size, size_t n, void*) { return size * n; }

}   // namespace

void AnalyticsClient::startTransport() {
  std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  _multi = curl_multi_init();
  _thread = std::thread([this] { run(); });
}

void AnalyticsClient::stopTransport() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stop = true;
  }
  _wake.notify_all();
  curl_multi_wakeup(static_cast<CURLM*>(_multi));
  _thread.join();
  curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

bool AnalyticsClient::flush(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(_mutex);
  _flushing = true;
  _wake.notify_all();
  const bool done = _drained.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                      [this] { return (_queue.empty() && !_sending) || _stop; });
  _flushing = false;
  return done && _queue.empty();
}

AnalyticsClient::PostResult AnalyticsClient::post(const std::string& body) {
  PostResult r;
  CURL* h = curl_easy_init();
  if (!h) {
    r.error = "no curl handle";
    return r;
  }
  const std::string url = requestUrl();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(_config.connectTimeoutMs));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(_config.requestTimeoutMs));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discardBody);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");

  CURLM* multi = static_cast<CURLM*>(_multi);
  curl_multi_add_handle(multi, h);
  int running = 1;
  CURLcode code = CURLE_OK;
  bool finished = false;
  while (!finished) {
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) {
        code = msg->data.result;
        finished = true;
      }
    }
    if (finished || running == 0) break;
    {
      std::lock_guard<std::mutex> lock(_mutex);
      if (_stop) {
        r.aborted = true;
        break;
      }
    }
    curl_multi_poll(multi, nullptr, 0, 200, nullptr);
  }
  if (!r.aborted) {
    if (code == CURLE_OK) {
      r.answered = true;
      curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &r.status);
    } else {
      r.error = curl_easy_strerror(code);
    }
  }
  curl_multi_remove_handle(multi, h);
  curl_easy_cleanup(h);
  curl_slist_free_all(headers);
  return r;
}

void AnalyticsClient::run() {
  std::unique_lock<std::mutex> lock(_mutex);
  std::chrono::steady_clock::time_point due;
  std::vector<AnalyticsHit> batch;
  std::string body;
  for (;;) {
    const Step step = nextStep(&due, &batch, &body);
    if (step == Step::STOP) break;
    if (step == Step::PERSIST) {
      persistLocked(lock);
    } else if (step == Step::IDLE) {
      _drained.notify_all();
      _wake.wait(lock);
    } else if (step == Step::WAIT) {
      _wake.wait_until(lock, due);
    } else {
      _sending = true;
      ++_stats.requests;
      lock.unlock();
      const PostResult r = post(body);
      lock.lock();
      _sending = false;
      if (r.aborted) break;
      finishSend(batch, r);
    }
  }
  // Whatever is left is kept for the next run.
  if (_dirty) persistLocked(lock);
  _drained.notify_all();
}

}   // namespace rt
