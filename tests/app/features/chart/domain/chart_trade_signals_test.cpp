// The strategy's marks on a live chart: which bar shows a trade's entry, a signal, a refused entry
// and a close, read from the trade controller's lists; the overlay's gate; and how a strategy's
// indicators merge into the chart's.

#include "app/features/chart/domain/chart_trade_signals.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/features/chart/domain/chart_renderer.h"
#include "app/features/chart/domain/strategy_indicator_merge.h"
#include "domain/engine/trade_controller.h"

namespace zedevid::chart {
namespace {

// Builds six one-minute candles, binds them with a trade controller to the signal overlay, and
// checks which bar each entry, refusal and close lands on. Tests with trades fill the controller's
// lists first, then call rebuildLookupMaps, and only then ask for marks, through the built graphs,
// through direct queries or by painting into a recording renderer. Two index scales meet here: the
// feed counts back from the newest bar at 0, while chart points run from oldest to newest, and the
// fixture's point() converts between them. The overlay gate and the indicator merge are checked on
// plain values without the fixture.
const DateTime kStart = DateTime::utc(2024, 3, 4, 10, 0, 0);
// With six bars T(5) is 10:00 and T(0) is 10:05. The candle prices derive from this count as well,
// so changing it shifts both the times and the closes.
constexpr int kBars = 6;
// Rows after the newest bar that have no candle behind them.
constexpr int kPlaceholders = 2;

// Feed index i opens at T(i); index 0 is the newest bar.
DateTime T(int index) { return kStart.add(minutes(kBars - 1 - index)); }

// Defaults to a simulated trade, which is marked one bar before its opening time; a test of a live
// trade has to pass TradeType::live itself. The caller moves the returned pointer into one of the
// controller's lists, which then owns the trade.
std::unique_ptr<Trade> trade(const std::string& id, DealDirection direction, DateTime open, double entry,
                             std::string reason = "EMA cross", TradeType type = TradeType::projection) {
  return std::make_unique<Trade>(id, id, "BTCUSDT", "", entry, direction, 1.0, open, std::move(reason), type);
}

// Holds the feed, controller, data source and overlay of one test. The overlay is bound to the
// addresses of the neighbouring members, so a copied fixture would have an overlay that still
// refers to the original's feed and controller.
struct SignalsFixture {
  SignalsFixture() {
    std::vector<Candle> candles;
    // Runs from the oldest bar to the newest. Closes rise by one per bar: bar 5 closes at 101, bar
    // 3 at 103 with its low at 102, and bar 0 at 106.
    for (int i = kBars - 1; i >= 0; --i) {
      const double c = 100 + (kBars - i);
      candles.emplace_back(T(i), T(i).add(minutes(1)), c - 0.5, c + 1, c - 1, c, 5);
    }
    feed.addAll(candles);
    // Matches the one-minute spacing of the candles above.
    controller.setResolution(Resolution::MINUTE);
    // The column order must agree with the four values written into each row below.
    data = std::make_shared<ChartDataSource>(
        std::vector<SeriesProperty>{{"open", "Open", 2}, {"high", "High", 2}, {"low", "Low", 2}, {"close", "Close", 2}});
    std::vector<DataRow> rows;
    for (int i = kBars - 1; i >= 0; --i) {
      // The feed is read from its highest index down, so rows go in oldest first. That order is
      // what point() relies on when it maps index 5 to the first point and index 0 to the sixth.
      const Candle& c = feed[i];
      rows.push_back({c.openTime().millisecondsSinceEpoch(), {c.open(), c.high(), c.low(), c.close()}});
    }
    // These rows carry NaN in each column and no usable time. They are real chart points all the
    // same, so a test can ask for a shape there.
    for (int p = 0; p < kPlaceholders; ++p) rows.push_back({0, {kNaN, kNaN, kNaN, kNaN}});
    data->setRows(rows);
    // Binding comes last, once the feed is filled. Later calls such as rebuildLookupMaps take no
    // arguments and work on what was bound here.
    signals.bind(&controller, &feed);
  }
  // The chart point of feed index i.
  std::int64_t point(int index) const { return data->firstPointIndex() + (kBars - 1 - index); }
  // Returns a reference into the caller's vector, so that vector has to outlive it. An unknown id
  // throws and fails the test instead of passing for a bar without a mark.
  const Graph& graph(const std::vector<Graph>& graphs, const std::string& id) const {
    for (const Graph& g : graphs) {
      if (g.id == id) return g;
    }
    throw std::runtime_error("no graph " + id);
  }
  // Takes a feed index and converts it to a chart point; an empty result means the graph draws
  // nothing on that bar.
  std::optional<ShapeAt> shape(const std::vector<Graph>& graphs, const std::string& id, int index) const {
    return graph(graphs, id).shapeAt(point(index));
  }

