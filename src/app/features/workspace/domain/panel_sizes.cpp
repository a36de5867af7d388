/*
 * Computes panel heights, pane widths and sheet targets without keeping any state. The layout
 * functions turn a stored height or ratio into pixels, and the drag functions turn a movement into
 * the next height or ratio, which the caller stores and passes in again. Minimums are enforced
 * separately in the two groups, so a changed limit has to be checked in both.
 */
#include "app/features/workspace/domain/panel_sizes.h"

#include <algorithm>

namespace zedevid {

BottomPanelState BottomPanelState::copyWith(const Changes& c) const {
  BottomPanelState next = *this;
  // The outer optional says whether the height changes at all, the inner one may be none, which
  // clears it back to the ratio.
  if (c.bottomHeight) next.bottomHeight = *c.bottomHeight;
  if (c.isMaximized) next.isMaximized = *c.isMaximized;
  if (c.isMinimized) next.isMinimized = *c.isMinimized;
  return next;
}

BottomPanelLayout bottomPanelLayout(const BottomPanelState& state, double ratio, double availableHeight) {
  BottomPanelLayout layout;
  if (state.isMinimized) {
    layout.panelHeight = kBottomPanelHeaderHeight;
  } else if (state.isMaximized) {
    layout.panelHeight = availableHeight;
  } else {
    layout.panelHeight = state.bottomHeight.value_or(availableHeight * ratio);
  }
  // With 700 available and a ratio of 0.3 the panel gets 210 and the main area 490. Maximised, the
  // subtraction gives 0 and the main area is still laid out at 200.
  layout.mainHeight = std::max(availableHeight - layout.panelHeight, kBottomPanelMinMainHeight);
  layout.showsGrabStrip = !state.isMinimized && !state.isMaximized;
  return layout;
}

BottomPanelState applyBottomPanelDeltaAction(const BottomPanelState& state, double delta, double ratio, double availableHeight) {
  BottomPanelState next;
  if (state.isMaximized) {
    if (delta <= 0) return state;
    // Dragging down by 40 from a full 700 leaves 660; next starts with both flags off, so the
    // panel is no longer maximised.
    next.bottomHeight = availableHeight - delta;
    return next;
  }
  if (state.isMinimized) {
    if (delta >= 0) return state;
    next.bottomHeight = kBottomPanelHeaderHeight - delta;
    return next;
  }
  const double highest = availableHeight - kBottomPanelMinMainHeight;
  // Too low an area for both minimums: the drag has no range and leaves the panel as it is.
  if (highest < kBottomPanelMinHeight) return state;
  // The first drag starts from the ratio's height, as none is stored yet; from then on the stored
  // height counts.
  const double current = state.bottomHeight.value_or(availableHeight * ratio);
  next.bottomHeight = std::clamp(current - delta, kBottomPanelMinHeight, highest);
  return next;
}

BottomPanelState restoreBottomPanelAction(const BottomPanelState& state, double ratio, double availableHeight) {
  const std::optional<double> h = state.bottomHeight;
  // A remembered height that is nearly closed or nearly full would restore to something that
  // looks minimised or maximised; the ratio's height is used instead.
  const bool usable = h && *h > 50 && *h < availableHeight - 20;
  BottomPanelState next;
  next.bottomHeight = usable ? *h : availableHeight * ratio;
  return next;
}

BottomPanelState maximizeBottomPanelAction(const BottomPanelState& state) {
  // bottomHeight is kept, so a later restore can return to it.
  BottomPanelState::Changes c;
  c.isMaximized = true;
  c.isMinimized = false;
  return state.copyWith(c);
}

BottomPanelState minimizeBottomPanelAction(const BottomPanelState& state) {
  BottomPanelState::Changes c;
  c.isMaximized = false;
  c.isMinimized = true;
  return state.copyWith(c);
}

std::optional<double> bottomPanelDragEndRatio(const BottomPanelState& state, double availableHeight) {
  if (!state.bottomHeight || availableHeight <= 0) return std::nullopt;
  return *state.bottomHeight / availableHeight;
}

double paneSharedWidth(double fullWidth) { return std::max(fullWidth - kPanelGrabStrip, 0.0); }

PaneWidths leftPanelLayoutKeeping(double ratio, double fullWidth, double minMainWidth) {
  const double w = paneSharedWidth(fullWidth);
  const double minMain = std::max(minMainWidth, kLeftPanelMinMainWidth);
  PaneWidths p{ratio * w, (1 - ratio) * w};
  if (p.left < kLeftPanelMinWidth) p = {kLeftPanelMinWidth, w - kLeftPanelMinWidth};
  // The main pane's minimum wins when both cannot fit.
  if (p.right < minMain) p = {w - minMain, minMain};
  return {std::max(p.left, 0.0), std::max(p.right, 0.0)};
}

PaneWidths leftPanelLayout(double ratio, double fullWidth) { return leftPanelLayoutKeeping(ratio, fullWidth, kLeftPanelMinMainWidth); }

double applyLeftPanelDeltaAction(double ratio, double delta, double availableWidth) {
  const double w = availableWidth;
  // Under one minimum's width the shares have no range: the pane stays as it is.
  if (w <= 0 || w < kLeftPanelMinWidth) return ratio;
  const double m = kLeftPanelMinWidth / w;
  double left = ratio + delta / w;
  double main = 1 - ratio - delta / w;
  // What one pane lacks is taken from the other, so the shares still sum to 1. At width 1000 the
  // minimum share is 0.3: a ratio of 0.3 dragged by 500 gives 0.8/0.2, corrected to 0.7/0.3.
  if (main < m) {
    left -= m - main;
    main = m;
  }
  if (left < m) {
    main -= m - left;
    left = m;
  }
  left = std::clamp(left, m, 1.0);
  main = std::clamp(main, m, 1.0);
  // Under twice the minimum width both shares are raised to m and sum to more than 1; dividing
  // brings them back to one half each.
  return left + main > 0 ? left / (left + main) : ratio;
}

PaneWidths sidePanelLayoutKeeping(double ratio, double fullWidth, double minMainWidth) {
  const double w = paneSharedWidth(fullWidth);
  PaneWidths p{(1 - ratio) * w, ratio * w};
  // The side pane gives way, down to its own minimum, to what the main content cannot do without.
  const double side = std::max(std::min(p.right, w - minMainWidth), std::min(p.right, kSidePanelMinWidth));
  if (side < p.right) p = {w - side, side};
  return p;
}

PaneWidths sidePanelLayout(double ratio, double fullWidth) { return sidePanelLayoutKeeping(ratio, fullWidth, 0); }

double applySidePanelDeltaAction(double ratio, double delta, double availableWidth) {
  const double w = availableWidth;
  if (w <= 0 || w < kSidePanelMinMainWidth) return ratio;
  const double mMain = kSidePanelMinMainWidth / w;
  const double mSide = kSidePanelMinWidth / w;
  double main = 1 - ratio + delta / w;
  double side = ratio - delta / w;
  if (main < mMain) {
    side -= mMain - main;
    main = mMain;
  }
  if (side < mSide) {
    main -= mSide - side;
    side = mSide;
  }
  main = std::clamp(main, mMain, 1.0);
  side = std::clamp(side, mSide, 1.0);
  // When both minimums cannot fit, the division shares the width in their proportion: at 400 the
  // side pane gets 250/550, about 0.45.
  return main + side > 0 ? side / (main + side) : ratio;
}

SheetSizes dealTicketSheetSizes() { return {0.75, 0.3, 0.95, {0.5, 0.75, 0.95}}; }
SheetSizes strategyReportSheetSizes() { return {0.7, 0.25, 0.92, {0.45, 0.88}}; }
SheetSizes aiAssistantSheetSizes() { return {0.7, 0.25, 0.92, {0.45, 0.88}}; }
SheetSizes strategyBuilderSheetSizes() { return {0.72, 0.25, 0.92, {0.45, 0.88}}; }

SheetTarget toggleMaximizeSheetAction(bool isMaximized, const std::vector<double>& snapSizes, double maxSize) {
  // Back to the first snap size, not to the opening size.
  if (isMaximized) return {snapSizes.empty() ? maxSize : snapSizes.front(), false};
  return {maxSize, true};
}

SheetTarget minimizeSheetAction(double minSize) { return {minSize, false}; }

}  // namespace zedevid
