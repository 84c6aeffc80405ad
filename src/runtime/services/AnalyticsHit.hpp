// AnalyticsHit: one screen view, event or social interaction, and its three written forms: the
// GA4 Measurement Protocol event, the line of a headless session's analytics.jsonl, and the entry
// of the persistent queue.
//
// GA4 mapping (texts go out exactly as the app wrote them):
//   screen view         -> "screen_view" with screen_name
//   event               -> the category snake-cased ("Gadgel Interaction" -> "gadgel_interaction")
//                          with event_category, event_action and, when there is one, event_label
//   social interaction  -> "share" with method (the network) and social_action (the action)
// Every event also carries engagement_time_msec (1) and the run's session_id, which GA4 needs to
// count it, and its own timestamp_micros: the wall time at which it was made.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace rt {

struct AnalyticsHit {
  enum class Kind { SCREEN_VIEW,
                    EVENT,
                    SOCIAL };
  Kind kind = Kind::EVENT;
  std::string screen;                 // screen views
  std::string category, action;       // events (action also of social interactions)
  std::optional<std::string> label;   // events, only when there is one
  std::string network;                // social interactions
  int64_t wallMs = 0;                 // wall clock, ms since 1970: when the hit was made
  uint32_t clockMs = 0;               // the app's clock at that moment
  uint64_t seq = 0;                   // order of the hit in the queue (set by the queue)

  static AnalyticsHit screenView(std::string name);
  static AnalyticsHit event(std::string category, std::string action, std::optional<std::string> label = {});
  static AnalyticsHit social(std::string network, std::string action);
};

// GA4 wants event names of letters, digits and underscores, starting with a letter, at most 40 long,
// outside its reserved names and prefixes.
std::string ga4EventName(const std::string& category);
// The GA4 event of a hit; sessionId names the run that sends it.
nlohmann::json toGa4Event(const AnalyticsHit& hit, int64_t sessionId);
// {"t": MS, "kind": "screenview", "screen": "..."} and the like, for analytics.jsonl.
nlohmann::json toSessionLogLine(const AnalyticsHit& hit);
// The queue file's entry, and back (nullopt for an entry that is not one).
nlohmann::json toQueueEntry(const AnalyticsHit& hit);
std::optional<AnalyticsHit> fromQueueEntry(const nlohmann::json& j);

}   // namespace rt
