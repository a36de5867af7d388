// The chart's trading figures: the SELL and BUY prices from the candle's quote, the workspace's or
// the close; the feed badge's colour and elapsed text; the order preview's lines, bands and texts;
// what a drag or a close mark on the stop and limit lines writes into the ticket.

#include "app/features/chart/domain/chart_trading.h"

#include <gtest/gtest.h>

#include "app/features/market_data/domain/market_detail_rules.h"

namespace zedevid {
namespace {

// Checks the functions that turn quotes, connection times and an order ticket into what the chart
// shows. Price buttons, feed badge and position marker are tested by value alone. The preview
// tests change a ticket in a fixture, have the order calculated from it and lay out lines and
// bands, so a calculation made before a change to the ticket is out of date. Dragging or removing
// a line goes the other way and yields a changed ticket.
const DateTime kTradingAt = DateTime::utc(2026, 3, 2, 10, 0, 0);

// Open, high, low and close are all the same price. The ask comes before the bid, and a candle
// built without them has no quote.
Candle tradingCandle(double close, std::optional<double> ask = std::nullopt, std::optional<double> bid = std::nullopt) {
  return Candle(kTradingAt, kTradingAt.add(minutes(1)), close, close, close, close, 10, ask, bid);
}

TEST(ChartTradeButtons, PricesComeFromTheCandleTheWorkspaceOrTheClose) {
  struct Case {
    const char* name;
    std::string epic;
    std::optional<Candle> newest;
    double workspaceBid, workspaceOffer;
    std::optional<TradeButtonPrices> expected;
  };
  // The rows follow the order of preference: the candle's quote, then the workspace's, then the
  // close. A workspace side of 0 means it is absent, and half a quote is dropped entirely. The
  // spread is offer minus bid, 1.2501 - 1.2498 = 0.0003, and a dash when there is no quote.
  // Without a candle there are no prices, even if the workspace has both sides.
  const Case cases[] = {
      {"candle quote, 4 decimals by the close", "EURUSD", tradingCandle(1.1001, 1.1002, 1.1000), 0, 0,
       TradeButtonPrices{"1.1000", "1.1002", "0.0002"}},
      {"candle quote wins over the workspace", "EURUSD", tradingCandle(1.1001, 1.1002, 1.1000), 1.2, 1.3,
       TradeButtonPrices{"1.1000", "1.1002", "0.0002"}},
      {"workspace snapshot", "EURUSD", tradingCandle(1.25), 1.2498, 1.2501, TradeButtonPrices{"1.2498", "1.2501", "0.0003"}},
      {"a one-sided snapshot is no quote", "EURUSD", tradingCandle(1.25), 1.2498, 0, TradeButtonPrices{"1.2500", "1.2500", "—"}},
      {"no quote: the close on both sides, no made-up spread", "BTCUSDT", tradingCandle(64123.5), 0, 0,
       TradeButtonPrices{"64123.50", "64123.50", "—"}},
      {"no candle", "EURUSD", std::nullopt, 1.1, 1.2, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tradeButtonPrices(c.epic, c.newest, c.workspaceBid, c.workspaceOffer), c.expected) << c.name;
  }
}

// A restored connection hides the badge just as an unbroken one does.
TEST(ChartFeedBadge, ToneByStatusAndElapsedTextBySecondsThenMinutes) {
  EXPECT_EQ(feedBadgeTone(ConnectionStatus::connected), FeedBadgeTone::hidden);
  EXPECT_EQ(feedBadgeTone(ConnectionStatus::reconnected), FeedBadgeTone::hidden);
  EXPECT_EQ(feedBadgeTone(ConnectionStatus::reconnecting), FeedBadgeTone::warning);
  EXPECT_EQ(feedBadgeTone(ConnectionStatus::offline), FeedBadgeTone::error);
  EXPECT_EQ(formatOfflineElapsed(std::nullopt, kTradingAt), "0s");
  // Parts of a unit are cut off, not rounded: 59999 ms gives 59s and 3599 s gives 59m. Seconds run
  // up to and including 60, minutes start at 61 s and never turn into hours. A start in the
  // future, as with -5 s, reads 0s.
  const std::pair<Duration, const char*> cases[] = {
      {seconds(0), "0s"},       {milliseconds(59999), "59s"}, {seconds(60), "60s"}, {seconds(61), "1m"},
      {seconds(3599), "59m"},   {hours(2), "120m"},           {seconds(-5), "0s"},
  };
  for (const auto& [ago, text] : cases) EXPECT_EQ(formatOfflineElapsed(kTradingAt.subtract(ago), kTradingAt), text) << ago.count();
}

// Holds a one-contract EURUSD ticket with a quote of 1.1002 ask and 1.1000 bid. The instrument is
// built from the market detail, and members are initialised in order of declaration, so detail
// must stay declared before it.
struct TradePreviewFixture {
  TradePreviewFixture() : detail(marketDetailFromRules("EURUSD", SupportedBroker::igGroup)), instrument(eurusd(detail)) {
    state.quantity = 1;
  }
  // Works on a copy of the fields, so the pip size is set for this instrument only and the detail
  // keeps its own.
  static Instrument eurusd(const MarketDetail& detail) {
    Instrument::Fields f = detail.instrument().fields();
    f.onePipMeans = "0.0001";
    return Instrument(std::move(f));
  }
  // Calculates afresh from the current ticket on each call; after changing the state, call it
  // again.
  DealTicketOrderCalculation compute() const {
    return DealTicketOrderCalculation::compute(SupportedBroker::igGroup, &instrument, state, 1.1002, 1.1000);
  }
  // The default range keeps the entry and the stops and limits of these tests in view, down to a
  // sell's limit at 1.0960. A test narrows it to push lines off the panel.
  TradePreviewLayout layout(chart::ValueRange range = {1.0950, 1.1050}) const {
    return layoutTradePreview(compute(), state, range, area);
  }
  // Gives null when the layout has no such line. The pointer leads into the layout passed in, so a
  // layout made within the call may be used in that same expression only; store it first to keep
  // the pointer.
  const TradePreviewLine* line(const TradePreviewLayout& l, TradeLineKind kind) const {
    for (const auto& x : l.lines) {
      if (x.kind == kind) return &x;
    }
    return nullptr;
  }
  MarketDetail detail;
  Instrument instrument;
  DealTicketState state;
  chart::Rect area{0, 0, 800, 400};
};

TEST(ChartTradePreview, ABuyWithAStopInPointsDrawsTheStopBelowWithItsBand) {
  TradePreviewFixture f;
  f.state.stopDistance = 20;
  const auto l = f.layout();
  const auto* entry = f.line(l, TradeLineKind::entry);
  const auto* stop = f.line(l, TradeLineKind::stop);
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(f.line(l, TradeLineKind::limit), nullptr);
  EXPECT_DOUBLE_EQ(entry->price, 1.1002) << "a buy fills at the ask";
  // 1.1000 - 0.0018 is 1.0982, the same as 1.1002 - 20 x 0.0001: the distance counts from the ask
  // at which the buy fills, not from the bid.
  EXPECT_NEAR(stop->price, 1.1000 - 0.0018, 1e-9) << "20 points of 0.0001 below the entry";
  EXPECT_GT(stop->y, entry->y) << "below on screen";
  EXPECT_EQ(entry->pill, "+ 1.0 contract");
  EXPECT_TRUE(stop->pill.starts_with("-")) << stop->pill;
  EXPECT_TRUE(stop->pill.ends_with("    20 pts")) << stop->pill;
  EXPECT_EQ(stop->label, "Stop");
  EXPECT_TRUE(stop->removable);
  EXPECT_FALSE(entry->removable);
  ASSERT_EQ(l.bands.size(), 1u);
  EXPECT_DOUBLE_EQ(l.bands[0].top, entry->y);
  EXPECT_DOUBLE_EQ(l.bands[0].bottom, stop->y);
  // The top byte is the opacity; a tenth of 255 is 25.5, rounded up to 26.
  EXPECT_EQ(l.bands[0].argb >> 24, 26u) << "10 % of the colour";
}

// A sell starts from the bid, 1.1000, which puts the stop at 1.1020 and the limit at 1.0960. The
// ratio in the entry's label is limit over stop, 40 / 20 = 2.0.
TEST(ChartTradePreview, SellSidesLabelsAndLinesOutsideThePanel) {
  TradePreviewFixture f;
  f.state.direction = TradeDirection::sell;
  f.state.stopDistance = 20;
  f.state.limitDistance = 40;
  auto l = f.layout();
  ASSERT_NE(f.line(l, TradeLineKind::stop), nullptr);
  ASSERT_NE(f.line(l, TradeLineKind::limit), nullptr);
  EXPECT_LT(f.line(l, TradeLineKind::stop)->y, f.line(l, TradeLineKind::entry)->y) << "a sell's stop lies above";
  EXPECT_GT(f.line(l, TradeLineKind::limit)->y, f.line(l, TradeLineKind::entry)->y);
  EXPECT_EQ(f.line(l, TradeLineKind::entry)->pill, "- 1.0 contract");
  EXPECT_EQ(f.line(l, TradeLineKind::entry)->label, "Risk/Reward Ratio 2.0:1");
  EXPECT_EQ(f.line(l, TradeLineKind::limit)->label, "Limit");

  // Without a stop the limit remains but there is no risk to divide by, so the label shows
  // infinity.
  f.state.stopDistance = 0;
  EXPECT_EQ(f.line(f.layout(), TradeLineKind::entry)->label, "Risk/Reward Ratio ∞");

  f.state.stopType = DealStopType::guaranteed;
  f.state.stopDistance = 20;
  EXPECT_EQ(f.line(f.layout(), TradeLineKind::stop)->label, "Guaranteed Stop");

  // The entry above the visible prices: its line goes, the bands stay, clipped to the panel.
  l = f.layout({1.0900, 1.0990});
  EXPECT_EQ(f.line(l, TradeLineKind::entry), nullptr);
  ASSERT_FALSE(l.bands.empty());
  // Entry 1.1000 and stop 1.1020 both lie above this range while the limit at 1.0960 is inside, so
  // the band between entry and limit has to be cut at the panel's top.
  for (const auto& band : l.bands) {
    EXPECT_GE(band.top, f.area.top);
    EXPECT_LE(band.bottom, f.area.bottom());
  }
}

// The flag selects the line, true for the stop and false for the limit. Prices turn into points
// measured from the entry: 0.0030 below it is a stop of 30, and 0.0050 above it a limit of 50.
TEST(ChartTradePreview, DraggingHoldsTheMinimumAndIgnoresACrossingOfTheEntry) {
  TradePreviewFixture f;
  f.state.stopDistance = 20;
  const auto c = f.compute();
  // Further down: a longer stop, written in points.
  auto next = dragTradePreviewLine(c, f.state, true, 1.1002 - 0.0030, 0.0);
  ASSERT_TRUE(next);
  EXPECT_NEAR(next->stopDistance, 30, 1e-6);
  EXPECT_FALSE(dragTradePreviewLine(c, f.state, true, 1.1010, 0.0)) << "above a buy's entry, no minimum";
  next = dragTradePreviewLine(c, f.state, false, 1.1002 + 0.0050, 0.0);
  ASSERT_TRUE(next);
  EXPECT_NEAR(next->limitDistance, 50, 1e-6);

  // A guaranteed stop in level mode, minimum 6 points: held 0.0006 below the entry.
  f.state.stopType = DealStopType::guaranteed;
  f.state.stopDistanceType = DealDistanceType::level;
  f.state.stopLevel = 1.0980;
  const std::optional<DealingRule> sixPoints = DealingRule(UnitType::POINTS, 6);
  // 6 points x 0.0001 = 0.0006, as a price distance from the entry.
  const double minimum = dealingRuleDistance(sixPoints, c.entryPrice, c.units.pointSize);
  EXPECT_NEAR(minimum, 0.0006, 1e-12);
  // The ticket now holds its stop as a level, so the order is calculated again before the next
  // drag.
  const auto c2 = f.compute();
  // 1.1000 is only 2 points below the entry at 1.1002, closer than the minimum of 6, so the stop
  // is held at 1.0996.
  next = dragTradePreviewLine(c2, f.state, true, 1.1000, minimum);
  ASSERT_TRUE(next);
  EXPECT_NEAR(next->stopLevel, 1.1002 - 0.0006, 1e-12);
  next = dragTradePreviewLine(c2, f.state, true, 1.1050, minimum);
  ASSERT_TRUE(next) << "dragged across the entry, the minimum still holds it";
  EXPECT_NEAR(next->stopLevel, 1.1002 - 0.0006, 1e-12);
  // A percentage rule is a share of the entry, not points.
  EXPECT_NEAR(dealingRuleDistance(DealingRule(UnitType::PERCENTAGE, 0.5), 1.1002, 0.0001), 0.005501, 1e-12);
  // No rule means a distance of 0, the same value that lets the drags above run without a minimum.
  EXPECT_EQ(dealingRuleDistance(std::nullopt, 1.1, 0.0001), 0.0);
}

// A zero in the field of the current mode means no line: stopDistance for a stop given in points,
// limitLevel for a limit given as a price. The two are cleared one after the other to show that
// removing the stop leaves the limit and its band in place.
TEST(ChartTradePreview, TheCloseMarkClearsTheStopOrLimitInItsOwnMode) {
  TradePreviewFixture f;
  f.state.stopDistance = 20;
  f.state.limitDistanceType = DealDistanceType::level;
  f.state.limitLevel = 1.1030;
  f.state = removeTradePreviewLine(f.state, true);
  EXPECT_EQ(f.state.stopDistance, 0);
  auto l = f.layout();
  EXPECT_EQ(f.line(l, TradeLineKind::stop), nullptr);
  ASSERT_EQ(l.bands.size(), 1u);
  EXPECT_EQ(l.bands[0].kind, TradeLineKind::limit);
  f.state = removeTradePreviewLine(f.state, false);
  EXPECT_EQ(f.state.limitLevel, 0);
  EXPECT_TRUE(f.layout().bands.empty());
  EXPECT_EQ(f.layout().lines.size(), 1u) << "only the entry";
}

// A missing candle, a candle without a quote and a bid of 0 each give no quote. When both sides
// are there, the pair holds the ask first and the bid second.
TEST(ChartTradePreview, NeedsATwoSidedQuote) {
  EXPECT_FALSE(tradePreviewQuote(std::nullopt));
  EXPECT_FALSE(tradePreviewQuote(tradingCandle(1.1)));
  EXPECT_FALSE(tradePreviewQuote(tradingCandle(1.1, 1.1002, 0.0)));
  EXPECT_EQ(tradePreviewQuote(tradingCandle(1.1, 1.1002, 1.1000)), (std::pair{1.1002, 1.1000}));
}

// The last argument sets the decimals of the level only, so 1.08432 becomes 1.0843 with four; the
// size is written as short as it can be, 2 and not 2.00.
TEST(ChartPositions, TheMarkerNamesSideSizeAndLevel) {
  EXPECT_EQ(positionMarkerText(true, 0.5, 1.08432, 4), "BUY 0.5 @ 1.0843");
  EXPECT_EQ(positionMarkerText(false, 2, 64000, 2), "SELL 2 @ 64000.00");
}

}  // namespace
}  // namespace zedevid
