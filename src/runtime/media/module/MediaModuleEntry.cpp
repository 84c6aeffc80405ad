// The media module's one exported symbol, and its log: the module does not link the runtime, so
// rt::log here formats the line and hands it to the program's logLine (the app clock, the
// session's log file and the tests' observers are the program's).
#include <cstdarg>
#include <cstdio>

#include "runtime/core/Log.hpp"
#include "runtime/core/LogFormat.hpp"
#include "runtime/media/module/FfmpegParts.hpp"

namespace rt {

namespace {
void (*g_hostLogLine)(const std::string&) = nullptr;
}   // namespace

void logLine(const std::string& line) {
  if (g_hostLogLine) g_hostLogLine(line);
}

void log(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const std::string text = formatLogText(fmt, args);
  va_end(args);
  logLine(text);
}

}   // namespace rt

extern "C" __attribute__((visibility("default"))) const rt::MediaModule* gadgel_media_module(const rt::MediaHost* host) {
  if (!host || host->abi != rt::MEDIA_MODULE_ABI || !host->logLine) return nullptr;
  rt::g_hostLogLine = host->logLine;
  static const rt::MediaModule table{rt::MEDIA_MODULE_ABI, &rt::makeFfmpegFilmSink, &rt::probeFfmpegClipMs,
                                     &rt::openFfmpegClip, &rt::checkFfmpegClip};
  return &table;
}
