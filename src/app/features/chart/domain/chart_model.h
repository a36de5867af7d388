#pragma once

// The chart object the chart engine assembles and a canvas paints: panels stacked by height
// weight, one point viewport shared by all of them (the visible row range), a value viewport per
// panel that rescales itself by its strategy, one packed row store, graphs whose look may change
// per bar through callbacks, value-axis and overlay markers, and the drawings. It knows no toolkit:
// a canvas lays it out, paints it through `ChartRenderer` and feeds the pointer into it.
//
// Ownership: a chart owns its panels and viewports and shares the data source and the drawing list
// with its controller (a reassembly hands the same drawings to the next chart). Markers are shared
// objects too, so the controller moves a marker once for every chart that shows it.
// One thread: the window's loop.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/features/chart/domain/chart_geometry.h"
#include "domain/core/broadcast.h"
#include "domain/core/date_time.h"

namespace zedevid::chart {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// ---- Data ----

struct SeriesProperty {
  std::string key;
  std::string label;
  int precision = 2;
};

// One row as the engine builds it: the bar's open time (ms since the epoch) and one value per series.
struct DataRow {
  std::int64_t pointValue = 0;
  std::vector<double> values;
};

// Rows of fixed width in one packed array. Rows are numbered 0 .. rowCount - 1 (oldest first); the
// point index of row r is firstPointIndex + r, and grows when a full store drops its oldest rows.
class ChartDataSource {
 public:
  ChartDataSource(std::vector<SeriesProperty> series, std::optional<std::size_t> capacity = std::nullopt);

  const std::vector<SeriesProperty>& series() const { return series_; }
  std::size_t seriesCount() const { return series_.size(); }
  std::optional<std::size_t> seriesIndex(std::string_view key) const;
  std::size_t rowCount() const { return times_.size() - head_; }
  std::int64_t firstPointIndex() const { return firstPoint_; }
  std::optional<std::size_t> capacity() const { return capacity_; }

  // The one conversion from a point index (what per-bar callbacks, boxes and segments carry) to a
  // row; absent outside the store.
  std::optional<std::size_t> rowOfPoint(std::int64_t point) const {
    const std::int64_t row = point - firstPoint_;
    if (row < 0 || row >= static_cast<std::int64_t>(rowCount())) return std::nullopt;
    return static_cast<std::size_t>(row);
  }
  std::int64_t pointValue(std::size_t row) const { return times_[head_ + row]; }
  double value(std::size_t row, std::size_t series) const { return values_[(head_ + row) * series_.size() + series]; }
  std::span<const double> row(std::size_t row) const {
    return std::span(values_).subspan((head_ + row) * series_.size(), series_.size());
  }
  std::span<const std::int64_t> pointValues() const { return std::span(times_).subspan(head_); }

  void setRows(const std::vector<DataRow>& rows);
  void appendRow(const DataRow& row);
  // Rewrites existing rows in one step; rows outside the store are ignored.
  void updateRows(const std::map<std::size_t, DataRow>& rows);

  // Smallest and largest value of the series over rows from .. to (clamped), NaN ignored;
  // +inf / -inf when nothing is there.
  ValueRange minMax(std::span<const std::size_t> series, std::int64_t fromRow, std::int64_t toRow) const;

  // While suspended, changes are announced once at resume.
  void suspendNotifications() { ++suspended_; }
  void resumeNotifications();
  Broadcast<bool>& onChanged() { return changed_; }

  bool isLoading() const { return loading_; }
  void setLoading(bool loading) { loading_ = loading; }

  // Every change counts one revision. `rowsRewrittenSince` gives the rows that the changes after
  // `revision` rewrote in place (their times kept); absent when rows were added, dropped, replaced
  // all at once or given new times since, or when `revision` is too old to tell.
  struct RowSpan {
    std::size_t from = 1;
    std::size_t to = 0;  // from > to: no row
    bool empty() const { return from > to; }
  };
  std::uint64_t revision() const { return revision_; }
  // A number no other store of this process has, a copy included: with the revision, it names
  // what the rows hold, where an address may be taken again by a later store.
  std::uint64_t identity() const { return identity_.value; }
  std::optional<RowSpan> rowsRewrittenSince(std::uint64_t revision) const;

