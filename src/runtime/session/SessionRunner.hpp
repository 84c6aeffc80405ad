// SessionRunner: plays a session script on the sim backend and writes its outputs.
//
//   gadgel --headless --script FILE --out DIR
//
// The runner owns the runtime of the session: a virtual clock that only `wait` and `frames`
// move, scripted input, offscreen drawing for snapshots. Every run writes DIR/log.txt; snapshots
// and dumps write DIR/NAME.png and DIR/NAME.json. The outputs are described in docs/headless.md.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "runtime/display/DisplayQuery.hpp"
#include "runtime/session/SessionApp.hpp"
#include "runtime/session/SessionScript.hpp"

namespace rt {

class SessionRunner {
 public:
  using AppFactory = std::function<std::unique_ptr<SessionApp>()>;

  SessionRunner(std::filesystem::path outDir, AppFactory factory);
  // Runs the script; returns the process exit code (0: every command ran).
  int run(const SessionScript& script);
  const std::string& error() const { return _error; }

 private:
  std::filesystem::path _out;
  AppFactory _factory;
  std::string _error;
};

// Session scripts are small text files; a larger file is refused rather than read.
constexpr uint64_t MAX_SCRIPT_BYTES = 4 << 20;

// Where tapname, pressname and releasename aim (the page's check asks the same): the screen point
// of the topmost visible object called `name` on the stage, or inside `within` (a view key of the
// app, which may be null, or an ancestor's name). False with a reason when nothing visible is called so.
bool aimAtNamed(const Container& stage, SessionApp* app, const std::string& name, const std::string& within,
                Point& at, std::string& why);

// Reads, parses and runs a script file; messages go to stderr. Returns the exit code.
int runSessionFile(const std::filesystem::path& script, const std::filesystem::path& outDir,
                   const SessionRunner::AppFactory& factory);

}   // namespace rt
