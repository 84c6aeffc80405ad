#include "runtime/services/ShareExtension.hpp"

#include "runtime/core/Log.hpp"
#include "runtime/services/PerRun.hpp"
#include "runtime/services/SystemBrowser.hpp"
#include "runtime/services/UrlCoding.hpp"

namespace rt {

bool ShareExtension::isSupported() { return true; }

ShareExtension& ShareExtension::create() {
  ShareExtension& s = perRunInstance<ShareExtension>();
  if (!s._created) log("Share: e-mail and the share sheet go through mailto:; no Facebook composer, no tweet sheet");
  s._created = true;
  return s;
}

ShareExtension* ShareExtension::instance() {
  ShareExtension& s = perRunInstance<ShareExtension>();
  return s._created ? &s : nullptr;
}

std::string ShareExtension::mailtoAddress(const std::vector<std::string>& recipients, const std::string& subject,
                                          const std::string& body) {
  std::string to;
  for (const std::string& r : recipients) {
    if (r.empty()) continue;
    if (!to.empty()) to += ',';
    // An address keeps its '@'; everything else that is not plain is encoded.
    const size_t at = r.rfind('@');
    to += at == std::string::npos ? percentEncode(r) : percentEncode(r.substr(0, at)) + "@" + percentEncode(r.substr(at + 1));
  }
  return "mailto:" + to + "?" + buildQuery({{"subject", subject}, {"body", body}});
}

bool ShareExtension::postToFacebook(const std::string&, const std::string&, const std::string&) {
  log("Share: there is no Facebook composer on this platform; nothing posted");
  return false;
}

bool ShareExtension::tweet(const std::string&) {
  log("Share: there is no tweet sheet on this platform; nothing tweeted");
  return false;
}

bool ShareExtension::sendMail(const std::string& subject, const std::vector<std::string>& recipients,
                              const std::string& body, bool isHtml) {
  if (isHtml) log("Share: the mail program takes plain text; the HTML body goes as text");
  return SystemBrowser::open(mailtoAddress(recipients, subject, body));
}

bool ShareExtension::share(const std::string& subject, const std::string& text) {
  return SystemBrowser::open(mailtoAddress({}, subject, text));
}

}  // namespace rt
