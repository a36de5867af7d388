#pragma once

// A location inside the program: a path, query parameters in their order, and a fragment, as in
// "/backtester?strategyId=42&resolution=HOUR_4". Query keys and values are kept decoded.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The percent-encoding of query parts is the one of the domain library.
#include "domain/services/url.h"

namespace zedevid {

struct Location {
  std::string path = "/";
  std::vector<std::pair<std::string, std::string>> query;
  std::string fragment;

  // Never fails: a text without a leading slash gets one; "%41" and "+" in the query are decoded.
  static Location parse(std::string_view text);
  // Path, then "?" and the encoded query when there is one, then "#" and the fragment.
  std::string toString() const;

  // The first value of `key`.
  std::optional<std::string> queryValue(std::string_view key) const;
  // This location with `key` set to `value` (replacing every earlier value, kept in place).
  Location withQueryValue(const std::string& key, const std::string& value) const;

  bool operator==(const Location&) const = default;
};

std::string percentDecode(std::string_view text, bool plusIsSpace);

}  // namespace zedevid
