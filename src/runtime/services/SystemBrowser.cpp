#include "runtime/services/SystemBrowser.hpp"

#include <SDL.h>

#include <cstring>

#include "runtime/core/Log.hpp"
#include "runtime/services/Outbound.hpp"
#include "runtime/core/PerRun.hpp"
#include "runtime/services/UrlCoding.hpp"

namespace rt {

namespace {

struct BrowserState {
  static constexpr bool ENDS_WITH_RUNTIME = true;   // rt::perRun: destroyed with its runtime
  SystemBrowser::Handler handler;
};

// A desktop to hand addresses to: SDL's video is up on a driver that shows real windows.
bool haveRealDesktop() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 &&
         std::strcmp(driver, "evdev") != 0;
}

}   // namespace

bool SystemBrowser::isAllowedAddress(const std::string& url) {
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7F || c == ' ') return false;   // addresses come encoded; raw blanks mean a fault
  ParsedUrl p;
  if (!parseUrl(url, &p)) return false;
  if (p.scheme == "mailto") return true;
  return (p.scheme == "http" || p.scheme == "https") && !p.host.empty();
}

void SystemBrowser::setHandler(Handler handler) { perRun<BrowserState>().handler = std::move(handler); }

bool SystemBrowser::open(const std::string& url, const std::string& window) {
  const bool ok = hand(url, window);
  Outbound::browser(url, window, ok);
  return ok;
}

bool SystemBrowser::hand(const std::string& url, const std::string& window) {
  if (!isAllowedAddress(url)) {
    log("Browser: refused to open an address that is not http, https or mailto (%zu bytes)", url.size());
    return false;
  }
  log("Browser: open %s (window %s)", url.c_str(), window.c_str());
  BrowserState& state = perRun<BrowserState>();
  if (state.handler) return state.handler(url, window);
  if (!haveRealDesktop()) return true;   // headless: the log line is the record
  if (SDL_OpenURL(url.c_str()) != 0) {
    log("Browser: the desktop could not open the address (%s)", SDL_GetError());
    return false;
  }
  return true;
}

}   // namespace rt
