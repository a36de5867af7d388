#pragma once

// The JSON value type of the system. Key order is part of several stored formats, so objects keep
// insertion order.

#include <nlohmann/json_fwd.hpp>

namespace zedevid {
using Json = nlohmann::ordered_json;
class JsonTextWriter;
}
