// The run's candle chart: which candle a time lands on, the equity that counts a trade from the
// candle it closed on (net of its costs), the entry and exit markers, the trade lines and zones, the
// curves of the visible indicators, and a chart that outlives the run it was built from.

#include "app/features/backtester/domain/backtest_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "domain/core/json.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/simulation/backtest_run.h"
#include "domain/models/indicators/indicator_settings.h"
#include "support/candle_fixtures.h"

namespace zedevid {
namespace backtest_chart_test {

const DateTime kFirst = DateTime::utc(2024, 3, 5, 10);
const DateTime kNow = DateTime::utc(2030, 1, 1);

// Hourly bars from 10:00 UTC, each closing when the next opens; prices rise by 1 per bar.
std::vector<Candle> hourly(int count) {
  std::vector<Candle> bars;
  for (int i = 0; i < count; ++i) {
    const DateTime open = kFirst.add(hours(i));
    const double base = 100 + i;
    bars.emplace_back(open, open.add(hours(1)), base, base + 2, base - 2, base + 1, 10 + i);
  }
  return bars;
}

Trade trade(std::string id, DealDirection direction, DateTime open, std::optional<DateTime> close, double profit) {
  Trade t(id, id, "BTCUSDT", "-", 100.0, direction, 1.0, open, "Entry", TradeType::projection);
  t.closeTime = close;
  if (close) t.closePrice = 104.0;
  t.profit = profit;
  t.profitPips = profit;
  t.status = TradeStatus::closed;
  return t;
}

struct Fixture {
  explicit Fixture(int candles = 5) : feed(hourly(candles), 1000) {}
  std::shared_ptr<chart::Chart> build(std::optional<double> capital = 1000.0) {
    BacktestChartSource source;
    source.feed = &feed;
    source.initialCapital = capital;
    for (const Trade& t : trades) source.trades.push_back(&t);
    for (const Indicator* i : handler.view()) source.indicators.push_back(i);
    return buildBacktestChart(source, kNow);
  }
  double equityAt(const chart::Chart& c, std::size_t row) const { return c.data().value(row, *c.data().seriesIndex("equity")); }
  CandlesFeed feed;
  IndicatorsHandler handler;
  std::vector<Trade> trades;
};

const chart::Graph* graphOf(const chart::Chart& c, std::string_view id) {
  for (const auto& p : c.panels()) {
    for (const auto& g : p.graphs) {
      if (g.id == id) return &g;
    }
  }
  return nullptr;
}

TEST(BacktestChart, ATimeLandsOnTheExactOpenTheNearerNeighbourOrTheClampedEnd) {
  const std::vector<std::int64_t> points = {1'000, 2'000, 4'000};
  struct Case {
    std::int64_t ms;
    std::int64_t candle;
  } cases[] = {{0, 0},     {1'000, 0}, {1'499, 0}, {1'500, 0} /* halfway: the earlier */, {1'501, 1}, {2'000, 1},
               {3'000, 1} /* halfway */, {3'001, 2}, {4'000, 2}, {9'000, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(findCandleIndex(points, DateTime::fromMillisecondsSinceEpoch(c.ms, true)), c.candle) << c.ms;
  }
  EXPECT_EQ(findCandleIndex({}, kFirst), -1);
  // A microsecond past a whole millisecond rounds down to it.
  EXPECT_EQ(findCandleIndex(points, DateTime::fromMillisecondsSinceEpoch(1'500, true).add(Duration(999))), 0);
}

TEST(BacktestChart, EquityCountsANetResultFromTheCandleItClosedOn) {
  Fixture f;
  // Closes exactly at bar 1's close: counts there. A second later: from bar 2 on.
  f.trades.push_back(trade("A", DealDirection::BUY, kFirst, kFirst.add(hours(2)), 50));
  f.trades.back().commissionPaid = 3;
  f.trades.back().swapCostCash = 2;
  f.trades.push_back(trade("B", DealDirection::SELL, kFirst.add(hours(1)), kFirst.add(hours(2)).add(seconds(1)), -20));
  // Still open at the end: it counts as closing now, after every candle.
  f.trades.push_back(trade("C", DealDirection::BUY, kFirst.add(hours(3)), std::nullopt, 999));
  const auto c = f.build();
  const double expected[] = {1000, 1045, 1025, 1025, 1025};
  for (std::size_t row = 0; row < 5; ++row) EXPECT_DOUBLE_EQ(f.equityAt(*c, row), expected[row]) << row;
  // Rows are the feed oldest first, the point value the open in whole milliseconds.
  EXPECT_EQ(c->data().pointValue(0), kFirst.millisecondsSinceEpoch());
  EXPECT_DOUBLE_EQ(c->data().value(4, *c->data().seriesIndex("close")), 105);
  EXPECT_DOUBLE_EQ(c->data().value(4, *c->data().seriesIndex("volume")), 14);

  // Without properties the equity starts at 10,000; without trades it stays flat, and nothing is marked.
  Fixture empty;
  const auto flat = empty.build(std::nullopt);
  for (std::size_t row = 0; row < 5; ++row) EXPECT_DOUBLE_EQ(empty.equityAt(*flat, row), 10'000);
  EXPECT_TRUE(graphOf(*flat, "entries")->shapes.empty());
  EXPECT_TRUE(graphOf(*flat, "exits")->shapes.empty());
  EXPECT_TRUE(flat->annotations().empty());
}

TEST(BacktestChart, MarkersLinesAndZonesFollowEachTradeInListOrder) {
  Fixture f;
  f.trades.push_back(trade("A", DealDirection::BUY, kFirst.add(minutes(10)), kFirst.add(hours(2)), 0));
  f.trades.back().profitPips.reset();  // a missing result draws green
  f.trades.back().takeProfitPrice = 110;
  f.trades.back().stopLossPrice = 95;
  // Entered on the same candle as A, later in the list: its down triangle replaces A's.
  f.trades.push_back(trade("B", DealDirection::SELL, kFirst.add(minutes(20)), kFirst.add(hours(3)), -5));
  f.trades.back().closePrice.reset();  // its line ends at the entry price
  f.trades.push_back(trade("C", DealDirection::BUY, kFirst.add(hours(2)), kFirst.add(hours(4)), 3));
  const auto c = f.build();

  const auto& entries = graphOf(*c, "entries")->shapes;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].point, 0);
  EXPECT_EQ(entries[0].type, chart::ShapeType::triangleDown);
  EXPECT_EQ(entries[0].argb, backtest_chart::kOrangeAccent);
  EXPECT_DOUBLE_EQ(entries[0].value, 102);  // above the bar: its high
  EXPECT_EQ(entries[1].point, 2);
  EXPECT_EQ(entries[1].type, chart::ShapeType::triangleUp);
  EXPECT_EQ(entries[1].argb, backtest_chart::kBlueAccent);
  EXPECT_DOUBLE_EQ(entries[1].value, 100);  // below the bar: its low
  const auto& exits = graphOf(*c, "exits")->shapes;
  ASSERT_EQ(exits.size(), 3u);  // bars 2, 3 and 4
  for (const auto& s : exits) {
    EXPECT_EQ(s.type, chart::ShapeType::cross);
    EXPECT_DOUBLE_EQ(s.value, 101 + s.point);  // the bar's close
  }

  const auto& a = c->annotations();
  std::vector<std::string> ids;
  for (const auto& n : a) ids.push_back(n.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"trade_1", "tp_A", "sl_A", "trade_2", "trade_3"}));
  EXPECT_EQ(a[0].stroke.argb, backtest_chart::kGreenAccent);
  EXPECT_EQ(a[0].anchors, (std::vector<chart::AnchorPoint>{{0, 100}, {2, 104}}));
  EXPECT_EQ(a[1].kind, chart::AnnotationKind::rectangle);
  EXPECT_EQ(a[1].anchors[1].value, 110);
  EXPECT_EQ(a[2].anchors[1].value, 95);
  EXPECT_EQ(a[2].stroke.argb, backtest_chart::kRedAccent);
  EXPECT_EQ(a[3].stroke.argb, backtest_chart::kRedAccent);
  EXPECT_EQ(a[3].anchors[1], (chart::AnchorPoint{3, 100}));
  for (const auto& n : a) EXPECT_EQ(n.panelId, backtest_chart::kPricePanel);

  // A run without candles skips every trade, and the numbering would still count them.
  Fixture none(0);
  none.trades = f.trades;
  const auto bare = none.build();
  EXPECT_TRUE(bare->annotations().empty());
  EXPECT_EQ(bare->data().rowCount(), 0u);
}

IndicatorSettings settingsOf(std::int64_t id, IndicatorName name, bool visible = true) {
  auto s = IndicatorSettings::createDefault(id, name, IndicatorSettings::getIndicatorSettingsByIndicatorName(name));
  s.isVisible = visible;
  return s;
}

TEST(BacktestChart, VisibleIndicatorsGiveColumnsOverlaysGiveLinesAndValuesAreTheIndicatorsOwn) {
  Fixture f(120);
  f.handler.init(f.feed, {settingsOf(1, IndicatorName::simpleMovingAverage), settingsOf(2, IndicatorName::relativeStrengthIndex),
                          settingsOf(3, IndicatorName::exponentialMovingAverage, false), settingsOf(4, IndicatorName::superTrend)});
  const auto c = f.build();
  const auto& d = c->data();
  const auto sma = d.seriesIndex("1_SMA");
  ASSERT_TRUE(sma);
  const auto* smaIndicator = f.handler.getIndicatorById(1);
  // Row r is feed index 119 - r; compare with the indicator's own reading.
  for (std::size_t row : {0u, 5u, 60u, 119u}) {
    const auto v = smaIndicator->getValue(smaIndicator->getMappedIndex(119 - static_cast<std::int64_t>(row)), "SMA");
    if (v) {
      EXPECT_DOUBLE_EQ(d.value(row, *sma), *v) << row;
    } else {
      EXPECT_TRUE(std::isnan(d.value(row, *sma))) << row;
    }
  }
  // The oscillator's curves are data without a line; the hidden indicator gives neither.
  bool rsiColumn = false;
  for (const auto& s : d.series()) {
    rsiColumn |= s.key.rfind("2_", 0) == 0;
    EXPECT_NE(s.key.rfind("3_", 0), 0u) << s.key;
  }
  EXPECT_TRUE(rsiColumn);
  for (const auto& g : c->panels()[0].graphs) {
    EXPECT_NE(g.id.rfind("2_", 0), 0u) << g.id;
    EXPECT_NE(g.id.rfind("3_", 0), 0u) << g.id;
  }
  const auto* smaLine = graphOf(*c, "1_SMA");
  ASSERT_NE(smaLine, nullptr);
  EXPECT_EQ(smaLine->layer, 600);
  EXPECT_EQ(smaLine->stroke.width, 1.0);
  // SuperTrend's bands are its "Up Trend" and "Down Trend" plots.
  const auto* st = f.handler.getIndicatorById(4);
  const auto up = d.seriesIndex("4_Up Trend");
  ASSERT_TRUE(up);
  int present = 0;
  for (std::size_t row = 0; row < 120; ++row) {
    const auto v = st->getValue(st->getMappedIndex(119 - static_cast<std::int64_t>(row)), "Up Trend");
    if (!v) continue;
    ++present;
    EXPECT_DOUBLE_EQ(d.value(row, *up), *v);
  }
  EXPECT_GT(present, 0);
  struct Title {
    IndicatorName kind;
    const char* curve;
    const char* read;
  } titles[] = {{IndicatorName::superTrend, "SuperTrend Upper", "Up Trend"},
                {IndicatorName::superTrend, "SuperTrend Lower", "Down Trend"},
                {IndicatorName::superTrend, "Up Trend", "Up Trend"},
                {IndicatorName::simpleMovingAverage, "SuperTrend Upper", "SuperTrend Upper"}};
  for (const Title& t : titles) EXPECT_EQ(backtestChartPlotTitle(t.kind, t.curve), t.read) << t.curve;
  // The two panels and their order.
  ASSERT_EQ(c->panels().size(), 2u);
  EXPECT_EQ(c->panels()[0].id, backtest_chart::kPricePanel);
  EXPECT_DOUBLE_EQ(c->panels()[0].weight, 0.75);
  EXPECT_EQ(c->panels()[1].id, backtest_chart::kEquityPanel);
  EXPECT_TRUE(c->panels()[1].timeAxis);
  EXPECT_FALSE(c->panels()[0].timeAxis);
  EXPECT_EQ(graphOf(*c, "equity_line")->stroke.argb, backtest_chart::kBlueAccent);
}

StrategyByMarket exampleStrategy() {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  return StrategyByMarket::fromMap(decodeJson(text.str()));
}

std::shared_ptr<const BacktestRun> runOf(const std::vector<Candle>& candles, std::uint64_t generation) {
  BacktestRunInput input(exampleStrategy());
  input.resolution = Resolution::DAY;
  input.fromFile = true;
  input.startDate = candles[300].openTime();
  input.endDate = candles.back().openTime();
  input.series[Resolution::DAY] = candles;
  input.generation = generation;
  return buildBacktestRun(std::move(input));
}

TEST(BacktestChart, TheEntryOfARunKeepsItsChartWhileANewerRunReplacesIt) {
  std::vector<Candle> daily = testing::loadDailyComposite();
  daily.resize(std::min<std::size_t>(daily.size(), 900));
  auto first = runOf(daily, 1);
  ASSERT_NE(first->report(), nullptr);
  const std::size_t trades = first->controller().historicalClosedTrades().size() + first->controller().closedTrades().size();
  ASSERT_GT(trades, 0u);
  BacktestChartController entry(first, kNow, Language::en);
  first.reset();  // the controller let go of it: the entry holds it now
  auto second = runOf(daily, 2);
  EXPECT_EQ(entry.generation(), 1u);
  ASSERT_NE(entry.run(), nullptr);
  const auto& c = *entry.chart();
  EXPECT_EQ(c.data().rowCount(), entry.run()->primaryFeed().length());
  EXPECT_EQ(c.annotations().front().id, "trade_1");
  // The final equity is the capital plus every trade's net result.
  double net = entry.run()->controller().properties()->initialCapital();
  for (const auto* list : {&entry.run()->controller().historicalClosedTrades(), &entry.run()->controller().closedTrades()}) {
    for (const auto& t : *list) net += t->profit.value_or(0) - t->commissionPaid - t->swapCostCash;
  }
  EXPECT_NEAR(c.data().value(c.data().rowCount() - 1, *c.data().seriesIndex("equity")), net, 1e-6);
  // The EMA overlays of the example strategy draw lines on the price panel.
  int lines = 0;
  for (const auto& g : c.panels()[0].graphs) lines += g.kind == chart::GraphKind::line ? 1 : 0;
  EXPECT_GT(lines, 0);
  EXPECT_EQ(second->generation(), 2u);
}

}  // namespace backtest_chart_test
}  // namespace zedevid
