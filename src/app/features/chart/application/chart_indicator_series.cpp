/*
 * Turns indicator plots into chart columns, graphs and axis tags. `prepare` collects the curves
 * and the range of their offsets; `appendSeriesProperties` and `appendValues` then walk the same
 * list in the same order, which is what keeps a value under its own column. `addGraphs` looks
 * columns up by key, so they must be declared before it runs. Rows count from the oldest candle
 * while histories count from the newest, at 0, and the helpers convert between the two. Graph
 * callbacks hold references to the indicator and the data source and run bar by bar later, so both
 * must outlive the graphs.
 */
#include "app/features/chart/application/chart_indicator_series.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>

#include "app/features/chart/domain/chart_formats.h"
#include "app/features/chart/domain/chart_geometry.h"
#include "domain/indicators/plot_history.h"

namespace zedevid {
namespace {

// An indicator drawn both on and below the chart counts as a price indicator here, so its columns
// take the price precision and `addGraphs` visits it for the main panel as well.
bool seriesOnPricePanel(const Indicator& indicator) {
  return indicator.position() == IndicatorPosition::overlayOnTheChart ||
         indicator.position() == IndicatorPosition::overlayAndBelowTheChart;
}

// An indicator may have no history object at all; that counts as length 0. Callers rely on this: a
// result above 0 is their proof that the history pointer can be dereferenced.
std::size_t seriesHistoryLength(const Indicator& indicator) {
  const auto& history = indicator.curvesDataByIndex();
  return history ? history->length() : 0;
}

// The newest plot of a curve that draws something (a value, or a fill).
const Plot* seriesFirstValidPlot(const Indicator& indicator, std::string_view curve) {
  // Index 0 is the newest candle, so the first hit is the newest. With an empty history the id
  // stays `kNoCurve`, neither loop runs and the result is null.
  const auto n = static_cast<std::int64_t>(seriesHistoryLength(indicator));
  const PlotHistory::CurveId id = n > 0 ? indicator.curveIdOf(curve) : PlotHistory::kNoCurve;
  if (id != PlotHistory::kNoCurve && indicator.curvesDataByIndex()->curveCountOf(curve) == 1) {
    // The title's one curve: candles without a value are passed over on the history's columns, not
    // by building each candle's plot (a curve empty over most of 50,000 candles cost a frame).
    const PlotHistory& history = *indicator.curvesDataByIndex();
    // Only the first entry without a value has its plot looked up, to learn whether the curve is a
    // fill. If candles 0 and 1 are empty and candle 2 has a value, plots are looked up for 0 (the
    // kind) and 2 (the result), and candle 1 costs only the column checks.
    bool kindSeen = false;
    for (std::int64_t j = 0; j < n; ++j) {
      if (!history.has(j, id)) continue;
      if (history.value(j, id).has_value()) return indicator.findPlot(curve, j);
      // A fill draws without a value; a curve keeps its kind from candle to candle.
      if (!kindSeen) {
        kindSeen = true;
        const Plot* plot = indicator.findPlot(curve, j);
        if (plot != nullptr && plot->is<Fill>()) return plot;
      }
    }
    return nullptr;
  }
  // Titles that stand for several curves, or for none the history knows, cannot be read on one
  // column, so each candle is looked up by title.
  for (std::int64_t j = 0; j < n; ++j) {
    const Plot* plot = indicator.findPlot(curve, j);
    if (plot != nullptr && (plot->is<Fill>() || plot->value().has_value())) return plot;
  }
  return nullptr;
}

// Lengths alternate between drawn and blank. An empty list means an unbroken line, which is what
// solid gives.
std::vector<double> seriesDashOf(HLineStyle style) {
  switch (style) {
    case HLineStyle::dashed: return {4, 4};
    case HLineStyle::dotted: return {2, 2};
    case HLineStyle::solid: break;
  }
  return {};
}

// The plot of `title` that belongs at the chart bar of `point`, shifted by the curve's `offset`:
// rows run from the oldest candle to the newest and then `placeholders` empty bars.
const Plot* seriesPlotAtPoint(const Indicator& indicator, std::string_view title, std::int64_t offset,
                              const chart::ChartDataSource& data, int placeholders, std::int64_t point) {
  // A point outside the rows has no plot. Callers use this too: a non-null result proves that
  // `rowOfPoint` succeeds for the same point.
  const auto row = data.rowOfPoint(point);
  if (!row) return nullptr;
  const auto n = static_cast<std::int64_t>(data.rowCount()) - placeholders;
  // With 100 candles, 26 placeholders and offset 26, the last row, 125, gives 100 - 1 - 125 + 26 =
  // 0, the newest plot drawn 26 bars ahead. Row 10 gives 115, past the oldest candle, so nothing
  // is drawn. `placeholders` must equal the empty rows at the end of the data, or every plot moves
  // sideways.
  const std::int64_t at = n - 1 - static_cast<std::int64_t>(*row) + offset;
  if (at < 0 || at >= n) return nullptr;
  // The indicator may keep its history on other candles than the chart's, so the feed index is
  // translated first. The translated index can fall outside the history and is checked again.
  const std::int64_t m = indicator.getMappedIndex(at);
  if (m < 0 || m >= static_cast<std::int64_t>(seriesHistoryLength(indicator))) return nullptr;
  return indicator.findPlot(title, m);
}

// A shape curve's first drawn mark; marks above or below the bar carry no value of their own.
const PlotShape* seriesFirstShape(const Indicator& indicator, std::string_view curve) {
  const auto n = static_cast<std::int64_t>(seriesHistoryLength(indicator));
  for (std::int64_t j = 0; j < n; ++j) {
    const Plot* plot = indicator.findPlot(curve, j);
    if (plot == nullptr) continue;
    // The newest plot that exists decides: if it is of another kind the cast gives null and older
    // candles are not searched.
    return plot->as<PlotShape>();
  }
  return nullptr;
}

// Both label directions become the same chart shape; which side of the bar the mark stands on
// comes from its location, not from here.
chart::ShapeType seriesShapeOf(LabelShape shape) {
  switch (shape) {
    case LabelShape::arrowUp: return chart::ShapeType::arrowUp;
    case LabelShape::arrowDown: return chart::ShapeType::arrowDown;
    case LabelShape::circle: return chart::ShapeType::circle;
    case LabelShape::diamond: return chart::ShapeType::diamond;
    case LabelShape::labelUp:
    case LabelShape::labelDown: return chart::ShapeType::label;
    case LabelShape::triangleUp: return chart::ShapeType::triangleUp;
    case LabelShape::triangleDown: return chart::ShapeType::triangleDown;
    case LabelShape::xcross: return chart::ShapeType::cross;
  }
  return chart::ShapeType::circle;
}

// Only an indicator drawn in both places has its plots sorted by target. For the others the caller
// has already picked the panel, so the target is ignored.
bool seriesOnThisPanel(const Indicator& indicator, PlotTarget target, bool mainPanel) {
  if (indicator.position() != IndicatorPosition::overlayAndBelowTheChart) return true;
  return (target == PlotTarget::mainChart) == mainPanel;
}

// The marks of a shape curve, asked bar by bar: a mark under or over the bar sits at its low or
// high, one at its value needs that value.
chart::Graph seriesShapeGraph(const Indicator& indicator, const ChartIndicatorSeries::Curve& curve,
                              const chart::ChartDataSource& data, int placeholders) {
  chart::Graph g;
  g.id = curve.key;
  g.kind = chart::GraphKind::shapes;
  g.visible = indicator.isVisible();
  // Looked up once while the graph is built. A missing column is tolerated until a mark needs it,
  // and then only that mark is dropped.
  const auto low = data.seriesIndex("low");
  const auto high = data.seriesIndex("high");
  // The name is copied because the callback outlives the `Curve` reference it was built from.
  // `indicator` and `data` are held by reference.
  g.shapeAt = [&indicator, &data, name = curve.name, offset = curve.offset, placeholders, low,
               high](std::int64_t point) -> std::optional<chart::ShapeAt> {
    const Plot* plot = seriesPlotAtPoint(indicator, name, offset, data, placeholders, point);
    const PlotShape* shape = plot != nullptr ? plot->as<PlotShape>() : nullptr;
    if (shape == nullptr || !shape->isVisible) return std::nullopt;
    // Can be dereferenced below without a check, since a plot was found for this same point.
    const auto row = data.rowOfPoint(point);
    chart::ShapeAt s;
    s.type = seriesShapeOf(shape->shape);
    s.argb = shape->color.value;
    if (shape->textColor) s.textArgb = shape->textColor->value;
    if (shape->text) s.text = std::string(shape->text->view());
    // The limits keep marks readable at extreme inputs: size 1 gives 5 and is raised to 6, size 5
    // gives 9, and size 20 gives 24 and is cut to 14.
    s.size = std::clamp(4.0 + shape->size, 6.0, 14.0);
    switch (shape->location) {
      case LabelPosition::belowBar:
        if (!low) return std::nullopt;
        s.value = data.value(*row, *low);
        s.placement = chart::ShapePlacement::belowBar;
        break;
      case LabelPosition::aboveBar:
      case LabelPosition::top:
        if (!high) return std::nullopt;
        s.value = data.value(*row, *high);
        s.placement = chart::ShapePlacement::aboveBar;
        break;
      case LabelPosition::absolute:
        if (!shape->value) return std::nullopt;
        s.value = *shape->value;
        break;
    }
    // Placeholder rows and gaps can hold NaN in the low and high columns; such a mark has no place
    // on the axis.
    if (!std::isfinite(s.value)) return std::nullopt;
    return s;
  };
  return g;
}

// A curve drawn as points rather than a line (dots, and lines styled as scatter or cross): one
// mark per bar at its value, in that bar's colour; a bar whose plot has no value or colour has none.
std::optional<chart::Graph> seriesPointGraph(const Indicator& indicator, const ChartIndicatorSeries::Curve& curve,
                                             const chart::ChartDataSource& data, int placeholders, bool mainPanel) {
  // The newest plot that draws settles the kind, visibility and radius for the whole curve; only
  // colour and value are asked again for each bar.
  const Plot* plot = seriesFirstValidPlot(indicator, curve.name);
  if (plot == nullptr || !plot->isVisible() || !seriesOnThisPanel(indicator, plot->target(), mainPanel)) return std::nullopt;
  chart::ShapeType type = chart::ShapeType::circle;
  double radius = 0;
  if (const auto* dot = plot->as<PlotDot>()) {
    radius = std::max(1.0, dot->size);
  } else if (const auto* line = plot->as<PlotLine>(); line != nullptr && line->style == PlotStyle::scatter) {
    // Width 2 gives radius 3 for a scatter and 9 for a cross. The callback hands out twice the
    // radius, so sizes 6 and 18. The lower limit of 1 keeps very thin styles visible.
    radius = std::max(1.0, line->strokeWidth * 1.5);
  } else if (line != nullptr && line->style == PlotStyle::cross) {
    type = chart::ShapeType::plus;
    radius = std::max(1.0, line->strokeWidth * 4.5);
  } else {
    return std::nullopt;
  }
  chart::Graph g;
  g.id = curve.key;
  g.kind = chart::GraphKind::shapes;
  g.seriesKeys = {curve.key};
  g.visible = indicator.isVisible();
  const auto column = data.seriesIndex(curve.key);
  // Without a column there are no values to place marks at, so the caller falls through to
  // `seriesCurveGraph`, which can still return a graph for this curve.
  if (!column) return std::nullopt;
  g.shapeAt = [&indicator, &data, name = curve.name, offset = curve.offset, placeholders, column = *column, type,
               radius](std::int64_t point) -> std::optional<chart::ShapeAt> {
    const Plot* at = seriesPlotAtPoint(indicator, name, offset, data, placeholders, point);
    const auto colour = at != nullptr ? at->color() : std::nullopt;
    const auto row = data.rowOfPoint(point);
    if (!colour || !row) return std::nullopt;
    chart::ShapeAt s;
    s.type = type;
    s.argb = colour->value;
    s.size = 2 * radius;
    // The value comes from the row, where `appendValues` has already applied the offset, while the
    // colour comes from the plot with the same offset applied. The two must shift alike, or marks
    // take a neighbour's colour.
    s.value = data.value(*row, column);
    if (!std::isfinite(s.value)) return std::nullopt;
    return s;
  };
  return g;
}

// The areas between two curves that an indicator declares, and its background colours (a fill
// titled "Background Color", painted as full-height columns). Where the first curve is at or above
// the second the area takes the fill's top colour, below it the bottom colour; a fill without any
// colour takes its first curve's colour at 15 % opacity, bar by bar.
void seriesAddFills(chart::Panel& panel, const Indicator& indicator, const chart::ChartDataSource& data, int placeholders,
                    bool mainPanel) {
  // Styled fills go in first and win: a fill in the newest candle's plots is added only if no fill
  // with its title is there yet, so one area is not painted twice.
  std::vector<const Fill*> fills;
  for (const Fill& f : indicator.styledFills()) fills.push_back(&f);
  if (seriesHistoryLength(indicator) > 0) {
    for (const Plot& plot : (*indicator.curvesDataByIndex())[0]) {
      const Fill* f = plot.as<Fill>();
      if (f == nullptr) continue;
      const bool known = std::any_of(fills.begin(), fills.end(), [&](const Fill* o) { return o->title.view() == f->title.view(); });
      if (!known) fills.push_back(f);
    }
  }
  for (const Fill* f : fills) {
    if (!f->isVisible || !seriesOnThisPanel(indicator, f->target, mainPanel)) continue;
    const std::string first = ChartIndicatorSeries::seriesKey(indicator.id(), f->plot1.view());
    const std::string second = ChartIndicatorSeries::seriesKey(indicator.id(), f->plot2.view());
    // Both edges must be columns. A styled level qualifies, because `prepare` gives it a curve
    // with a constant value; this is how an area between a curve and a fixed level gets its second
    // edge.
    const auto i1 = data.seriesIndex(first);
    const auto i2 = data.seriesIndex(second);
    if (!i1 || !i2) continue;
    chart::Graph g;
    g.id = ChartIndicatorSeries::seriesKey(indicator.id(), f->title.view());
    g.kind = chart::GraphKind::area;
    g.layer = 500;
    g.visible = indicator.isVisible();
    g.seriesKeys = {first, second};
    // Each side falls back on its own. With only a top colour set, the area below still takes the
    // fill's general colour or, without one, this translucent default.
    const std::uint32_t fallback = f->color ? f->color->value : 0x33FFFFFFu;
    g.fill = f->topColor ? f->topColor->value : fallback;
    g.fillBelow = f->bottomColor ? f->bottomColor->value : fallback;
    g.gradient = f->isGradient;
    std::function<std::optional<std::uint32_t>(std::int64_t)> firstColour;
    // One colour of any sort turns the bar-by-bar colour off. The lookup uses the first curve's
    // offset, so the area's tint moves with the shifted line.
    if (!f->color && !f->topColor && !f->bottomColor) {
      firstColour = [&indicator, &data, placeholders, name = std::string(f->plot1.view()),
                     offset = indicator.getOffsetForCurve(f->plot1.view())](std::int64_t point) -> std::optional<std::uint32_t> {
        const Plot* plot = seriesPlotAtPoint(indicator, name, offset, data, placeholders, point);
        const auto colour = plot != nullptr ? plot->color() : std::nullopt;
        if (!colour) return std::nullopt;
        return colour->withOpacity(0.15).value;
      };
    }
    if (f->title.view() == "Background Color") {
      g.backgroundColor = [&data, i1 = *i1, i2 = *i2, firstColour, above = g.fill,
                           below = g.fillBelow](std::int64_t point) -> std::optional<std::uint32_t> {
        const auto row = data.rowOfPoint(point);
        if (!row) return std::nullopt;
        const double value = data.value(*row, i1);
        if (!std::isfinite(value)) return std::nullopt;
        // The curve's own tint comes first; a bar whose plot has no colour drops to the above and
        // below colours.
        if (firstColour) {
          if (const auto colour = firstColour(point)) return colour;
        }
        const double base = data.value(*row, i2);
        // A missing second value counts as above, so the background stays painted where only the
        // first curve has started. With a base of 50, a value of 50 takes the upper colour and
        // 49.9 the lower.
        return !std::isfinite(base) || value >= base ? above : below;
      };
    } else {
      // May be an empty function, when the fill has a colour of its own.
      g.areaColor = std::move(firstColour);
    }
    panel.graphs.push_back(std::move(g));
  }
}

// The graph of one plotted curve, none for a curve that draws nothing on its own.
std::optional<chart::Graph> seriesCurveGraph(const Indicator& indicator, const ChartIndicatorSeries::Curve& curve,
                                       bool mainPanel) {
  const Plot* plot = seriesFirstValidPlot(indicator, curve.name);
  if (plot == nullptr || !plot->isVisible()) return std::nullopt;
  if (indicator.position() == IndicatorPosition::overlayAndBelowTheChart) {
    const bool main = plot->target() == PlotTarget::mainChart;
    if (main != mainPanel) return std::nullopt;
  }
  chart::Graph g;
  g.id = curve.key;
  g.seriesKeys = {curve.key};
  g.visible = indicator.isVisible();
  // The default colour is only a starting point; both branches below replace it with the plot's
  // own.
  g.stroke = chart::StrokeStyle{curve.argb, 1.0, {}};
  if (const auto* line = plot->as<PlotLine>()) {
    g.stroke.argb = line->color.value;
    // Widths are held between 0.5 and 6, so a width of 0 is still drawn.
    g.stroke.width = std::clamp(line->strokeWidth, 0.5, 6.0);
    if (line->dashArray) g.stroke.dash.assign(line->dashArray->begin(), line->dashArray->end());
    if (line->style == PlotStyle::histogram) {
      g.kind = chart::GraphKind::histogram;
      g.barWidthFraction = line->barWidthRatio.value_or(0.8);
      g.fill = line->color.value;
    } else {
      g.kind = chart::GraphKind::line;
    }
    return g;
  }
  // `addGraphs` tries `seriesPointGraph` first, so a dot curve gets here only when that found no
  // column for its key.
  if (const auto* dot = plot->as<PlotDot>()) {
    g.kind = chart::GraphKind::line;
    g.stroke.argb = dot->color.value;
    return g;
  }
  // Shapes, boxes and fills are drawn by their own graphs, not as a curve.
  return std::nullopt;
}

}  // namespace

// Id 7 with the curve "EMA" gives "7_EMA". The id keeps two indicators with equal curve titles
// apart.
std::string ChartIndicatorSeries::seriesKey(std::int64_t id, std::string_view curve) {
  std::string key = std::to_string(id);
  key += '_';
  key += curve;
  return key;
}

// Starts from an empty list and stores plain pointers to the handler's indicators. It must run
// again once those change, and before columns, values or graphs are asked for.
void ChartIndicatorSeries::prepare(IndicatorsHandler& handler) {
  clear();
  for (Indicator* indicator : handler.view()) {
    if (indicator == nullptr) continue;
    std::vector<std::string> titles;
    std::set<std::string> seen;
    // One title gives one curve, in order of first appearance. `seen` is shared with the levels
    // further down, so a level named like a curve gets no second entry and no duplicate key.
    auto add = [&](const std::string& title) {
      if (title.empty() || !seen.insert(title).second) return;
      titles.push_back(title);
    };
    for (const std::string& title : indicator->availableCurveNames()) {
      // Passed over only as a declared name; a plot titled "value" in the newest candle is still
      // added below.
      if (title != "value") add(title);
    }
    if (seriesHistoryLength(*indicator) > 0) {
      for (const Plot& plot : (*indicator->curvesDataByIndex())[0]) {
        if (!plot.is<Fill>() && !plot.is<HLine>() && !plot.is<PlotBox>() && !plot.is<PlotSegment>()) {
          add(std::string(plot.title().view()));
        }
      }
    }
    for (const std::string& title : titles) {
      Curve c;
      c.indicator = indicator;
      c.name = title;
      c.key = seriesKey(indicator->id(), title);
      c.offset = indicator->getOffsetForCurve(title);
      c.argb = indicator->getDefaultCurveColor(title).value;
      // Shared with the panel's axis: `updateMarkers` writes to this object and the panel's copy
      // of the pointer sees the new value without another assembly.
      c.marker = std::make_shared<chart::ValueAxisMarker>();
      c.marker->id = c.key;
      const Plot* newest = seriesHistoryLength(*indicator) > 0 ? indicator->findPlot(title, 0) : nullptr;
      // Decided on the newest candle alone. A static tag gets no value from `updateMarkers`, so it
      // stays hidden.
      if (newest != nullptr && (newest->is<HLine>() || newest->is<PlotShape>())) {
        c.marker->isStatic = true;
        c.marker->background = 0;
        c.marker->textArgb = c.argb;
      } else {
        // The colour the curve is drawn in, which a kind's inputs may have changed from its default.
        std::uint32_t argb = c.argb;
        if (const Plot* drawn = seriesFirstValidPlot(*indicator, title)) {
          if (const auto* line = drawn->as<PlotLine>()) argb = line->color.value;
          if (const auto* dot = drawn->as<PlotDot>()) argb = dot->color.value;
        }
        c.marker->background = argb;
        c.marker->textArgb = chart::tabTextColor(argb);
      }
      curves_.push_back(std::move(c));
    }
    // Levels come after the indicator's curves, keeping all entries of one indicator together;
    // `addGraphs` and `appendValues` both count on that grouping. They get no marker, since the
    // panel makes its own tags for them.
    for (const HLine& line : indicator->styledHlines()) {
      const std::string title(line.title.view());
      if (title.empty() || !seen.insert(title).second) continue;
      Curve c;
      c.indicator = indicator;
      c.name = title;
      c.key = seriesKey(indicator->id(), title);
      c.constant = line.value;
      c.argb = line.color.value;
      curves_.push_back(std::move(c));
    }
  }
  for (const Curve& c : curves_) {
    // Both limits start at 0, so offsets 26 and 9 give 26 and 0, and a lone -5 gives 0 and -5. The
    // larger one is the number of placeholder bars used throughout.
    maxOffset_ = std::max<int>(maxOffset_, static_cast<int>(c.offset));
    minOffset_ = std::min<int>(minOffset_, static_cast<int>(c.offset));
  }
}

void ChartIndicatorSeries::appendSeriesProperties(std::vector<chart::SeriesProperty>& series, int pricePrecision) const {
  for (const Curve& c : curves_) {
    const int precision = seriesOnPricePanel(*c.indicator) ? pricePrecision : c.indicator->precision();
    series.push_back({c.key, c.name, precision});
  }
}

// Writes the mutable cache of a const curve, so one curve must not be read from two threads at
// once.
void ChartIndicatorSeries::follow(const Curve& c, const PlotHistory& history) {
  // The id is searched again only for another history or when curves were added. The identity is
  // compared besides the address because a new history can be allocated where an old one stood.
  if (c.history != &history || c.historyIdentity != history.identity() || c.historyCurves != history.curvesAdded()) {
    // A title with one curve is read on it directly, as the indicator would after its lookup.
    const PlotHistory::CurveId id = c.indicator->curveIdOf(c.name);
    c.curveId = id != PlotHistory::kNoCurve && history.curveCountOf(c.name) == 1 ? id : PlotHistory::kNoCurve;
    c.historyIdentity = history.identity();
    c.historyCurves = history.curvesAdded();
  }
  c.history = &history;
  c.historyChanges = history.changeCount();
  // Renewed on each call, even when the id is kept, since the view belongs to the state of the
  // history at this change count.
  c.column = c.curveId != PlotHistory::kNoCurve ? history.columnView(c.curveId) : PlotHistory::ColumnView();
}

// Three ways to a value, fastest first: straight from the column, through the history by curve id,
// or by title when the title has no single curve. Whatever has no value ends as NaN, which graphs
// and tags take as nothing to draw.
double ChartIndicatorSeries::read(const Curve& c, const PlotHistory& history, std::int64_t m) {
  if (c.history != &history || c.historyChanges != history.changeCount()) follow(c, history);
  if (c.column.values != nullptr) {
    const std::int64_t slot = c.column.slotOf(m);
    if (c.column.listedAt(slot)) {
      const std::uint64_t bits = c.column.values[slot];
      // Absence is one fixed bit pattern, so it is tested on the raw bits before they are read as
      // a double.
      if (bits != PlotHistory::bitsOf(std::nullopt)) return std::bit_cast<double>(bits);
    }
  } else if (c.curveId != PlotHistory::kNoCurve) {
    if (history.has(m, c.curveId)) {
      if (const auto value = history.valueAsOf(m, c.curveId, 0)) return *value;
    }
  } else if (const auto value = c.indicator->getValue(m, c.name)) {
    return *value;
  }
  return chart::kNaN;
}

// Adds exactly one value per curve, NaN included; skipping one would move the later curves into
// the wrong columns. Levels are written on placeholder bars too, so they reach the right edge.
void ChartIndicatorSeries::appendValues(std::vector<double>& values, std::int64_t feedIndex, std::int64_t feedLength) const {
  // An indicator's curves follow one another and mostly share their candle: its mapping is asked once.
  const Indicator* mappedFor = nullptr;
  std::int64_t mappedAt = 0;
  std::int64_t mapped = 0;
  for (const Curve& c : curves_) {
    if (c.constant) {
      values.push_back(*c.constant);
      continue;
    }
    // The same shift as in `seriesPlotAtPoint`: the placeholder at feed index -26 with offset 26
    // reads candle 0, and feed index 3 with offset -5 gives -2, which has no value.
    const std::int64_t at = feedIndex + c.offset;
    double v = chart::kNaN;
    if (at >= 0 && at < feedLength) {
      // The remembered mapping holds for one indicator and one shifted index, so curves with
      // different offsets ask again.
      if (mappedFor != c.indicator || mappedAt != at) {
        mappedFor = c.indicator;
        mappedAt = at;
        mapped = c.indicator->getMappedIndex(at);
      }
      const std::int64_t m = mapped;
      const PlotHistory* history = c.indicator->curvesDataByIndex().get();
      if (history != nullptr && m >= 0 && m < static_cast<std::int64_t>(history->length())) v = read(c, *history, m);
    }
    values.push_back(v);
  }
}

void ChartIndicatorSeries::updateMarkers() const {
  for (const Curve& c : curves_) {
    if (!c.marker) continue;
    // Shapes and levels were told apart at assembly: a live bar only reads the column, through the
    // curve's id as the rows do rather than by title.
    double value = chart::kNaN;
    if (!c.marker->isStatic && c.indicator->isVisible()) {
      const PlotHistory* history = c.indicator->curvesDataByIndex().get();
      // Index 0 is the newest entry of the history, read without the offset: a curve drawn ahead
      // of the last candle still shows its latest value.
      if (history != nullptr && history->length() > 0) value = read(c, *history, 0);
    }
    c.marker->value = std::isfinite(value) ? value : chart::kNaN;
  }
}

bool ChartIndicatorSeries::addShapeGraph(chart::Panel& panel, const chart::ChartDataSource& data, const Curve& c,
                                         bool mainPanel) const {
  // A curve with values of another kind is a line (maybe hidden), not marks.
  if (const Plot* valued = seriesFirstValidPlot(*c.indicator, c.name); valued != nullptr && !valued->is<PlotShape>()) return false;
  // Reached after the point and line graphs have declined the curve. A shape with a value of its
  // own passes the check above, because its plot is still a shape.
  const PlotShape* shape = seriesFirstShape(*c.indicator, c.name);
  if (shape == nullptr || !shape->isVisible || !seriesOnThisPanel(*c.indicator, shape->target, mainPanel)) return false;
  panel.graphs.push_back(seriesShapeGraph(*c.indicator, c, data, maxOffset_));
  return true;
}

std::function<std::optional<chart::CandleStyle>(std::int64_t)> ChartIndicatorSeries::candleColouring(
    IndicatorsHandler& handler, const chart::ChartDataSource& data) const {
  // The search stops at the first match, so with two colouring indicators the handler's order
  // decides.
  const Indicator* colouring = nullptr;
  for (const Indicator* indicator : handler.view()) {
    if (indicator == nullptr || !indicator->isVisible()) continue;
    const bool on = std::any_of(indicator->inputs().begin(), indicator->inputs().end(), [](const InputIndicator& in) {
      const bool* b = in.title() == "Color Bars" ? std::get_if<bool>(&in.value()) : nullptr;
      return b != nullptr && *b;
    });
    if (on) {
      colouring = indicator;
      break;
    }
  }
  if (colouring == nullptr) return {};
  return [colouring, &data, placeholders = maxOffset_](std::int64_t point) -> std::optional<chart::CandleStyle> {
    // Offset 0 is passed on purpose of alignment: a candle takes the colour computed for that same
    // candle, whatever shift the indicator's curves have.
    const Plot* plot = seriesPlotAtPoint(*colouring, "Bar Color", 0, data, placeholders, point);
    const auto colour = plot != nullptr ? plot->color() : std::nullopt;
    // A bar without a colour of its own (or a transparent one) keeps the rising or falling colour.
    if (!colour || (colour->value >> 24) == 0) return std::nullopt;
    return chart::CandleStyle{colour->value, colour->value, 1.0};
  };
}

void ChartIndicatorSeries::addGraphs(chart::Chart& chart, IndicatorsHandler& handler, int pricePrecision) const {
  // Panel 0 is the main panel and has to exist already, with its candle graphs in it, since the
  // candle colours are attached to graphs found there.
  if (chart.panels().empty()) return;
  const chart::ChartDataSource& data = chart.data();
  const Indicator* last = nullptr;
  for (const Curve& c : curves_) {
    if (!seriesOnPricePanel(*c.indicator)) continue;
    // Fills belong to the indicator, not to a curve, so they are added once, at its first entry.
    // This stands before the skip of levels because that first entry may itself be a level.
    if (c.indicator != last) {
      last = c.indicator;
      seriesAddFills(chart.panels()[0], *c.indicator, data, maxOffset_, true);
    }
    if (c.constant) continue;
    if (auto points = seriesPointGraph(*c.indicator, c, data, maxOffset_, true)) {
      chart.panels()[0].graphs.push_back(std::move(*points));
      if (c.marker) chart.panels()[0].axisMarkers.push_back(c.marker);
    } else if (auto g = seriesCurveGraph(*c.indicator, c, true)) {
      chart.panels()[0].graphs.push_back(std::move(*g));
      if (c.marker) chart.panels()[0].axisMarkers.push_back(c.marker);
    } else {
      addShapeGraph(chart.panels()[0], data, c, true);
    }
  }
  if (auto colouring = candleColouring(handler, data)) {
    for (auto& g : chart.panels()[0].graphs) {
      if (g.kind == chart::GraphKind::candles) g.candleStyle = colouring;
    }
  }
  const auto& oscillators = handler.oscillators();
  for (std::size_t i = 0; i < oscillators.size(); ++i) {
    const Indicator& indicator = *oscillators[i];
    chart::Panel panel;
    panel.id = "panel_" + std::to_string(indicator.id());
    panel.weight = 0.3;
    // Such an indicator plots prices in its lower panel as well, so the axis there needs the price
    // digits.
    const int precision = indicator.position() == IndicatorPosition::overlayAndBelowTheChart ? pricePrecision
                                                                                              : indicator.precision();
    panel.valueViewport.setPrecision(precision);
    // The same axis width as the main panel keeps the plot areas lined up, so a bar stands at the
    // same x in each.
    panel.valueAxisWidth = chart.panels()[0].valueAxisWidth;
    panel.valueSuffix = std::string(indicator.valueSuffix());
    chart::Graph grid;
    grid.id = "grid_" + std::to_string(indicator.id());
    grid.kind = chart::GraphKind::grid;
    grid.layer = 0;
    panel.graphs.push_back(grid);
    std::vector<std::string> keys;
    std::vector<double> levels;
    chart::Graph hlines;
    hlines.id = std::to_string(indicator.id()) + "_hlines";
    hlines.kind = chart::GraphKind::hlines;
    hlines.visible = indicator.isVisible();
    for (const HLine& line : indicator.styledHlines()) {
      if (!line.isVisible) continue;
      // Visible levels join the automatic scale even while the indicator is hidden; only their
      // axis tags are blanked below.
      levels.push_back(line.value);
      // The level's value stands on the axis in the line's colour.
      auto tag = std::make_shared<chart::ValueAxisMarker>();
      // The size is read before the level is added, so the tags of indicator 7 run "7_hlines_0",
      // "7_hlines_1", counting visible levels only.
      tag->id = hlines.id + "_" + std::to_string(hlines.hlines.size());
      tag->value = indicator.isVisible() ? line.value : chart::kNaN;
      tag->isStatic = true;
      tag->background = 0;
      tag->textArgb = line.color.value;
      panel.axisMarkers.push_back(std::move(tag));
      hlines.hlines.push_back(chart::HLineConfig{
          line.value, chart::StrokeStyle{line.color.value, static_cast<double>(line.linewidth), seriesDashOf(line.linestyle)},
          std::string(line.title.view())});
    }
    if (!hlines.hlines.empty()) panel.graphs.push_back(std::move(hlines));
    seriesAddFills(panel, indicator, data, maxOffset_, false);
    for (const Curve& c : curves_) {
      // Levels are skipped because they were drawn above from the styled list.
      if (c.indicator != &indicator || c.constant) continue;
      auto g = seriesPointGraph(indicator, c, data, maxOffset_, false);
      if (!g) g = seriesCurveGraph(indicator, c, false);
      if (!g) {
        addShapeGraph(panel, data, c, false);
        continue;
      }
      // Only point and line curves steer the scale. A shape curve leaves the loop before this, so
      // it adds neither a key nor an axis tag.
      keys.push_back(c.key);
      panel.graphs.push_back(std::move(*g));
      if (c.marker) panel.axisMarkers.push_back(c.marker);
    }
    panel.valueViewport.setStrategy(std::make_shared<chart::MarginAutoScale>(std::move(keys), 0.15, 0.15, std::move(levels)));
    chart.panels().push_back(std::move(panel));
  }
  // Time labels move to the bottom panel only. A chart with just the main panel keeps the setting
  // it came with.
  if (chart.panels().size() > 1) {
    for (auto& p : chart.panels()) p.timeAxis = false;
    chart.panels().back().timeAxis = true;
  }
}

}  // namespace zedevid
