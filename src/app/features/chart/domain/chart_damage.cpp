/*
 * Compares a snapshot of the last paint with the live chart and turns the differences into
 * rectangles to redraw. `paintedChartOf` takes the snapshot, and `areasToRepaint` later tests it
 * against the chart, giving up with nullopt at the first difference that strips cannot cover. Only
 * then does it collect strips for rewritten rows, value axes and moved overlay lines. Both sides
 * build their graph and tag looks with the same helpers, so a field added to one of those looks is
 * captured and compared together.
 */
#include "app/features/chart/domain/chart_damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zedevid::chart {

namespace {

PaintedChart::GraphLook lookOf(const Graph& g) {
  PaintedChart::GraphLook look;
  look.id = g.id;
  look.kind = g.kind;
  look.seriesKeys = g.seriesKeys;
  look.layer = g.layer;
  look.visible = g.visible;
  look.stroke = g.stroke;
  look.fill = g.fill;
  look.fillBelow = g.fillBelow;
  look.gradient = g.gradient;
  look.barWidthFraction = g.barWidthFraction;
  look.baseValue = g.baseValue;
  const bool given[] = {bool(g.candleStyle), bool(g.barColor),  bool(g.lineStyle),
                        bool(g.backgroundColor), bool(g.areaColor), bool(g.shapeAt)};
  // Only whether each callback is set is recorded, one bit by position: a graph with `candleStyle`
  // and `lineStyle` gives bits 0 and 2, so 5.
  for (std::size_t i = 0; i < std::size(given); ++i) look.callbacks |= given[i] ? 1u << i : 0u;
  look.shapes = g.shapes;
  look.segments = g.segments;
  look.boxes = g.boxes;
  look.hlines = g.hlines;
  return look;
}

// Unlike `==`, a NaN equals an identical NaN here; 0.0 and -0.0 differ, which costs at most an
// extra repaint.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

PaintedChart::TagLook tagOf(const std::shared_ptr<ValueAxisMarker>& marker) {
  // A null marker still yields a default look, so the tags keep their positions.
  if (!marker) return {};
  return {marker->id, marker->value, marker->background, marker->textArgb, marker->fontSize, marker->bold, marker->text};
}

std::vector<PaintedChart::TagLook> tagsOf(const Panel& p) {
  std::vector<PaintedChart::TagLook> out;
  out.reserve(p.axisMarkers.size() + 1);
  for (const auto& marker : p.axisMarkers) out.push_back(tagOf(marker));
  // Added even when null, so the size is always the axis markers plus one and the last slot is the
  // overlay's.
  out.push_back(tagOf(p.overlayAxisMarker));
  return out;
}

bool sameTags(const std::vector<PaintedChart::TagLook>& a, const std::vector<PaintedChart::TagLook>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Bit for bit, so that a tag without a value stays equal to itself.
    if (!sameBits(a[i].value, b[i].value)) return false;
    PaintedChart::TagLook x = a[i], y = b[i];
    // The defaulted `==` of the look would compare the values as doubles and fail on NaN; they
    // were matched above, so both copies get 0.
    x.value = y.value = 0;
    if (!(x == y)) return false;
  }
  return true;
}

// Everything of a panel but its overlay lines' values.
bool sameFrame(const PaintedChart::PanelLook& a, const Panel& b) {
  // The size checks come first because the loops below, and the overlay loop of `areasToRepaint`,
  // index both sides with one counter.
  if (a.id != b.id || !(a.area == b.area) || !(a.graphArea == b.graphArea) || a.values != b.valueViewport.range() ||
      a.precision != b.valueViewport.precision() || a.valueAxisWidth != b.valueAxisWidth || a.timeAxis != b.timeAxis ||
      a.valueSuffix != b.valueSuffix || a.graphs.size() != b.graphs.size() || a.lines.size() != b.overlayMarkers.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.graphs.size(); ++i) {
    if (!(a.graphs[i] == lookOf(b.graphs[i]))) return false;
  }
  for (std::size_t i = 0; i < a.lines.size(); ++i) {
    const auto& line = b.overlayMarkers[i];
    // A null overlay line counts as a difference. Once every panel has passed, `areasToRepaint`
    // can therefore dereference its overlay markers without a check.
    if (!line || a.lines[i].id != line->id || !(a.lines[i].stroke == line->stroke)) return false;
  }
  return true;
}

