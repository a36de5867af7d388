#pragma once

// Drawing shared by the trailing-stop overlays (SuperTrend, Chandelier Exit): their wide lines, the
// markers and labels of a change of direction, and the rule that a level still warming up is no value.

#include <cmath>
#include <optional>

#include "domain/indicators/plot.h"

namespace zedevid::trailing_stop_marks {

// The stop lines are drawn twice as wide as the default.
inline constexpr double kLineWidth = 2.0;

// NaN (the ATR still warming up) is no value.
inline std::optional<double> warmValue(const std::optional<double>& v) {
  return v && !std::isnan(*v) ? v : std::nullopt;
}

inline PlotShape marker(SharedText title, double value, LabelShape shape, SharedColor color) {
  return PlotShape(std::move(title), value, shape, LabelPosition::absolute, color, 2.0);
}

inline PlotShape label(SharedText title, SharedText text, double value, LabelShape shape, SharedColor color) {
  PlotShape s = marker(std::move(title), value, shape, color);
  s.text = std::move(text);
  s.textColor = colors::white;
  return s;
}

}  // namespace zedevid::trailing_stop_marks
