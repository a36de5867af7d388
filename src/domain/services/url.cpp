/*
 * Splits http, https, ws and wss URLs into scheme, host, port and request target, refusing others
 * with an empty optional, and separately percent-encodes text byte by byte.
 */
#include "domain/services/url.h"

#include "domain/core/text.h"

namespace zedevid {

std::optional<UrlParts> parseUrl(std::string_view url) {
  const auto schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return std::nullopt;
  UrlParts parts;
  parts.scheme = toLowerAscii(url.substr(0, schemeEnd));
  std::string defaultPort;
  if (parts.scheme == "http" || parts.scheme == "ws") {
    defaultPort = "80";
  } else if (parts.scheme == "https" || parts.scheme == "wss") {
    defaultPort = "443";
  } else {
    return std::nullopt;
  }
  std::string_view rest = url.substr(schemeEnd + 3);
  const auto slash = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, slash);
  parts.target.assign(1, '/');
  if (slash != std::string_view::npos) {
    // "host?query" has the root path.
    const std::string_view target = rest.substr(slash);
    if (target[0] == '?') {
      parts.target.append(target);
    } else {
      parts.target = std::string(target);
    }
  }
  // Only the authority is searched, so an '@' in the path or query is accepted.
  if (authority.find('@') != std::string_view::npos) return std::nullopt;
  // An IPv6 address has colons of its own, so its brackets mark where the host ends: "[::1]:8080"
  // gives host "::1" and port "8080".
  if (!authority.empty() && authority[0] == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    parts.host = std::string(authority.substr(1, close - 1));
    authority = authority.substr(close + 1);
    if (!authority.empty() && authority[0] == ':') parts.port = std::string(authority.substr(1));
  } else {
    const auto colon = authority.rfind(':');
    parts.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) parts.port = std::string(authority.substr(colon + 1));
  }
  if (parts.host.empty()) return std::nullopt;
  // Covers both "host" and "host:".
  if (parts.port.empty()) parts.port = defaultPort;
  return parts;
}

// Slashes are escaped too ("a/b" becomes "a%2Fb"), so pass a single segment or value, not a whole
// path.
std::string percentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Where char is signed, bytes from 0x80 up would otherwise give a negative index into kHex.
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace zedevid
