#pragma once

// Shared by the fuzz targets: the input as text. Each target catches only the failures its entry
// point promises; anything else escaping is a finding.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zedevid::fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace zedevid::fuzz
