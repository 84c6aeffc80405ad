#include "runtime/backend/sdl/SessionBus.hpp"

#include <SDL.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "runtime/core/Log.hpp"

namespace rt {

bool sessionBusMissing() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return false;
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  if (!runtimeDir || !*runtimeDir) return true;
  struct stat st {};
  const std::string socket = std::string(runtimeDir) + "/bus";
  return stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode);
}

void leaveAbsentSessionBusAlone() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  if (!sessionBusMissing()) return;
  // An address no bus can be at: the connection fails with "no such file" and starts nothing.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/gadgel-no-session-bus", 1);
  // SDL's every initialisation begins with its bus connection, so an empty one makes it now.
  SDL_InitSubSystem(0);
  SDL_QuitSubSystem(0);
  // The programs the app starts later (the browser behind the parental gate) look for their own.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  log("Desktop: no session bus; SDL goes without one rather than starting one");
#endif
}

}   // namespace rt
