// Outbound: the record of everything that leaves, or would leave, the app: web and mail addresses
// handed to the system, posts, tweets, shares and the rating prompt's requests.
//
// Headless sessions write one JSON line per action to outbound.jsonl (setSessionLog); the line is
// written whether or not this platform can carry the action out, with `ok` telling whether it
// did. Outside a session nothing is written. The platform services record their own actions
// (SystemBrowser: browser; ShareExtension: mail, share, facebook, tweet); code that makes an
// outbound request through another path calls the matching function here.
//
//   {"t": 5120, "kind": "browser", "url": "https://...", "window": "_blank", "ok": true}
//   rt::Outbound::record({{"kind", "custom"}, {"what", "..."}});   // "t" is added in front
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rt {

class Outbound {
 public:
  // For this run: write the lines to `file` (created empty). False, with a reason, when it cannot.
  static bool setSessionLog(const std::filesystem::path& file, std::string* error);
  static bool hasSessionLog();

  // One line: {"t": clock ms, then the fields of `fields` in their order}.
  static void record(const nlohmann::ordered_json& fields);

  static void browser(const std::string& url, const std::string& window, bool ok);
  static void mail(const std::string& subject, const std::vector<std::string>& recipients, const std::string& body,
                   bool ok);
  static void share(const std::string& subject, const std::string& text, bool ok);
  static void facebook(const std::string& message, const std::string& image, const std::string& link, bool ok);
  static void tweet(const std::string& text, bool ok);
  // op: "create" or "show".
  static void ratePrompt(const std::string& op, const std::string& title, const std::string& message,
                         const std::vector<int64_t>& numbers);

  Outbound() = delete;
};

}   // namespace rt
