#pragma once

// The size classes of screens: the layout class from the window's logical width, the layout chosen
// by the width a parent allows, and the class that telemetry reports.

#include <optional>
#include <string_view>

namespace zedevid {

enum class ScreenType { mobile, tablet, desktop };
enum class ResponsiveBreakpoint { mobile, tablet, desktop, unknown };
enum class LayoutChoice { mobile, tablet, desktop };

// The name telemetry records of a breakpoint ("mobile", "tablet", "desktop", "unknown").
std::string_view breakpointName(ResponsiveBreakpoint breakpoint);

// 1024 and wider desktop, 768 and wider tablet, else (a width that is not a number too) mobile.
ScreenType screenTypeForWidth(double width);
// As `screenTypeForWidth`, an unbounded width counting as desktop.
ScreenType screenTypeForConstraint(double maxWidth);
// The view a responsive layout shows; without a desktop view, the tablet view serves wide widths.
LayoutChoice responsiveLayoutChoice(double maxWidth, bool hasDesktopView);
// Below 600 mobile, up to and including 1200 tablet, wider (or not a number) desktop; no view is
// unknown.
ResponsiveBreakpoint responsiveBreakpointForWidth(std::optional<double> logicalWidth);

}  // namespace zedevid
