#pragma once

// The size maths of the workspace's panel containers: the bottom panel (minimise, maximise,
// restore, drag), the left and side panes (width shares changed by a drag) and the phone sheet's
// button targets. Plain values in, plain values out; the widgets hold the current state and lay
// their children out from these results. Sizes are logical pixels, ratios fractions of 0..1.

#include <optional>
#include <vector>

namespace zedevid {

inline constexpr double kPanelGrabStrip = 10;          // thickness of every grab strip
inline constexpr double kBottomPanelMinHeight = 100;   // lowest height a drag leaves
inline constexpr double kBottomPanelMinMainHeight = 200;
inline constexpr double kBottomPanelHeaderHeight = 48;  // a minimised panel shows only this
inline constexpr double kBottomPanelDefaultRatio = 0.3;
inline constexpr double kLeftPanelInitialRatio = 0.25;
inline constexpr double kLeftPanelMinWidth = 300;
inline constexpr double kLeftPanelMinMainWidth = 300;
inline constexpr double kSidePanelDefaultRatio = 0.35;
inline constexpr double kSidePanelMinWidth = 250;
inline constexpr double kSidePanelMinMainWidth = 300;
// Under this the chart's candles and price axis no longer read beside the workspace panes.
inline constexpr double kWorkspaceChartMinWidth = 420;

struct BottomPanelState {
  // Chosen by a drag or a restore; while unset the height follows the panel's ratio.
  std::optional<double> bottomHeight;
  bool isMaximized = false;
  bool isMinimized = false;

  struct Changes {
    std::optional<std::optional<double>> bottomHeight;
    std::optional<bool> isMaximized;
    std::optional<bool> isMinimized;
  };
  BottomPanelState copyWith(const Changes& c) const;
  bool operator==(const BottomPanelState&) const = default;
};

struct BottomPanelLayout {
  double panelHeight = 0;
  double mainHeight = 0;  // never under 200: a maximised panel covers it
  bool showsGrabStrip = false;
};

BottomPanelLayout bottomPanelLayout(const BottomPanelState& state, double ratio, double availableHeight);
// delta: the strip's vertical movement, downwards positive (moving up enlarges the panel).
BottomPanelState applyBottomPanelDeltaAction(const BottomPanelState& state, double delta, double ratio, double availableHeight);
BottomPanelState restoreBottomPanelAction(const BottomPanelState& state, double ratio, double availableHeight);
BottomPanelState maximizeBottomPanelAction(const BottomPanelState& state);
BottomPanelState minimizeBottomPanelAction(const BottomPanelState& state);
// What a drag end hands to the controller: the chosen height's share, or nothing before one is set.
std::optional<double> bottomPanelDragEndRatio(const BottomPanelState& state, double availableHeight);

struct PaneWidths {
  double left = 0;
  double right = 0;
};

// The width the two panes share: the full width less the strip, not below 0.
double paneSharedWidth(double fullWidth);
// ratio: the left pane's share. minMainWidth: what the main content needs (never less than its 300).
PaneWidths leftPanelLayoutKeeping(double ratio, double fullWidth, double minMainWidth);
PaneWidths leftPanelLayout(double ratio, double fullWidth);
// delta: horizontal movement, rightwards positive (widens the left pane). availableWidth is the shared width.
double applyLeftPanelDeltaAction(double ratio, double delta, double availableWidth);
// ratio: the side (right-hand) pane's share; the layout enforces no share bounds, only a drag does,
// but a side pane wider than its minimum narrows so the main content keeps minMainWidth.
PaneWidths sidePanelLayoutKeeping(double ratio, double fullWidth, double minMainWidth);
PaneWidths sidePanelLayout(double ratio, double fullWidth);
// delta: horizontal movement, rightwards positive (narrows the side pane).
double applySidePanelDeltaAction(double ratio, double delta, double availableWidth);

struct SheetSizes {
  double initialSize = 0;
  double minSize = 0;
  double maxSize = 0;
  std::vector<double> snapSizes;  // the first is the restore size
};
SheetSizes dealTicketSheetSizes();
SheetSizes strategyReportSheetSizes();
SheetSizes aiAssistantSheetSizes();
SheetSizes strategyBuilderSheetSizes();

struct SheetTarget {
  double size = 0;  // the fraction of the available height the sheet animates to
  bool isMaximized = false;
};
SheetTarget toggleMaximizeSheetAction(bool isMaximized, const std::vector<double>& snapSizes, double maxSize);
SheetTarget minimizeSheetAction(double minSize);

}  // namespace zedevid