  CandlesFeed feed{100};
  TradeController controller;
  std::shared_ptr<ChartDataSource> data;
  TradeSignals signals;
};

// The switch and the panels must both agree: one open panel of the three is enough, yet with
// signals switched off even three open panels leave the gate shut. A missing workspace counts as
// no open panel.
TEST(TradeSignalsOverlay, TheGateWantsSignalsOnAndAStrategyPanelOpen) {
  struct Case {
    const char* name;
    bool show;
    std::optional<SignalPanels> panels;
    bool open;
  };
  const Case cases[] = {
      {"no workspace", true, std::nullopt, false},
      {"all panels hidden", true, SignalPanels{}, false},
      {"builder", true, SignalPanels{true, false, false}, true},
      {"view", true, SignalPanels{false, true, false}, true},
      {"report", true, SignalPanels{false, false, true}, true},
      {"signals switched off", false, SignalPanels{true, true, true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tradesOverlayGateOpen(c.show, c.panels), c.open);
  }
}

// Binding again with a null controller replaces the fixture's binding. The graphs still have to
// exist, in this fixed order, since the order also decides which of them is painted first.
TEST(TradeSignalsOverlay, WithoutAControllerTheFiveGraphsExistAndMarkNothing) {
  SignalsFixture f;
  f.signals.bind(nullptr, &f.feed);
  const auto graphs = f.signals.buildGraphs(f.data);
  ASSERT_EQ(graphs.size(), 5u);
  const std::vector<std::string> ids = {kBuyLevelSignals, kBuyCandleSignals, kSellLevelSignals, kSellCandleSignals,
                                        kCloseSignals};
  for (std::size_t g = 0; g < ids.size(); ++g) {
    EXPECT_EQ(graphs[g].id, ids[g]);
    for (int i = 0; i < kBars; ++i) EXPECT_FALSE(graphs[g].shapeAt(f.point(i))) << ids[g] << " bar " << i;
  }
}

// The trade's times are 10:03 and 10:04, each the open of a bar. Both marks move back one bar: the
// entry to bar 3, which opened at 10:02, and the close to bar 2. The checks on bar 2 for the entry
// and bar 1 for the close catch a lost shift.
TEST(TradeSignalsOverlay, ASimulatedTradeMarksTheBarItWasDecidedOnAndItsClose) {
  SignalsFixture f;
  // Decided on bar 3, so opened at the open of bar 2; closed at the open of bar 1, so during bar 2.
  auto t = trade("s1", DealDirection::BUY, T(2), 104.25, "EMA cross");
  t->closeTime = T(1);
  t->closePrice = 105.5;
  f.controller.historicalClosedTrades().push_back(std::move(t));
  f.signals.rebuildLookupMaps();
  const auto graphs = f.signals.buildGraphs(f.data);

  // The level sits at the entry price 104.25, not at a price of bar 3, whose high is 104.
  const auto level = f.shape(graphs, kBuyLevelSignals, 3);
  ASSERT_TRUE(level);
  EXPECT_EQ(level->value, 104.25);
  EXPECT_EQ(level->text, "Long");
  EXPECT_EQ(level->argb, kSignalBlue);
  EXPECT_EQ(level->size, 8);
  EXPECT_FALSE(f.shape(graphs, kBuyLevelSignals, 2));
  EXPECT_FALSE(f.shape(graphs, kSellLevelSignals, 3));

  // The candle mark is anchored to the low of the deciding bar, 102 here, while its reason is read
  // separately through buySignal with the same feed index.
  const auto signal = f.shape(graphs, kBuyCandleSignals, 3);
  ASSERT_TRUE(signal);
  EXPECT_EQ(signal->type, ShapeType::triangleUp);
  EXPECT_EQ(signal->placement, ShapePlacement::belowBar);
  EXPECT_EQ(signal->value, f.feed[3].low());
  EXPECT_EQ(f.signals.buySignal(3), (SignalReason{"EMA cross", ReasonCategory::buy}));

  const auto close = f.shape(graphs, kCloseSignals, 2);
  ASSERT_TRUE(close);
  EXPECT_EQ(close->type, ShapeType::cross);
  EXPECT_EQ(close->value, 105.5);
  EXPECT_EQ(close->text, "Close");
  EXPECT_EQ(close->argb, kSignalPurple);
  EXPECT_FALSE(f.shape(graphs, kCloseSignals, 1));
}

// Covers two exceptions to the usual lookup. A live trade is not moved back, so 10:01:20 stays on
// bar 4. The newest bar has no successor whose open could be matched, so times of 10:06, one bar
// after its own open, are still found from bar 0.
TEST(TradeSignalsOverlay, LiveTradesMarkTheirOwnBarAndTheNewestBarReadsAhead) {
  SignalsFixture f;
  // A live trade opened 20 s into bar 4.
  f.controller.activeTrades().push_back(trade("live", DealDirection::SELL, T(4).add(seconds(20)), 103.0, "", TradeType::live));
  // The newest bar: a simulated trade opened at its close, one closed a bar after its open.
  f.controller.projectionTrades().push_back(trade("p", DealDirection::BUY, T(0).add(minutes(1)), 106.5));
  // Only the close of this trade matters here; it gets a close time but no close price, which
  // leads to the fallback checked further down.
  auto closed = trade("c", DealDirection::SELL, T(3), 104.0);
  closed->closeTime = T(0).add(minutes(1));
  f.controller.historicalClosedTrades().push_back(std::move(closed));
  f.signals.rebuildLookupMaps();
  const auto graphs = f.signals.buildGraphs(f.data);

  const auto sell = f.shape(graphs, kSellLevelSignals, 4);
  ASSERT_TRUE(sell);
  EXPECT_EQ(sell->text, "Short");
  EXPECT_EQ(sell->argb, kSignalRed);
  EXPECT_FALSE(f.shape(graphs, kSellLevelSignals, 5));

  const auto newest = f.shape(graphs, kBuyLevelSignals, 0);
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->value, 106.5);
  const auto close = f.shape(graphs, kCloseSignals, 0);
  ASSERT_TRUE(close);
  // Without a close price the cross sits on the bar's close.
  f.controller.historicalClosedTrades().back()->closePrice.reset();
  // The cross then falls back to the newest candle's close, 106.
  EXPECT_EQ(f.shape(graphs, kCloseSignals, 0)->value, f.feed[0].close());
  // Placeholder rows after the newest bar get nothing.
  for (int p = 1; p <= kPlaceholders; ++p) {
    // point(0) is the sixth point, so p = 1 and 2 hit the two NaN rows rather than points outside
    // the data.
    EXPECT_FALSE(f.graph(graphs, kBuyLevelSignals).shapeAt(f.point(0) + p));
    EXPECT_FALSE(f.graph(graphs, kCloseSignals).shapeAt(f.point(0) + p));
  }
}

// Simulated and live refusals are placed by different rules, as with trades: 10:04 from the
// simulated list belongs to bar 2, while 10:01:30 from the live list stays on bar 4.
TEST(TradeSignalsOverlay, ARefusedEntryShowsARedPlusWithItsReasonAndNoEntryLevel) {
  SignalsFixture f;
  // Simulated: decided on bar 2 (entry stamped with bar 1's open), refused.
  f.controller.historicalRejectedTrades().push_back(rejectedEntryMetrics(DealDirection::BUY, T(1), "RSI dip"));
  // A trade entered on bar 2 all the same would not show its level while the refusal stands.
  f.controller.historicalClosedTrades().push_back(trade("t", DealDirection::BUY, T(1), 104.0, "RSI dip"));
  // Live: a SELL refused 30 s into bar 4.
  f.signals.addLiveRejected(rejectedEntryMetrics(DealDirection::SELL, T(4).add(seconds(30)), "Breakdown"));
  // The second call repeats direction, time and reason, and must not add another entry to the
  // list.
  f.signals.addLiveRejected(rejectedEntryMetrics(DealDirection::SELL, T(4).add(seconds(30)), "Breakdown"));
  EXPECT_EQ(f.signals.liveRejected().size(), 1u);
  f.signals.rebuildLookupMaps();
  const auto graphs = f.signals.buildGraphs(f.data);

  // A refusal counts for one direction on one bar. Bar 1 carries the simulated stamp but is not
  // the bar of the decision, so it answers false.
  EXPECT_TRUE(f.signals.isRejectedAt(2, DealDirection::BUY));
  EXPECT_FALSE(f.signals.isRejectedAt(2, DealDirection::SELL));
  EXPECT_FALSE(f.signals.isRejectedAt(1, DealDirection::BUY));
  EXPECT_TRUE(f.signals.isRejectedAt(4, DealDirection::SELL));
  EXPECT_FALSE(f.signals.isRejectedAt(3, DealDirection::SELL));

  // The plus replaces the triangle on the buy candle graph and takes the refusal's reason as its
  // text; its size is 12, against 8 for an entry level.
  const auto plus = f.shape(graphs, kBuyCandleSignals, 2);
  ASSERT_TRUE(plus);
  EXPECT_EQ(plus->type, ShapeType::plus);
  EXPECT_EQ(plus->argb, kSignalRed);
  EXPECT_EQ(plus->text, "RSI dip");
  EXPECT_EQ(plus->size, 12);
  EXPECT_FALSE(f.shape(graphs, kBuyLevelSignals, 2));
  // The live refusal without a signal there marks no candle, and hides no level either.
  EXPECT_FALSE(f.shape(graphs, kSellCandleSignals, 4));
}

// Keeps filled polygons, lines and texts in the order they are drawn and ignores the other calls,
// so a test can examine painting without a screen.
class RecordingRenderer final : public ChartRenderer {
 public:
  // Owns its points, so they can be examined after painting has ended.
  struct Polygon {
    std::vector<Point2> points;
    std::uint32_t argb;
  };
  void fillRect(const Rect&, std::uint32_t) override {}
  void strokeRect(const Rect&, const StrokeStyle&) override {}
  // A line is stored as a polygon of two points, its start and its end.
  void line(Point2 a, Point2 b, const StrokeStyle& s) override { lines.push_back({{a, b}, s.argb}); }
  void polyline(std::span<const Point2>, const StrokeStyle&) override {}
  // The span only views the painter's memory, so the points are copied before the call returns.
  void fillPolygon(std::span<const Point2> points, std::uint32_t argb) override {
    polygons.push_back({{points.begin(), points.end()}, argb});
  }
  void text(Point2, std::string_view t, const TextStyle&) override { texts.emplace_back(t); }
  void setClip(std::optional<Rect>) override {}
  std::vector<Polygon> polygons;
  std::vector<Polygon> lines;
  std::vector<std::string> texts;
};

// Makes text sizes the same on each machine: 6 per byte of text and a height of 10, so "Long" is
// 24 wide. A letter of several bytes counts several times.
class FixedWidth final : public TextMeasurer {
 public:
  double width(std::string_view text, const TextStyle&) const override { return 6.0 * static_cast<double>(text.size()); }
  double height(const TextStyle&) const override { return 10; }
};

// Goes through the whole path from trade to painted polygon. The trade has no close time, so bar 3
// should yield two blue shapes, the level at 104.25 and the triangle under the low of 102.
TEST(TradeSignalsOverlay, ThePainterAsksEachVisibleBarAndPlacesSignalsAtTheEntryAndUnderTheLow) {
  SignalsFixture f;
  f.controller.historicalClosedTrades().push_back(trade("s1", DealDirection::BUY, T(2), 104.25, "EMA cross"));
  f.signals.rebuildLookupMaps();
  Chart chart(f.data, std::make_shared<AnnotationList>());
  Panel main;
  main.id = "panel_main";
  main.timeAxis = true;
  main.graphs = f.signals.buildGraphs(f.data);
  chart.panels().push_back(std::move(main));
  // The layout gives the panel the graph area from which the expected positions are computed
  // below.
  chart.layout({0, 0, 668, 430});
  // A fixed range that contains both 102 and 104.25. The same bounds are repeated in the value
  // range below and must stay equal to it.
  chart.panels()[0].valueViewport.setRange({95, 115});
  chart.pointViewport().setRange({-1, static_cast<double>(kBars + kPlaceholders)}, false);
  RecordingRenderer r;
  paintChart(chart, r, FixedWidth());

  const Rect& g = chart.panels()[0].graphArea;
  const ValueRange values{95, 115};
  std::vector<RecordingRenderer::Polygon> blue;
  // Candles and axes are painted too, so the colour picks out the signal shapes. Their order
  // follows the graph list: the level first, then the candle mark.
  for (const auto& p : r.polygons) {
    if (p.argb == kSignalBlue) blue.push_back(p);
  }
  ASSERT_EQ(blue.size(), 2u) << "the entry level and the signal under bar 3, nothing else";
  const double entryY = valueToY(104.25, values, g.top, g.height);
  // Screen y grows downwards, so adding 4 moves the tip below the low.
  const double underLowY = valueToY(f.feed[3].low(), values, g.top, g.height) + 4;
  EXPECT_NEAR(blue[0].points[0].y, entryY, 1e-9);
  EXPECT_NEAR(blue[1].points[0].y, underLowY, 1e-9);
  EXPECT_NEAR(blue[0].points[0].x, blue[1].points[0].x, 1e-9) << "both on bar 3";
  // These shapes carry their text without painting it.
  for (const auto& t : r.texts) EXPECT_NE(t, "Long");
}

// The first query is more than a check: it stores the empty answer for bar 3. New trades on an
// older bar therefore need both rebuildLookupMaps and clearCaches before they show; one without
// the other is not enough.
TEST(TradeSignalsOverlay, OlderBarAnswersStayUntilTheCachesAreCleared) {
  SignalsFixture f;
  EXPECT_FALSE(f.signals.buySignal(3));
  f.controller.historicalClosedTrades().push_back(trade("late", DealDirection::BUY, T(2), 104.0, "Late"));
  f.signals.rebuildLookupMaps();
  // A reassembly rebuilds the maps but keeps the memo: the bar still answers as before.
  EXPECT_FALSE(f.signals.buySignal(3));
  f.signals.clearCaches();
  EXPECT_EQ(f.signals.buySignal(3), (SignalReason{"Late", ReasonCategory::buy}));
}

// Gives the indicator a single input, "length", so that lengthOf can tell whose inputs survived a
// merge. The int is widened because the value is stored and read back as a 64-bit integer.
IndicatorSettings setting(std::int64_t id, IndicatorName name, int length, bool visible = true,
                          std::optional<Resolution> timeframe = std::nullopt) {
  IndicatorSettings s = IndicatorSettings::createDefault(
      id, name, {InputIndicator("length", std::nullopt, InputType::integer, InputValue(std::int64_t{length}))});
  s.isVisible = visible;
  s.timeframe = timeframe;
  return s;
}

// Reads the first input; an empty input list or a value of another type throws and fails the test.
std::int64_t lengthOf(const IndicatorSettings& s) { return std::get<std::int64_t>(s.inputIndicators.at(0).value()); }

TEST(StrategyIndicatorMerge, TheStrategysIndicatorsComeFirstWithTheChartsVisibility) {
  // Chart: A (id 1), B (id 2, hidden). Strategy: B with other inputs (id 2), C (id 3).
  const std::vector<IndicatorSettings> chart = {setting(1, IndicatorName::simpleMovingAverage, 10),
                                                setting(2, IndicatorName::exponentialMovingAverage, 20, false)};
  const std::vector<IndicatorSettings> strategy = {
      setting(2, IndicatorName::exponentialMovingAverage, 50, true, Resolution::HOUR),
      setting(3, IndicatorName::relativeStrengthIndex, 14)};
  // Id 2 is on both sides: length 50 and the hourly timeframe come from the strategy, the hidden
  // state from the chart. The strategy's order 2, 3 leads, and id 1, which only the chart has,
  // follows.
  const auto merged = mergeStrategyIndicators(chart, strategy);
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[0].id, 2);
  EXPECT_EQ(lengthOf(merged[0]), 50);
  EXPECT_FALSE(merged[0].isVisible);
  EXPECT_EQ(merged[0].timeframe, Resolution::HOUR);
  EXPECT_EQ(merged[1].id, 3);
  EXPECT_EQ(merged[2].id, 1);

  // A new id of a kind the chart shows takes that indicator's place and keeps the chart's timeframe.
  const auto byKind = mergeStrategyIndicators(
      {setting(7, IndicatorName::relativeStrengthIndex, 9, false, Resolution::MINUTE_5),
       setting(8, IndicatorName::simpleMovingAverage, 30)},
      {setting(40, IndicatorName::relativeStrengthIndex, 21)});
  // Two and not three, because id 40 replaces id 7 of the same kind. The strategy's entry names no
  // timeframe, so the chart's five minutes remain, whereas in the first merge the strategy's own
  // timeframe won.
  ASSERT_EQ(byKind.size(), 2u);
  EXPECT_EQ(byKind[0].id, 40);
  EXPECT_EQ(lengthOf(byKind[0]), 21);
  EXPECT_FALSE(byKind[0].isVisible);
  EXPECT_EQ(byKind[0].timeframe, Resolution::MINUTE_5);
  EXPECT_EQ(byKind[1].id, 8);
}

}  // namespace
}  // namespace zedevid::chart
