#include "domain/conditions/compare_operator.h"

#include <array>
#include <string>

#include "domain/core/errors.h"

namespace zedevid {

namespace {

constexpr std::array<std::string_view, 9> kSymbols{">",         "<",          ">=",     "<=",       "==",
                                                   "crossover", "crossunder", "isNull", "isNotNull"};

}  // namespace

std::string_view compareOperatorSymbol(CompareOperator op) { return kSymbols[static_cast<std::size_t>(op)]; }

CompareOperator compareOperatorFromString(std::string_view text) {
  for (std::size_t i = 0; i < kSymbols.size(); ++i) {
    if (kSymbols[i] == text) return static_cast<CompareOperator>(i);
  }
  std::string message = "Invalid CompareOperator string: ";
  message += text;
  throw ArgumentError(message);
}

std::optional<CompareOperator> readCompareOperator(std::string_view text) {
  for (std::size_t i = 0; i < kSymbols.size(); ++i) {
    if (kSymbols[i] == text) return static_cast<CompareOperator>(i);
  }
  std::string_view name = text;
  if (const auto dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(dot + 1);
  const auto& names = EnumTraits<CompareOperator>::names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<CompareOperator>(i);
  }
  return std::nullopt;
}

}  // namespace zedevid
