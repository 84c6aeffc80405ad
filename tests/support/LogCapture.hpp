// LogCapture: the log lines written while it lives, kept for the test to read, and nothing on
// the console meanwhile.
//
//   testing_support::LogCapture log;
//   ... EXPECT_TRUE(log.has("Film: cannot start"));
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "runtime/core/Log.hpp"

namespace testing_support {

struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    rt::setLogQuiet(true);
    rt::setLogObserver([this](const std::string& l) { lines.push_back(l); });
  }
  ~LogCapture() {
    rt::setLogObserver({});
    rt::setLogQuiet(false);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  // How many lines hold `part`.
  size_t count(const std::string& part) const {
    size_t n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }
  bool has(const std::string& part) const { return count(part) > 0; }
};

}   // namespace testing_support
