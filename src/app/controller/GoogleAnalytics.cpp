#include "app/controller/GoogleAnalytics.hpp"

#include "lib/utils/RunEpoch.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/services/Analytics.hpp"

GoogleAnalytics& GoogleAnalytics::getInstance() {
  static GoogleAnalytics instance;
  // A new run starts without a tracker: the previous run's analytics object is gone.
  const uint64_t epoch = RunEpoch::current();
  if (instance._epoch != epoch) {
    instance.tracker = nullptr;
    instance._analytics = nullptr;
    instance._epoch = epoch;
  }
  return instance;
}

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
  if (!label.empty()) builder.withLabel(label);
  builder.send();
}

void GoogleAnalytics::trackSocial(const std::string& network, const std::string& action) {
  if (tracker) tracker->buildSocial(network, action).send();
}
