#include "lib/services/OutboundLinks.hpp"

#include "BuildSettings.hpp"
#include "runtime/services/UrlCoding.hpp"

std::string OutboundLinks::redirect(const std::string& action) {
  return std::string(build_settings::REDIRECT_SCHEME) + "://" + build_settings::REDIRECT_HOST + REDIRECT_PATH + "?" +
         rt::buildQuery({{ACTION_KEY, action}});
}

std::string OutboundLinks::shareLink() { return build_settings::SHARE_LINK; }

std::string OutboundLinks::socialHandle() {
  const std::string h = build_settings::SOCIAL_HANDLE;
  return !h.empty() && h[0] == '@' ? h : "@" + h;
}
