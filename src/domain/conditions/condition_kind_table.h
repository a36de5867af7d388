#pragma once

// A condition family is a table of kinds: each a class name and the question it asks, and the
// family's one condition class holds a pointer to its kind. These are what every table offers the
// factory: its names, in table order, and the condition for one of them.

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

#include "domain/conditions/atomic_condition.h"

namespace zedevid {

template <typename Kind, std::size_t N>
std::array<std::string_view, N> kindTableNames(const Kind (&kinds)[N]) {
  std::array<std::string_view, N> names{};
  for (std::size_t i = 0; i < N; ++i) names[i] = kinds[i].name;
  return names;
}

// nullptr when no kind of the table has that class name.
template <typename Condition, typename Kind, std::size_t N>
std::unique_ptr<AtomicCondition> makeFromKindTable(const Kind (&kinds)[N], std::string_view className,
                                                   ConditionEngine& engine, AtomicConditionSettings settings) {
  for (const Kind& kind : kinds) {
    if (kind.name == className) return std::make_unique<Condition>(kind, engine, std::move(settings));
  }
  return nullptr;
}

}  // namespace zedevid
