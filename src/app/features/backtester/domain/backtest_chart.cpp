/*
 * Turns a finished run into a chart that stands on its own. The engine is first reduced to
 * borrowed pointers; the visible indicators then yield curves, each with a prepared way to read
 * its value. One pass over the feed, from oldest to newest, writes a row per candle with prices,
 * running equity and curve values. Trades are then placed on those rows by time and become
 * markers, lines and zones. Column order and row order are shared by all these steps, so a change
 * to either must be made everywhere.
 */
#include "app/features/backtester/domain/backtest_chart.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "app/features/chart/domain/chart_formats.h"
#include "domain/engine/simulation/backtest_run.h"
#include "domain/engine/trade_controller.h"
#include "domain/indicators/plot_history.h"
#include "domain/models/indicators/indicator_name.h"

namespace zedevid {
namespace {

namespace bc = backtest_chart;

bool isOverlay(const Indicator& indicator) {
  return indicator.position() == IndicatorPosition::overlayOnTheChart ||
         indicator.position() == IndicatorPosition::overlayAndBelowTheChart;
}

// One curve of a visible indicator and how its value at a feed index is read.
struct ChartCurve {
  // Borrowed from the engine and read only while the rows are built.
  const Indicator* indicator = nullptr;
  std::string name;
  std::string key;
  std::uint32_t argb = 0;
  bool hasColour = false;
  // Added to the feed index before reading. Index 0 is the newest candle, so an offset of 3 makes
  // the candle at index 10 show the value of index 13, which moves the curve three candles to the
  // right.
  std::int64_t offset = 0;
  // The history's curve (read through the indicator's own time frame), or a level for every candle.
  PlotHistory::CurveId curve = PlotHistory::kNoCurve;
  std::optional<double> level;
  bool hasReader = false;

