#pragma once

// The settings tab's footer line from the program's version ("1.4.0+17" reads
// "Zedevid v1.4.0 (Build 17)"; a version without a build number shows none).

#include <string>
#include <string_view>

namespace zedevid {

std::string versionFooterText(std::string_view appVersion);

}  // namespace zedevid
