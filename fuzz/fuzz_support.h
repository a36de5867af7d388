#pragma once

// Shared by the fuzz targets: the input as text, and cut into parts. Each target catches only the
// failures its entry point promises; anything else escaping is a finding.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zedevid::fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input cut at the first `count - 1` occurrences of `separator` (missing parts are empty), so a
// target can take several texts from one input.
inline std::vector<std::string_view> parts(std::string_view input, char separator, std::size_t count) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < count) {
    const auto at = input.find(separator);
    if (at == std::string_view::npos) break;
    out.push_back(input.substr(0, at));
    input.remove_prefix(at + 1);
  }
  out.push_back(input);
  out.resize(count);
  return out;
}

}  // namespace zedevid::fuzz
