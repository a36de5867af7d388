#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "domain/core/json_fwd.h"

namespace zedevid {

// Writes JSON with the system's number texts ("70.0", "1e-7"); `indent` < 0 gives the compact form,
// otherwise nested lines indented by that many blanks per level. Non-ASCII text is written as is;
// control characters are escaped. Non-finite numbers cannot be written: `FormatException`.
std::string encodeJson(const Json& value, int indent = -1);

// The deepest nesting of lists and maps that `decodeJson` reads.
inline constexpr std::size_t kMaxJsonDepth = 512;

// Reads JSON text; integers and reals stay apart (1 is an integer, 1.0 a real).
// Malformed text, a number beyond the range of a real ("1e999") and nesting deeper than
// `kMaxJsonDepth`: `FormatException` with the reader's message.
Json decodeJson(std::string_view text);

// The kind of a JSON value as a message would name it ("integer", "real", "text", ...).
std::string jsonKindName(const Json& value);

}  // namespace zedevid
