#include "runtime/services/ClipExport.hpp"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <system_error>

#include "runtime/core/Log.hpp"
#include "runtime/core/PerRun.hpp"
#include "runtime/services/Outbound.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

extern char** environ;
#endif

namespace rt {

namespace fs = std::filesystem;

namespace {

struct ExportState {
  static constexpr bool ENDS_WITH_RUNTIME = true;   // rt::perRun: destroyed with its runtime
  fs::path folder;                                  // set for the run: copies go here, no program starts
};

#ifndef __EMSCRIPTEN__
bool haveRealDesktop() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 &&
         std::strcmp(driver, "evdev") != 0;
}

// Runs `argv` (searched on PATH, no shell) and returns what it printed on its standard output,
// or nothing when it could not run or failed.
std::string output(const std::vector<std::string>& argv) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  if (rc == 0) {
    char buf[512];
    ssize_t n = 0;
    while ((n = read(fds[0], buf, sizeof buf)) > 0 && out.size() < 8192) out.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (rc != 0) return {};
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Starts the file manager on `folder` and leaves it running; a thread of its own reaps it.
bool openFolder(const fs::path& folder) {
  std::string prog = "xdg-open", arg = folder.string();
  char* args[] = {prog.data(), arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, args, environ) != 0) {
    log("ClipExport: the folder cannot be opened (no xdg-open)");
    return false;
  }
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}
#endif

}   // namespace

void ClipExport::setFolder(const fs::path& dir) { perRun<ExportState>().folder = dir; }

std::string ClipExport::copyName(const fs::path& dir, const fs::path& clip) {
  const std::string stem = "GADGEL " + clip.stem().string(), ext = clip.extension().string();
  std::error_code ec;
  for (int n = 1;; ++n) {
    std::string name = n == 1 ? stem + ext : stem + " (" + std::to_string(n) + ")" + ext;
    if (!fs::exists(dir / name, ec)) return name;
  }
}

fs::path ClipExport::videosFolder() {
  const ExportState& state = perRun<ExportState>();
  if (!state.folder.empty()) return state.folder;
  const char* home = std::getenv("HOME");
  fs::path homeDir = home && *home ? fs::path(home) : fs::current_path();
#ifdef __EMSCRIPTEN__
  return homeDir;
#else
  // xdg-user-dir prints the home folder itself when no videos folder is set up.
  const std::string videos = output({"xdg-user-dir", "VIDEOS"});
  std::error_code ec;
  if (!videos.empty() && fs::is_directory(videos, ec) && !fs::equivalent(videos, homeDir, ec)) return videos;
  return homeDir;
#endif
}

bool ClipExport::saveOrShare(const fs::path& clip) {
  std::error_code ec;
  if (!fs::is_regular_file(clip, ec)) {
    log("ClipExport: %s is not there to save", clip.filename().c_str());
    Outbound::record({{"kind", "clip"}, {"how", "save"}, {"file", ""}, {"ok", false}});
    return false;
  }
#ifdef __EMSCRIPTEN__
  // The page shares the file where the browser can, else offers it as a download; it says which.
  const std::string name = "GADGEL " + clip.filename().string();
  const int how = EM_ASM_INT(
      { return Module.gadgelShareClip ? Module.gadgelShareClip(UTF8ToString($0), UTF8ToString($1)) : 0; },
      clip.c_str(), name.c_str());
  const bool ok = how != 0;
  Outbound::record({{"kind", "clip"}, {"how", how == 1 ? "share" : "download"}, {"file", name}, {"ok", ok}});
  if (!ok) log("ClipExport: the page cannot share or download the clip");
  return ok;
#else
  const ExportState& state = perRun<ExportState>();
  const bool forRun = !state.folder.empty();
  if (!forRun && !haveRealDesktop()) {
    // Headless without a folder for the run: the record is all that happens.
    log("ClipExport: headless, %s is not copied", clip.filename().c_str());
    Outbound::record({{"kind", "clip"}, {"how", "save"}, {"file", "GADGEL " + clip.filename().string()}, {"ok", true}});
    return true;
  }
  const fs::path dir = videosFolder();
  fs::create_directories(dir, ec);
  const std::string name = copyName(dir, clip);
  const fs::path tmp = dir / ("." + name + ".part");
  bool ok = fs::copy_file(clip, tmp, fs::copy_options::overwrite_existing, ec);
  if (ok) {
    fs::rename(tmp, dir / name, ec);
    ok = !ec;
  }
  if (!ok) {
    log("ClipExport: cannot save a copy in %s: %s", dir.c_str(), ec.message().c_str());
    fs::remove(tmp, ec);
  } else {
    log("ClipExport: saved %s in %s", name.c_str(), dir.c_str());
    if (!forRun) openFolder(dir);
  }
  Outbound::record({{"kind", "clip"}, {"how", "save"}, {"file", name}, {"ok", ok}});
  return ok;
#endif
}

}   // namespace rt
