// The chart sub-window's state without its widgets: built from start arguments and market details,
// the header's buttons, the drawing tools, the legend's actions, stop distances, the deal ticket's
// figures and the order forwarded to the main window.

#include "app/features/market_data/domain/sub_window_chart_state.h"

#include <gtest/gtest.h>

#include "domain/core/exceptions/app_exception.h"

namespace zedevid {
namespace {

// Builds chart states from JSON start arguments and a hand-made MarketDetail, then passes them
// through free functions that return a new state or figures computed from it. The path is the same
// throughout: DetailParts is filled, chartDetail wraps it, chartState picks the broker and builds
// the state, and the function under test takes that state. Since the functions leave their input
// alone, a test can try several presses from one state and keep only the result it assigns back.
const DateTime kChartNow = DateTime::utc(2025, 4, 1, 8, 30);

// Plain fields that a test fills before the detail is built; whatever is left unset reaches the
// code as a missing rule or value.
struct DetailParts {
  DealingRules::Fields rules;
  Instrument::Fields instrument;
  MarketSnapshotData::Fields snapshot;
};

// Takes the parts by value and moves them into the shared objects, so a caller that passes them
// with std::move must not use them afterwards.
MarketDetail chartDetail(DetailParts parts) {
  return MarketDetail(std::make_shared<DealingRules>(std::move(parts.rules)),
                      std::make_shared<Instrument>(std::move(parts.instrument)),
                      std::make_shared<MarketSnapshotData>(std::move(parts.snapshot)));
}

// The default market for tests that do not care about prices. The bid is an integer and the offer
// a real number, so both forms of NumberValue pass through the state.
MarketDetail btcDetail() {
  DetailParts p;
  p.instrument.name = "Bitcoin";
  p.instrument.expiry = "-";
  p.instrument.type = InstrumentType::CRYPTOCURRENCIES;
  p.instrument.onePipMeans = "0.01";
  p.snapshot.bid = NumberValue::integer(64000);
  p.snapshot.offer = NumberValue::real(64000.5);
  p.snapshot.high = NumberValue::integer(65000);
  p.snapshot.low = NumberValue::integer(63000);
  p.snapshot.scalingFactor = NumberValue::integer(1);
  p.snapshot.marketStatus = MarketStatus::TRADEABLE;
  return chartDetail(std::move(p));
}

// Follows the two steps of a window start: the broker is settled first, then the state is built
// with it. A missing epic gets a default here, so the TypeError expected for it comes from the
// code under test and not from this helper.
SubWindowChartState chartState(const Json& arguments, const MarketDetail& detail = btcDetail()) {
  const std::string epic = arguments.value("epic", std::string());
  return initialChartWindowState(arguments, detail, chartWindowBroker(arguments, epic, std::nullopt, std::nullopt),
                                 kChartNow);
}

TEST(SubWindowChartState, StartArgumentsGiveTheStateWithTheirDefaults) {
  const auto state = chartState(Json{{"epic", "BTCUSDT"}});
  EXPECT_EQ(state.broker, SupportedBroker::binance) << "detected from the epic";
  EXPECT_EQ(state.resolution, Resolution::MINUTE);
  EXPECT_EQ(state.candleType, CandleType::mid);
  EXPECT_TRUE(state.isDemo);
  EXPECT_TRUE(state.indicators.empty());
  EXPECT_FALSE(state.isDealTicketVisible);
  EXPECT_EQ(state.dealTicketDirection, DealDirection::BUY);
  EXPECT_EQ(state.market.epic(), "BTCUSDT");
  EXPECT_EQ(state.market.instrumentName(), "Bitcoin");
  // The arguments carry only the epic; name, prices and market status are taken from the detail.
  EXPECT_DOUBLE_EQ(state.market.offer()->toDouble(), 64000.5);
  EXPECT_TRUE(state.market.streamingPricesAvailable());
  EXPECT_EQ(state.market.marketStatus(), MarketStatus::TRADEABLE);

  // The indicator is written with toMap and read back from the arguments, so this also checks that
  // the stored form can be read again.
  const Json indicator = IndicatorSettings::createDefault(4, IndicatorName::macd, {}).toMap();
  const auto named = chartState(Json{{"epic", "EURUSD"}, {"broker", "oanda"}, {"resolution", "HOUR_4"},
                                     {"candleType", "ask"}, {"isDemo", false}, {"indicators", Json::array({indicator})}});
  EXPECT_EQ(named.broker, SupportedBroker::oanda);
  EXPECT_EQ(named.resolution, Resolution::HOUR_4);
  EXPECT_EQ(named.candleType, CandleType::ask);
  EXPECT_FALSE(named.isDemo);
  ASSERT_EQ(named.indicators.size(), 1u);
  EXPECT_EQ(named.indicators[0].id, 4);
  // Values that are nearly right, such as "4h", fall back to the default silently. Only a missing
  // epic or a list of the wrong type throws.
  EXPECT_EQ(chartState(Json{{"epic", "BTCUSDT"}, {"resolution", "4h"}, {"candleType", "MID"}}).resolution,
            Resolution::MINUTE)
      << "names are read exactly";

  EXPECT_THROW(chartState(Json{{"resolution", "DAY"}}), TypeError) << "no epic";
  EXPECT_THROW(chartState(Json{{"epic", "BTCUSDT"}, {"indicators", "macd"}}), TypeError);
}

// The order is the named broker, the one detected from the epic, the third argument, the fourth,
// and finally igGroup. Detection beats the passed brokers: BTCUSDT gives binance although oanda is
// offered.
TEST(SubWindowChartState, TheBrokerFallsBackInItsOrder) {
  const Json none = Json::object();
  EXPECT_EQ(chartWindowBroker(Json{{"broker", "bybit"}}, "BTCUSDT", std::nullopt, std::nullopt), SupportedBroker::bybit);
  EXPECT_EQ(chartWindowBroker(none, "BTCUSDT", SupportedBroker::oanda, std::nullopt), SupportedBroker::binance);
  const std::string plain = "WIDGETCO";
  // The cases below need an epic from which no broker can be detected. If detection ever learned
  // this name, they would test the wrong branch, so the test stops here.
  ASSERT_FALSE(tryDetectFromEpic(plain).has_value());
  EXPECT_EQ(chartWindowBroker(none, plain, SupportedBroker::oanda, SupportedBroker::bybit), SupportedBroker::oanda);
  EXPECT_EQ(chartWindowBroker(none, plain, std::nullopt, SupportedBroker::bybit), SupportedBroker::bybit);
  EXPECT_EQ(chartWindowBroker(none, plain, std::nullopt, std::nullopt), SupportedBroker::igGroup);
}

TEST(SubWindowChartState, HeaderButtonsToolsAndLegendActions) {
  auto state = chartState(Json{{"epic", "BTCUSDT"}});
  state = pressTicketButton(state, DealDirection::SELL);
  EXPECT_TRUE(state.isDealTicketVisible);
  EXPECT_EQ(state.dealTicketDirection, DealDirection::SELL);
  // Pressing the direction already shown closes the ticket. The result is not assigned, so the
  // next press still starts from a visible sell ticket.
  EXPECT_FALSE(pressTicketButton(state, DealDirection::SELL).isDealTicketVisible) << "SELL twice hides the ticket";
  state = pressTicketButton(state, DealDirection::BUY);
  EXPECT_TRUE(state.isDealTicketVisible) << "BUY switches a shown sell ticket";
  EXPECT_EQ(state.dealTicketDirection, DealDirection::BUY);

  state = pressDrawingTool(state, ChartDrawingTool::trendLine);
  EXPECT_EQ(state.drawingTool, ChartDrawingTool::trendLine);
  // Another tool replaces the current one, while pressing the same tool again clears it. Both
  // presses start from trendLine because neither result is kept.
  EXPECT_EQ(pressDrawingTool(state, ChartDrawingTool::measure).drawingTool, ChartDrawingTool::measure);
  EXPECT_FALSE(pressDrawingTool(state, ChartDrawingTool::trendLine).drawingTool.has_value());

  // The id 7 appears twice on purpose: removal must take both and leave only the setting with id
  // 8, which sits at index 1 until then.
  for (const std::int64_t id : {7, 8, 7}) state.indicators.push_back(IndicatorSettings::createDefault(id, IndicatorName::relativeStrengthIndex, {}));
  const auto toggled = toggleIndicatorVisibility(state, 8);
  EXPECT_FALSE(toggled.indicators[1].isVisible);
  EXPECT_TRUE(toggled.indicators[0].isVisible);
  EXPECT_EQ(toggled.indicators[1].indicatorName, IndicatorName::relativeStrengthIndex);
  const auto removed = removeIndicator(toggled, 7);
  ASSERT_EQ(removed.indicators.size(), 1u) << "every setting of that id goes";
  EXPECT_EQ(removed.indicators[0].id, 8);
}

// Each figure takes the market's rule first. A missing step falls back to the minimum deal size,
// so 0.001 serves as both, and only then to 0.1. A pip text that is no number, such as "x", gives
// 1.
TEST(SubWindowChartState, StopDistancesAndTicketFiguresFollowTheRulesThenTheDefaults) {
  struct Case {
    const char* name;
    // An empty value means that the rule is not set on the detail at all, which differs from a
    // rule of 0.
    std::optional<double> minStop, minControlled, minDeal, minStep;
    std::string pip;
    const char* epic;
    double stop, controlled, deal, step, pipValue;
  };
  // With no rules the stop distances are 0, except for igGroup, where both are 6.
  const Case cases[] = {
      {"rules", 2.5, 4.0, 0.5, 0.25, "0.0001", "BTCUSDT", 2.5, 4.0, 0.5, 0.25, 0.0001},
      {"no step: the minimum deal size", std::nullopt, std::nullopt, 0.001, std::nullopt, "1", "BTCUSDT", 0, 0, 0.001,
       0.001, 1},
      {"nothing: the defaults", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "", "BTCUSDT", 0, 0, 0.1, 0.1, 1},
      {"the CFD broker's defaults", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "x", "CS.D.EURUSD.CFD.IP", 6, 6,
       0.1, 0.1, 1},
  };
  for (const Case& c : cases) {
    DetailParts p;
    if (c.minStop) p.rules.minNormalStopOrLimitDistance = DealingRule(UnitType::POINTS, *c.minStop);
    if (c.minControlled) p.rules.minControlledRiskStopDistance = DealingRule(UnitType::POINTS, *c.minControlled);
    if (c.minDeal) p.rules.minDealSize = DealingRule(UnitType::POINTS, *c.minDeal);
    if (c.minStep) p.rules.minStepDistance = DealingRule(UnitType::POINTS, *c.minStep);
    p.instrument.onePipMeans = c.pip;
    // The broker is chosen by the first letter of the epic: 'C' marks the one igGroup case, so a
    // new epic starting with C would get that broker too.
    const auto state = chartState(Json{{"epic", c.epic}, {"broker", c.epic[0] == 'C' ? "igGroup" : "binance"}},
                                  chartDetail(std::move(p)));
    const auto stops = chartStopDistances(state);
    const auto ticket = dealTicketFigures(state);
    EXPECT_DOUBLE_EQ(stops.minStop, c.stop) << c.name;
    EXPECT_DOUBLE_EQ(stops.minControlledRiskStop, c.controlled) << c.name;
    EXPECT_DOUBLE_EQ(ticket.minDealSize, c.deal) << c.name;
    EXPECT_DOUBLE_EQ(ticket.minStep, c.step) << c.name;
    EXPECT_DOUBLE_EQ(ticket.pipValue, c.pipValue) << c.name;
    // The ticket must report the same minimum stop as the chart, so both are held to one expected
    // value.
    EXPECT_DOUBLE_EQ(ticket.minStopDistance, c.stop) << c.name;
  }
}

// Currency, epic and expiry come from the chart's market, while direction, size, stop distance,
// reference and trailing stop stay as the ticket set them.
TEST(SubWindowChartState, TheForwardedOrderNamesTheChartsMarketAndKeepsTheTicketsChoices) {
  CreatePositionRequest::Fields t;
  // These three values differ from anything the chart's market holds, so one passed through
  // unchanged would fail the comparison.
  t.currencyCode = "XXX";
  t.epic = "OTHER";
  t.expiry = "DEC-30";
  t.direction = DealDirection::SELL;
  t.size = NumberValue::real(0.5);
  t.stopDistance = NumberValue::integer(20);
  t.dealReference = "ref-1";
  t.trailingStop = true;
  const CreatePositionRequest ticket(t);

  auto currency = [](std::string code, bool isDefault) {
    Currency::Fields f;
    f.code = std::move(code);
    f.isDefault = isDefault;
    return Currency(f);
  };
  struct Case {
    std::vector<Currency> currencies;
    const char* expected;
  };
  // The currency flagged as default wins even when it is second, otherwise the first is taken.
  // With an empty list the order for BTCUSDT is still given a currency, USDT.
  const Case cases[] = {{{currency("USD", false), currency("EUR", true)}, "EUR"},
                        {{currency("GBP", false), currency("USD", false)}, "GBP"},
                        {{}, "USDT"}};
  for (const Case& c : cases) {
    DetailParts p;
    p.instrument.currencies = c.currencies;
    // Replaces the ticket's "DEC-30" in the forwarded order.
    p.instrument.expiry = "-";
    const auto state = chartState(Json{{"epic", "BTCUSDT"}}, chartDetail(std::move(p)));
    const auto order = forwardedChartOrder(state, ticket);
    EXPECT_EQ(order.currencyCode(), c.expected);
    EXPECT_EQ(order.epic(), "BTCUSDT");
    EXPECT_EQ(order.expiry(), "-");
    EXPECT_EQ(order.direction(), DealDirection::SELL);
    EXPECT_DOUBLE_EQ(order.size().toDouble(), 0.5);
    EXPECT_EQ(order.stopDistance()->toDouble(), 20);
    EXPECT_EQ(order.dealReference(), std::optional<std::string>("ref-1"));
    EXPECT_EQ(order.trailingStop(), std::optional<bool>(true));
  }
}

}  // namespace
}  // namespace zedevid
