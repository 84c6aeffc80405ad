/*
 * Mail and share requests are turned into one address and passed to SystemBrowser::hand, while the
 * two social operations only leave their traces and return false. Using hand rather than open
 * matters: open would add a browser record beside the mail or share record written here.
 */
#include "runtime/services/ShareExtension.hpp"

#include "runtime/core/Log.hpp"
#include "runtime/services/Outbound.hpp"
#include "runtime/core/PerRun.hpp"
#include "runtime/services/SystemBrowser.hpp"
#include "runtime/services/UrlCoding.hpp"

namespace rt {

bool ShareExtension::isSupported() { return true; }

ShareExtension& ShareExtension::create() {
  ShareExtension& s = perRun<ShareExtension>();
  // The flag is still false only at the run's first call, so later calls return the same object
  // without logging again.
  if (!s._created) log("Share: e-mail and the share sheet go through mailto:; no Facebook composer, no tweet sheet");
  s._created = true;
  return s;
}

ShareExtension* ShareExtension::instance() {
  ShareExtension& s = perRun<ShareExtension>();
  // perRun gives a reference even before create(), so the flag decides between null and the
  // extension.
  return s._created ? &s : nullptr;
}

std::string ShareExtension::mailtoAddress(const std::vector<std::string>& recipients, const std::string& subject,
                                          const std::string& body) {
  std::string to;
  for (const std::string& r : recipients) {
    if (r.empty()) continue;
    // Testing the text built so far, not the position in the list, keeps commas right when empty
    // entries are skipped: {"", "a", "b"} gives "a,b".
    if (!to.empty()) to += ',';
    // An address keeps its '@'; everything else that is not plain is encoded.
    const size_t at = r.rfind('@');
    // The split is at the last '@', so an earlier one is encoded: "x@y@z" becomes "x%40y@z".
    to += at == std::string::npos ? percentEncode(r) : percentEncode(r.substr(0, at)) + "@" + percentEncode(r.substr(at + 1));
  }
  return "mailto:" + to + "?" + buildQuery({{"subject", subject}, {"body", body}});
}

bool ShareExtension::postToFacebook(const std::string& message, const std::string& image, const std::string& link) {
  log("Share: there is no Facebook composer on this platform; nothing posted");
  Outbound::facebook(message, image, link, false);
  return false;
}

bool ShareExtension::tweet(const std::string& text) {
  log("Share: there is no tweet sheet on this platform; nothing tweeted");
  Outbound::tweet(text, false);
  return false;
}

bool ShareExtension::sendMail(const std::string& subject, const std::vector<std::string>& recipients,
                              const std::string& body, bool isHtml) {
  if (isHtml) log("Share: the mail program takes plain text; the HTML body goes as text");
  // True means the hand-over was accepted, or that there is no real desktop; it does not tell
  // whether a mail was sent.
  const bool ok = SystemBrowser::hand(mailtoAddress(recipients, subject, body));
  Outbound::mail(subject, recipients, body, ok);
  return ok;
}

bool ShareExtension::share(const std::string& subject, const std::string& text) {
  const bool ok = SystemBrowser::hand(mailtoAddress({}, subject, text));
  Outbound::share(subject, text, ok);
  return ok;
}

}   // namespace rt
