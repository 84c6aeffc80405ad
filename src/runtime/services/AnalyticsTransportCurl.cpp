// The analytics client's native transport: libcurl on a thread of the client's own, which
// sleeps until hits, a due time or the stop wake it.
//
// libcurl is opened when the first client starts, not linked into the program: it brings some
// thirty libraries of its own (TLS, Kerberos, LDAP...), whose loading and linking would otherwise
// be paid by every start of the program, the offline tools' runs (such as --robot-voice) included.
// Without the library the client still runs; every request then fails with a clear reason and the
// hits are kept as after any failed request.
#include <curl/curl.h>
#include <dlfcn.h>

#include <mutex>

#include "runtime/core/Log.hpp"
#include "runtime/services/AnalyticsClient.hpp"

namespace rt {

namespace {

// The libcurl calls the transport makes, looked up by name in the opened library.
struct Curl {
  decltype(&::curl_global_init) globalInit = nullptr;
  decltype(&::curl_easy_init) easyInit = nullptr;
  decltype(&::curl_easy_setopt) easySetopt = nullptr;
  decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&::curl_easy_strerror) easyStrerror = nullptr;
  decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&::curl_slist_append) slistAppend = nullptr;
  decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
  decltype(&::curl_multi_init) multiInit = nullptr;
  decltype(&::curl_multi_add_handle) multiAddHandle = nullptr;
  decltype(&::curl_multi_remove_handle) multiRemoveHandle = nullptr;
  decltype(&::curl_multi_perform) multiPerform = nullptr;
  decltype(&::curl_multi_info_read) multiInfoRead = nullptr;
  decltype(&::curl_multi_poll) multiPoll = nullptr;
  decltype(&::curl_multi_wakeup) multiWakeup = nullptr;
  decltype(&::curl_multi_cleanup) multiCleanup = nullptr;
};

std::once_flag g_curlInit;
const Curl* g_curl = nullptr;   // set once, by the first client that starts; null without the library

template <typename F>
bool lookUp(void* library, const char* name, F& into) {
  into = reinterpret_cast<F>(dlsym(library, name));
  return into != nullptr;
}

// Opens libcurl and initialises it, once for the whole program; null (logged once) if that fails.
const Curl* curl() {
  std::call_once(g_curlInit, [] {
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      log("Analytics: libcurl cannot be opened (%s); hits are kept unsent", dlerror());
      return;
    }
    static Curl c;
    const bool all = lookUp(library, "curl_global_init", c.globalInit) &&
                     lookUp(library, "curl_easy_init", c.easyInit) &&
                     lookUp(library, "curl_easy_setopt", c.easySetopt) &&
                     lookUp(library, "curl_easy_getinfo", c.easyGetinfo) &&
                     lookUp(library, "curl_easy_strerror", c.easyStrerror) &&
                     lookUp(library, "curl_easy_cleanup", c.easyCleanup) &&
                     lookUp(library, "curl_slist_append", c.slistAppend) &&
                     lookUp(library, "curl_slist_free_all", c.slistFreeAll) &&
                     lookUp(library, "curl_multi_init", c.multiInit) &&
                     lookUp(library, "curl_multi_add_handle", c.multiAddHandle) &&
                     lookUp(library, "curl_multi_remove_handle", c.multiRemoveHandle) &&
                     lookUp(library, "curl_multi_perform", c.multiPerform) &&
                     lookUp(library, "curl_multi_info_read", c.multiInfoRead) &&
                     lookUp(library, "curl_multi_poll", c.multiPoll) &&
                     lookUp(library, "curl_multi_wakeup", c.multiWakeup) &&
                     lookUp(library, "curl_multi_cleanup", c.multiCleanup);
    if (!all || c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      log("Analytics: libcurl lacks a call the client needs or does not start; hits are kept unsent");
      return;   // the library stays open: nothing else would use it
    }
    g_curl = &c;
  });
  return g_curl;
}

size_t discardBody(char*, size_t size, size_t n, void*) { return size * n; }

}   // namespace

void AnalyticsClient::startTransport() {
  const Curl* c = curl();
  _multi = c ? c->multiInit() : nullptr;
  _thread = std::thread([this] { run(); });
}

void AnalyticsClient::stopTransport() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stop = true;
  }
  _wake.notify_all();
  const Curl* c = curl();
  if (c && _multi) c->multiWakeup(static_cast<CURLM*>(_multi));
  _thread.join();
  if (c && _multi) c->multiCleanup(static_cast<CURLM*>(_multi));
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
  const Curl* c = curl();
  if (!c || !_multi) {
    r.error = "libcurl is not available";
    return r;
  }
  CURL* h = c->easyInit();
  if (!h) {
    r.error = "no curl handle";
    return r;
  }
  const std::string url = requestUrl();
  curl_slist* headers = c->slistAppend(nullptr, "Content-Type: application/json");
  c->easySetopt(h, CURLOPT_URL, url.c_str());
  c->easySetopt(h, CURLOPT_POST, 1L);
  c->easySetopt(h, CURLOPT_POSTFIELDS, body.c_str());
  c->easySetopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  c->easySetopt(h, CURLOPT_HTTPHEADER, headers);
  c->easySetopt(h, CURLOPT_NOSIGNAL, 1L);
  c->easySetopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(_config.connectTimeoutMs));
  c->easySetopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(_config.requestTimeoutMs));
  c->easySetopt(h, CURLOPT_WRITEFUNCTION, discardBody);
  c->easySetopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  c->easySetopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  // No request goes through a proxy, whatever the environment says (http_proxy, HTTPS_PROXY,
  // ALL_PROXY): the address carries the API secret, which a proxy sees whole on plain http, and
  // a loopback collector, anywhere in 127.0.0.0/8, is never behind one. An empty proxy turns
  // the environment's off; "*" in the no-proxy list holds it off for every host as well.
  c->easySetopt(h, CURLOPT_PROXY, "");
  c->easySetopt(h, CURLOPT_NOPROXY, "*");

  CURLM* multi = static_cast<CURLM*>(_multi);
  c->multiAddHandle(multi, h);
  int running = 1;
  CURLcode code = CURLE_OK;
  bool finished = false;
  while (!finished) {
    c->multiPerform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = c->multiInfoRead(multi, &left)) {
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
    c->multiPoll(multi, nullptr, 0, 200, nullptr);
  }
  if (!r.aborted) {
    if (code == CURLE_OK) {
      r.answered = true;
      c->easyGetinfo(h, CURLINFO_RESPONSE_CODE, &r.status);
    } else {
      r.error = c->easyStrerror(code);
    }
  }
  c->multiRemoveHandle(multi, h);
  c->easyCleanup(h);
  c->slistFreeAll(headers);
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