 private:
  void writeRow(std::size_t slot, const DataRow& row);
  void dropOldest();
  void changed();

  std::vector<SeriesProperty> series_;
  std::optional<std::size_t> capacity_;
  std::vector<std::int64_t> times_;
  std::vector<double> values_;
  std::size_t head_ = 0;  // rows dropped in front and not yet compacted
  std::int64_t firstPoint_ = 0;
  int suspended_ = 0;
  bool pendingChange_ = false;
  bool loading_ = false;
  Broadcast<bool> changed_;
  // The last changes, newest last: a rewrite of rows in place, or (absent) anything else.
  struct Revision {
    std::uint64_t number = 0;
    std::optional<RowSpan> rows;
  };
  void record(std::optional<RowSpan> rows);
  std::uint64_t revision_ = 0;
  std::vector<Revision> revisions_;
  struct Identity {
    Identity() : value(next()) {}
    Identity(const Identity&) : value(next()) {}
    Identity& operator=(const Identity&) {
      value = next();
      return *this;
    }
    static std::uint64_t next();
    std::uint64_t value;
  };
  Identity identity_;
};

// ---- Viewports ----

// The visible row range shared by every panel. The widest bar is 300 pixels, and the range never
// ends beyond `largestEndPoint`.
class PointViewport {
 public:
  static constexpr double kMaxBarWidth = 300;

  const std::optional<PointRange>& range() const { return range_; }
  // The range as `clampRange` allows it for the graph width last laid out.
  void setRange(PointRange range, bool notify = true);
  void clearRange() { range_.reset(); }
  void shiftBy(double bars, bool notify = true);
  double largestEndPoint() const { return largestEndPoint_; }
  void setLargestEndPoint(double end) { largestEndPoint_ = end; }
  double maxBarWidth() const { return maxBarWidth_; }
  void setMaxBarWidth(double width) { maxBarWidth_ = width; }
  void setGraphWidth(double width) { graphWidth_ = width; }
  double graphWidth() const { return graphWidth_; }
  bool autoScale() const { return autoScale_; }
  void setAutoScale(bool on) { autoScale_ = on; }
  Broadcast<PointRange>& onChanged() { return changed_; }

 private:
  std::optional<PointRange> range_;
  double largestEndPoint_ = kUnbounded;
  double maxBarWidth_ = kMaxBarWidth;
  double graphWidth_ = 0;
  bool autoScale_ = true;
  Broadcast<PointRange> changed_;
};

// Decides a panel's value range from the rows in view; absent leaves the range as it was.
class AutoScaleStrategy {
 public:
  virtual ~AutoScaleStrategy() = default;
  virtual std::optional<ValueRange> getScale(const ChartDataSource& data, const PointRange& visible,
                                             double panelHeight) const = 0;
};

// Min and max of some series in view, widened by margins given as fractions of the panel height,
// and by levels that must stay in view (an oscillator's horizontal lines). Levels alone do not make
// a range: without a value in view the answer is absent.
class MarginAutoScale : public AutoScaleStrategy {
 public:
  MarginAutoScale(std::vector<std::string> keys, double marginStart, double marginEnd, std::vector<double> levels = {})
      : keys_(std::move(keys)), levels_(std::move(levels)), marginStart_(marginStart), marginEnd_(marginEnd) {}
  std::optional<ValueRange> getScale(const ChartDataSource& data, const PointRange& visible,
                                     double panelHeight) const override;
  const std::vector<std::string>& keys() const { return keys_; }

