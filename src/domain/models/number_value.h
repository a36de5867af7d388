#pragma once

// A broker number kept in the form it arrived in: an integer stays an integer and a real a real, so
// that a record writes back exactly what it read (1 stays "1", 1.0 stays "1.0").

#include <cstdint>
#include <optional>
#include <string>

#include "domain/core/json_fwd.h"

namespace zedevid {

class NumberValue {
 public:
  // The integer 0.
  constexpr NumberValue() = default;
  static constexpr NumberValue integer(std::int64_t value) { return NumberValue(value, 0.0, true); }
  static constexpr NumberValue real(double value) { return NumberValue(0, value, false); }

  // Absent unless `value` is a JSON number.
  static std::optional<NumberValue> fromJson(const Json& value);

  constexpr bool isInteger() const { return isInteger_; }
  constexpr double toDouble() const { return isInteger_ ? static_cast<double>(int_) : real_; }

  Json toJson() const;
  // "1" for an integer, the system's real text otherwise ("1.0", "0.005", "NaN").
  std::string toString() const;

  // Numeric equality, as the broker records compare amounts (1 equals 1.0).
  bool operator==(const NumberValue& other) const {
    if (isInteger_ && other.isInteger_) return int_ == other.int_;
    return toDouble() == other.toDouble();
  }

 private:
  constexpr NumberValue(std::int64_t i, double r, bool isInteger) : int_(i), real_(r), isInteger_(isInteger) {}

  std::int64_t int_ = 0;
  double real_ = 0.0;
  bool isInteger_ = true;
};

}  // namespace zedevid
