// A session without a storage line keeps the app's files in a temporary folder of its own: it
// is gone when the session ends, whether the session succeeds or fails, and the folders that
// killed sessions left behind are cleared by the next session, while those of sessions still
// running are left alone.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/core/Log.hpp"
#include "runtime/session/SessionRunner.hpp"
#include "support/RunSession.hpp"
#include "support/TempDir.hpp"

namespace fs = std::filesystem;

namespace {

class StorageUsingApp : public rt::SessionApp {
 public:
  bool start(std::string*) override { return true; }
  nlohmann::json dump() override { return nlohmann::json::object(); }
  bool playAnimation(uint32_t, std::string*) override { return false; }
};

// The pid of a process that has ended.
pid_t deadPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// The session folders in `tmp`, by name.
std::vector<std::string> sessionFolders(const fs::path& tmp) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(tmp))
    if (e.path().filename().string().rfind("gadgel-session-", 0) == 0) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SessionStorage, LeavesNothingBehindAndClearsWhatKilledSessionsLeft) {
  testing_support::TempDir tmp("session-storage");
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string saved = oldTmp ? oldTmp : "";
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  rt::setLogQuiet(true);

  const std::string dead = "gadgel-session-" + std::to_string(deadPid()) + "-AbC123";
  const std::string alive = "gadgel-session-" + std::to_string(::getppid()) + "-XyZ789";   // a running process
  const std::string other = "gadgel-session-notes";                                        // not a session's
  for (const std::string& n : {dead, alive, other}) {
    fs::create_directories(tmp / n / "inner");
  }

  struct Case {
    const char* name;
    const char* script;
    int code;
  };
  const Case cases[] = {
      {"a session that succeeds", "start\nwait 50\n", 0},
      {"a session that fails", "start\nspeak /nonexistent/voice.wav\n", 2},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(testing_support::runSession(
                  tmp / "out", c.script, [] { return std::make_unique<StorageUsingApp>(); }, &error),
              c.code)
        << c.name << ": " << error;
    EXPECT_EQ(sessionFolders(tmp.path()), (std::vector<std::string>{alive, other})) << c.name;
  }

  rt::setLogQuiet(false);
  if (oldTmp)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

}   // namespace
