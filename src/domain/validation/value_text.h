#pragma once

// The text form that the import tools give any JSON value when a text is needed (a condition
// parameter, a value inside a message): texts as they are, numbers in the system's form ("14",
// "14.0"), true, false and null, and maps and lists in their printed form ({period: 14, tags: [a, b]}),
// which is not JSON.

#include <string>

#include "domain/core/json_fwd.h"

namespace zedevid {

std::string valueText(const Json& value);

}  // namespace zedevid
