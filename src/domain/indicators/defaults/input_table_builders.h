/*
 * Each builder pairs an input type tag with a default value of the matching C++ type, so a table
 * cannot combine the two wrongly. Titles, groups and strings are taken by value and moved into the
 * input; an empty group optional means no group. The enumeration builders also attach the list of
 * choices before returning.
 */
#pragma once

// Short builders for the default input tables (internal to the defaults folder).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/indicators/input_indicator.h"

namespace zedevid::default_inputs::build {

using Group = std::optional<std::string>;

// A fractional argument converts silently, so 2.5 would be stored as 2; such defaults belong in
// `real`.
inline InputIndicator integer(std::string title, Group group, std::int64_t value) {
  return InputIndicator(std::move(title), std::move(group), InputType::integer, value);
}
// The parameter type turns a whole literal such as 2 into 2.0, so the stored value agrees with the
// double tag.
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
  // The template argument must be the same enumeration as the value, or the default would not be
  // among the choices.
  in.withEnumOptions<CandleSource>();
  return in;
}
inline InputIndicator smoothing(std::string title, Group group, SmoothType value) {
  InputIndicator in(std::move(title), std::move(group), InputType::smoothType, value);
  in.withEnumOptions<SmoothType>();
  return in;
}
// Offers every plot style as a choice, like the two builders above.
inline InputIndicator curveStyle(std::string title, Group group, PlotStyle value) {
  InputIndicator in(std::move(title), std::move(group), InputType::curveType, value);
  in.withEnumOptions<PlotStyle>();
  return in;
}

}  // namespace zedevid::default_inputs::build
