/*
 * Shows a chart model in a widget and turns mouse input into panning, zooming, divider dragging
 * and a crosshair. Handlers change the shared chart and request a repaint; paintEvent then draws
 * the model's current state. Changes to the visible range are followed by autoScale, so the scales
 * fit what is in view. The chart pointer is used unchecked and must not be null.
 */
#include "app/features/chart/presentation/chart_model_canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "app/features/chart/domain/chart_geometry.h"
#include "app/features/chart/presentation/chart_canvas.h"

namespace zedevid {

ChartModelCanvas::ChartModelCanvas(std::shared_ptr<chart::Chart> chart, QWidget* parent)
    : QWidget(parent), chart_(std::move(chart)) {
  setObjectName(QStringLiteral("chartModelCanvas"));
  setMouseTracking(true);
  setMinimumSize(320, 240);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChartModelCanvas::resizeEvent(QResizeEvent*) {
  // The layout comes first, because the range below is fitted to the new width.
  chart_->layout(chart::Rect{0, 0, static_cast<double>(width()), static_cast<double>(height())});
  // The range the chart came with, kept within what the new width allows.
  if (const auto& range = chart_->pointViewport().range()) chart_->pointViewport().setRange(*range, false);
  chart_->autoScale();
}

void ChartModelCanvas::paintEvent(QPaintEvent*) {
  // Painted into a kept frame first: the renderer writes its rect batches straight into an image.
  const qreal dpr = devicePixelRatioF();
  // Rounded up so a fractional scale loses no edge: 333 wide at 1.5 is 499.5, so 500 pixels.
  const QSize pixels(static_cast<int>(std::ceil(width() * dpr)), static_cast<int>(std::ceil(height() * dpr)));
  // The frame is reused and not cleared, so paintInto has to cover all of it.
  if (frame_.size() != pixels) frame_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  frame_.setDevicePixelRatio(dpr);
  if (!chart_->isLaidOut()) chart_->layout(chart::Rect{0, 0, static_cast<double>(width()), static_cast<double>(height())});
  chart_->autoScale();
  {
    QPainter painter(&frame_);
    ChartCanvas::paintInto(painter, *chart_);
  }
  QPainter painter(this);
  painter.drawImage(QPointF(0, 0), frame_);
}

void ChartModelCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  lastAt_ = event->position();
  // A press on a divider resizes panels; anywhere else it pans.
  if (const auto divider = chart_->dividerAt(lastAt_.y())) {
    drag_ = Drag::divider;
    dividerIndex_ = *divider;
  } else {
    drag_ = Drag::pan;
  }
}

void ChartModelCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  chart_->crosshair = std::make_pair(at.x(), at.y());
  auto& viewport = chart_->pointViewport();
  if (drag_ == Drag::pan && viewport.range()) {
    // Moves by the distance since the last event, not since the press, which is why lastAt_ is
    // updated on every move.
    viewport.setRange(chart::panByPixels(*viewport.range(), at.x() - lastAt_.x(), viewport.graphWidth()));
    chart_->autoScale();
  } else if (drag_ == Drag::divider) {
    chart_->dragDivider(dividerIndex_, at.y() - lastAt_.y());
  }
  lastAt_ = at;
  update();
}

void ChartModelCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (drag_ == Drag::divider) chart_->finishDividerDrag();
  drag_ = Drag::none;
}

void ChartModelCanvas::wheelEvent(QWheelEvent* event) {
  auto& viewport = chart_->pointViewport();
  // One notch is 120 units, giving a factor of 0.9; half a notch gives about 0.95.
  const double steps = event->angleDelta().y() / 120.0;
  if (!viewport.range() || chart_->panels().empty() || steps == 0) return;
  const auto& g = chart_->panels().front().graphArea;
  const double anchor = chart::xToPoint(event->position().x(), *viewport.range(), g.left, g.width);
  viewport.setRange(chart::zoomAround(*viewport.range(), anchor, std::pow(0.9, steps)));
  chart_->autoScale();
  update();
  event->accept();
}

void ChartModelCanvas::leaveEvent(QEvent*) {
  // Otherwise the last crosshair would stay painted after the pointer has left.
  chart_->crosshair.reset();
  update();
}

}  // namespace zedevid
