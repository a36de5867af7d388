#pragma once

// JSON from clients, read with a bound on nesting: the parser holds any depth, but copying and
// writing a value recurse, so a body nested 100,000 deep would overflow the stack.

#include <cstddef>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zedevid::backend {

// The deepest nesting of lists and maps a client's JSON may have (as the program's own reader).
inline constexpr std::size_t kMaxClientJsonDepth = 512;

struct JsonTooDeep : std::invalid_argument {
  JsonTooDeep() : std::invalid_argument("JSON nested too deeply") {}
};

// Parses `text`; throws JsonTooDeep past the bound, nlohmann's parse_error when malformed.
inline nlohmann::json parseClientJson(std::string_view text) {
  std::size_t depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '\\') ++i;
      else if (c == '"') quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxClientJsonDepth) throw JsonTooDeep();
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return nlohmann::json::parse(text);
}

}  // namespace zedevid::backend
