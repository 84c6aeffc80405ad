// LogFormat: a log line's text from its printf format and arguments, shared by the runtime's
// rt::log and the media module's (which does not link the runtime).
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace rt {

inline std::string formatLogText(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::vector<char> buf(static_cast<size_t>(n > 0 ? n : 0) + 1);
  std::vsnprintf(buf.data(), buf.size(), fmt, args);
  return std::string(buf.data());
}

}   // namespace rt
