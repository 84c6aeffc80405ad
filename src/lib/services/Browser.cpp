/*
 * Hands the address and window name unchanged to the runtime's browser.
 */
#include "lib/services/Browser.hpp"

#include "runtime/services/SystemBrowser.hpp"

void Browser::openURL(const std::string& url, const std::string& window) { rt::SystemBrowser::open(url, window); }
