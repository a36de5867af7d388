#pragma once

// The parts of the backend's addresses that the client needs, and the percent-encoding of query
// and path parts.

#include <optional>
#include <string>
#include <string_view>

namespace zedevid {

struct UrlParts {
  std::string scheme;  // lower case: "http", "https", "ws", "wss"
  std::string host;
  std::string port;    // the scheme's default when the address names none
  std::string target;  // path and query, at least "/"
};

// Absent when `url` is not an absolute address with one of the four schemes.
std::optional<UrlParts> parseUrl(std::string_view url);

// Every byte outside the unreserved set (letters, digits, "-", ".", "_", "~") as %XX.
std::string percentEncode(std::string_view text);

}  // namespace zedevid
