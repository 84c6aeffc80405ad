/*
 * Holds analytics hits in a queue kept in memory and on disk, and decides when they are sent; the
 * transport does the posting. Construction restores the client id and the queue, then starts the
 * transport. After that enqueue adds hits and sets _dirty, while the sender keeps asking nextStep
 * what to do: it writes the file through persistLocked, posts the body nextStep built, and hands
 * the result to finishSend. Queue, counters, timers and messages are shared under _mutex, which
 * callers of nextStep, finishSend and note must hold.
 */
#include "runtime/services/AnalyticsClient.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "runtime/services/UrlCoding.hpp"
#include "runtime/storage/FileStore.hpp"

namespace rt {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Writes a whole file atomically without logging (this runs on the sending thread, and the log
// belongs to the app thread): temporary file, fsync, rename. Returns the reason on failure.
std::string writeFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
  const std::string tmp = path.string() + ".tmp";
  // The temporary file lies beside its target because rename replaces a file atomically only
  // within one file system.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::string("cannot create ") + tmp;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      return "cannot write " + tmp;
    }
    done += static_cast<size_t>(n);
  }
  // The bytes must reach the disk before the rename, or a power cut could leave the target's name
  // on an empty or partial file.
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!synced || ::rename(tmp.c_str(), path.string().c_str()) != 0) {
    ::unlink(tmp.c_str());
    return "cannot replace " + path.string();
  }
  return {};
}

// Reads one of the client's own small files. Anything that is not a regular file of at most
// maxBytes (a FIFO, a link to a device, a huge file) is not read; *problem says why.
std::string readOwnFile(const std::filesystem::path& path, uint64_t maxBytes, bool* exists, std::string* problem) {
  const FileReadResult r = readRegularFile(path, maxBytes);
  *exists = r.status != FileReadResult::Status::MISSING;
  if (!r.ok()) {
    // A missing file is a normal first run: *exists is false and *problem stays empty, so callers
    // can tell it from a file that could not be read.
    if (*exists) *problem = r.error;
    return {};
  }
  return std::string(r.bytes.begin(), r.bytes.end());
}

bool retryable(long status) { return status == 408 || status == 429 || status >= 500; }

}   // namespace

AnalyticsClient::AnalyticsClient(AnalyticsClientConfig config)
    : _config(std::move(config)), _queue(_config.maxQueuedHits), _backoffMs(_config.retryInitialMs) {
  // A batch size of 0 would give requestBody an empty batch, on which front() is undefined. Both 0
  // and anything above 25 become 25.
  if (_config.maxBatch == 0 || _config.maxBatch > 25) _config.maxBatch = 25;
  _sessionId = wallNow() / 1000;
  loadClientId();
  if (!_config.storageDir.empty()) {
    bool exists = false;
    std::string problem;
    // With the default 1000 hits the limit is 1000 * 4096 + 65536 = 4161536 bytes.
    const std::string text = readOwnFile(_config.storageDir / QUEUE_FILE, maxQueueFileBytes(), &exists, &problem);
    if (!problem.empty()) note(std::string("Analytics: the queue file ") + QUEUE_FILE + " is not read (" + problem + ")");
    if (exists && problem.empty()) {
      const HitQueue::LoadResult r = _queue.load(text);
      if (r.loaded > 0) note("Analytics: " + std::to_string(r.loaded) + " hits from an earlier run wait to be sent");
      if (r.skipped > 0) note("Analytics: dropped " + std::to_string(r.skipped) + " unreadable entries of the queue file");
      if (r.overBound > 0) {
        _stats.droppedBound += r.overBound;
        note("Analytics: dropped " + std::to_string(r.overBound) + " oldest queued hits (over the bound)");
      }
    }
  }
  _pendingSince = SteadyClock::now();
  _retryAt = SteadyClock::now();
  // Goes last because the sender may use the members set above as soon as it starts; until then
  // they need no lock.
  startTransport();
}

