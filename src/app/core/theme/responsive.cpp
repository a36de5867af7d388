/*
 * Sorts widths into size classes by comparing them with fixed limits, keeping no state between
 * calls. Layout and telemetry use different limits: a width of 1100 is desktop for
 * `screenTypeForWidth` but tablet for `responsiveBreakpointForWidth`, so the two results must not
 * be swapped for one another.
 */
#include "app/core/theme/responsive.h"

#include <cmath>

namespace zedevid {

ScreenType screenTypeForWidth(double width) {
  if (width >= 1024) return ScreenType::desktop;
  if (width >= 768) return ScreenType::tablet;
  return ScreenType::mobile;
}

ScreenType screenTypeForConstraint(double maxWidth) {
  if (std::isinf(maxWidth) && maxWidth > 0) return ScreenType::desktop;
  return screenTypeForWidth(maxWidth);
}

LayoutChoice responsiveLayoutChoice(double maxWidth, bool hasDesktopView) {
  if (maxWidth >= 1024) return hasDesktopView ? LayoutChoice::desktop : LayoutChoice::tablet;
  if (maxWidth >= 768) return LayoutChoice::tablet;
  return LayoutChoice::mobile;
}

ResponsiveBreakpoint responsiveBreakpointForWidth(std::optional<double> logicalWidth) {
  if (!logicalWidth) return ResponsiveBreakpoint::unknown;
  const double width = *logicalWidth;
  // Not-a-number fails both comparisons and so falls through to the last return.
  if (width < 600) return ResponsiveBreakpoint::mobile;
  if (width <= 1200) return ResponsiveBreakpoint::tablet;
  return ResponsiveBreakpoint::desktop;
}

std::string_view breakpointName(ResponsiveBreakpoint breakpoint) {
  switch (breakpoint) {
    case ResponsiveBreakpoint::mobile: return "mobile";
    case ResponsiveBreakpoint::tablet: return "tablet";
    case ResponsiveBreakpoint::desktop: return "desktop";
    // Leaves the switch to share the final return, which also catches a value outside the enum.
    case ResponsiveBreakpoint::unknown: break;
  }
  return "unknown";
}

}  // namespace zedevid
