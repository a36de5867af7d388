/*
 * Computes the canvas board's pan and zoom as new transforms, leaving the one passed in unchanged.
 * The step zooms start from a published scale that may differ slightly from the real one, while
 * the zoom at a point starts from the real scale. Confinement is a separate step on a finished
 * transform, so zooming alone does not keep the content in view.
 */
#include "app/features/strategy_editor/domain/canvas_board_geometry.h"

#include <algorithm>
#include <cmath>

namespace zedevid {

namespace {
using M = CanvasBoardMetrics;

CanvasTransform zoomTo(const CanvasTransform& current, double publishedScale, double target) {
  // The target is worked out from the published scale, so its ratio is applied to the real one:
  // published 1.0, real 1.005 and target 1.2 give 1.206.
  CanvasTransform next = current;
  // Right-multiplying by a scale keeps the translation: the origin does not move on screen.
  if (publishedScale > 0) next.scale = current.scale * (target / publishedScale);
  else next.scale = target;
  return next;
}

double confineAxis(double offset, double view, double content) {
  // With view 800 and content 2600, offsets run from -2500 to 700. A view or content below 100
  // lowers `keep` to that size.
  const double keep = std::min(M::keptInView, std::min(view, content));
  // The content spans [offset, offset + content]; it must overlap [0, view] by `keep`.
  const double lowest = keep - content;
  const double highest = view - keep;
  if (lowest > highest) return offset;
  return std::clamp(offset, lowest, highest);
}
}  // namespace

CanvasTransform canvasFitAll(double boardWidth) {
  if (boardWidth <= 0) return {0.85, 0, 0};
  // Width 1000 gives 952 / 1396, about 0.68, and a left offset of 24.
  const double s = std::clamp((boardWidth - M::fitMargin) / M::columnsWidth, M::minFitScale, M::maxFitScale);
  return {s, (boardWidth - M::columnsWidth * s) / 2, M::fitTop};
}

CanvasTransform canvasResetZoom(double boardWidth) {
  if (boardWidth <= 0) return {};
  return {1.0, boardWidth > M::columnsWidth ? (boardWidth - M::columnsWidth) / 2 : 0.0, M::resetTop};
}

CanvasTransform canvasZoomIn(const CanvasTransform& current, double publishedScale) {
  return zoomTo(current, publishedScale, std::clamp(publishedScale * M::zoomStep, M::minScale, M::maxScale));
}

CanvasTransform canvasZoomOut(const CanvasTransform& current, double publishedScale) {
  return zoomTo(current, publishedScale, std::clamp(publishedScale / M::zoomStep, M::minScale, M::maxScale));
}

CanvasTransform canvasZoomAt(const CanvasTransform& current, double factor, double x, double y) {
  const double target = std::clamp(current.scale * factor, M::minScale, M::maxScale);
  if (current.scale <= 0) return {target, current.dx, current.dy};
  // Taken from the clamped target, not from `factor`: at a scale limit k is 1 and the translation
  // does not drift.
  const double k = target / current.scale;
  // The content point under (x, y) stays under it.
  return {target, x - (x - current.dx) * k, y - (y - current.dy) * k};
}

double canvasPublishedScale(double published, double actual) {
  return std::abs(actual - published) > 0.01 ? actual : published;
}

std::string canvasZoomLabel(double publishedScale) {
  return std::to_string(static_cast<long long>(std::llround(publishedScale * 100))) + "%";
}

CanvasTransform canvasConfinePan(const CanvasTransform& transform, double viewWidth, double viewHeight,
                                 double contentWidth, double contentHeight) {
  CanvasTransform out = transform;
  // The content is scaled first because offsets are in view pixels.
  out.dx = confineAxis(transform.dx, viewWidth, contentWidth * transform.scale);
  out.dy = confineAxis(transform.dy, viewHeight, contentHeight * transform.scale);
  return out;
}

bool canvasShowsHintChip(int boardWidth) { return boardWidth >= M::hintChipFromWidth; }

SwitchRowLayout switchRowLayoutFor(int width) {
  if (width >= 160) return SwitchRowLayout::tile;
  if (width >= 80) return SwitchRowLayout::compact;
  return SwitchRowLayout::bare;
}

bool compositeRowShowsStatusIcon(int width) { return width > 100; }

}  // namespace zedevid
