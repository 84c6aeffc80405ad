// OutboundLinks: the web addresses and texts the app's outbound buttons use, made from the
// settings of the build (scheme and host of the maker's redirect server, the share link, the
// robot's social-network handle). Every query value is percent-encoded.
//
//   Browser::openURL(OutboundLinks::redirect("goto_client_link_1"));
//   // -> https://redirect.invalid/data.php?action=goto_client_link_1 with the default settings
#pragma once
#include <string>

class OutboundLinks {
 public:
  static constexpr const char* REDIRECT_PATH = "/data.php";
  static constexpr const char* ACTION_KEY = "action";

  static std::string redirect(const std::string& action);   // the redirect server's address for an action
  static std::string shareLink();                           // the app's share link
  static std::string socialHandle();                        // the robot's handle, with its at-sign

  OutboundLinks() = delete;
};