  // NaN stands for a gap. It is returned when no reader was found, when the mapped index falls
  // outside the history, and when the history has no value there. A level ignores the index
  // altogether.
  double valueAt(std::int64_t feedIndex) const {
    if (!hasReader) return chart::kNaN;
    if (level) return *level;
    const auto& history = indicator->curvesDataByIndex();
    const std::int64_t m = indicator->getMappedIndex(feedIndex);
    if (!history || m < 0 || m >= static_cast<std::int64_t>(history->length())) return chart::kNaN;
    const auto v = history->value(m, curve);
    return v ? *v : chart::kNaN;
  }
};

// An indicator without a history counts as empty, so a length above zero also tells the caller
// that the history can be dereferenced.
std::size_t historyLength(const Indicator& indicator) {
  const auto& history = indicator.curvesDataByIndex();
  return history ? history->length() : 0;
}

// Picks the first source that knows the title: the history's curve at index 0, then a fill, then a
// horizontal line. When none matches, the curve keeps its column but every value in it is a gap.
void prepareReader(ChartCurve& c) {
  const Indicator& indicator = *c.indicator;
  const std::string_view title = backtestChartPlotTitle(indicator.name(), c.name);
  if (historyLength(indicator) > 0) {
    const PlotHistory& history = *indicator.curvesDataByIndex();
    const PlotHistory::CurveId id = history.curveAt(0, title);
    if (id != PlotHistory::kNoCurve) {
      c.curve = id;
      c.hasReader = true;
      return;
    }
  }
  for (const Fill& fill : indicator.styledFills()) {
    // A fill has no value of its own: its curve reads as gaps.
    if (fill.title.view() == title) {
      c.level = chart::kNaN;
      c.hasReader = true;
      return;
    }
  }
  for (const HLine& line : indicator.styledHlines()) {
    if (line.title.view() == title) {
      c.level = line.value;
      c.hasReader = true;
      return;
    }
  }
}

// Collects the declared curve names first, then the plots found at history index 0. A title met
// twice stays one curve, and the second meeting only refreshes its offset and colour. The name
// "value" is skipped among the declared names, yet a plot with that title still gets in through
// the history.
std::vector<ChartCurve> curvesOf(const Indicator& indicator) {
  std::vector<ChartCurve> curves;
  std::set<std::string> seen;
  // The returned pointer leads into `curves`, and the next added curve may move the vector's
  // storage, so it must be used at once.
  auto add = [&](const std::string& title) -> ChartCurve* {
    if (!seen.insert(title).second) {
      for (ChartCurve& c : curves) {
        if (c.name == title) return &c;
      }
    }
    ChartCurve c;
    c.indicator = &indicator;
    c.name = title;
    // The indicator's id keeps equal titles apart: "EMA" of indicators 7 and 9 becomes "7_EMA" and
    // "9_EMA".
    c.key = std::to_string(indicator.id()) + "_" + title;
    c.argb = indicator.getDefaultCurveColor(title).value;
    c.hasColour = true;
    c.offset = indicator.getOffsetForCurve(title);
    curves.push_back(std::move(c));
    return &curves.back();
  };
  for (const std::string& title : indicator.availableCurveNames()) {
    if (!title.empty() && title != "value") add(title);
  }
  if (historyLength(indicator) > 0) {
    for (const Plot& plot : (*indicator.curvesDataByIndex())[0]) {
      const std::string title(plot.title().view());
      if (title.empty() || plot.is<Fill>() || plot.is<PlotBox>() || plot.is<PlotSegment>()) continue;
      ChartCurve* c = add(title);
      c->offset = indicator.getOffsetForCurve(title);
      // The colour of this one plot replaces the default for the whole line, even if the indicator
      // coloured other candles differently.
      if (const auto colour = plot.color()) c->argb = colour->value;
    }
  }
  for (ChartCurve& c : curves) prepareReader(c);
  return curves;
}

// A missing profit counts as zero while the costs still apply: a profit of 100 with commission 2
// and swap 0.5 gives 97.5, and no profit with the same costs gives -2.5.
double netOf(const Trade& t) { return t.profit.value_or(0.0) - t.commissionPaid - t.swapCostCash; }

chart::Graph gridGraph(std::string id) {
  chart::Graph g;
  g.id = std::move(id);
  g.kind = chart::GraphKind::grid;
  g.layer = 0;
  return g;
}

}  // namespace

// The result may be a view of `curve` itself, so the caller's text must outlive it.
std::string_view backtestChartPlotTitle(IndicatorName indicator, std::string_view curve) {
  if (indicator == IndicatorName::superTrend) {
    if (curve == "SuperTrend Upper") return "Up Trend";
    if (curve == "SuperTrend Lower") return "Down Trend";
  }
  return curve;
}

// Everything collected is a raw pointer into the engine, so the source must not be used after the
// engine is gone. Without properties the capital stays empty and the build falls back to the
// default.
BacktestChartSource BacktestChartSource::of(const TradeController& engine) {
  BacktestChartSource source;
  source.feed = &engine.candlesFeed();
  for (const Indicator* indicator : engine.indicatorsHandler().view()) {
    if (indicator != nullptr) source.indicators.push_back(indicator);
  }
  if (const StrategyProperties* properties = engine.properties()) source.initialCapital = properties->initialCapital();
  for (const auto& t : engine.historicalClosedTrades()) source.trades.push_back(t.get());
  for (const auto& t : engine.closedTrades()) source.trades.push_back(t.get());
  return source;
}

std::int64_t findCandleIndex(std::span<const std::int64_t> points, DateTime time) {
  if (points.empty()) return -1;
  const std::int64_t ms = time.millisecondsSinceEpoch();
  const auto last = static_cast<std::int64_t>(points.size()) - 1;
  if (ms <= points.front()) return 0;
  if (ms >= points.back()) return last;
  // The two early returns leave only times strictly between the first and last candle, so the
  // search can land neither on the first element nor past the end, and `at - 1` is a valid index.
  const auto it = std::lower_bound(points.begin(), points.end(), ms);
  const auto at = static_cast<std::int64_t>(it - points.begin());
  if (*it == ms) return at;
  // points[at - 1] < ms < points[at]: the nearer, the earlier when both are as near.
  return ms - points[static_cast<std::size_t>(at - 1)] <= *it - ms ? at - 1 : at;
}

std::shared_ptr<chart::Chart> buildBacktestChart(const BacktestChartSource& source, DateTime now, Language language) {
  // Curves of the visible indicators, in the handler's order.
  std::vector<ChartCurve> curves;
  for (const Indicator* indicator : source.indicators) {
    if (indicator == nullptr || !indicator->isVisible()) continue;
    for (ChartCurve& c : curvesOf(*indicator)) curves.push_back(std::move(c));
  }
  // These six columns come first in every row, followed by the curves in the order of `curves`.
  // The row values and the column numbers used for the markers (1 high, 2 low, 3 close) rely on
  // this order.
  std::vector<chart::SeriesProperty> series = {{"open", "Open", 2},   {"high", "High", 2},     {"low", "Low", 2},
                                               {"close", "Close", 2}, {"volume", "Volume", 0}, {"equity", "Equity", 2}};
  for (const ChartCurve& c : curves) series.push_back({c.key, c.name, 2});
  auto data = std::make_shared<chart::ChartDataSource>(std::move(series));

  // Trades by close time (a missing one counts as now); the equity counts a trade from the candle
  // it closed on.
  std::vector<const Trade*> trades;
  for (const Trade* t : source.trades) {
    if (t != nullptr) trades.push_back(t);
  }
  std::vector<const Trade*> byClose = trades;
  // The sort is stable, so trades closed at the same microsecond keep the order of the source.
  std::stable_sort(byClose.begin(), byClose.end(), [&](const Trade* a, const Trade* b) {
    return a->closeTime.value_or(now).microsecondsSinceEpoch() < b->closeTime.value_or(now).microsecondsSinceEpoch();
  });
  double equity = source.initialCapital.value_or(bc::kDefaultCapital);
  std::size_t cursor = 0;
  std::vector<chart::DataRow> rows;
  const auto length = source.feed ? static_cast<std::int64_t>(source.feed->length()) : 0;
  rows.reserve(static_cast<std::size_t>(length));
  // The feed counts from the newest candle, so walking it backwards gives rows from oldest to
  // newest, which the binary search in `findCandleIndex` needs.
  for (std::int64_t i = length - 1; i >= 0; --i) {
    const Candle& candle = (*source.feed)[i];
    // A trade belongs to this candle if it closed less than a second after the candle did: for a
    // close at 10:00:00, one at 10:00:00.9 counts here and one at 10:00:01 waits for the next row.
    const std::int64_t until = candle.closeTime().add(seconds(1)).microsecondsSinceEpoch();
    // The cursor only moves forward, so a trade is added once. Trades closed before the first
    // candle are already in the first row's equity, and a trade without a close time adds nothing.
    while (cursor < byClose.size() && byClose[cursor]->closeTime &&
           byClose[cursor]->closeTime->microsecondsSinceEpoch() < until) {
      equity += netOf(*byClose[cursor]);
      ++cursor;
    }
    chart::DataRow row;
    row.pointValue = candle.openTime().millisecondsSinceEpoch();
    row.values = {candle.open(), candle.high(), candle.low(), candle.close(), candle.volume(), equity};
    row.values.reserve(6 + curves.size());
    for (const ChartCurve& c : curves) row.values.push_back(c.valueAt(i + c.offset));
    rows.push_back(std::move(row));
  }
  data->setRows(rows);

  // Markers and annotations, in trade order; n counts every trade, drawn or not.
  auto annotations = std::make_shared<chart::AnnotationList>();
  // One marker per candle: when several trades open on the same candle, the last one decides the
  // triangle. Exits on the same candle likewise share one cross.
  std::map<std::int64_t, chart::ShapeType> entries;
  std::set<std::int64_t> exits;
  const auto points = data->pointValues();
  int n = 0;
  for (const Trade* t : trades) {
    ++n;
    const std::int64_t entry = findCandleIndex(points, t->openTime);
    const std::int64_t exit = findCandleIndex(points, t->closeTime.value_or(now));
    // Negative only when there are no candles at all.
    if (entry < 0 || exit < 0) continue;
    entries[entry] = t->direction == DealDirection::BUY ? chart::ShapeType::triangleUp : chart::ShapeType::triangleDown;
    exits.insert(exit);
    const auto e = static_cast<double>(entry);
    const auto x = static_cast<double>(exit);
    // Without a close price the line runs flat at the entry price. The colour looks at the pips
    // alone, with zero or missing counted as green, so a green trade can still lower the equity
    // once its costs are taken off.
    chart::Annotation line("trade_" + std::to_string(n), chart::AnnotationKind::trendLine, bc::kPricePanel,
                           {{e, t->entryPrice}, {x, t->closePrice.value_or(t->entryPrice)}},
                           chart::StrokeStyle{t->profitPips.value_or(0.0) >= 0 ? bc::kGreenAccent : bc::kRedAccent, 2.0, {}});
    annotations->push_back(std::move(line));
    if (t->takeProfitPrice) {
      annotations->emplace_back("tp_" + t->id, chart::AnnotationKind::rectangle, bc::kPricePanel,
                                std::vector<chart::AnchorPoint>{{e, t->entryPrice}, {x, *t->takeProfitPrice}},
                                chart::StrokeStyle{bc::kGreenAccent, 1.0, {}});
    }
    if (t->stopLossPrice) {
      annotations->emplace_back("sl_" + t->id, chart::AnnotationKind::rectangle, bc::kPricePanel,
                                std::vector<chart::AnchorPoint>{{e, t->entryPrice}, {x, *t->stopLossPrice}},
                                chart::StrokeStyle{bc::kRedAccent, 1.0, {}});
    }
  }

  auto chart = std::make_shared<chart::Chart>(data, annotations);
  chart::Panel price;
  price.id = bc::kPricePanel;
  price.weight = 0.75;
  price.valueViewport.setPrecision(2);
  // Only the price series set the scale, so an overlay curve far from the price cannot flatten the
  // candles.
  price.valueViewport.setStrategy(
      std::make_shared<chart::MarginAutoScale>(std::vector<std::string>{"open", "high", "low", "close"}, 0.1, 0.1));
  chart::Graph candles;
  candles.id = "candles";
  candles.kind = chart::GraphKind::candles;
  candles.seriesKeys = {"open", "high", "low", "close"};
  // Up triangles sit below the bar, down triangles above it, crosses on the close. Sizes are the
  // painter's pixels (a triangle's height, a cross's width).
  chart::Graph entryShapes;
  entryShapes.id = "entries";
  entryShapes.kind = chart::GraphKind::shapes;
  entryShapes.seriesKeys = {"close"};
  for (const auto& [row, shape] : entries) {
    const auto r = static_cast<std::size_t>(row);
    const bool up = shape == chart::ShapeType::triangleUp;
    chart::ShapeAt s;
    // Trade positions count rows from zero, while shapes are placed by point index, hence the
    // shift by the first point.
    s.point = static_cast<double>(data->firstPointIndex() + row);
    s.value = data->value(r, up ? 2 : 1);
    s.type = shape;
    s.argb = up ? bc::kBlueAccent : bc::kOrangeAccent;
    s.size = 10;
    entryShapes.shapes.push_back(s);
  }
  chart::Graph exitShapes;
  exitShapes.id = "exits";
  exitShapes.kind = chart::GraphKind::shapes;
  exitShapes.seriesKeys = {"close"};
  for (const std::int64_t row : exits) {
    chart::ShapeAt s;
    s.point = static_cast<double>(data->firstPointIndex() + row);
    // Column 3 is the candle's close, which can differ from the price the trade closed at; the
    // trade line ends at the latter.
    s.value = data->value(static_cast<std::size_t>(row), 3);
    s.type = chart::ShapeType::cross;
    s.argb = 0xFFFFFFFF;
    s.size = 8;
    exitShapes.shapes.push_back(s);
  }
  price.graphs = {gridGraph("grid"), candles, std::move(entryShapes), std::move(exitShapes)};
  // Overlay curves draw a line; curves of indicators off the chart stay in the data only.
  for (const ChartCurve& c : curves) {
    if (!isOverlay(*c.indicator)) continue;
    chart::Graph g;
    g.id = c.key;
    g.kind = chart::GraphKind::line;
    g.seriesKeys = {c.key};
    g.stroke = chart::StrokeStyle{c.hasColour ? c.argb : 0xFFFFFFFF, 1.0, {}};
    g.layer = 600;
    price.graphs.push_back(std::move(g));
  }
  chart->panels().push_back(std::move(price));
  chart::Panel equityPanel;
  equityPanel.id = bc::kEquityPanel;
  equityPanel.weight = 0.25;
  // The time axis is switched on here, in the lower of the two panels.
  equityPanel.timeAxis = true;
  equityPanel.valueViewport.setPrecision(2);
  equityPanel.valueViewport.setStrategy(std::make_shared<chart::MarginAutoScale>(std::vector<std::string>{"equity"}, 0.1, 0.1));
  chart::Graph equityLine;
  equityLine.id = "equity_line";
  equityLine.kind = chart::GraphKind::line;
  equityLine.seriesKeys = {"equity"};
  equityLine.stroke = chart::StrokeStyle{bc::kBlueAccent, 2.0, {}};
  equityPanel.graphs = {gridGraph("equity_grid"), equityLine};
  chart->panels().push_back(std::move(equityPanel));
  // Both panels get the same axis width, so a candle and its equity value stay in one vertical
  // line.
  for (auto& p : chart->panels()) p.valueAxisWidth = chart::valueAxisWidthFor(2);

  // Tick labels follow the visible span (a clock within a day and a half, the day beyond); the
  // pointer's label reads in full. Local time.
  chart::Chart* self = chart.get();
  chart->setTimeLabelFormatter([self, language](std::int64_t ms, bool crosshair) {
    const CalendarFields label = DateTime::fromMillisecondsSinceEpoch(ms, true).toLocal().fields();
    if (crosshair) return chart::formatTimeLabel(label, chart::TimeLabelFormat::fullTime, language);
    chart::TimeLabelFormat format = chart::TimeLabelFormat::hourMin;
    const auto& d = self->data();
    if (const auto& range = self->pointViewport().range(); range && d.rowCount() > 0) {
      const auto rows = static_cast<std::int64_t>(d.rowCount());
      // The visible range may reach past the data, so both ends are clamped to real rows before
      // their times are read: with 100 rows, a range from -1 to 104 becomes rows 0 to 99.
      const auto first = std::clamp<std::int64_t>(static_cast<std::int64_t>(range->start), 0, rows - 1);
      const auto last = std::clamp<std::int64_t>(static_cast<std::int64_t>(range->end), 0, rows - 1);
      format = chart::tickLabelFormat(d.pointValue(static_cast<std::size_t>(last)) - d.pointValue(static_cast<std::size_t>(first)),
                                      label);
    }
    return chart::formatTimeLabel(label, format, language);
  });
  auto& viewport = chart->pointViewport();
  const auto count = static_cast<double>(data->rowCount());
  // With 100 candles the last sits at 99 and the view ends at 104, with one empty slot before the
  // first. Without candles the viewport is left as it is.
  if (count > 0) {
    // The whole run in view, with a few empty slots after the last candle.
    viewport.setLargestEndPoint(count - 1 + 5);
    viewport.setRange({-1, count - 1 + 5}, false);
  }
  return chart;
}

// `run_` is declared before `generation_` and so is set first. The generation must be read from
// the member, since the parameter has already been moved from. A null run gives generation 0 and a
// null chart.
BacktestChartController::BacktestChartController(std::shared_ptr<const BacktestRun> run, DateTime now, Language language)
    : run_(std::move(run)), generation_(run_ ? run_->generation() : 0) {
  if (run_) chart_ = buildBacktestChart(BacktestChartSource::of(run_->controller()), now, language);
}

}  // namespace zedevid
