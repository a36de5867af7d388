#pragma once

// The quantity modes a deal ticket offers; stored by value name.

#include <array>
#include <string_view>

#include "domain/core/enum_traits.h"

namespace zedevid {

enum class DealQuantityType { units, notional, contracts, shares, lots };

template <>
struct EnumTraits<DealQuantityType> {
  static constexpr std::string_view typeName = "DealQuantityType";
  static constexpr std::array<std::string_view, 5> names{"units", "notional", "contracts", "shares", "lots"};
};

}  // namespace zedevid
