#include "domain/models/chart/resolution_row_code.h"

#include <array>
#include <cstddef>

#include "domain/core/enum_traits.h"

namespace zedevid {
namespace {

// In the declaration order of `Resolution`.
constexpr std::array<std::string_view, 15> kCodes{"DAY",      "HOUR",     "2HOUR",    "3HOUR",   "4HOUR",
                                                  "1MINUTE",  "10MINUTE", "15MINUTE", "2MINUTE", "3MINUTE",
                                                  "30MINUTE", "5MINUTE",  "MONTH",    "SECOND",  "WEEK"};
static_assert(kCodes.size() == enumCount<Resolution>());
constexpr std::array<std::string_view, 15> kShortLabels{"1d",  "1h",  "2h",  "3h",  "4h",  "1m", "10m", "15m",
                                                        "2m",  "3m",  "30m", "5m",  "1M",  "1s", "1w"};
static_assert(kShortLabels.size() == enumCount<Resolution>());

}  // namespace

std::string_view resolutionRowCode(Resolution resolution) { return kCodes[static_cast<std::size_t>(resolution)]; }

std::string_view resolutionShortLabel(Resolution resolution) {
  return kShortLabels[static_cast<std::size_t>(resolution)];
}

std::optional<Resolution> resolutionFromRowCode(std::string_view code) {
  for (std::size_t i = 0; i < kCodes.size(); ++i) {
    if (kCodes[i] == code) return static_cast<Resolution>(i);
  }
  return std::nullopt;
}

}  // namespace zedevid
