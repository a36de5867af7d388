#pragma once

// Short builders for the default input tables (internal to the defaults folder).

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/models/indicators/input_indicator.h"

namespace zedevid::default_inputs::build {

using Group = std::optional<std::string>;

inline InputIndicator integer(std::string title, Group group, std::int64_t value) {
  return InputIndicator(std::move(title), std::move(group), InputType::integer, value);
}
inline InputIndicator real(std::string title, Group group, double value) {
  return InputIndicator(std::move(title), std::move(group), InputType::double_, value);
}
inline InputIndicator boolean(std::string title, Group group, bool value) {
  return InputIndicator(std::move(title), std::move(group), InputType::boolean, value);
}
inline InputIndicator text(std::string title, Group group, std::string value) {
  return InputIndicator(std::move(title), std::move(group), InputType::string, std::move(value));
}
inline InputIndicator color(std::string title, Group group, std::uint32_t argb) {
  return InputIndicator(std::move(title), std::move(group), InputType::color, SharedColor(argb));
}
// Sources and smoothing kinds offer every value of their enumeration.
inline InputIndicator source(std::string title, Group group, CandleSource value) {
  InputIndicator in(std::move(title), std::move(group), InputType::candleSource, value);
  in.withEnumOptions<CandleSource>();
  return in;
}
inline InputIndicator smoothing(std::string title, Group group, SmoothType value) {
  InputIndicator in(std::move(title), std::move(group), InputType::smoothType, value);
  in.withEnumOptions<SmoothType>();
  return in;
}
inline InputIndicator curveStyle(std::string title, Group group, PlotStyle value) {
  InputIndicator in(std::move(title), std::move(group), InputType::curveType, value);
  in.withEnumOptions<PlotStyle>();
  return in;
}
// A source whose table names no choices.
inline InputIndicator sourceWithoutOptions(std::string title, Group group, CandleSource value) {
  return InputIndicator(std::move(title), std::move(group), InputType::candleSource, value);
}
// A smoothing kind restricted to a few of the enumeration's values, in the order given.
inline InputIndicator smoothing(std::string title, Group group, SmoothType value,
                                std::initializer_list<SmoothType> choices) {
  InputIndicator in(std::move(title), std::move(group), InputType::smoothType, value);
  in.withOptions(std::vector<InputValue>(choices.begin(), choices.end()));
  return in;
}
// A text picked from a fixed list.
inline InputIndicator choice(std::string title, Group group, std::string value,
                             std::initializer_list<const char*> choices) {
  InputIndicator in(std::move(title), std::move(group), InputType::string, std::move(value));
  std::vector<InputValue> options;
  options.reserve(choices.size());
  for (const char* c : choices) options.emplace_back(std::string(c));
  in.withOptions(std::move(options));
  return in;
}
// A whole number picked from a fixed list.
inline InputIndicator integerChoice(std::string title, Group group, std::int64_t value,
                                    std::initializer_list<std::int64_t> choices) {
  InputIndicator in(std::move(title), std::move(group), InputType::integer, value);
  in.withOptions(std::vector<InputValue>(choices.begin(), choices.end()));
  return in;
}
// A switch that lists both of its states as choices.
inline InputIndicator toggle(std::string title, Group group, bool value) {
  InputIndicator in(std::move(title), std::move(group), InputType::boolean, value);
  in.withOptions({true, false});
  return in;
}

}  // namespace zedevid::default_inputs::build
