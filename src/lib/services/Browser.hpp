// Browser: opens a web address in the system browser. Used through the class, without an instance.
//
//   Browser::openURL("https://example.invalid/page");          // a new browser window
#pragma once
#include <string>

class Browser {
 public:
  // Opens the address in the named browser window; "_blank" asks for a new one.
  static void openURL(const std::string& url, const std::string& window = "_blank");

  Browser() = delete;
};