 private:
  std::vector<std::string> keys_;
  std::vector<double> levels_;
  double marginStart_;
  double marginEnd_;
};

class ValueViewport {
 public:
  const std::optional<ValueRange>& range() const { return range_; }
  void setRange(ValueRange range) { range_ = range; }
  int precision() const { return precision_; }
  void setPrecision(int precision) { precision_ = precision; }
  bool autoScale() const { return autoScale_; }
  void setAutoScale(bool on) { autoScale_ = on; }
  void setStrategy(std::shared_ptr<const AutoScaleStrategy> strategy) { strategy_ = std::move(strategy); }
  const AutoScaleStrategy* strategy() const { return strategy_.get(); }
  // Rescales by the strategy while auto-scale is on; an empty answer keeps the last range.
  void applyAutoScale(const ChartDataSource& data, const PointRange& visible, double panelHeight);
  // Scales the range by `factor` around its middle (a drag on the value axis) and turns auto-scale off.
  void stretch(double factor);

 private:
  std::optional<ValueRange> range_;
  int precision_ = 2;
  bool autoScale_ = true;
  std::shared_ptr<const AutoScaleStrategy> strategy_;
};

// ---- Looks ----

struct StrokeStyle {
  std::uint32_t argb = 0xFFFFFFFF;
  double width = 1.0;
  std::vector<double> dash;
  bool operator==(const StrokeStyle&) const = default;
};

struct CandleStyle {
  std::uint32_t fill = 0;
  std::uint32_t stroke = 0;
  double strokeWidth = 1.0;
};

// The chart's fixed colours (the component's dark theme).
struct ChartTheme {
  std::uint32_t background = 0xFF131722;
  std::uint32_t grid = 0xFF242833;
  std::uint32_t axisText = 0xFFB2B5BE;
  std::uint32_t divider = 0xFF2A2E39;
  std::uint32_t bullish = 0xFF10B981;
  std::uint32_t bearish = 0xFFEF4444;
  std::uint32_t crosshair = 0xFF94A3B8;
  std::uint32_t annotation = 0xFF2962FF;
  std::uint32_t selection = 0xFFFFFFFF;
  std::uint32_t loading = 0xFFFFB74D;
  bool operator==(const ChartTheme&) const = default;
};

// ---- Graphs ----

enum class GraphKind { grid, candles, line, area, histogram, shapes, segments, boxes, hlines };

enum class ShapeType { arrowUp, arrowDown, triangleUp, triangleDown, circle, diamond, plus, cross, label };
// Where a shape sits: at its value, or a few pixels under the bar's low / over its high (the value
// then carries the low or the high).
enum class ShapePlacement { atValue, belowBar, aboveBar };

struct ShapeAt {
  double point = 0;
  double value = 0;
  ShapeType type = ShapeType::circle;
  std::uint32_t argb = 0xFFFFFFFF;
  std::string text;
  std::uint32_t textArgb = 0xFFFFFFFF;
  double size = 10;
  ShapePlacement placement = ShapePlacement::atValue;
  bool operator==(const ShapeAt&) const = default;
};

struct SegmentAt {
  double point1 = 0, value1 = 0, point2 = 0, value2 = 0;
  StrokeStyle stroke;
  bool operator==(const SegmentAt&) const = default;
};

struct BoxAt {
  double point1 = 0, value1 = 0, point2 = 0, value2 = 0;
  std::uint32_t fill = 0x00000000;
  StrokeStyle border;
  std::string text;
  bool operator==(const BoxAt&) const = default;
};

struct HLineConfig {
  double level = 0;
  StrokeStyle stroke;
  std::string label;
  bool operator==(const HLineConfig&) const = default;
};

// A graph reads its series by key from the data source; callbacks take the bar's point index and
// give its own look, absent for the graph's default.
struct Graph {
  std::string id;
  GraphKind kind = GraphKind::line;
  std::vector<std::string> seriesKeys;  // candles: open, high, low, close; area: upper, lower
  int layer = 1000;
  bool visible = true;
  StrokeStyle stroke;
  std::uint32_t fill = 0;
  std::uint32_t fillBelow = 0;  // area below the base (or the second series)
  bool gradient = false;        // an area fading `fill` out downwards and `fillBelow` in
  double barWidthFraction = 0.8;
  double baseValue = 0;
  std::function<std::optional<CandleStyle>(std::int64_t point)> candleStyle;
  std::function<std::optional<std::uint32_t>(std::int64_t point)> barColor;
  std::function<std::optional<StrokeStyle>(std::int64_t point)> lineStyle;
  // A background run: each bar's colour fills the whole height of its column; neighbouring bars of
  // one colour are painted as one rectangle.
  std::function<std::optional<std::uint32_t>(std::int64_t point)> backgroundColor;
  // An area's colour from this bar to the next, in place of `fill` / `fillBelow` (a fill that takes
  // the colour of its first curve).
  std::function<std::optional<std::uint32_t>(std::int64_t point)> areaColor;
  std::vector<ShapeAt> shapes;
  // Shapes asked per visible bar (the bar's value of the first series key must be a number); the
  // answer's point is ignored.
  std::function<std::optional<ShapeAt>(std::int64_t point)> shapeAt;
  std::vector<SegmentAt> segments;
  std::vector<BoxAt> boxes;
  std::vector<HLineConfig> hlines;
};

// ---- Markers ----

// A label on a panel's value axis (last price, curve values, levels).
struct ValueAxisMarker {
  std::string id;
  double value = kNaN;
  std::uint32_t background = 0xFF2962FF;
  std::uint32_t textArgb = 0xFFFFFFFF;
  double fontSize = 10;
  bool bold = true;
  bool isStatic = false;  // a fixed level rather than a live value
  std::optional<std::string> text;  // else the value at the viewport's precision
};

// A horizontal line across a panel at a value.
struct OverlayLineMarker {
  std::string id;
  double value = kNaN;
  StrokeStyle stroke;
};

// ---- Drawings ----

enum class AnnotationKind { trendLine, horizontalLine, rectangle, fibonacciRetracement, regressionChannel, measure };

struct AnchorPoint {
  AnchorPoint() = default;
  AnchorPoint(double p, double v, std::optional<DateTime> t = std::nullopt) : point(p), value(v), time(std::move(t)) {}
  double point = 0;
  double value = 0;
  // The anchor's bar time, so it lands on the same bar at any resolution and after any history
  // change; absent when no time is known.
  std::optional<DateTime> time;
  bool operator==(const AnchorPoint&) const = default;
};

struct Annotation {
  Annotation() = default;
  Annotation(std::string i, AnnotationKind k, std::string panel, std::vector<AnchorPoint> points,
             StrokeStyle s = StrokeStyle{0xFF2962FF, 2.0, {}})
      : id(std::move(i)), kind(k), panelId(std::move(panel)), anchors(std::move(points)), stroke(std::move(s)) {}
  std::string id;
  AnnotationKind kind = AnnotationKind::trendLine;
  std::string panelId = "panel_main";
  std::vector<AnchorPoint> anchors;
  StrokeStyle stroke{0xFF2962FF, 2.0, {}};
  double deviations = 2;           // regression channel
  std::uint32_t fill = 0;          // regression channel
  bool extendLeft = false;         // trend line, regression channel
  bool extendRight = false;
  bool operator==(const Annotation&) const = default;
};

using AnnotationList = std::vector<Annotation>;

// How many anchor points a drawing of each kind takes.
int anchorCount(AnnotationKind kind);

// ---- Panels and the chart ----

struct Panel {
  std::string id;
  double weight = 1.0;
  ValueViewport valueViewport;
  std::vector<Graph> graphs;
  std::vector<std::shared_ptr<ValueAxisMarker>> axisMarkers;
  std::shared_ptr<ValueAxisMarker> overlayAxisMarker;  // drawn above the others (last price)
  std::vector<std::shared_ptr<OverlayLineMarker>> overlayMarkers;
  bool timeAxis = false;
  double valueAxisWidth = 68;
  std::string valueSuffix;
  // Laid out by the chart:
  Rect area;       // graphs and value axis, without the time axis
  Rect graphArea;  // area minus the value axis
};

// Time-axis labels; given by the engine (local time, the language's month names).
using TimeLabelFormatter = std::function<std::string(std::int64_t pointValueMs, bool crosshair)>;

class Chart {
 public:
  static constexpr double kTimeAxisHeight = 30;
  static constexpr double kDividerHeight = 4;

