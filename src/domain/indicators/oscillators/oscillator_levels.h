#pragma once

// How the oscillators in this folder draw the horizontal levels their inputs describe: a level's
// curve style maps to a line style and its stroke width is rounded to a whole width.

#include <cmath>
#include <cstdint>
#include <utility>

#include "domain/indicators/plot.h"

namespace zedevid::oscillator_levels {

inline HLineStyle styleOf(PlotStyle style) {
  switch (style) {
    case PlotStyle::scatter: return HLineStyle::dashed;
    case PlotStyle::cross: return HLineStyle::dotted;
    case PlotStyle::line:
    case PlotStyle::histogram: return HLineStyle::solid;
  }
  return HLineStyle::solid;
}

// Half away from zero; a width that is no usable number draws as 1.
inline std::int64_t widthOf(double strokeWidth) {
  if (!std::isfinite(strokeWidth) || std::abs(strokeWidth) > 1e6) return 1;
  return static_cast<std::int64_t>(std::llround(strokeWidth));
}

inline HLine level(SharedColor color, SharedText title, double value, bool isVisible, PlotStyle style,
                   double strokeWidth) {
  return HLine(color, std::move(title), value, isVisible, styleOf(style), widthOf(strokeWidth));
}

}  // namespace zedevid::oscillator_levels
