/*
 * Text is encoded into addresses here, and addresses are split back into parts without decoding
 * them. buildQuery relies on percentEncode to keep '&' and '=' inside values from acting as
 * separators, and isLoopbackHttpUrl judges the lower-cased host that parseUrl yields.
 */
#include "runtime/services/UrlCoding.hpp"

#include <cctype>
#include <cstdlib>

namespace rt {

std::string percentEncode(const std::string& value) {
  static const char* HEX = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size() * 3);
  // Reading bytes as unsigned keeps isalnum defined and both HEX indexes within 0 to 15 for
  // non-ASCII text: byte 0xC3 gives HEX[12] and HEX[3], so "%C3".
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

std::string buildQuery(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string q;
  for (const auto& [k, v] : pairs) {
    if (!q.empty()) q += '&';
    q += percentEncode(k) + "=" + percentEncode(v);
  }
  return q;
}

// Parts collect in a local value that is copied to *out only on success, so a refused address
// leaves the caller's struct untouched. out must not be null.
bool parseUrl(const std::string& url, ParsedUrl* out) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  ParsedUrl p;
  for (size_t i = 0; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    p.scheme += static_cast<char>(std::tolower(c));
  }
  std::string after = url.substr(colon + 1);
  // Without "//" there is no host to split off: "mailto:a?b=c" gives rest "a?b=c", an empty host
  // and port 0.
  if (after.rfind("//", 0) != 0) {
    p.rest = after;
    *out = p;
    return true;
  }
  after = after.substr(2);
  const size_t end = after.find_first_of("/?#");
  std::string authority = after.substr(0, end);
  p.rest = end == std::string::npos ? "" : after.substr(end);
  if (authority.find('@') != std::string::npos) return false;   // no user info in our addresses
  std::string portText;
  // Brackets must be handled first because the address inside has colons of its own: "[::1]:8080"
  // gives host "::1" and port text "8080".
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos) return false;
    p.host = authority.substr(1, close - 1);
    const std::string tail = authority.substr(close + 1);
    if (!tail.empty()) {
      if (tail[0] != ':') return false;
      portText = tail.substr(1);
    }
  } else {
    const size_t pc = authority.rfind(':');
    p.host = authority.substr(0, pc);
    if (pc != std::string::npos) portText = authority.substr(pc + 1);
  }
  for (char& c : p.host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!portText.empty()) {
    for (char c : portText)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    // Five digits at most keep atoi within int range before the range check; an empty port text,
    // as in "host:", skips all this and leaves port 0.
    if (portText.size() > 5) return false;
    p.port = std::atoi(portText.c_str());
    if (p.port <= 0 || p.port > 65535) return false;
  }
  *out = p;
  return true;
}

bool isLoopbackHttpUrl(const std::string& url) {
  ParsedUrl p;
  if (!parseUrl(url, &p)) return false;
  if (p.scheme != "http" && p.scheme != "https") return false;
  if (p.host == "localhost" || p.host == "::1") return true;
  // 127.0.0.0/8 written as four decimal parts, each 0..255.
  if (p.host.rfind("127.", 0) != 0) return false;
  int parts = 0;
  size_t i = 0;
  // The <= lets a trailing dot be seen: in "127.0.0.1." the last pass starts at the end, finds an
  // empty part and refuses. With < the loop would stop at four parts and accept it.
  while (i <= p.host.size()) {
    const size_t dot = p.host.find('.', i);
    const std::string part = p.host.substr(i, dot == std::string::npos ? std::string::npos : dot - i);
    if (part.empty() || part.size() > 3) return false;
    for (char c : part)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    if (std::atoi(part.c_str()) > 255) return false;
    ++parts;
    if (dot == std::string::npos) break;
    i = dot + 1;
  }
  // Short forms are refused, since "127.1" has only two parts.
  return parts == 4;
}

}   // namespace rt
