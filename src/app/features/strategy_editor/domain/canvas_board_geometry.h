#pragma once

// The canvas board's pan and zoom as plain numbers: the view shows a content point p at
// scale·p + (dx, dy). Fit, reset and the zoom steps build new transforms; panning is confined so
// that some of the content always stays in view. Also the width classes of the editor's small
// rows (switch row, composite row, hint chip).

#include <string>

namespace zedevid {

struct CanvasTransform {
  double scale = 1.0;
  double dx = 0.0;
  double dy = 0.0;
  bool operator==(const CanvasTransform&) const = default;
};

struct CanvasBoardMetrics {
  static constexpr double columnWidth = 380;
  static constexpr double columnGap = 28;
  static constexpr double insetX = 100;
  static constexpr double insetY = 60;
  // The three columns with their side insets.
  static constexpr double columnsWidth = insetX + 3 * columnWidth + 2 * columnGap + insetX;
  static constexpr double minContentWidth = 2600;
  static constexpr double minContentHeight = 2000;
  static constexpr double minColumnHeight = 520;
  static constexpr double dotSpacing = 32;
  static constexpr double dotRadius = 1.2;
  static constexpr double zoomStep = 1.2;
  static constexpr double minScale = 0.3;
  static constexpr double maxScale = 4.0;
  static constexpr double fitMargin = 48;
  static constexpr double fitTop = 24;
  static constexpr double minFitScale = 0.35;
  static constexpr double maxFitScale = 1.2;
  static constexpr double resetTop = 30;
  static constexpr int hintChipFromWidth = 650;
  // What a pan must leave of the content on screen, in view pixels.
  static constexpr double keptInView = 100;
};

// The three columns centred, their top 24 below the board's; 0.85 without translation when the
// board has no width yet.
CanvasTransform canvasFitAll(double boardWidth);
// Scale 1, the columns centred when they fit, else at the left edge; 30 from the top.
CanvasTransform canvasResetZoom(double boardWidth);
// One step from the published scale, kept in 0.3–4.0; the content's origin stays where it is.
CanvasTransform canvasZoomIn(const CanvasTransform& current, double publishedScale);
CanvasTransform canvasZoomOut(const CanvasTransform& current, double publishedScale);
// The wheel's zoom by `factor` around the view point (x, y), kept in 0.3–4.0.
CanvasTransform canvasZoomAt(const CanvasTransform& current, double factor, double x, double y);
// The published scale after a change to `actual`: it moves only past 0.01.
double canvasPublishedScale(double published, double actual);
// "173%" for 1.728.
std::string canvasZoomLabel(double publishedScale);
// Moves the translation so that at least 100 px of the content (its scaled size) stays within the
// view, on each axis.
CanvasTransform canvasConfinePan(const CanvasTransform& transform, double viewWidth, double viewHeight,
                                 double contentWidth, double contentHeight);
bool canvasShowsHintChip(int boardWidth);

// The switch row by its width: the standard tile from 160, a compact row from 80, else the bare
// switch with the title as its tooltip.
enum class SwitchRowLayout { tile, compact, bare };
SwitchRowLayout switchRowLayoutFor(int width);
// A composite row shows its status icon only when wider than 100.
bool compositeRowShowsStatusIcon(int width);

}  // namespace zedevid
