/*
 * Appends one JSON line per outbound action to a file that belongs to the current run.
 * setSessionLog opens the file, and until that succeeds record returns without writing. The
 * functions for the separate kinds of action only build the fields and pass them to record, which
 * adds the time and writes the line.
 */
#include "runtime/services/Outbound.hpp"

#include <cstdio>

#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/core/PerRun.hpp"

namespace rt {

namespace {

struct OutboundLog {
  static constexpr bool ENDS_WITH_RUNTIME = true;   // rt::perRun: destroyed with its runtime
  std::FILE* file = nullptr;
  OutboundLog() = default;
  // Two copies would hold the same FILE pointer and close it twice.
  OutboundLog(const OutboundLog&) = delete;
  OutboundLog& operator=(const OutboundLog&) = delete;
  ~OutboundLog() {
    if (file) std::fclose(file);
  }
};

}   // namespace

bool Outbound::setSessionLog(const std::filesystem::path& path, std::string* error) {
  OutboundLog& l = perRun<OutboundLog>();
  if (l.file) std::fclose(l.file);
  l.file = std::fopen(path.string().c_str(), "w");
  // The earlier log is already closed here, so after a failure file is null and record writes
  // nothing.
  if (!l.file) {
    if (error) *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

bool Outbound::hasSessionLog() { return perRun<OutboundLog>().file != nullptr; }

void Outbound::record(const nlohmann::ordered_json& fields) {
  OutboundLog& l = perRun<OutboundLog>();
  if (!l.file) return;
  nlohmann::ordered_json line;
  line["t"] = Runtime::get().now();
  // A field named t would replace the clock value but keep its first place.
  if (fields.is_object())
    for (const auto& [k, v] : fields.items()) line[k] = v;
  // Indent -1 keeps the object on one line, and invalid UTF-8 in a text is replaced instead of
  // making dump throw.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  if (std::fputs(text.c_str(), l.file) < 0) log("Outbound: cannot write the outbound record");
  // Flushed at each line, so lines already recorded survive a later crash of the app.
  std::fflush(l.file);
}

void Outbound::browser(const std::string& url, const std::string& window, bool ok) {
  record({{"kind", "browser"}, {"url", url}, {"window", window}, {"ok", ok}});
}

void Outbound::mail(const std::string& subject, const std::vector<std::string>& recipients, const std::string& body,
                    bool ok) {
  record({{"kind", "mail"}, {"subject", subject}, {"recipients", recipients}, {"body", body}, {"ok", ok}});
}

void Outbound::share(const std::string& subject, const std::string& text, bool ok) {
  record({{"kind", "share"}, {"subject", subject}, {"text", text}, {"ok", ok}});
}

void Outbound::facebook(const std::string& message, const std::string& image, const std::string& link, bool ok) {
  record({{"kind", "facebook"}, {"message", message}, {"image", image}, {"link", link}, {"ok", ok}});
}

void Outbound::tweet(const std::string& text, bool ok) { record({{"kind", "tweet"}, {"text", text}, {"ok", ok}}); }

void Outbound::ratePrompt(const std::string& op, const std::string& title, const std::string& message,
                          const std::vector<int64_t>& numbers) {
  record({{"kind", "ratePrompt"}, {"op", op}, {"title", title}, {"message", message}, {"numbers", numbers}});
}

}   // namespace rt
