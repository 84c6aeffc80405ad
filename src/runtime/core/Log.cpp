/*
 * Formats a message, puts the clock before it and sends the line to stderr, the file and the
 * observer, in that order.
 */
#include "runtime/core/Log.hpp"

#include <cstdarg>

#include "runtime/core/LogFormat.hpp"
#include "runtime/core/Runtime.hpp"

namespace rt {
namespace {
std::FILE* g_file = nullptr;
bool g_quiet = false;
std::function<void(const std::string&)> g_observer;
}   // namespace

void setLogFile(std::FILE* file) { g_file = file; }
void setLogQuiet(bool quiet) { g_quiet = quiet; }
void setLogObserver(std::function<void(const std::string&)> observer) { g_observer = std::move(observer); }

void logLine(const std::string& text) {
  // Without a runtime the stamp is 0, so lines can be logged before or after a run.
  const unsigned ms = Runtime::exists() ? Runtime::get().now() : 0u;
  std::string line = std::to_string(ms) + " " + text;
  if (!g_quiet) std::fprintf(stderr, "%s\n", line.c_str());
  if (g_file) {
    std::fprintf(g_file, "%s\n", line.c_str());
    // Flushed per line, so a crash later does not lose it.
    std::fflush(g_file);
  }
  if (g_observer) g_observer(line);
}

void log(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const std::string text = formatLogText(fmt, args);
  va_end(args);
  logLine(text);
}

}   // namespace rt
