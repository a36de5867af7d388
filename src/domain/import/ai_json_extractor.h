#pragma once

// Pulls one JSON object out of an AI reply: the whole reply, a fenced block, or the text between the
// first opening and the last closing brace, with trailing commas removed and a reply that was cut
// short closed again.
//
// Replies longer than 2 MiB, or whose brackets nest deeper than 128 levels, are refused with an
// `InputLimitError`; any other text gives an object or absent.

#include <optional>
#include <string>
#include <string_view>

#include "domain/core/json.h"

namespace zedevid {

class AiJsonExtractor {
 public:
  static std::optional<Json> extractJsonObject(std::string_view text);
  static std::optional<std::string> extractJsonString(std::string_view text);

  // Trailing commas before a closing brace or bracket removed (outside strings), then decoded;
  // failing that, closed with `repairUnclosedJson` and decoded again.
  static std::optional<Json> parseWithRepairs(std::string_view candidate);
  // Closes an open string and the open brackets, and drops one comma left at the end.
  static std::string repairUnclosedJson(std::string_view candidate);
  // Removes every comma, and the white space after it, that stands before "}" or "]", leaving
  // string values alone.
  static std::string removeTrailingCommas(std::string_view candidate);
};

}  // namespace zedevid
