// SystemBrowser: the platform's system browser, which opens a web or mail address.
//
// open() accepts http, https and mailto addresses only (anything else is refused and logged) and
// logs every address it opens. In a real window it hands the address to the desktop through
// SDL_OpenURL; without a real display (headless sessions on SDL's offscreen driver, tests) the log
// line is all that happens. Desktop browsers cannot be told which window to use: the window name
// ("_blank" asks for a new one) is logged and otherwise left to the browser.
//
// A handler set for the current run replaces the desktop hand-over (tests capture addresses).
//
//   rt::SystemBrowser::open("https://example.invalid/data.php?action=goto_client_link_1");
#pragma once
#include <functional>
#include <string>

namespace rt {

class SystemBrowser {
 public:
  using Handler = std::function<bool(const std::string& url, const std::string& window)>;

  // Opens the address; false when it was refused or the desktop could not open it. Recorded as a
  // "browser" line of the outbound record.
  static bool open(const std::string& url, const std::string& window = "_blank");
  // The same without the outbound record, for services that record their own kind (mail, share).
  static bool hand(const std::string& url, const std::string& window = "_blank");
  // For this run only: where accepted addresses go instead of the desktop (empty: the default).
  static void setHandler(Handler handler);
  static bool isAllowedAddress(const std::string& url);   // http, https or mailto, no control bytes

  SystemBrowser() = delete;
};

}   // namespace rt
