/*
 * Decides at construction whether the rating prompt is created, then ties its four outcomes to
 * analytics through listeners. The listener ids are kept so that the destructor can remove them,
 * and the run id taken first lets it recognise a runtime that is no longer its own. Creating the
 * prompt also sets isRatePromptInitiated, which is how the static countSignificantEvent knows,
 * without an instance, that there is a prompt to count for.
 */
#include "app/controller/RatePromptController.hpp"

#include <chrono>
#include <cmath>
#include <ctime>

#include "BuildSettings.hpp"
#include "app/controller/GoogleAnalytics.hpp"
#include "app/model/device/AndroidSettings.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/services/RatePrompt.hpp"

RatePromptController::RatePromptController() {
  _runId = rt::Runtime::get().runId();
  AndroidSettings& android = AndroidSettings::getInstance();
  if (android.isAndroid) {
    createPrompt(ANDROID_MESSAGE, 2);
    return;
  }
  const int64_t nowMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Rounding lets this pass half a day early: at noon on 22 August the difference is -0.5 days,
  // which becomes 0.
  if (daysSincePromptStart(nowMs) >= 0) createPrompt(OTHER_MESSAGE, 1);
}

RatePromptController::~RatePromptController() {
  // The listeners belong to this run's prompt; a later run has its own.
  if (!rt::Runtime::exists() || rt::Runtime::get().runId() != _runId) return;
  auto& prompt = rt::RatePrompt::get();
  for (uint64_t id : _listeners) prompt.removeListener(id);
}

void RatePromptController::createPrompt(const char* message, int64_t daysBeforeReminding) {
  AndroidSettings::getInstance().isRatePromptInitiated = true;
  auto& prompt = rt::RatePrompt::get();
  // Days 0, 30 significant events, launches 0, then the days before asking again.
  prompt.create(build_settings::STORE_ID, TITLE, message, RATE_LABEL, LATER_LABEL, NEVER_LABEL,
                rt::RatePromptNumbers{0, 30, 0, daysBeforeReminding});
  prompt.appLaunched();
  using Outcome = rt::RatePrompt::Outcome;
  const std::pair<Outcome, const char*> outcomes[] = {{Outcome::DISPLAYED, "Prompt shown"},
                                                      {Outcome::RATE, "Did rate"},
                                                      {Outcome::LATER, "Declined to rate"},
                                                      {Outcome::NEVER, "Will never rate"}};
  for (const auto& [outcome, action] : outcomes) {
    // The listener keeps a pointer to a string literal, so it can still fire after the outcomes
    // array is gone.
    const char* a = action;
    _listeners.push_back(prompt.addListener(outcome, [a] { GoogleAnalytics::getInstance().trackEvent("Rating", a); }));
  }
}

int64_t RatePromptController::daysSincePromptStart(int64_t nowMs) {
  std::tm start{};
  start.tm_year = 2014 - 1900;
  start.tm_mon = 7;   // August
  start.tm_mday = 23;
  // A negative value makes mktime work out itself whether daylight saving applies on that date.
  start.tm_isdst = -1;
  const int64_t startMs = static_cast<int64_t>(std::mktime(&start)) * 1000;
  const double days = static_cast<double>(nowMs - startMs) / (24.0 * 60 * 60 * 1000);
  return static_cast<int64_t>(std::floor(days + 0.5));
}

void RatePromptController::countSignificantEvent() {
  if (!AndroidSettings::getInstance().isRatePromptInitiated) return;
  rt::RatePrompt::get().userDidSignificantEvent();
}
