// ShareTexts: the texts the app posts, mails and shares on the family's behalf. The share link and
// the robot's handle are settings of the build (OutboundLinks); the rest are the app's own words.
//
//   share->sendMail(ShareTexts::SUBJECT, {}, ShareTexts::shareMessage());
#pragma once
#include <string>

#include "lib/services/OutboundLinks.hpp"

struct ShareTexts {
  static constexpr const char* SUBJECT = "Dirovid GADGEL";
  // E-mail body and share-sheet text: this, then the share link.
  static constexpr const char* SHARE_MESSAGE =
      "Dirovid GADGEL. A great new app that allows you to talk like Vexlos GADGEL the robot. ";
  static constexpr const char* FACEBOOK_MESSAGE =
      "Dirovid GADGEL. A great interactive app that allows you to talk with Vexlo's GADGEL the Robot ";
  static constexpr const char* TWEET_MESSAGE = "Dirovid GADGEL. A great interactive app that allows you to play with ";
  static constexpr const char* HASHTAG = "#TalkingGADGEL";

  static std::string shareMessage() { return SHARE_MESSAGE + OutboundLinks::shareLink(); }
  // The post: the message, the share link, then the hashtag between blanks.
  static std::string facebookMessage() {
    return FACEBOOK_MESSAGE + OutboundLinks::shareLink() + " " + HASHTAG + " ";
  }
  // The tweet: the message, the robot's handle with its at-sign, the share link, the hashtag.
  static std::string tweetText() {
    return TWEET_MESSAGE + OutboundLinks::socialHandle() + " " + OutboundLinks::shareLink() + " " + HASHTAG;
  }

  ShareTexts() = delete;
};
