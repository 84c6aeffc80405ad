/*
 * Builds each text from the app identity settings on every call, keeping no copy.
 */
#include "lib/services/OutboundLinks.hpp"

#include "runtime/core/AppIdentity.hpp"
#include "runtime/services/UrlCoding.hpp"

std::string OutboundLinks::redirect(const std::string& action) {
  return rt::appIdentity().redirectScheme + "://" + rt::appIdentity().redirectHost + REDIRECT_PATH + "?" +
         rt::buildQuery({{ACTION_KEY, action}});
}

std::string OutboundLinks::shareLink() { return rt::appIdentity().shareLink; }

std::string OutboundLinks::socialHandle() {
  const std::string h = rt::appIdentity().socialHandle;
  // The empty test guards h[0]: "robot" becomes "@robot", "@robot" stays, and an empty handle
  // gives "@".
  return !h.empty() && h[0] == '@' ? h : "@" + h;
}
