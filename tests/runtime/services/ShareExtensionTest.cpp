// Sharing on the desktop: what it offers, the mailto: addresses it builds, and the browser's guard.
#include "runtime/services/ShareExtension.hpp"

#include <gtest/gtest.h>

#include "runtime/core/Runtime.hpp"
#include "runtime/services/SystemBrowser.hpp"
#include "runtime/services/UrlCoding.hpp"

namespace {

// Only letters, digits and - _ . ~ pass unchanged. The rest is encoded byte by byte, so the two
// UTF-8 bytes of an accented letter give two escapes. A blank becomes %20 and a real plus %2B, so
// neither can be taken for the other.
TEST(UrlCoding, EncodesEveryQueryValueWhole) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain-text_1.2~", "plain-text_1.2~"},
      {"two words", "two%20words"},
      {"a&b=c?d#e/f+g", "a%26b%3Dc%3Fd%23e%2Ff%2Bg"},
      {"@gadgel_robot", "%40gadgel_robot"},
      {"h\xC3\xA9", "h%C3%A9"},
      {"100%", "100%25"},
      {"", ""},
  };
  for (const Case& k : cases) EXPECT_EQ(rt::percentEncode(k.in), k.out) << k.in;
  // Keys are encoded like values, and the pairs keep the order they were given in.
  EXPECT_EQ(rt::buildQuery({{"action", "goto_client_link_1"}, {"x y", "1&2"}}), "action=goto_client_link_1&x%20y=1%262");
}

TEST(UrlCoding, TellsLoopbackCollectorsFromAnyOtherHost) {
  struct Case {
    const char* url;
    bool loopback;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080/mp/collect", true},
      {"http://127.1.2.3/x", true},
      {"https://localhost:9/collect", true},
      {"http://[::1]:5000/c", true},
      {"http://LOCALHOST/c", true},
      {"http://127.0.0.1.example.com/c", false},
      {"http://127.0.0.256/c", false},
      {"http://10.0.0.1:80/c", false},
      {"http://example.com/?h=127.0.0.1", false},
      {"http://127.0.0.1@evil.example/c", false},
      {"ftp://127.0.0.1/c", false},
      {"127.0.0.1:80", false},
      {"http://127.0.0.1:99999/c", false},
  };
  for (const Case& k : cases) EXPECT_EQ(rt::isLoopbackHttpUrl(k.url), k.loopback) << k.url;
}

class ShareExtensionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::SystemBrowser::setHandler([this](const std::string& url, const std::string& window) {
      // Address and window are joined by a blank, so one string comparison checks both.
      opened.push_back(url + " " + window);
      return true;
    });
  }
  rt::Runtime runtime;
  std::vector<std::string> opened;
};

TEST_F(ShareExtensionTest, OffersMailAndTheShareSheetAsMailtoButNoNativeComposers) {
  // There is no instance until create() is called, though isSupported() can be asked without one.
  EXPECT_EQ(rt::ShareExtension::instance(), nullptr);
  ASSERT_TRUE(rt::ShareExtension::isSupported());
  rt::ShareExtension& share = rt::ShareExtension::create();
  EXPECT_EQ(rt::ShareExtension::instance(), &share);
  EXPECT_FALSE(share.isFacebookComposerAvailable());
  EXPECT_FALSE(share.isTweetSheetAvailable());
  EXPECT_TRUE(share.isMailAvailable());
  EXPECT_TRUE(share.isShareSheetAvailable());

  const std::string body =
      "Dirovid GADGEL. A great new app that allows you to talk like Vexlos GADGEL the robot. "
      "https://gadgel.invalid/get?a=1&b=2";
  EXPECT_TRUE(share.sendMail("Dirovid GADGEL", {}, body));
  EXPECT_TRUE(share.share("Dirovid GADGEL", body));
  EXPECT_TRUE(share.sendMail("Hi", {"ann@example.com", "b o@example.com"}, "x"));
  const std::string encodedBody =
      "Dirovid%20GADGEL.%20A%20great%20new%20app%20that%20allows%20you%20to%20talk%20like%20Vexlos%20GADGEL%20the%20"
      "robot.%20https%3A%2F%2Fgadgel.invalid%2Fget%3Fa%3D1%26b%3D2";
  // Without recipients nothing stands between "mailto:" and the question mark, and share() gives
  // the same address as such a mail. With recipients, the comma between them stays as it is while
  // a blank inside one is encoded.
  EXPECT_EQ(opened, (std::vector<std::string>{
                        "mailto:?subject=Dirovid%20GADGEL&body=" + encodedBody + " _blank",
                        "mailto:?subject=Dirovid%20GADGEL&body=" + encodedBody + " _blank",
                        "mailto:ann@example.com,b%20o@example.com?subject=Hi&body=x _blank",
                    }));

  EXPECT_FALSE(share.postToFacebook("m", "", "https://gadgel.invalid/get"));
  EXPECT_FALSE(share.tweet("t"));
  // Still the three addresses from the mails above; a refused post or tweet does not fall back to
  // the browser.
  EXPECT_EQ(opened.size(), 3u) << "no composer: nothing opens";
}

TEST_F(ShareExtensionTest, TheBrowserOpensOnlyWebAndMailAddresses) {
  struct Case {
    const char* url;
    bool opens;
  };
  const Case cases[] = {
      {"https://redirect.invalid/data.php?action=goto_client_link_1", true},
      {"http://example.invalid/", true},
      {"mailto:?subject=x", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://example.invalid/a b", false},
      {"https://example.invalid/\n", false},
      {"", false},
      {"no scheme at all", false},
  };
  for (const Case& k : cases) {
    // Cleared for each row, so the count shows whether this very address reached the handler: a
    // refused one must return false and also never be handed on.
    opened.clear();
    EXPECT_EQ(rt::SystemBrowser::open(k.url, "_blank"), k.opens) << k.url;
    EXPECT_EQ(opened.size(), k.opens ? 1u : 0u) << k.url;
  }
}

}   // namespace