AnalyticsClient::~AnalyticsClient() { stopTransport(); }

int64_t AnalyticsClient::wallNow() const {
  if (_config.wallClock) return _config.wallClock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void AnalyticsClient::loadClientId() {
  // A random id made once per installation; nothing of the device goes into it.
  auto makeId = [] {
    std::random_device rd;
    std::uniform_int_distribution<uint32_t> d(100000000u, 999999999u);
    return std::to_string(d(rd)) + "." + std::to_string(d(rd));
  };
  if (_config.storageDir.empty()) {
    _clientId = makeId();
    return;
  }
  bool exists = false;
  std::string problem;
  std::string text = readOwnFile(_config.storageDir / CLIENT_ID_FILE, 4096, &exists, &problem);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  bool valid = !text.empty() && text.size() <= 64;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') valid = false;
  if (valid) {
    _clientId = text;
    return;
  }
  if (exists) note("Analytics: the client id file is unreadable; a new id is made");
  _clientId = makeId();
  // If this fails, the new id still serves this run, but the next start has to make another.
  const std::string err = writeFileAtomically(_config.storageDir / CLIENT_ID_FILE, _clientId + "\n");
  if (!err.empty())
    note("Analytics: cannot keep the client id (" + err + ")");
  else
    notifyFileWritten(_config.storageDir / CLIENT_ID_FILE);
}

void AnalyticsClient::note(std::string line) { _messages.push_back(std::move(line)); }

std::vector<std::string> AnalyticsClient::takeMessages() {
  std::lock_guard<std::mutex> lock(_mutex);
  std::vector<std::string> out;
  out.swap(_messages);
  return out;
}

void AnalyticsClient::enqueue(AnalyticsHit hit) {
  if (hit.wallMs == 0) hit.wallMs = wallNow();
  {
    std::lock_guard<std::mutex> lock(_mutex);
    // The gathering delay counts from the first hit in an empty queue. Later hits do not push it
    // back, so a steady stream cannot hold up sending.
    if (_queue.empty()) _pendingSince = SteadyClock::now();
    const size_t dropped = _queue.push(std::move(hit));
    if (dropped > 0) {
      _stats.droppedBound += dropped;
      // Counted every time, told in one line per hundred so a long offline spell does not flood the log.
      if (_droppedSinceNote == 0 || _droppedSinceNote + dropped >= 100) {
        note("Analytics: the queue is full (" + std::to_string(_config.maxQueuedHits) + " hits): dropped the oldest; " +
             std::to_string(_stats.droppedBound) + " dropped so far");
        // The current drop is added after the reset, so the counter restarts at 1: with one hit
        // dropped at a time, the line comes at drops 1, 100 and 199.
        _droppedSinceNote = 0;
      }
      _droppedSinceNote += dropped;
    }
    _dirty = true;
  }
  _wake.notify_all();
}

size_t AnalyticsClient::queued() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _queue.size();
}

AnalyticsClient::Stats AnalyticsClient::stats() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _stats;
}

void AnalyticsClient::persistLocked(std::unique_lock<std::mutex>& lock) {
  // Cleared before the lock is released, so a hit queued during the write sets it again and gets a
  // write of its own. Clearing it afterwards would lose that mark. A failed write does not set it
  // again: the next attempt comes with the next change of the queue.
  _dirty = false;
  if (_config.storageDir.empty()) return;
  const std::string text = _queue.serialize();
  // The file work uses the serialized copy without the lock, so enqueue on the app thread does not
  // wait for the disk.
  lock.unlock();
  const std::string err = writeFileAtomically(_config.storageDir / QUEUE_FILE, text);
  lock.lock();
  if (!err.empty())
    note("Analytics: cannot keep the queue (" + err + ")");
  else
    notifyFileWritten(_config.storageDir / QUEUE_FILE);
}

