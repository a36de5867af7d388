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

// Reads JSON text; integers and reals stay apart (1 is an integer, 1.0 a real).
// Malformed text: `FormatException` with the reader's message.
Json decodeJson(std::string_view text);

// The kind of a JSON value as a message would name it ("integer", "real", "text", ...).
std::string jsonKindName(const Json& value);

}  // namespace zedevid
