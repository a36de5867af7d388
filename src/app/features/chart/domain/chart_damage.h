#pragma once

// Which pixels of a chart a repaint must redo. A canvas keeps what its last paint showed; when the
// engine says only rows' values and the markers moved (a live candle, the countdown), the pixels
// that may differ are the columns of the rows rewritten since (with their neighbours, whose lines
// and areas join them), the value axes (their tags and labels), and the rows of the overlay lines
// that moved. Anything else that moved (the layout, a viewport, a value range, the graphs, the
// drawings, the crosshair, rows added or replaced) asks for the whole chart.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/features/chart/domain/chart_model.h"

namespace zedevid::chart {

// What one paint of a chart showed, as far as the pixels depend on more than rows' values.
struct PaintedChart {
  struct GraphLook {
    std::string id;
    GraphKind kind = GraphKind::line;
    std::vector<std::string> seriesKeys;
    int layer = 0;
    bool visible = true;
    StrokeStyle stroke;
    std::uint32_t fill = 0;
    std::uint32_t fillBelow = 0;
    bool gradient = false;
    double barWidthFraction = 0;
    double baseValue = 0;
    unsigned callbacks = 0;  // which per-bar looks are given, one bit each
    std::vector<ShapeAt> shapes;
    std::vector<SegmentAt> segments;
    std::vector<BoxAt> boxes;
    std::vector<HLineConfig> hlines;
    bool operator==(const GraphLook&) const = default;
  };
  struct LineLook {
    std::string id;
    double value = kNaN;
    StrokeStyle stroke;
  };
  struct TagLook {
    std::string id;
    double value = kNaN;
    std::uint32_t background = 0;
    std::uint32_t textArgb = 0;
    double fontSize = 0;
    bool bold = false;
    std::optional<std::string> text;
    bool operator==(const TagLook&) const = default;
  };
  struct PanelLook {
    std::string id;
    Rect area;
    Rect graphArea;
    std::optional<ValueRange> values;
    int precision = 0;
    double valueAxisWidth = 0;
    bool timeAxis = false;
    std::string valueSuffix;
    std::vector<GraphLook> graphs;
    std::vector<LineLook> lines;  // compared apart: a moved line repaints its rows only
    std::vector<TagLook> tags;    // the axis markers, the overlay one last
  };
  const ChartDataSource* data = nullptr;
  std::uint64_t dataRevision = 0;
  std::size_t rowCount = 0;
  std::int64_t firstPoint = 0;
  Rect area;
  std::optional<PointRange> points;
  ChartTheme theme;
  bool timeLabels = false;
  AnnotationList annotations;
  std::optional<std::string> selected;
  std::optional<std::pair<double, double>> crosshair;
  std::vector<PanelLook> panels;
};

// The look of `chart` as a paint now would show it.
PaintedChart paintedChartOf(const Chart& chart);

// The areas, in the chart's pixels, whose pixels may differ between the paint `before` describes
// and a paint of `chart` now (none when nothing moved); absent when the whole chart must be
// painted again.
std::optional<std::vector<Rect>> areasToRepaint(const PaintedChart& before, const Chart& chart);

}  // namespace zedevid::chart
