#pragma once

// Stored names of enumerations. An enumeration opts in by specialising `EnumTraits` with its type
// name and the value names in declaration order:
//
//   template <> struct EnumTraits<DealDirection> {
//     static constexpr std::string_view typeName = "DealDirection";
//     static constexpr std::array<std::string_view, 3> names{"BUY", "SELL", "NO_DEAL"};
//   };
//
// Values are stored by their exact names; `enumText` gives the log form "DealDirection.BUY".

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "domain/core/errors.h"

namespace zedevid {

template <typename E>
struct EnumTraits;

template <typename E>
constexpr std::size_t enumCount() {
  return EnumTraits<E>::names.size();
}

template <typename E>
constexpr std::string_view enumName(E value) {
  const auto i = static_cast<std::size_t>(value);
  return i < EnumTraits<E>::names.size() ? EnumTraits<E>::names[i] : std::string_view{};
}

template <typename E>
std::string enumText(E value) {
  // Appended in place: GCC 12 misreads the temporaries of a chain of operator+ as out of bounds.
  const std::string_view type = EnumTraits<E>::typeName;
  const std::string_view name = enumName(value);
  std::string text;
  text.reserve(type.size() + 1 + name.size());
  text.append(type).append(1, '.').append(name);
  return text;
}

// Exact name lookup; absent for any other text.
template <typename E>
constexpr std::optional<E> enumFromName(std::string_view name) {
  for (std::size_t i = 0; i < EnumTraits<E>::names.size(); ++i) {
    if (EnumTraits<E>::names[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

// Exact name lookup that fails the read with a `TypeError` naming the enumeration.
template <typename E>
E enumFromNameOrThrow(std::string_view name) {
  if (auto v = enumFromName<E>(name)) return *v;
  throw TypeError("Unknown " + std::string(EnumTraits<E>::typeName) + " name: \"" + std::string(name) + "\"");
}

template <typename E>
constexpr std::array<E, EnumTraits<E>::names.size()> enumValues() {
  std::array<E, EnumTraits<E>::names.size()> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<E>(i);
  return out;
}

}  // namespace zedevid
