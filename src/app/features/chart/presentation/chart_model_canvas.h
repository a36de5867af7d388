#pragma once

// A finished chart on screen, without a controller behind it: it paints the chart it is given
// (through the same painter as the market chart) and turns the pointer into viewing operations only:
// a drag pans, the wheel zooms around the pointer, a drag on a divider resizes the panels, and the
// crosshair follows the pointer. The chart is shared; the canvas keeps it while it lives and
// detaches nothing.

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <memory>

#include "app/features/chart/domain/chart_model.h"

namespace zedevid {

class ChartModelCanvas : public QWidget {
 public:
  explicit ChartModelCanvas(std::shared_ptr<chart::Chart> chart, QWidget* parent = nullptr);
  const chart::Chart& chart() const { return *chart_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::shared_ptr<chart::Chart> chart_;
  enum class Drag { none, pan, divider };
  Drag drag_ = Drag::none;
  std::size_t dividerIndex_ = 0;
  QPointF lastAt_;
  QImage frame_;
};

}  // namespace zedevid