// The band an overlay line at `value` covers (drawn at the rounded row, half a pixel in).
std::optional<Rect> lineBand(const Panel& p, double value, double width) {
  if (!std::isfinite(value) || !p.valueViewport.range()) return std::nullopt;
  const double y = std::round(valueToY(value, *p.valueViewport.range(), p.graphArea.top, p.graphArea.height)) + 0.5;
  // Two pixels of margin on each side: a line of width 1 drawn at 100.5 has a half of 2.5 and
  // covers 98 to 103.
  const double half = std::max(width, 1.0) / 2 + 2;
  const double top = std::max(y - half, p.graphArea.top);
  const double bottom = std::min(y + half, p.graphArea.bottom());
  // A value outside the panel's range clips to nothing and needs no band.
  if (bottom <= top) return std::nullopt;
  return Rect{p.graphArea.left, top, p.graphArea.width, bottom - top};
}

}  // namespace

PaintedChart paintedChartOf(const Chart& chart) {
  PaintedChart out;
  // Kept as an address to compare with, never read through, so the snapshot does not need the
  // source to outlive it.
  out.data = &chart.data();
  out.dataRevision = chart.data().revision();
  out.rowCount = chart.data().rowCount();
  out.firstPoint = chart.data().firstPointIndex();
  out.area = chart.area();
  out.points = chart.pointViewport().range();
  out.theme = chart.theme();
  out.timeLabels = bool(chart.timeLabelFormatter());
  out.annotations = chart.annotations();
  out.selected = chart.selectedAnnotation();
  out.crosshair = chart.crosshair;
  for (const Panel& p : chart.panels()) {
    PaintedChart::PanelLook look;
    look.id = p.id;
    look.area = p.area;
    look.graphArea = p.graphArea;
    look.values = p.valueViewport.range();
    look.precision = p.valueViewport.precision();
    look.valueAxisWidth = p.valueAxisWidth;
    look.timeAxis = p.timeAxis;
    look.valueSuffix = p.valueSuffix;
    for (const Graph& g : p.graphs) look.graphs.push_back(lookOf(g));
    for (const auto& line : p.overlayMarkers) {
      // A null line takes a default entry to keep `lines` index for index with `overlayMarkers`.
      look.lines.push_back(line ? PaintedChart::LineLook{line->id, line->value, line->stroke} : PaintedChart::LineLook{});
    }
    look.tags = tagsOf(p);
    out.panels.push_back(std::move(look));
  }
  return out;
}

