/*
 * Builds analytics hits and converts them to JSON and back. The factories fill only the fields
 * that belong to their kind, and toGa4Event turns a hit into the event that is sent, with an
 * adjusted name and shortened texts. toSessionLogLine keeps the texts in full; toQueueEntry
 * extends its result with the wall time and sequence number, and fromQueueEntry rebuilds the hit
 * from that entry after a restart.
 */
#include "runtime/services/AnalyticsHit.hpp"

#include <array>
#include <cctype>

namespace rt {

namespace {

constexpr size_t MAX_EVENT_NAME = 40;
// GA4 parameter values longer than this are cut by the collector anyway; we cut them whole UTF-8.
constexpr size_t MAX_PARAM_VALUE = 100;

// These strings are stored in the queue file and compared literally in fromQueueEntry, so changing
// one makes entries already on disk unreadable.
const char* kindName(AnalyticsHit::Kind k) {
  switch (k) {
    case AnalyticsHit::Kind::SCREEN_VIEW: return "screenview";
    case AnalyticsHit::Kind::EVENT: return "event";
    case AnalyticsHit::Kind::SOCIAL: return "social";
  }
  return "event";
}

std::string limitValue(const std::string& s) {
  if (s.size() <= MAX_PARAM_VALUE) return s;
  // The limit counts bytes. If a three-byte character fills s[99] to s[101], s[100] is a
  // continuation byte, so n steps back to 99 and the whole character is left out.
  size_t n = MAX_PARAM_VALUE;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;   // not inside a UTF-8 sequence
  return s.substr(0, n);
}

bool isReservedName(const std::string& name) {
  static const std::array<const char*, 26> RESERVED = {
      "ad_activeview", "ad_click", "ad_exposure", "ad_impression", "ad_query", "ad_reward", "adunit_exposure",
      "app_background", "app_clear_data", "app_exception", "app_install", "app_remove", "app_store_refund",
      "app_update", "app_upgrade", "error", "first_open", "first_visit", "in_app_purchase", "notification_dismiss",
      "notification_foreground", "notification_open", "notification_receive", "os_update", "session_start",
      "user_engagement"};
  for (const char* r : RESERVED)
    if (name == r) return true;
  for (const char* prefix : {"_", "firebase_", "ga_", "google_", "gtag."})
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

}   // namespace

AnalyticsHit AnalyticsHit::screenView(std::string name) {
  AnalyticsHit h;
  h.kind = Kind::SCREEN_VIEW;
  h.screen = std::move(name);
  return h;
}

AnalyticsHit AnalyticsHit::event(std::string category, std::string action, std::optional<std::string> label) {
  AnalyticsHit h;
  h.kind = Kind::EVENT;
  h.category = std::move(category);
  h.action = std::move(action);
  h.label = std::move(label);
  return h;
}

AnalyticsHit AnalyticsHit::social(std::string network, std::string action) {
  AnalyticsHit h;
  h.kind = Kind::SOCIAL;
  h.network = std::move(network);
  h.action = std::move(action);
  return h;
}

std::string ga4EventName(const std::string& category) {
  std::string out;
  bool gap = false;
  for (unsigned char c : category) {
    if (std::isalnum(c)) {
      // The underscore is added only once another letter or digit follows, so separators at either
      // end leave none: " Gadgel - Interaction " gives gadgel_interaction.
      if (gap && !out.empty()) out += '_';
      gap = false;
      out += static_cast<char>(std::tolower(c));
    } else {
      gap = true;   // blanks, dashes and everything else become one underscore between words
    }
  }
  // "3 lives" becomes event_3_lives. A category without letters or digits leaves just event_,
  // whose underscore the next line removes.
  if (out.empty() || !std::isalpha(static_cast<unsigned char>(out[0]))) out = "event_" + out;
  if (out.back() == '_') out.pop_back();
  // Reserved names are compared exactly, so this must follow the lower-casing and joining:
  // "Session Start" becomes session_start and then app_session_start.
  if (isReservedName(out)) out = "app_" + out;
  // The cut comes after the prefixes, which count towards the 40. It can end right behind a word,
  // on an underscore, hence the second trim.
  if (out.size() > MAX_EVENT_NAME) out.resize(MAX_EVENT_NAME);
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out;
}

nlohmann::json toGa4Event(const AnalyticsHit& hit, int64_t sessionId) {
  nlohmann::json params = nlohmann::json::object();
  std::string name;
  switch (hit.kind) {
    case AnalyticsHit::Kind::SCREEN_VIEW:
      name = "screen_view";
      params["screen_name"] = limitValue(hit.screen);
      break;
    case AnalyticsHit::Kind::EVENT:
      name = ga4EventName(hit.category);
      params["event_category"] = limitValue(hit.category);
      params["event_action"] = limitValue(hit.action);
      if (hit.label) params["event_label"] = limitValue(*hit.label);
      break;
    case AnalyticsHit::Kind::SOCIAL:
      name = "share";
      params["method"] = limitValue(hit.network);
      params["social_action"] = limitValue(hit.action);
      break;
  }
  params["engagement_time_msec"] = 1;
  params["session_id"] = std::to_string(sessionId);
  return {{"name", name}, {"timestamp_micros", hit.wallMs * 1000}, {"params", params}};
}

nlohmann::json toSessionLogLine(const AnalyticsHit& hit) {
  nlohmann::json j = {{"t", hit.clockMs}, {"kind", kindName(hit.kind)}};
  switch (hit.kind) {
    case AnalyticsHit::Kind::SCREEN_VIEW:
      j["screen"] = hit.screen;
      break;
    case AnalyticsHit::Kind::EVENT:
      j["category"] = hit.category;
      j["action"] = hit.action;
      // The key is left out when there is no label, so fromQueueEntry can tell a missing label
      // from an empty one.
      if (hit.label) j["label"] = *hit.label;
      break;
    case AnalyticsHit::Kind::SOCIAL:
      j["network"] = hit.network;
      j["action"] = hit.action;
      break;
  }
  return j;
}

nlohmann::json toQueueEntry(const AnalyticsHit& hit) {
  // The queue entry shares its keys with the session log, so a key renamed there must be renamed
  // in fromQueueEntry too.
  nlohmann::json j = toSessionLogLine(hit);
  j["wallMs"] = hit.wallMs;
  j["seq"] = hit.seq;
  return j;
}

std::optional<AnalyticsHit> fromQueueEntry(const nlohmann::json& j) {
  if (!j.is_object()) return std::nullopt;
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto it = j.find(key);
    // A value of the wrong type counts as missing, so a damaged entry is turned down instead of
    // making get throw.
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto number = [&](const char* key) -> std::optional<int64_t> {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<int64_t>();
  };
  const auto kind = text("kind");
  const auto wall = number("wallMs");
  const auto seq = number("seq");
  const auto t = number("t");
  // A negative seq is refused because the cast to uint64_t below would turn -1 into the largest
  // possible sequence number.
  if (!kind || !wall || !seq || *seq < 0) return std::nullopt;
  AnalyticsHit h;
  if (*kind == "screenview") {
    const auto screen = text("screen");
    if (!screen) return std::nullopt;
    h = AnalyticsHit::screenView(*screen);
  } else if (*kind == "event") {
    const auto category = text("category"), action = text("action");
    if (!category || !action) return std::nullopt;
    h = AnalyticsHit::event(*category, *action, text("label"));
  } else if (*kind == "social") {
    const auto network = text("network"), action = text("action");
    if (!network || !action) return std::nullopt;
    h = AnalyticsHit::social(*network, *action);
  } else {
    return std::nullopt;
  }
  h.wallMs = *wall;
  h.seq = static_cast<uint64_t>(*seq);
  // The app clock is optional: an entry without t still loads, with clockMs 0.
  h.clockMs = t ? static_cast<uint32_t>(*t) : 0;
  return h;
}

}   // namespace rt
