// runSession: parses a session script and runs it with the app `factory` makes, the outputs in
// `out`. A script that does not parse fails the test and gives -1; otherwise the runner's exit
// code, with its message in `error` when asked for.
//
//   EXPECT_EQ(testing_support::runSession(out, "start\nwait 100\n", [] { return std::make_unique<MyApp>(); }), 0);
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/session/SessionRunner.hpp"
#include "runtime/session/SessionScript.hpp"

namespace testing_support {

inline int runSession(const std::filesystem::path& out, const std::string& script,
                      const rt::SessionRunner::AppFactory& factory, std::string* error = nullptr) {
  std::string parseError;
  auto parsed = rt::parseSessionScript(script, &parseError);
  EXPECT_TRUE(parsed) << parseError;
  if (!parsed) return -1;
  rt::SessionRunner runner(out, factory);
  const int rc = runner.run(*parsed);
  if (error) *error = runner.error();
  return rc;
}

}   // namespace testing_support
