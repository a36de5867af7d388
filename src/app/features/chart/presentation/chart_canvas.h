#pragma once

// The financial chart on screen: paints the controller's current chart through QPainter (pens
// cached per colour, width and dash; only the rows in view), and turns the pointer into chart
// operations: a drag pans, the wheel zooms around the pointer, a drag on a divider resizes the
// panels (reported once per drag), and with a drawing tool set, two clicks draw; a drawing is
// selected and dragged by its outline, Delete removes it, Ctrl+Z and Ctrl+Shift+Z undo and redo.
// It shows "No data" for a market without history and "No live data" for one without a feed.
// Owns nothing of the chart: the controller does, and the canvas follows its published charts.

#include <QImage>
#include <QRegion>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/screen.h"
#include "app/features/chart/application/chart_controller.h"
#include "app/features/chart/domain/chart_damage.h"
#include "app/features/chart/domain/chart_renderer.h"

class QBrush;
class QPainter;

namespace zedevid {

// The renderer over one QPainter, for one paint.
class QPainterChartRenderer final : public chart::ChartRenderer {
 public:
  explicit QPainterChartRenderer(QPainter& painter);
  ~QPainterChartRenderer() override;
  void fillRect(const chart::Rect& rect, std::uint32_t argb) override;
  void fillRects(std::span<const chart::Rect> rects, std::uint32_t argb) override;
  void strokeRect(const chart::Rect& rect, const chart::StrokeStyle& stroke) override;
  void line(chart::Point2 a, chart::Point2 b, const chart::StrokeStyle& stroke) override;
  void polyline(std::span<const chart::Point2> points, const chart::StrokeStyle& stroke) override;
  void fillPolygon(std::span<const chart::Point2> points, std::uint32_t argb) override;
  void fillPolygonGradient(std::span<const chart::Point2> points, std::uint32_t topArgb, std::uint32_t bottomArgb,
                           double top, double bottom) override;
  void text(chart::Point2 topLeft, std::string_view text, const chart::TextStyle& style) override;
  void setClip(std::optional<chart::Rect> clip) override;

 private:
  struct Cache;
  // Stores the columns fillRects kept back; before anything else paints, and at the end.
  void storeColumns();
  void usePen(const chart::StrokeStyle& stroke);
  const QBrush& brush(std::uint32_t argb);
  QPainter& painter_;
  std::unique_ptr<Cache> cache_;
};

// Text extents from the application font.
class QtTextMeasurer final : public chart::TextMeasurer {
 public:
  QtTextMeasurer();
  ~QtTextMeasurer() override;
  double width(std::string_view text, const chart::TextStyle& style) const override;
  double height(const chart::TextStyle& style) const override;

 private:
  struct Cache;
  std::unique_ptr<Cache> cache_;
};

class ChartCanvas : public Screen {
 public:
  enum class Tool { none, trendLine, horizontalLine, rectangle, fibonacciRetracement, measure, regressionChannel };

  // `keepAlive` holds the controller's entry for as long as the canvas is shown.
  ChartCanvas(std::shared_ptr<ChartController> controller, QWidget* parent = nullptr, Subscription keepAlive = {});
  ~ChartCanvas() override;

  ChartController& controller() { return *controller_; }
  // The drawing tool the next clicks use; toolbars set it.
  void setTool(Tool tool) { tool_ = tool; }
  Tool tool() const { return tool_; }
  // Hears the tool end by itself (a drawing finished, Esc), so that whoever keeps it can follow.
  void setOnToolEnded(std::function<void()> ended) { toolEnded_ = std::move(ended); }
  void setLanguage(Language language);
  void applyContext(const ScreenContext& context) override { setLanguage(context.language); }
  // Paints the chart into an image of this size (for benchmarks and screenshots).
  static chart::PaintResult paintInto(QPainter& painter, const chart::Chart& chart);
  // The part of the canvas its last paint drew again (the rest was kept from the paint before).
  const QRegion& lastRepainted() const { return repainted_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void followChart();
  // Everything is painted again at the next paint.
  void invalidate();
  void chartRepainted(bool whole);
  // The parts of the frame the next paint must draw again; absent for all of it.
  std::optional<QRegion> staleAreas();
  void paintFrame(QPainter& painter);
  void paintFrameArea(const QRect& area);
  void layoutChart();
  std::optional<chart::AnchorPoint> anchorAt(double x, double y, std::string* panelId) const;
  void endTool();

  std::shared_ptr<ChartController> controller_;
  std::function<void()> toolEnded_;
  Subscription keepAlive_;
  Subscription chartChanged_;
  Subscription repaints_;
  Language language_ = Language::en;
  Tool tool_ = Tool::none;
  enum class Drag { none, pan, divider, annotation, drawing };
  Drag drag_ = Drag::none;
  QPointF pressAt_;
  QPointF lastAt_;
  std::size_t dividerIndex_ = 0;
  std::optional<std::size_t> draggedAnnotation_;
  std::optional<chart::AnchorPoint> dragStartAnchor_;
  std::vector<chart::AnchorPoint> dragOriginalAnchors_;
  std::optional<chart::Annotation> pendingDrawing_;
  QImage frame_;
  // What the frame shows, so that a live candle paints again only the pixels it changes.
  struct Shown {
    const chart::Chart* chart = nullptr;
    chart::PaintedChart look;
    Language language = Language::en;
    ChartController::DataState dataState = ChartController::DataState::ready;
    bool empty = true;
    bool live = false;
  };
  std::optional<Shown> shown_;
  bool whole_ = true;
  QRegion repainted_;
};

// A tool's name as the workspace keeps it ("trendLine", "measure", ...); none for no tool.
std::optional<std::string> drawingToolName(ChartCanvas::Tool tool);
// No tool for none or a name it does not know.
ChartCanvas::Tool drawingToolFromName(const std::optional<std::string>& name);

// The chart of one key as the window's composition root builds it: the canvas over the entry's
// controller, keeping the entry alive while shown.
ChartCanvas* createChartCanvas(ProviderContainer& container, const ChartParams& params, QWidget* parent = nullptr);

}  // namespace zedevid
