// RatePromptController: sets the rating prompt up once at start-up with the app's texts and
// reports each outcome of the prompt to analytics as a "Rating" event.
//
// Main creates exactly one and keeps it. In the Android build it creates the prompt at once; on
// other platforms only from the start date of prompting on. Other parts count significant events
// through countSignificantEvent(), which does nothing while no prompt has been created.
//
//   _ratePromptController = std::make_unique<RatePromptController>();
//   RatePromptController::countSignificantEvent();   // a robot touch, a soundboard sound
#pragma once
#include <cstdint>
#include <vector>

class RatePromptController {
 public:
  static constexpr const char* TITLE = "Rate Dirovid GADGEL";
  static constexpr const char* ANDROID_MESSAGE = "Please give me a 5-star rating";
  static constexpr const char* OTHER_MESSAGE = "Do you want to rate Dirovid GADGEL?";
  static constexpr const char* RATE_LABEL = "Okey Dokey";
  static constexpr const char* LATER_LABEL = "Ask Me Later";
  static constexpr const char* NEVER_LABEL = "Don't ask again";

  RatePromptController();
  ~RatePromptController();
  RatePromptController(const RatePromptController&) = delete;
  RatePromptController& operator=(const RatePromptController&) = delete;

  // Whole days from the start date of prompting (23 August 2014, 00:00 local time) to nowMs,
  // rounded to the nearest day, halves upward.
  static int64_t daysSincePromptStart(int64_t nowMs);
  // One significant event for the prompt, while it exists (isRatePromptInitiated).
  static void countSignificantEvent();

 private:
  void createPrompt(const char* message, int64_t daysBeforeReminding);
  std::vector<uint64_t> _listeners;
  uint64_t _runId = 0;
};
