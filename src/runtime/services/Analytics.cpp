/*
 * Takes hits from the builders through their tracker into record(), which stamps each with the
 * time, writes it to the session log if one is open, and queues it on a sending client. The client
 * is made by the first hit that may be sent, not at start-up. Changing the settings therefore
 * means dropping the client: the next hit makes another from the configuration as it then stands.
 * The static methods all work on the instance of the current run.
 */
#include "runtime/services/Analytics.hpp"

#include "runtime/core/AppIdentity.hpp"
#include "runtime/storage/FileStore.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/PerRun.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/services/UrlCoding.hpp"

namespace rt {

namespace {

// Only the host of an endpoint goes into the log: never its query, never the secret.
std::string hostOf(const std::string& url) {
  ParsedUrl p;
  if (!parseUrl(url, &p)) return "(an unreadable address)";
  return p.host + (p.port ? ":" + std::to_string(p.port) : "");
}

}   // namespace

void ScreenViewBuilder::send() { _tracker.send(AnalyticsHit::screenView(_screen)); }
void EventBuilder::send() { _tracker.send(AnalyticsHit::event(_category, _action, _label)); }
void SocialBuilder::send() { _tracker.send(AnalyticsHit::social(_network, _action)); }
// The builders all end here, where the hit is paired with the tracker's measurement id; record()
// decides whether that id is used.
void Tracker::send(AnalyticsHit hit) { _owner.record(_measurementId, std::move(hit)); }

Analytics::Analytics() {
  const AppIdentity& app = appIdentity();
  _config.endpoint = app.analyticsEndpoint;
  _config.measurementId = app.analyticsMeasurementId;
  _config.apiSecret = app.analyticsApiSecret;
}

Analytics::~Analytics() {
  _client.reset();   // stops the sending thread and keeps the queue
  if (_sessionLog) std::fclose(_sessionLog);
}

Analytics& Analytics::getInstance() { return perRun<Analytics>(); }

// A session counts as supported even without a measurement id, as its hits can still go to the
// log.
bool Analytics::isSupported() {
  const Analytics& a = getInstance();
  return a._sessionMode || !a._config.measurementId.empty();
}

void Analytics::configure(const AnalyticsClientConfig& config) {
  Analytics& a = getInstance();
  a._client.reset();
  a._config = config;
}

const AnalyticsClientConfig& Analytics::configuration() { return getInstance()._config; }

bool Analytics::setSessionLog(const std::filesystem::path& file, std::string* error) {
  Analytics& a = getInstance();
  if (a._sessionLog) std::fclose(a._sessionLog);
  // If this fails the pointer is null, so record() writes no lines, and the session mode stays as
  // it was.
  a._sessionLog = std::fopen(file.string().c_str(), "w");
  if (!a._sessionLog) {
    if (error) *error = "cannot write " + file.string();
    return false;
  }
  a._sessionMode = true;
  a._client.reset();   // a session never sends to the build's endpoint
  return true;
}

// The address is checked before anything changes, so a refused one leaves the client and the
// configuration alone.
bool Analytics::sendToCollector(const std::string& url, std::string* error) {
  if (!isLoopbackHttpUrl(url)) {
    if (error) *error = "the collector must be on the loopback address (http://127.0.0.1:PORT/...), not " + url;
    return false;
  }
  Analytics& a = getInstance();
  a._client.reset();   // hits already queued move to the new collector (the queue file keeps them)
  a._config.endpoint = url;
  a._config.measurementId = TEST_MEASUREMENT_ID;
  a._config.apiSecret = TEST_API_SECRET;
  a._toCollector = true;
  log("Analytics: hits go to the collector at %s as %s", hostOf(url).c_str(), TEST_MEASUREMENT_ID);
  return true;
}

// With no client there is nothing to wait for and the result is true; otherwise it is what flush()
// reports within the timeout.
bool Analytics::finishSession(uint32_t timeoutMs) {
  Analytics& a = getInstance();
  bool done = true;
  if (a._client) {
    done = a._client->flush(timeoutMs);
    const auto s = a._client->stats();
    log("Analytics: session ends with %llu hits delivered, %zu still queued", static_cast<unsigned long long>(s.delivered),
        a._client->queued());
  }
  a.drainMessages();
  if (a._sessionLog) std::fflush(a._sessionLog);
  return done;
}

// Trackers are held by pointer, so a reference handed out stays good as more are added.
Tracker& Analytics::getTracker(const std::string& measurementId) {
  auto it = _trackers.find(measurementId);
  if (it == _trackers.end()) it = _trackers.emplace(measurementId, std::make_unique<Tracker>(*this, measurementId)).first;
  return *it->second;
}

// The first hit to get a client made picks the property for as long as that client lives. If it
// comes from tracker A, a later hit from B is still sent as A, with a log line saying so. With a
// collector the tracker ids are ignored and the configured test id is used.
void Analytics::ensureClient(const std::string& trackerId) {
  if (_client) {
    if (!_toCollector && !trackerId.empty() && trackerId != _sendingAs)
      log("Analytics: one property per run; hits of %s go to %s", trackerId.c_str(), _sendingAs.c_str());
    return;
  }
  // Sessions send only to a loopback collector; other runs to the build's endpoint.
  if (_sessionMode && !_toCollector) return;
  // Works on a copy, so the tracker's id and the default folder filled in below do not stick in
  // _config.
  AnalyticsClientConfig c = _config;
  if (!_toCollector && !trackerId.empty()) c.measurementId = trackerId;
  // Without an id or an endpoint no client is made; the hit is not queued, and the next one tries
  // again.
  if (c.measurementId.empty() || c.endpoint.empty()) return;
  if (c.storageDir.empty()) c.storageDir = Runtime::get().storageDir();
  _sendingAs = c.measurementId;
  log("Analytics: sending to %s as %s", hostOf(c.endpoint).c_str(), c.measurementId.c_str());
  _client = std::make_unique<AnalyticsClient>(std::move(c));
  drainMessages();
}

std::filesystem::path Analytics::storageDir() const {
  return _config.storageDir.empty() ? Runtime::get().storageDir() : _config.storageDir;
}

void Analytics::removeFile(const char* name) const {
  const std::filesystem::path dir = storageDir();
  // With an empty folder the bare name would point into the working directory.
  if (dir.empty()) return;
  const std::filesystem::path path = dir / name;
  std::error_code ec;
  // A file that does not exist gives false with no error code, so neither branch logs anything.
  if (std::filesystem::remove(path, ec)) {
    notifyFileWritten(path);   // a folder kept in memory (the web page's) drops it from lasting storage
    log("Analytics: %s deleted", name);
  } else if (ec) {
    log("Analytics: cannot delete %s: %s", name, ec.message().c_str());
  }
}

void Analytics::setEnabled(bool on) {
  Analytics& a = getInstance();
  // Setting the same state again does nothing, so a second "off" does not go through the deletion
  // again.
  if (a._enabled == on) return;
  a._enabled = on;
  log("Analytics: %s", on ? "on" : "off; nothing is recorded or sent, the queue is deleted");
  if (on) return;
  // The client writes its queue as it stops; the file goes after it.
  a.drainMessages();
  a._client.reset();
  a.removeFile(AnalyticsClient::QUEUE_FILE);
}

bool Analytics::isEnabled() { return getInstance()._enabled; }

// Leaves _enabled as it is: if recording is on, the next hit may make a new client. The client is
// stopped before its files are removed, since it writes the queue as it stops.
void Analytics::forget() {
  Analytics& a = getInstance();
  a.drainMessages();
  a._client.reset();
  a.removeFile(AnalyticsClient::QUEUE_FILE);
  a.removeFile(AnalyticsClient::CLIENT_ID_FILE);
}

// The switch is tested first, so when off not even the session log gets a line.
void Analytics::record(const std::string& trackerId, AnalyticsHit hit) {
  if (!_enabled) return;
  hit.clockMs = Runtime::get().now();
  if (_sessionLog) {
    const std::string line = toSessionLogLine(hit).dump() + "\n";
    std::fputs(line.c_str(), _sessionLog);
    // Flushed line by line, so the file is up to date while the session is still running.
    std::fflush(_sessionLog);
  }
  ensureClient(trackerId);
  // The hit is moved away here, so the log line has to be made before this.
  if (_client) _client->enqueue(std::move(hit));
}

void Analytics::drainMessages() {
  if (!_client) return;
  for (const std::string& line : _client->takeMessages()) logLine(line);
}

void Analytics::onTurn() { drainMessages(); }

}   // namespace rt
