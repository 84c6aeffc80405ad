// Log: the app's log lines. Every line starts with the app clock in milliseconds.
// Lines go to stderr and, when a sink file is set (headless sessions), to that file too.
//
//   rt::log("SaveFile: wrote %zu bytes", n);
#pragma once
#include <cstdio>
#include <functional>
#include <string>

namespace rt {

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& line);

// Where log lines go besides stderr (nullptr: stderr only). Not owned.
void setLogFile(std::FILE* file);
// Silences stderr (tests that provoke errors on purpose); the log file still receives lines.
void setLogQuiet(bool quiet);
// Extra observer of every formatted line (tests read the log through it). Empty to remove.
void setLogObserver(std::function<void(const std::string&)> observer);

}   // namespace rt