  Chart(std::shared_ptr<ChartDataSource> data, std::shared_ptr<AnnotationList> annotations);

  std::vector<Panel>& panels() { return panels_; }
  const std::vector<Panel>& panels() const { return panels_; }
  Panel* panel(std::string_view id);
  const Panel* panel(std::string_view id) const;
  PointViewport& pointViewport() { return pointViewport_; }
  const PointViewport& pointViewport() const { return pointViewport_; }
  ChartDataSource& data() { return *data_; }
  const ChartDataSource& data() const { return *data_; }
  const std::shared_ptr<ChartDataSource>& dataPtr() const { return data_; }
  AnnotationList& annotations() { return *annotations_; }
  const AnnotationList& annotations() const { return *annotations_; }
  ChartTheme& theme() { return theme_; }
  const ChartTheme& theme() const { return theme_; }

  const Rect& area() const { return area_; }
  // Places the panels by weight in `area`, the time axis under the panel that carries it.
  void layout(const Rect& area);
  bool isLaidOut() const { return laidOut_; }
  // Rescales every panel whose auto-scale is on to the rows in view.
  void autoScale();
  // Resets every panel to auto-scale and rescales.
  void resetAutoScale();

  // The index of the divider above panel i (i >= 1) under y, if any.
  std::optional<std::size_t> dividerAt(double y) const;
  // Moves the divider above panel `index` by `dy` pixels, keeping both panels at least 20 pixels.
  void dragDivider(std::size_t index, double dy);
  // Told once per finished divider drag, with the weights of all panels.
  void setOnPanelsResized(std::function<void(const std::vector<double>&)> callback) { onPanelsResized_ = std::move(callback); }
  void finishDividerDrag();

