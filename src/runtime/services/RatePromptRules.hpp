// RatePromptRules: when the rating prompt shows itself, decided from four numbers and the counts
// it keeps. Pure logic, no state: RatePrompt feeds it and acts on the answer.
//
// The four numbers, in the order they are given at creation:
//   1. daysUntilPrompt      whole days since the first launch before the first prompt
//   2. eventsUntilPrompt    significant events counted (over all runs) before the first prompt
//   3. launchesUntilPrompt  launches counted (over all runs, this one included) before it
//   4. daysBeforeReminding  days to wait after "Ask Me Later" before asking again
// A 0 for one of the first three means "no condition"; the conditions that remain must all hold.
// A 0 for the fourth asks again at the next launch after "Ask Me Later".
//
// The checks, in this order (the first that applies gives the answer):
//   the person rated, or chose "Don't ask again"   -> never again by itself
//   this run is the first launch                   -> not in the first run, whatever the numbers
//   it already showed itself in this run           -> once a run at most
//   "Ask Me Later" less than daysBeforeReminding days ago (or in this very run) -> wait
//   too few days since the first launch, too few significant events, too few launches -> wait
// Otherwise it shows. The app calls the check at each launch and at each significant event, so the
// prompt comes up right after the significant event that completes its conditions.
#pragma once
#include <cstdint>

namespace rt {

struct RatePromptNumbers {
  int64_t daysUntilPrompt = 0;
  int64_t eventsUntilPrompt = 0;
  int64_t launchesUntilPrompt = 0;
  int64_t daysBeforeReminding = 0;
};

// What the prompt keeps in its file, and a little of the current run.
struct RatePromptCounts {
  int64_t firstLaunchMs = 0;   // wall clock, ms since 1970, of the first launch
  int64_t launches = 0;        // launches so far, this one included
  int64_t significantEvents = 0;
  int64_t laterChosenMs = 0;   // when "Ask Me Later" was last chosen; 0: never
  bool rated = false;          // "rate" was chosen
  bool declined = false;       // "Don't ask again" was chosen
  bool shownThisRun = false;
  bool laterChosenThisRun = false;
};

enum class RatePromptDecision {
  SHOW,
  RATED,
  DECLINED,
  FIRST_LAUNCH,
  SHOWN_THIS_RUN,
  REMINDER_PENDING,
  TOO_FEW_DAYS,
  TOO_FEW_EVENTS,
  TOO_FEW_LAUNCHES
};

constexpr int64_t RATE_PROMPT_DAY_MS = 24LL * 60 * 60 * 1000;

RatePromptDecision decideRatePrompt(const RatePromptNumbers& numbers, const RatePromptCounts& counts, int64_t nowMs);
const char* ratePromptDecisionName(RatePromptDecision d);

}   // namespace rt
