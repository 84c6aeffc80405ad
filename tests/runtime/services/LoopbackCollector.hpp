// LoopbackCollector: a tiny HTTP collector on a loopback address (127.0.0.1 unless told) for the
// analytics tests; it also stands in for a proxy, whose requests' targets are whole addresses. It records every
// request (target and JSON body) and answers with the statuses it is told, 204 by default; in
// hang mode it reads requests and never answers. stop() closes it; restart() opens the same port.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

// One thread runs serve() and handles connections one after another, while the test's threads read
// the record and set the answers under _m. The pipe _wake breaks that thread out of its waits when
// the collector stops.
class LoopbackCollector {
 public:
  struct Request {
    std::string target;
    nlohmann::json body;
  };

  // Port 0 lets the system pick a free port, which open() reads back into _port. A failed bind
  // leaves port() at 0.
  explicit LoopbackCollector(std::string address = "127.0.0.1") : _address(std::move(address)) { open(0); }
  ~LoopbackCollector() { stop(); }

  int port() const { return _port; }
  std::string url(const std::string& path = "/mp/collect") const {
    return "http://" + _address + ":" + std::to_string(_port) + path;
  }

  // Replaces answers not used yet. Each recorded request takes one from the front, and an empty
  // list means 204.
  void answerWith(std::vector<int> statuses) {
    std::lock_guard<std::mutex> l(_m);
    _statuses.assign(statuses.begin(), statuses.end());
  }
  void hang(bool on) { _hang = on; }

  // Returns a copy, so the caller can go through it while the thread adds more.
  std::vector<Request> requests() const {
    std::lock_guard<std::mutex> l(_m);
    return _requests;
  }
  size_t requestCount() const {
    std::lock_guard<std::mutex> l(_m);
    return _requests.size();
  }
  // All events of all recorded requests, in order.
  std::vector<nlohmann::json> events() const {
    std::vector<nlohmann::json> out;
    // A body that was not valid JSON has no "events" and is passed over here, though its request
    // still counts.
    for (const auto& r : requests())
      if (r.body.contains("events"))
        for (const auto& e : r.body["events"]) out.push_back(e);
    return out;
  }

  void stop() {
    // After a stop the thread is no longer joinable, so a second call, such as the destructor's,
    // does nothing.
    if (!_thread.joinable()) return;
    _running = false;
    const char b = 1;
    [[maybe_unused]] ssize_t n = ::write(_wake[1], &b, 1);
    // Joining comes before any close: the thread may still be polling these descriptors or adding
    // to _held, which has no lock of its own.
    _thread.join();
    for (int fd : _held) ::close(fd);
    _held.clear();
    ::close(_listen);
    ::close(_wake[0]);
    ::close(_wake[1]);
  }
  bool restart() {
    stop();
    return open(_port);
  }

 private:
  bool open(int port) {
    _listen = ::socket(AF_INET, SOCK_STREAM, 0);
    // Lets restart() bind its old port while connections from before linger in TIME_WAIT.
    int one = 1;
    ::setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    if (::inet_pton(AF_INET, _address.c_str(), &a.sin_addr) != 1) return false;
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(_listen, 16) != 0) return false;
    // With port 0 asked for, only getsockname() tells which port was given.
    socklen_t len = sizeof a;
    ::getsockname(_listen, reinterpret_cast<sockaddr*>(&a), &len);
    _port = ntohs(a.sin_port);
    if (::pipe(_wake) != 0) return false;
    // Set before the thread starts, or serve() could find it false and return at once.
    _running = true;
    _thread = std::thread([this] { serve(); });
    return true;
  }

  void serve() {
    while (_running) {
      pollfd fds[2] = {{_listen, POLLIN, 0}, {_wake[0], POLLIN, 0}};
      if (::poll(fds, 2, 1000) <= 0) continue;
      // The wake byte is never read out of the pipe, so a stop noticed inside handle() is seen
      // again here.
      if (fds[1].revents) break;
      const int c = ::accept(_listen, nullptr, nullptr);
      if (c < 0) continue;
      handle(c);
    }
  }

  void handle(int c) {
    std::string data;
    char buf[4096];
    size_t headerEnd = std::string::npos;
    size_t contentLength = 0;
    for (;;) {
      pollfd fds[2] = {{c, POLLIN, 0}, {_wake[0], POLLIN, 0}};
      if (::poll(fds, 2, 2000) <= 0 || fds[1].revents) break;
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      data.append(buf, static_cast<size_t>(n));
      if (headerEnd == std::string::npos) {
        headerEnd = data.find("\r\n\r\n");
        if (headerEnd != std::string::npos) {
          // Header names may come in any case, so the search runs on a lower-case copy and the
          // data stays as received.
          std::string lower = data.substr(0, headerEnd);
          for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
          const size_t p = lower.find("content-length:");
          // 15 is the length of "content-length:"; stoul() skips the space after it and stops at
          // the line's end.
          if (p != std::string::npos) contentLength = std::stoul(lower.substr(p + 15));
        }
      }
      // The 4 is the blank line's "\r\n\r\n": with headerEnd 100 and a 50-byte body, the request
      // is whole at 154 bytes.
      if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength) break;
    }
    if (headerEnd == std::string::npos) {
      ::close(c);
      return;
    }
    Request r;
    // The target stands between the first two spaces of the request line.
    const size_t sp1 = data.find(' '), sp2 = data.find(' ', sp1 + 1);
    r.target = data.substr(sp1 + 1, sp2 - sp1 - 1);
    // With exceptions off, a bad body becomes a discarded value; a throw on this thread would end
    // the whole test program.
    r.body = nlohmann::json::parse(data.substr(headerEnd + 4, contentLength), nullptr, false);
    int status = 204;
    {
      std::lock_guard<std::mutex> l(_m);
      // Recorded before the answer goes out, so a client that has its answer is already counted in
      // requestCount().
      _requests.push_back(std::move(r));
      if (!_statuses.empty()) {
        status = _statuses.front();
        _statuses.pop_front();
      }
    }
    if (_hang) {
      _held.push_back(c);   // never answered; closed when the collector stops
      return;
    }
    const std::string reply = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    // MSG_NOSIGNAL keeps a client that has already hung up from ending the process with SIGPIPE.
    [[maybe_unused]] ssize_t n = ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
    ::close(c);
  }

  int _listen = -1;
  int _wake[2] = {-1, -1};
  std::string _address;
  int _port = 0;
  std::atomic<bool> _running{false};
  std::atomic<bool> _hang{false};
  std::thread _thread;
  mutable std::mutex _m;
  std::vector<Request> _requests;
  std::deque<int> _statuses;
  std::vector<int> _held;
};

// Polls a condition on the wall clock for at most timeoutMs; true when it became true.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // One last look, for a condition that came true during the final sleep.
  return condition();
}

}   // namespace testing_support
