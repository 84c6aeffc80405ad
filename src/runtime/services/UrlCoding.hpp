// UrlCoding: building web and mail addresses safely, and telling loopback addresses apart.
//
// percentEncode keeps only the unreserved characters of RFC 3986 (A-Z a-z 0-9 - . _ ~) and writes
// every other byte as %XX, so any text (blanks, '&', '#', '@', non-ASCII UTF-8) survives as one
// query value. A blank becomes %20, never '+', which mail programs would show literally.
//
//   std::string q = rt::buildQuery({{"subject", "Hi there"}, {"body", "a&b"}});   // subject=Hi%20there&body=a%26b
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace rt {

std::string percentEncode(const std::string& value);
// "k1=v1&k2=v2" with every key and value percent-encoded, in the order given.
std::string buildQuery(const std::vector<std::pair<std::string, std::string>>& pairs);

struct ParsedUrl {
  std::string scheme;   // lower case: "http", "mailto", ...
  std::string host;     // without brackets for IPv6; empty for mailto
  int port = 0;         // 0 when not given
  std::string rest;     // path, query and fragment as written
};
// Splits an address into its parts; false when it has no scheme.
bool parseUrl(const std::string& url, ParsedUrl* out);
// True for http(s) addresses whose host is 127.0.0.0/8, ::1 or localhost.
bool isLoopbackHttpUrl(const std::string& url);

}   // namespace rt
