// ShareExtension: the platform's social-sharing extension, with its availability tests.
//
// Start-up creates it once per run when isSupported() says so; screens reach it through
// instance() (null until created) and test what it offers before using an operation.
//
// On the desktop there is no native Facebook composer and no tweet sheet: their tests answer
// false, so the app falls back to its web addresses, and calling them anyway does nothing but a
// log line and its outbound record (see Outbound, which every operation here writes to). E-mail and the generic share sheet both become a mailto: address opened in the system
// browser (the desktop's mail program takes it): the composer fills in recipients, subject and
// body; the share sheet fills in subject and body and leaves the recipient for the person to pick.
// Every value is percent-encoded. Mail programs take plain text only, so an HTML body is sent as
// it is, as text.
//
//   if (auto* share = rt::ShareExtension::instance(); share && share->isMailAvailable())
//     share->sendMail("Subject", {}, "Body");
#pragma once
#include <string>
#include <vector>

namespace rt {

class ShareExtension {
 public:
  static constexpr bool ENDS_WITH_RUNTIME = true;   // rt::perRun: destroyed with its runtime
  static bool isSupported();                        // true on the desktop: e-mail and the share sheet work
  static ShareExtension& create();                  // makes the run's extension (a second call returns it)
  static ShareExtension* instance();                // the run's extension, or null before create()

  bool isFacebookComposerAvailable() const { return false; }
  bool isTweetSheetAvailable() const { return false; }
  bool isMailAvailable() const { return true; }
  bool isShareSheetAvailable() const { return true; }

  // The Facebook post composer with a message, an optional image (a file; empty: none) and a link.
  bool postToFacebook(const std::string& message, const std::string& image, const std::string& link);
  bool tweet(const std::string& text);   // the tweet composer with a text
  // The e-mail composer; isHtml only says what the body is (it goes as text).
  bool sendMail(const std::string& subject, const std::vector<std::string>& recipients, const std::string& body,
                bool isHtml = false);
  bool share(const std::string& subject, const std::string& text);   // the generic share sheet

  // The mailto: address the e-mail composer and the share sheet open.
  static std::string mailtoAddress(const std::vector<std::string>& recipients, const std::string& subject,
                                   const std::string& body);

 private:
  bool _created = false;
};

}   // namespace rt
