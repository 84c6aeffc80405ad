// Analytics: the platform's analytics extension: a tracker for a Google Analytics property that
// builds and sends screen views, events and social interactions.
//
// The extension is supported when it has somewhere to put hits: a measurement id configured in
// the build (then hits go to the build's endpoint through AnalyticsClient), or a headless
// session's log. Where it is unsupported the app does not set it up and sends nothing.
//
// Headless sessions write every hit to their analytics.jsonl (setSessionLog) and never send to
// the build's endpoint; the session command `analytics URL` (sendToCollector) sends the hits, as
// the real client does, to a collector on the loopback address with a test measurement id, and
// finishSession() waits a few seconds at most for the queue to be delivered.
//
//   if (rt::Analytics::isSupported()) {
//     rt::Tracker& t = rt::Analytics::getInstance().getTracker("G-XXXXXXX");
//     t.buildView("App Loaded").send();
//     t.buildEvent("Game", "Vorad e Vur Started").send();
//     t.buildEvent("Gadgel Interaction", "Touch Gadgel").withLabel("Head Tap").send();
//     t.buildSocial("Twitter", "iOS Share").send();
//   }
#pragma once
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "runtime/services/AnalyticsClient.hpp"
#include "runtime/services/AnalyticsHit.hpp"

namespace rt {

class Analytics;
class Tracker;

class ScreenViewBuilder {
 public:
  ScreenViewBuilder(Tracker& tracker, std::string screen) : _tracker(tracker), _screen(std::move(screen)) {}
  void send();

 private:
  Tracker& _tracker;
  std::string _screen;
};

class EventBuilder {
 public:
  EventBuilder(Tracker& tracker, std::string category, std::string action)
      : _tracker(tracker), _category(std::move(category)), _action(std::move(action)) {}
  EventBuilder& withLabel(std::string label) {
    _label = std::move(label);
    return *this;
  }
  void send();

 private:
  Tracker& _tracker;
  std::string _category, _action;
  std::optional<std::string> _label;
};

class SocialBuilder {
 public:
  SocialBuilder(Tracker& tracker, std::string network, std::string action)
      : _tracker(tracker), _network(std::move(network)), _action(std::move(action)) {}
  void send();

 private:
  Tracker& _tracker;
  std::string _network, _action;
};

class Tracker {
 public:
  Tracker(Analytics& owner, std::string measurementId) : _owner(owner), _measurementId(std::move(measurementId)) {}
  ScreenViewBuilder buildView(const std::string& screenName) { return {*this, screenName}; }
  EventBuilder buildEvent(const std::string& category, const std::string& action) { return {*this, category, action}; }
  SocialBuilder buildSocial(const std::string& network, const std::string& action) { return {*this, network, action}; }
  void send(AnalyticsHit hit);
  const std::string& measurementId() const { return _measurementId; }

 private:
  Analytics& _owner;
  std::string _measurementId;
};

class Analytics {
 public:
  static constexpr bool ENDS_WITH_RUNTIME = true;   // rt::perRun: destroyed with its runtime
  // The measurement id and API secret a session's loopback collector gets.
  static constexpr const char* TEST_MEASUREMENT_ID = "G-LOOPBACK00";
  static constexpr const char* TEST_API_SECRET = "loopback-test-secret";
  static constexpr uint32_t SESSION_FLUSH_MS = 3000;

  static bool isSupported();
  static Analytics& getInstance();   // the run's analytics object
  // The tracker for a property. One property is sent to per run; asking for another logs it and
  // sends to the first.
  Tracker& getTracker(const std::string& measurementId);

  // ---- configuration for this run (the build's settings are the default)
  // Replaces the endpoint, measurement id, secret and timings (tests with their own collector).
  static void configure(const AnalyticsClientConfig& config);
  static const AnalyticsClientConfig& configuration();

  // ---- headless sessions
  static bool setSessionLog(const std::filesystem::path& file, std::string* error);
  // Loopback http(s) addresses only; anything else is refused with the reason in *error.
  static bool sendToCollector(const std::string& url, std::string* error);
  // Waits (at most timeoutMs of wall time) until the queue is delivered; logs what is left.
  static bool finishSession(uint32_t timeoutMs = SESSION_FLUSH_MS);

  AnalyticsClient* client() { return _client.get(); }   // null while nothing goes over the network

  // ---- the family's choice (on unless the app turns it off)
  // Off: no hit is recorded, queued, logged or sent from now on, the sending client stops and the
  // queued hits are deleted with their file. On again: hits are recorded as before.
  static void setEnabled(bool on);
  static bool isEnabled();
  // Deletes the queued hits and this installation's client id (their files included); the next
  // hit, when enabled, starts over with a new id.
  static void forget();

  Analytics();
  ~Analytics();
  void record(const std::string& trackerId, AnalyticsHit hit);
  void onTurn();

 private:
  void ensureClient(const std::string& trackerId);
  std::filesystem::path storageDir() const;
  void removeFile(const char* name) const;
  void drainMessages();

  AnalyticsClientConfig _config;
  bool _enabled = true;
  bool _sessionMode = false;   // a headless session: the log, and only a loopback collector
  bool _toCollector = false;   // `analytics URL` pointed the hits at a loopback collector
  std::FILE* _sessionLog = nullptr;
  std::unique_ptr<AnalyticsClient> _client;
  std::string _sendingAs;   // the measurement id the client sends to
  std::map<std::string, std::unique_ptr<Tracker>> _trackers;
};

}   // namespace rt