std::optional<std::vector<Rect>> areasToRepaint(const PaintedChart& before, const Chart& chart) {
  const ChartDataSource& data = chart.data();
  // The data revision is left out of this test, since a changed revision is the case the strips
  // below handle. An empty panel list also ends here, which lets `front()` be called further down.
  if (before.data != &data || before.rowCount != data.rowCount() || before.firstPoint != data.firstPointIndex() ||
      !(before.area == chart.area()) || before.points != chart.pointViewport().range() || !(before.theme == chart.theme()) ||
      before.timeLabels != bool(chart.timeLabelFormatter()) || before.annotations != chart.annotations() ||
      before.selected != chart.selectedAnnotation() || before.crosshair != chart.crosshair ||
      before.panels.size() != chart.panels().size() || chart.panels().empty()) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < before.panels.size(); ++i) {
    if (!sameFrame(before.panels[i], chart.panels()[i])) return std::nullopt;
  }
  const auto rows = data.rowsRewrittenSince(before.dataRevision);
  // Without a known span of rewritten rows, no set of columns can be trusted to hold every change.
  if (!rows) return std::nullopt;
  std::vector<Rect> out;
  const Rect& area = chart.area();
  const auto& range = chart.pointViewport().range();
  // Columns are measured on the first panel's plot, while the strip runs the full height of the
  // chart and so crosses every panel.
  const Rect& graph = chart.panels().front().graphArea;
  if (!rows->empty() && range && graph.width > 0) {
    // The rows as the painter walks them (one more on each side of the view).
    const auto lastRow = static_cast<std::int64_t>(data.rowCount()) - 1;
    // A view from 10.4 to 20.6 walks rows 9 to 22, clamped to the rows that exist. Rewritten rows
    // wholly outside that span add no strip.
    const std::int64_t fromRow = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(range->start)) - 1);
    const std::int64_t toRow = std::min<std::int64_t>(lastRow, static_cast<std::int64_t>(std::ceil(range->end)) + 1);
    const auto from = static_cast<std::int64_t>(rows->from), to = static_cast<std::int64_t>(rows->to);
    if (to >= fromRow && from <= toRow) {
      // A row's pixels reach its neighbours' centres (lines and areas join them), plus half a bar,
      // the widest stroke and, with marks on the chart, a mark's label.
      double reach = std::max(1.0, barWidth(*range, graph.width)) + 3;
      double stroke = 1;
      bool marks = false;
      for (const Panel& p : chart.panels()) {
        for (const Graph& g : p.graphs) {
          // Hidden graphs count towards the widest stroke too, which can only widen the strip.
          stroke = std::max(stroke, g.stroke.width);
          marks = marks || (g.visible && g.kind == GraphKind::shapes);
        }
      }
      reach += stroke;
      // With a bar width of 8 and a widest stroke of 2 the reach is 8 + 3 + 2 = 13 pixels; a
      // visible shapes graph raises it to at least 160.
      if (marks) reach = std::max(reach, 160.0);
      // `to` is inclusive: if only row 50 was rewritten, the strip runs from point 49 to point 51,
      // widened by the reach on both sides.
      const double left = pointToX(static_cast<double>(from - 1), *range, graph.left, graph.width) - reach;
      const double right = pointToX(static_cast<double>(to + 1), *range, graph.left, graph.width) + reach;
      const double x0 = std::max(left, area.left), x1 = std::min(right, area.right());
      if (x1 > x0) out.push_back(Rect{x0, area.top, x1 - x0, area.height});
    }
  }
  // The value axes, when a tag moved or says something else.
  bool tagsMoved = false;
  for (std::size_t i = 0; i < before.panels.size() && !tagsMoved; ++i) tagsMoved = !sameTags(before.panels[i].tags, tagsOf(chart.panels()[i]));
  double axisLeft = area.right();
  // The leftmost right edge among the plots, so that one strip covers the axis of every panel even
  // if their widths differ.
  for (const Panel& p : chart.panels()) axisLeft = std::min(axisLeft, p.graphArea.right());
  if (tagsMoved && axisLeft < area.right()) out.push_back(Rect{axisLeft, area.top, area.right() - axisLeft, area.height});
  for (std::size_t i = 0; i < before.panels.size(); ++i) {
    const Panel& p = chart.panels()[i];
    for (std::size_t j = 0; j < p.overlayMarkers.size(); ++j) {
      const auto& was = before.panels[i].lines[j];
      const auto& line = *p.overlayMarkers[j];
      if (sameBits(was.value, line.value)) continue;
      // The old band erases the line and the new one draws it. The current range and stroke width
      // serve for both, because `sameFrame` has already found them unchanged.
      for (const double value : {was.value, line.value}) {
        if (const auto band = lineBand(p, value, line.stroke.width)) out.push_back(*band);
      }
    }
  }
  // The rectangles may overlap, for instance where a line's band crosses a rewritten column.
  return out;
}

}  // namespace zedevid::chart
