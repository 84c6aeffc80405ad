// The library's outbound helpers: Browser hands addresses to the system browser, OutboundLinks
// builds the redirect server's addresses from the build's settings.
#include "lib/services/Browser.hpp"

#include <gtest/gtest.h>

#include "BuildSettings.hpp"
#include "lib/services/OutboundLinks.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/services/SystemBrowser.hpp"

namespace {

TEST(Browser, OpensRedirectAddressesInTheNamedWindow) {
  rt::Runtime runtime;
  std::vector<std::pair<std::string, std::string>> opened;
  // The handler takes the place of a real browser and records each address with its window name.
  // It captures opened by reference, so the list has to outlive the openURL calls.
  rt::SystemBrowser::setHandler([&](const std::string& url, const std::string& window) {
    opened.emplace_back(url, window);
    return true;
  });
  const std::string base = std::string(build_settings::REDIRECT_SCHEME) + "://" + build_settings::REDIRECT_HOST;
  Browser::openURL(OutboundLinks::redirect("goto_client_link_1"));
  Browser::openURL(OutboundLinks::redirect("goto_share_twitter"), "gadgel");
  Browser::openURL(OutboundLinks::redirect("odd & value#"));
  // This is an ASSERT because the lines below index up to opened[2], which would be out of range
  // with fewer entries.
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0], std::make_pair(base + "/data.php?action=goto_client_link_1", std::string("_blank")));
  EXPECT_EQ(opened[1], std::make_pair(base + "/data.php?action=goto_share_twitter", std::string("gadgel")));
  // Left unescaped, & would begin another query parameter and # would begin the fragment.
  EXPECT_EQ(opened[2].first, base + "/data.php?action=odd%20%26%20value%23");
  EXPECT_EQ(OutboundLinks::socialHandle().front(), '@');
}

}   // namespace