  void setTimeLabelFormatter(TimeLabelFormatter formatter) { timeLabel_ = std::move(formatter); }
  const TimeLabelFormatter& timeLabelFormatter() const { return timeLabel_; }
  // Runs before each paint (the engine moves its markers there).
  void setPreRender(std::function<void()> hook) { preRender_ = std::move(hook); }
  void runPreRender() const {
    if (preRender_) preRender_();
  }

  // The panel under y.
  std::optional<std::size_t> panelAt(double y) const;
  // Pointer position in chart terms; absent outside every graph area.
  struct Hover {
    std::size_t panel = 0;
    double point = 0;
    double value = 0;
  };
  std::optional<Hover> hoverAt(double x, double y) const;
  // The annotation whose outline is within the hit tolerance of (x, y), topmost first.
  std::optional<std::size_t> annotationAt(double x, double y) const;

  // The drawing the interaction has selected, by id.
  const std::optional<std::string>& selectedAnnotation() const { return selected_; }
  void setSelectedAnnotation(std::optional<std::string> id) { selected_ = std::move(id); }

  // Crosshair in pixels, absent when the pointer left.
  std::optional<std::pair<double, double>> crosshair;

  // A detached chart no longer repaints or reacts; the engine detaches the chart it replaces.
  void detach() { detached_ = true; }
  bool isDetached() const { return detached_; }
  // Asks the canvas for a repaint (the engine's coalesced frame lands here). `whole` is false when
  // nothing but rows' values and the markers moved (a live candle, the countdown): a canvas may then
  // paint again only the pixels that differ.
  void repaint(bool whole = true) { repaints_.emit(whole); }
  Broadcast<bool>& onRepaint() { return repaints_; }

  // Where an annotation anchor lands on screen in its panel.
  std::optional<std::pair<double, double>> anchorToScreen(const Annotation& a, const AnchorPoint& p) const;

 private:
  std::shared_ptr<ChartDataSource> data_;
  std::shared_ptr<AnnotationList> annotations_;
  std::vector<Panel> panels_;
  PointViewport pointViewport_;
  ChartTheme theme_;
  Rect area_;
  bool laidOut_ = false;
  bool detached_ = false;
  std::function<void(const std::vector<double>&)> onPanelsResized_;
  bool dividerMoved_ = false;
  TimeLabelFormatter timeLabel_;
  std::function<void()> preRender_;
  std::optional<std::string> selected_;
  Broadcast<bool> repaints_;
};

}  // namespace zedevid::chart
