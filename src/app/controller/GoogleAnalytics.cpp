/*
 * Sends screen views, events and social actions through one tracker, which setup() has to fetch
 * first. While there is no tracker, each of the track calls returns without doing anything, so
 * callers need not ask whether analytics is supported.
 */
#include "app/controller/GoogleAnalytics.hpp"

#include "runtime/core/PerRun.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/services/Analytics.hpp"

GoogleAnalytics& GoogleAnalytics::getInstance() { return rt::perRun<GoogleAnalytics>(); }

void GoogleAnalytics::setup(const std::string& propertyId) {
  if (!rt::Analytics::isSupported()) return;
  _analytics = &rt::Analytics::getInstance();
  tracker = &_analytics->getTracker(propertyId);
  rt::log("GoogleAnalytics: tracker ready");
}

void GoogleAnalytics::trackScreenView(const std::string& screenName) {
  if (tracker) tracker->buildView(screenName).send();
}

void GoogleAnalytics::trackEvent(const std::string& category, const std::string& action, const std::string& label) {
  if (!tracker) return;
  auto builder = tracker->buildEvent(category, action);
  // An empty label is left off the event, not sent as an empty one.
  if (!label.empty()) builder.withLabel(label);
  builder.send();
}

void GoogleAnalytics::trackSocial(const std::string& network, const std::string& action) {
  if (tracker) tracker->buildSocial(network, action).send();
}
