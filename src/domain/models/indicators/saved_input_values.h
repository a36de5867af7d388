#pragma once

// Typed reads of saved input values for the factories that take their parameters from the saved
// inputs by exact title. Stored forms are read leniently (a length may arrive as 14 or 14.0, a
// source as its enumeration value or its name), but a value of another kind fails the read with a
// `TypeError` naming the input, which fails the construction.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "domain/core/enum_traits.h"
#include "domain/core/errors.h"
#include "domain/models/indicators/input_indicator.h"

namespace zedevid::saved_inputs {

[[noreturn]] inline void wrongKind(const InputIndicator& input, std::string_view expected) {
  std::string message("Input '");
  message += input.title();
  message += "' expects ";
  message += expected;
  message += ", got ";
  message += inputValueText(input.value());
  throw TypeError(message);
}

// A whole or real number, fraction dropped toward zero, limited to the range of int.
inline int readInt(const InputIndicator& input) {
  const std::optional<double> n = inputValueNumber(input.value());
  if (!n || std::isnan(*n)) wrongKind(input, "a whole number");
  return static_cast<int>(std::clamp(std::trunc(*n), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

inline double readNumber(const InputIndicator& input) {
  const std::optional<double> n = inputValueNumber(input.value());
  if (!n) wrongKind(input, "a number");
  return *n;
}

inline bool readBool(const InputIndicator& input) {
  if (const bool* b = std::get_if<bool>(&input.value())) return *b;
  wrongKind(input, "a boolean");
}

inline SharedColor readColor(const InputIndicator& input) {
  if (const auto* c = std::get_if<SharedColor>(&input.value())) return *c;
  if (const auto* i = std::get_if<std::int64_t>(&input.value())) return SharedColor(static_cast<std::uint32_t>(*i));
  wrongKind(input, "a colour");
}

inline const std::string& readText(const InputIndicator& input) {
  if (const auto* s = std::get_if<std::string>(&input.value())) return *s;
  wrongKind(input, "a text");
}

// The enumeration value itself or the text of its exact name.
template <typename E>
E readEnum(const InputIndicator& input) {
  if (const E* e = std::get_if<E>(&input.value())) return *e;
  if (const auto* s = std::get_if<std::string>(&input.value())) {
    if (auto e = enumFromName<E>(*s)) return *e;
  }
  wrongKind(input, EnumTraits<E>::typeName);
}

// Values that reach an input callback have the input's own kind (the input checks it); lengths are
// kept inside the range of int.
inline int lengthOf(const InputValue& value) {
  const std::optional<double> n = inputValueNumber(value);
  if (!n || std::isnan(*n)) throw TypeError("a length must be a number");
  return static_cast<int>(std::clamp(std::trunc(*n), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

inline double numberOf(const InputValue& value) {
  const std::optional<double> n = inputValueNumber(value);
  if (!n) throw TypeError("expected a number");
  return *n;
}

}  // namespace zedevid::saved_inputs
