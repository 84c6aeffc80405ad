// GoogleAnalytics: the app's holder of the analytics tracker.
//
// Main calls setup once at start-up, and only where the analytics extension reports itself
// supported. Senders reach the tracker through getInstance at the moment of the hit; while it is
// absent (unsupported, not set up) every tracking call does nothing. Every run starts again
// without a tracker.
//
//   if (auto* t = GoogleAnalytics::getInstance().tracker) t->buildView("Soundboard View").send();
//   GoogleAnalytics::getInstance().trackEvent("Game", "Vorad e Vur Started");   // the same, shorter
#pragma once
#include <cstdint>
#include <string>

namespace rt {
class Analytics;
class Tracker;
struct PerRunAccess;
}   // namespace rt

class GoogleAnalytics {
 public:
  static GoogleAnalytics& getInstance();

  GoogleAnalytics(const GoogleAnalytics&) = delete;
  GoogleAnalytics& operator=(const GoogleAnalytics&) = delete;

  // Obtains the extension's analytics object and from it the tracker for the property.
  void setup(const std::string& propertyId);

  rt::Tracker* tracker = nullptr;   // absent until set up

  // Conveniences over the tracker; each does nothing while the tracker is absent.
  void trackScreenView(const std::string& screenName);
  void trackEvent(const std::string& category, const std::string& action, const std::string& label = "");
  void trackSocial(const std::string& network, const std::string& action);

 private:
  friend struct rt::PerRunAccess;   // one per run: rt::perRun
  GoogleAnalytics() = default;
  rt::Analytics* _analytics = nullptr;
};