std::string AnalyticsClient::requestBody(const std::vector<AnalyticsHit>& batch) const {
  nlohmann::json events = nlohmann::json::array();
  for (const AnalyticsHit& h : batch) events.push_back(toGa4Event(h, _sessionId));
  nlohmann::json body = {{"client_id", _clientId},
                         {"timestamp_micros", batch.front().wallMs * 1000},
                         {"non_personalized_ads", true},
                         {"events", events}};
  return body.dump();
}

std::string AnalyticsClient::requestUrl() const {
  // Without a secret (the browser's relay adds it) the parameter is left out altogether.
  std::vector<std::pair<std::string, std::string>> params = {{"measurement_id", _config.measurementId}};
  if (!_config.apiSecret.empty()) params.emplace_back("api_secret", _config.apiSecret);
  return _config.endpoint + (_config.endpoint.find('?') == std::string::npos ? "?" : "&") + buildQuery(params);
}

AnalyticsClient::Step AnalyticsClient::nextStep(SteadyClock::time_point* due, std::vector<AnalyticsHit>* batch,
                                                std::string* body) {
  // The order matters: unsaved changes come before the stop, so the queue is written before the
  // sender ends, and the stop comes before any new request.
  if (_dirty) return Step::PERSIST;
  if (_stop) return Step::STOP;
  if (_queue.empty()) return Step::IDLE;
  const auto now = SteadyClock::now();
  *due = _retryAt;
  // The later time wins: with a retry due at 11 s, a first hit at 10 s and a delay of 2000 ms,
  // sending waits until 12 s. A flush skips the gathering delay but still respects the back-off.
  if (!_flushing) *due = std::max(*due, _pendingSince + std::chrono::milliseconds(_config.dispatchDelayMs));
  if (now < *due) return Step::WAIT;
  const size_t old = _queue.dropOlderThan(wallNow() - _config.maxAgeMs);
  if (old > 0) {
    _stats.droppedOld += old;
    note("Analytics: dropped " + std::to_string(old) + " hits older than the collector accepts; " +
         std::to_string(_stats.droppedOld) + " so far");
    _dirty = true;
    return Step::PERSIST;
  }
  *batch = _queue.front(_config.maxBatch);
  *body = requestBody(*batch);
  return Step::SEND;
}

void AnalyticsClient::finishSend(const std::vector<AnalyticsHit>& batch, const PostResult& r) {
  if (r.answered && r.status >= 200 && r.status < 300) {
    // Removed by sequence number, not by count: while a request runs without the lock, enqueue may
    // push out the oldest hits of this batch, and a count would then take newer, unsent ones.
    _queue.removeThrough(batch.back().seq);
    _stats.delivered += batch.size();
    _backoffMs = _config.retryInitialMs;
    _retryAt = SteadyClock::now();
    _dirty = true;
  } else if (r.answered && !retryable(r.status)) {
    _queue.removeThrough(batch.back().seq);
    _stats.droppedRefused += batch.size();
    note("Analytics: the collector refused a batch (HTTP " + std::to_string(r.status) + "): dropped " +
         std::to_string(batch.size()) + " hits; " + std::to_string(_stats.droppedRefused) + " so far");
    _dirty = true;
  } else {
    ++_stats.failures;
    // With the defaults the first wait is 1600 to 2400 ms; the base then doubles from 2000 up to
    // 256000 and stops at 300000. The cap applies to the base, so jitter can stretch a wait to
    // about 360000 ms.
    const uint32_t wait =
        static_cast<uint32_t>(_backoffMs * std::uniform_real_distribution<double>(0.8, 1.2)(_jitter));
    _retryAt = SteadyClock::now() + std::chrono::milliseconds(wait);
    note("Analytics: sending failed (" + (r.answered ? "HTTP " + std::to_string(r.status) : r.error) + "); " +
         std::to_string(_queue.size()) + " hits wait, next try in " + std::to_string(wait) + " ms");
    _backoffMs = std::min<uint64_t>(static_cast<uint64_t>(_backoffMs) * 2, _config.retryMaxMs);
  }
}

}   // namespace rt
