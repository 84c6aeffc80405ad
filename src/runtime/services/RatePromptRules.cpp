/*
 * A chain of early returns runs over counts the caller has already updated and a time it passes
 * in. The checks change nothing, so reordering them alters which reason is reported, not whether
 * the prompt shows.
 */
#include "runtime/services/RatePromptRules.hpp"

namespace rt {

RatePromptDecision decideRatePrompt(const RatePromptNumbers& n, const RatePromptCounts& c, int64_t nowMs) {
  using D = RatePromptDecision;
  if (c.rated) return D::RATED;
  if (c.declined) return D::DECLINED;
  if (c.launches <= 1) return D::FIRST_LAUNCH;
  if (c.shownThisRun) return D::SHOWN_THIS_RUN;
  if (c.laterChosenThisRun) return D::REMINDER_PENDING;
  // With daysBeforeReminding at 2 the wait is 172,800,000 ms; at exactly that age the test is
  // false and the later checks decide. A clock set back before laterChosenMs gives a negative
  // difference, which also waits.
  if (c.laterChosenMs > 0 && n.daysBeforeReminding > 0 && nowMs - c.laterChosenMs < n.daysBeforeReminding * RATE_PROMPT_DAY_MS)
    return D::REMINDER_PENDING;
  if (n.daysUntilPrompt > 0 && nowMs - c.firstLaunchMs < n.daysUntilPrompt * RATE_PROMPT_DAY_MS) return D::TOO_FEW_DAYS;
  if (n.eventsUntilPrompt > 0 && c.significantEvents < n.eventsUntilPrompt) return D::TOO_FEW_EVENTS;
  if (n.launchesUntilPrompt > 0 && c.launches < n.launchesUntilPrompt) return D::TOO_FEW_LAUNCHES;
  return D::SHOW;
}

const char* ratePromptDecisionName(RatePromptDecision d) {
  switch (d) {
    case RatePromptDecision::SHOW: return "show";
    case RatePromptDecision::RATED: return "rated";
    case RatePromptDecision::DECLINED: return "declined";
    case RatePromptDecision::FIRST_LAUNCH: return "first launch";
    case RatePromptDecision::SHOWN_THIS_RUN: return "shown this run";
    case RatePromptDecision::REMINDER_PENDING: return "reminder pending";
    case RatePromptDecision::TOO_FEW_DAYS: return "too few days";
    case RatePromptDecision::TOO_FEW_EVENTS: return "too few events";
    case RatePromptDecision::TOO_FEW_LAUNCHES: return "too few launches";
  }
  // Reached only by a value outside the enum; without a default label, compilers can warn about an
  // enumerator left out.
  return "?";
}

}   // namespace rt
