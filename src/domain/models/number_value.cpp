#include "domain/models/number_value.h"

#include <nlohmann/json.hpp>

#include "domain/core/number_text.h"

namespace zedevid {

std::optional<NumberValue> NumberValue::fromJson(const Json& value) {
  if (value.is_number_float()) return real(value.get<double>());
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return real(static_cast<double>(u));
    return integer(static_cast<std::int64_t>(u));
  }
  if (value.is_number_integer()) return integer(value.get<std::int64_t>());
  return std::nullopt;
}

Json NumberValue::toJson() const { return isInteger_ ? Json(int_) : Json(real_); }

std::string NumberValue::toString() const { return isInteger_ ? std::to_string(int_) : formatDouble(real_); }

}  // namespace zedevid
