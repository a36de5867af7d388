// The chart's period is the chart's key: a strategy opened in the chart at 1 minute, 5 minutes, 15
// minutes, an hour or a day loads the exchange's candles of that interval, and the period chosen on
// the workspace's toolbar afterwards does the same; each time the strategy's trade falls on the bar
// the scripted candles of that interval put it on.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include "app/features/chart/application/chart_providers.h"
#include "app/features/chart/presentation/chart_view.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategy_editor/presentation/strategy_forge_screen.h"
#include "domain/core/crypto.h"
#include "domain/engine/trade_controller.h"
#include "jump_series.h"
#include "program_run.h"
#include "support/fakes/fake_exchange.h"

namespace zedevid {
namespace chart_period_journey {

using testing::DevBackend;
using testing::FakeExchange;
using testing::FakeKline;
using testing::ProgramRun;
using testing::TempFolder;

using namespace testing::jump_series;

AtomicConditionsString closeAgainstEma(const char* op) {
  AtomicConditionsString::Fields f;
  f.name = "CompareValuesCondition";
  f.params = ConditionParams{{"source1", R"({"type":"candle","property":"close"})"},
                             {"operator", op},
                             {"source2", R"({"type":"indicator","indicatorId":801,"indicatorName":"exponentialMovingAverage","curveName":"EMA"})"}};
  return AtomicConditionsString(f);
}

StrategyByMarket closeOverEma(const std::string& userId, Resolution resolution) {
  StrategyByMarket::Fields fields;
  fields.id = uuidV4();
  fields.userId = userId;
  fields.name = "Close over EMA";
  fields.recommendedMarkets = {"BTCUSDT"};
  fields.broker = SupportedBroker::binance;
  fields.resolutions = {resolution};
  Json ema = IndicatorSettings::createDefault(801, IndicatorName::exponentialMovingAverage,
                                              IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::exponentialMovingAverage))
                 .toMap();
  ema["inputIndicators"]["length"]["value"] = 20;
  fields.indicatorSettings = {IndicatorSettings::fromMap(ema)};
  const auto reasonOf = [](const std::string& text, ReasonCategory category, AtomicConditionsString condition) {
    ReasonString::Fields reason;
    reason.id = uuidV4();
    reason.reason = text;
    reason.category = category;
    CompositeConditionString::Fields rule;
    rule.id = uuidV4();
    rule.name = text;
    rule.expressionString = "0";
    rule.children = {{"0", std::move(condition)}};
    return std::make_pair(ReasonString(reason), std::vector<CompositeConditionString>{CompositeConditionString(rule)});
  };
  for (auto [reason, rules] : {reasonOf("Close above EMA", ReasonCategory::buy, closeAgainstEma(">")),
                               reasonOf("Close below EMA", ReasonCategory::close, closeAgainstEma("<"))}) {
    fields.strategyReasonStringAndCompositeList.set(reason, rules);
  }
  return StrategyByMarket(fields);
}

struct Period {
  Resolution resolution;
  Duration bar;
  const char* interval;  // Binance's name of it
};

const std::vector<Period> kPeriods{{Resolution::MINUTE, minutes(1), "1m"},
                                   {Resolution::MINUTE_5, minutes(5), "5m"},
                                   {Resolution::MINUTE_15, minutes(15), "15m"},
                                   {Resolution::HOUR, hours(1), "1h"},
                                   {Resolution::DAY, hours(24), "1d"}};

DateTime seriesStart() { return DateTime::utc(2023, 1, 1); }

// The workspace's chart at `resolution` once its history is in: a chart of another period is not it.
ChartView* chartAt(ProgramRun& run, Resolution resolution) {
  ChartView* view = nullptr;
  const bool loaded = QTest::qWaitFor([&] {
    QWidget* page = run.window().router().currentPage();
    view = nullptr;
    if (page == nullptr) return false;
    for (auto* candidate : page->findChildren<ChartView*>(QStringLiteral("chartView"))) {
      if (candidate->controller().params().resolution == resolution) view = candidate;
    }
    return view != nullptr && view->isVisible() && view->controller().feed().length() >= kBars;
  }, 20000);
  return loaded ? view : nullptr;
}

int klineRequestsFor(const FakeExchange& exchange, const std::string& interval) {
  int count = 0;
  for (const auto& request : exchange.server().requestsTo("GET", FakeExchange::kBinanceKlines)) {
    if (request.query("symbol") == std::optional<std::string>("BTCUSDT") && request.query("interval") == std::optional<std::string>(interval)) {
      ++count;
    }
  }
  return count;
}

// The chart's period is the one shown and the one the candles and the strategy's trade are of.
void expectChartOf(ProgramRun& run, const FakeExchange& exchange, const Period& period, int requestsBefore) {
  SCOPED_TRACE(period.interval);
  ChartView* view = chartAt(run, period.resolution);
  ASSERT_NE(view, nullptr) << "no chart loaded at " << period.interval;
  EXPECT_GT(klineRequestsFor(exchange, period.interval), requestsBefore);
  ChartController& chart = view->controller();
  EXPECT_EQ(chart.feed()[0].close(), exchange.series("BTCUSDT", period.bar).back().close);
  EXPECT_EQ(chart.feed()[0].openTime(), seriesStart().add(period.bar * (kBars - 1)));
  // The scripted trade: opened with the bar after the jump, at that interval's open time.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const TradeController* engine = chart.tradeController();
    return engine != nullptr && !engine->historicalClosedTrades().empty();
  }, 20000));
  const auto& trades = chart.tradeController()->historicalClosedTrades();
  ASSERT_EQ(trades.size(), 1u);
  EXPECT_EQ(trades.front()->direction, DealDirection::BUY);
  EXPECT_EQ(trades.front()->openTime, seriesStart().add(period.bar * (kJump + 1)));
  // The workspace's trading reads that same chart.
  EXPECT_EQ(run.window().container().read(activeChartTradeControllerProvider), chart.tradeController());
}

TEST(ChartPeriodJourney, TheRouteAndTheToolbarChooseTheCandlesAndTheSignals) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json seeded = loaded->signUp("chart-period", Json{{"has_seen_walkthrough", true}});
  const std::string userId = seeded["user"]["id"].get<std::string>();
  FakeExchange exchange;
  for (const Period& p : kPeriods) exchange.setSeries("BTCUSDT", p.bar, fallingThenJumping(seriesStart(), p.bar));
  TempFolder folder("zedevid-chart-period");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  ProgramRun run(*loaded, preferences, [&](Program::Options& options) {
    options.marketData.streams.binance = exchange.webSocketUrl();
    options.marketData.streams.bybit = exchange.webSocketUrl();
    options.marketData.history.exchangeAndFinance.exchangeMirrors = {exchange.url()};
    options.marketData.history.bybit.rest = exchange.url();
  });
  run.signIn(seeded["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();
  auto& container = run.window().container();

  // "Open in Chart" of a strategy of each period: the route it goes to names the strategy's period.
  for (const Period& period : kPeriods) {
    const StrategyByMarket strategy = closeOverEma(userId, period.resolution);
    std::optional<bool> created;
    container.read(strategyByMarketRepositoryProvider)->createStrategyByMarket(strategy, [&](Outcome<StrategyByMarket> made) {
      created = static_cast<bool>(made);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return created.has_value(); }, 20000));
    ASSERT_TRUE(*created);
    container.notifier(activeStrategyIdProvider("BTCUSDT")).setState(strategy.id());
    const int before = klineRequestsFor(exchange, period.interval);
    run.window().router().go(StrategyForgeScreen::workspaceLocation(strategy, {}));
    expectChartOf(run, exchange, period, before);
  }

  // On the workspace's toolbar, from the day chart the last route left: every period, the way back
  // to one minute included.
  for (auto it = kPeriods.rbegin() + 1; it != kPeriods.rend(); ++it) {
    QWidget* page = run.window().router().currentPage();
    ASSERT_NE(page, nullptr);
    auto* combo = page->findChild<QComboBox*>(QStringLiteral("toolbarResolution"));
    ASSERT_NE(combo, nullptr);
    const int index = combo->findData(static_cast<int>(it->resolution));
    ASSERT_GE(index, 0) << it->interval;
    const int before = klineRequestsFor(exchange, it->interval);
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
    expectChartOf(run, exchange, *it, before);
  }
}

}  // namespace chart_period_journey
}  // namespace zedevid
