// The deal ticket's numbers: levels from distances in points, pips and ticks, the reward-to-risk
// text, the costs from the broker tables with funding as a cost and margin on the contract-size
// notional, unknown figures, the text forms, the ticket's checks and the request it builds.

#include <gtest/gtest.h>

#include <cmath>

#include "app/features/market_data/domain/market_detail_rules.h"
#include "app/features/chart/domain/deal_ticket.h"

namespace zedevid {
namespace {

using B = SupportedBroker;

// Starts from the broker rules' instrument for the epic and replaces the pip and contract size, so
// the expected numbers do not hang on the tables. The margin factor is replaced only when one is
// given; otherwise the rules' own value, or its absence, stays.
Instrument instrumentWith(const std::string& epic, B broker, const std::string& onePip, const std::string& contractSize = "1",
                          std::optional<double> marginFactor = std::nullopt) {
  Instrument::Fields f = marketDetailFromRules(epic, broker).instrument().fields();
  f.onePipMeans = onePip;
  f.contractSize = contractSize;
  if (marginFactor) f.marginFactor = NumberValue::real(*marginFactor);
  return Instrument(std::move(f));
}

// Sets only the quantity and the two distances. Direction, distance types and stop type keep their
// defaults, and the tests count on those meaning a buy with distances in points. A distance of 0
// stands for none.
DealTicketState buy(double quantity, double stopPts, double limitPts) {
  DealTicketState s;
  s.quantity = quantity;
  s.stopDistance = stopPts;
  s.limitDistance = limitPts;
  return s;
}

TEST(DealTicketCalculation, DistancesInPointsPipsAndTicksBecomeLevelsOnTheProtectiveSide) {
  const Instrument eurusd = instrumentWith("EURUSD", B::igGroup, "0.0001");
  const Instrument index = instrumentWith("US500", B::igGroup, "1");
  struct Case {
    const char* name;
    const Instrument* instrument;
    TradeDirection direction;
    DealDistanceType type;
    double stop, limit, ask, bid;
    double stopLevel, limitLevel;
  };
  // A buy is measured from the ask: 1.0850 − 20 × 0.0001 = 1.0830 for the stop and 1.0850 + 30 ×
  // 0.0001 = 1.0880 for the limit. A tick here is a tenth of a pip, so 20 ticks move the stop by
  // only 0.0002. A sell is measured from the bid with the sides swapped: 7499 + 20 = 7519 and 7499
  // − 30 = 7469.
  const Case cases[] = {
      {"EURUSD 20 points", &eurusd, TradeDirection::buy, DealDistanceType::pts, 20, 30, 1.0850, 1.0849, 1.0830, 1.0880},
      {"EURUSD 20 pips", &eurusd, TradeDirection::buy, DealDistanceType::pips, 20, 30, 1.0850, 1.0849, 1.0830, 1.0880},
      {"EURUSD 20 ticks", &eurusd, TradeDirection::buy, DealDistanceType::ticks, 20, 30, 1.08500, 1.08490, 1.08480, 1.08530},
      {"index buy", &index, TradeDirection::buy, DealDistanceType::pts, 20, 30, 7500, 7499, 7480, 7530},
      {"index sell", &index, TradeDirection::sell, DealDistanceType::pts, 20, 30, 7500, 7499, 7519, 7469},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DealTicketState s = buy(1, c.stop, c.limit);
    s.direction = c.direction;
    // Stop and limit share one unit, so it cancels out and the ratio is 30 / 20 = 1.5 in each row.
    s.stopDistanceType = s.limitDistanceType = c.type;
    const auto calc = DealTicketOrderCalculation::compute(B::igGroup, c.instrument, s, c.ask, c.bid);
    EXPECT_NEAR(calc.stopLevel, c.stopLevel, 1e-12);
    EXPECT_NEAR(calc.limitLevel, c.limitLevel, 1e-12);
    EXPECT_EQ(calc.riskRewardRatioStr(), "1.5:1");
  }
  // The level's text is the exact price, not a float's tail.
  const auto calc = DealTicketOrderCalculation::compute(B::igGroup, &eurusd, buy(1, 20, 30), 1.0850, 1.0849);
  EXPECT_EQ(calc.stopLevelText, "1.083");
}

TEST(DealTicketCalculation, MoneyAtRiskIsThePriceDistanceTimesTheUnitsAndNoPriceShowsDashes) {
  const Instrument eurusd = instrumentWith("EURUSD", B::igGroup, "0.0001");
  // 10 000 units, 20 pips: 0.0020 × 10 000 = 20 of the quote currency; 1 per pip.
  const auto calc = DealTicketOrderCalculation::compute(B::igGroup, &eurusd, buy(10000, 20, 40), 1.0850, 1.0849);
  EXPECT_NEAR(calc.maxLoss, 20.0, 1e-9);
  EXPECT_NEAR(calc.maxGain, 40.0, 1e-9);
  EXPECT_EQ(calc.valuePerPointText, "1");
  EXPECT_EQ(calc.currencyCode, "USD");
  // An ask and bid of 0 mean no quote; levels worked out from them would be about minus and plus a
  // few pips, so dashes are shown instead.
  const auto none = DealTicketOrderCalculation::compute(B::igGroup, &eurusd, buy(1, 20, 30), 0, 0);
  EXPECT_EQ(none.stopLevelText, "--");
  EXPECT_EQ(none.limitLevelText, "--");
  DealTicketState atZero = buy(1, 20, 30);
  // With the level type the stop is read from stopLevel and the distance of 20 no longer counts.
  atZero.stopDistanceType = DealDistanceType::level;
  atZero.stopLevel = 0;
  // The limit of 30 points still promises a gain, but a stop at 0 gives no finite ratio to set
  // against it.
  EXPECT_EQ(DealTicketOrderCalculation::compute(B::igGroup, &eurusd, atZero, 1.085, 1.0849).riskRewardRatioStr(), "∞");
  // Without a limit there is no reward: a dash, not "0.0:1", whether or not a stop is set.
  for (const auto& [stop, limit] : {std::pair{20.0, 0.0}, std::pair{0.0, 0.0}}) {
    const auto noLimit = DealTicketOrderCalculation::compute(B::igGroup, &eurusd, buy(1, stop, limit), 1.085, 1.0849);
    EXPECT_EQ(noLimit.riskRewardRatioStr(), "--") << stop;
    EXPECT_EQ(noLimit.maxGain, 0.0);
  }
}

TEST(DealTicketFees, CostsComeFromTheBrokerTablesWithFundingAsACost) {
  BrokerExecutionCostModel costs;
  // The date is fixed because both the spread and the funding are looked up by time; a test on
  // today's clock could change its result with the weekday or the hour.
  const DateTime tuesday = DateTime::utc(2024, 5, 7, 10);
  const Instrument eurusd = instrumentWith("EURUSD", B::igGroup, "0.0001");
  // Ask and bid are equal, so the quote shows no spread and the cost model has to supply one.
  const auto fees = DealTicketFeesBreakdown::calculate(B::igGroup, TradeDirection::buy, &eurusd, nullptr, 100000, 1.0850,
                                                       1.0850, costs, tuesday);
  ASSERT_TRUE(fees.notional && fees.openingCost && fees.overnightFunding && fees.totalCost);
  EXPECT_NEAR(*fees.notional, 108500.0, 1e-6);
  // Without a spread in the quote, the broker's usual spread for the hour: half of it to open.
  const BrokerCostProfile profile = costs.getCostProfile(B::igGroup, "EURUSD", tuesday);
  // The bracket's middle is in pips: times 0.0001 makes it a price, half of it is paid on opening,
  // and 100000 is the number of units. A spread of 1 pip would cost 0.0001 / 2 × 100000 = 5.
  const double halfSpread = profile.spreadBracket.mid() * 0.0001 / 2 * 100000;
  EXPECT_GT(halfSpread, 0.0);
  // The commission takes the stake per pip, not the units: 100000 × 0.0001 = 10.
  EXPECT_NEAR(*fees.openingCost, halfSpread + profile.commissionProfile.cost(1.0850, 10.0, 0.0001), 1e-9);
  // Opening and closing each pay half the spread and one commission, so they match at the same
  // price.
  EXPECT_EQ(*fees.closingCost, *fees.openingCost);
  // Funding is what the tables charge for a day held (stake 10 per pip), and it adds to the total.
  const double swap = costs.calculateDailySwapCost(B::igGroup, profile.category, DealDirection::BUY, tuesday, 0.0001, 1.0850, 10.0);
  // Without this check the next comparisons would also pass on tables that charge nothing.
  EXPECT_NE(swap, 0.0);
  EXPECT_DOUBLE_EQ(*fees.overnightFunding, swap);
  // Opening, closing and one day of funding, with the funding added as a positive cost.
  EXPECT_DOUBLE_EQ(*fees.totalCost, *fees.openingCost * 2 + swap);
  EXPECT_NEAR(*fees.totalPercent, *fees.totalCost / 108500.0 * 100, 1e-12);
  // Crypto spot pays no funding.
  const Instrument btc = instrumentWith("BTCUSDT", B::binance, "1");
  const auto spot = DealTicketFeesBreakdown::calculate(B::binance, TradeDirection::buy, &btc, nullptr, 0.5, 64000, 63999, costs, tuesday);
  // The figure is present and equal to 0: known to be free, which is not the same as the empty
  // value used for unknown.
  ASSERT_TRUE(spot.overnightFunding);
  EXPECT_EQ(*spot.overnightFunding, 0.0);
}

TEST(DealTicketFees, MarginIsOnTheContractSizeNotionalAndMissingFiguresReadUnknown) {
  BrokerExecutionCostModel costs;
  const DateTime now = DateTime::utc(2024, 5, 7, 10);
  // 5 % of 10 × 100 × 2.
  const Instrument gold = instrumentWith("GOLD", B::igGroup, "0.1", "10", 5.0);
  const auto fees = DealTicketFeesBreakdown::calculate(B::igGroup, TradeDirection::buy, &gold, nullptr, 2, 100, 100, costs, now);
  ASSERT_TRUE(fees.margin);
  // The factor of 5.0 is a percentage of the notional of 2000. Leaving out the contract size of 10
  // would give 10 instead of 100.
  EXPECT_NEAR(*fees.margin, 100.0, 1e-9);
  EXPECT_NEAR(*fees.notional, 2000.0, 1e-9);
  // No margin rule: unknown, never 0.
  const Instrument eurusd = instrumentWith("EURUSD", B::igGroup, "0.0001");
  EXPECT_FALSE(DealTicketFeesBreakdown::calculate(B::igGroup, TradeDirection::buy, &eurusd, nullptr, 1, 1.08, 1.08, costs, now).margin);
  // No market detail, or no price anywhere: every figure unknown.
  const auto none = DealTicketFeesBreakdown::calculate(B::igGroup, TradeDirection::buy, nullptr, nullptr, 1, 1.08, 1.08, costs, now);
  // Each figure is an empty optional, so the ticket can say that it does not know instead of
  // showing a cost of 0.
  EXPECT_FALSE(none.notional || none.margin || none.openingCost || none.overnightFunding || none.totalCost);
  const MarketDetail rules = marketDetailFromRules("EURUSD", B::igGroup);
  // The rules' instrument is known here, but the quote is 0 and the snapshot made from rules has
  // no price to fall back on, so a missing price alone is enough to leave the costs empty.
  const auto unpriced = DealTicketFeesBreakdown::calculate(B::igGroup, TradeDirection::buy, &rules.instrument(),
                                                           &rules.snapshot(), 1, 0, 0, costs, now);
  EXPECT_FALSE(unpriced.notional || unpriced.openingCost);
  // An empty figure becomes a word in the user's language without the currency sign; a known one
  // gets two decimals and the sign after it.
  EXPECT_EQ(dealTicketMoneyText(unpriced.openingCost, "$", Language::en), "unknown");
  EXPECT_EQ(dealTicketMoneyText(unpriced.openingCost, "$", Language::fr), "inconnu");
  EXPECT_EQ(dealTicketMoneyText(12.345, "$", Language::en), "12.35 $");
}

TEST(DealTicketUtils, TextFormsParsingAndSteps) {
  using namespace DealTicketUtils;
  // Prices keep about six significant digits and lose trailing zeros: 0.001234567 becomes
  // 0.00123457 and 1.000001 becomes 1. A value too small for the decimals allowed reads 0, never
  // an exponent.
  EXPECT_EQ(formatPrice(2.0), "2");
  EXPECT_EQ(formatPrice(1.2345678), "1.23457");
  EXPECT_EQ(formatPrice(0.123456789), "0.123457");
  EXPECT_EQ(formatPrice(0.001234567), "0.00123457");
  EXPECT_EQ(formatPrice(1.000001), "1");
  EXPECT_EQ(formatPrice(0.0000000012), "0");
  // Quantities keep more digits than prices, since cutting 1234.5678901 to six significant digits
  // would change the size on show.
  EXPECT_EQ(formatQuantity(1234.5678901), "1234.56789");
  EXPECT_EQ(formatQuantity(0.0015), "0.0015");
  // 1.5 is padded to two decimals while 0.12345 gets four, so a small amount does not shrink to
  // 0.12.
  EXPECT_EQ(formatValue(1.5), "1.50");
  EXPECT_EQ(formatValue(0.12345), "0.1235");
  // A single comma is read as the decimal sign and blanks around the number are ignored. The
  // second argument is what comes back when the text is no number.
  EXPECT_EQ(parseDouble("0,25"), 0.25);
  EXPECT_EQ(parseDouble(" 1,5 "), 1.5);
  EXPECT_EQ(parseDouble("   ", 0.1), 0.1);
  EXPECT_EQ(parseDouble("abc", 0.1), 0.1);
  // With both a comma and a point the text has no single reading, so the fallback of 7 is returned
  // instead of a guess at 1000.5.
  EXPECT_EQ(parseDouble("1,000.5", 7), 7);
  // Numbers a double cannot hold are not a size.
  EXPECT_EQ(parseDouble("1e400", 0.1), 0.1);
  EXPECT_EQ(parseDouble("Infinity", 0.1), 0.1);
  EXPECT_EQ(parseDouble("NaN", 0.1), 0.1);
  // The arguments are the text, whether to step up, the minimum and the step. 0.2 − 0.1 must print
  // as 0.1 without a floating-point tail, and it may land on the minimum itself.
  EXPECT_EQ(stepInputValue("0.2", false, 0.1, 0.1), "0.1");
  EXPECT_EQ(stepInputValue("1.5", true, 0, 1), "2.50");
  // An empty field stepped down lands on the minimum of 0.5, not below it.
  EXPECT_EQ(stepInputValue("", false, 0.5, 1), "0.5");
  // A step of 0 cannot move the value, so no new text is returned.
  EXPECT_EQ(stepInputValue("3", true, 0, 0), std::nullopt);
}

TEST(DealTicketChecks, EachRefusalInItsOrder) {
  // A pip of 0.0001 and a tick a tenth of that, the same sizes the EURUSD levels above work with.
  const DealTicketUnits units{0.0001, 0.00001};
  struct Case {
    const char* name;
    DealTicketState state;
    bool down;
    double minQuantity, minStop;
    std::optional<std::string> refusal;
  };
  // The other states are mostly this valid one with a single thing changed, so each row below
  // fails for one reason.
  DealTicketState ok = buy(1, 20, 30);
  DealTicketState small = ok;
  small.quantity = 0.4;
  DealTicketState level0 = ok;
  level0.stopDistanceType = DealDistanceType::level;
  level0.stopLevel = 0;
  DealTicketState above = level0;
  // Above the ask of 1.0850 used below, so it would stand on the losing side of a buy.
  above.stopLevel = 1.0860;
  DealTicketState sellAtZero = level0;
  sellAtZero.direction = TradeDirection::sell;
  DealTicketState tight = buy(1, 4, 0);
  // A distance of 0 puts the stop at the ask itself, which is not below it.
  DealTicketState zeroStop = buy(1, 0, 0);
  DealTicketState limitBelow = ok;
  limitBelow.limitDistanceType = DealDistanceType::level;
  limitBelow.limitLevel = 1.0840;
  // Level 0 needs its own check: for a buy it lies below the ask, so the side check alone would
  // let it pass. For a sell it is on the wrong side too, and the text shows that the zero check
  // comes first. The limits are written with at least one decimal, so a minimum of 1 reads 1.0.
  const Case cases[] = {
      {"offline", ok, true, 0.5, 0, "Network connection interrupted — Reconnecting..."},
      {"below the minimum", small, false, 0.5, 0, "Quantity cannot be less than 0.5"},
      {"a whole minimum", small, false, 1, 0, "Quantity cannot be less than 1.0"},
      {"too close", tight, false, 0.1, 6, "Stop distance must be at least 6.0 points"},
      {"level 0 buy", level0, false, 0.1, 0, "Stop level must be above 0"},
      {"level 0 sell", sellAtZero, false, 0.1, 0, "Stop level must be above 0"},
      {"not protective", above, false, 0.1, 0, "Buy Stop level must be below the Ask price"},
      {"a zero distance is at the entry", zeroStop, false, 0.1, 0, "Buy Stop level must be below the Ask price"},
      {"limit on the losing side", limitBelow, false, 0.1, 0, "Buy Limit level must be above the Ask price"},
      {"valid", ok, false, 0.1, 6, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DealTicketCheck check;
    check.broker = B::igGroup;
    // The check holds only a pointer to the state, so the case has to stay alive until the call
    // returns.
    check.state = &c.state;
    check.ask = 1.0850;
    check.bid = 1.0849;
    check.minQuantity = c.minQuantity;
    check.minStopDistance = c.minStop;
    check.units = units;
    check.connectionDown = c.down;
    const auto refusal = checkDealTicketOrder(check, Language::en);
    EXPECT_EQ(refusal ? std::optional<std::string>(refusal->text) : std::nullopt, c.refusal);
    if (refusal) {
      // Of these refusals only the lost connection is marked as a warning, since the ticket itself
      // has nothing to correct.
      EXPECT_EQ(refusal->warning, c.down);
    }
  }
  DealTicketCheck fr;
  // Bid, broker and minimums are left at their defaults: the zero level is refused without them,
  // and the text comes in the language asked for.
  fr.state = &level0;
  fr.ask = 1.085;
  fr.units = units;
  EXPECT_EQ(checkDealTicketOrder(fr, Language::ru)->text, "Уровень стопа должен быть больше 0");
}

TEST(DealTicketRequest, IgGetsDistancesInPointsOthersGetLevelsAndThePreTradeRulesUseTheMarketsStep) {
  const Instrument eurusd = instrumentWith("EURUSD", B::igGroup, "0.0001");
  DealTicketState s = buy(1, 20, 30);
  s.stopDistanceType = DealDistanceType::pips;
  const auto ig = buildDealTicketRequest(B::igGroup, &eurusd, "EURUSD", s, 1.0850, 1.0849);
  ASSERT_TRUE(ig.stopDistance());
  // The pips typed by the user are turned into points, which for this instrument are the same
  // size, so 20 stays 20. Only the distance is filled and the level stays empty, so the broker
  // never gets two versions of one stop.
  EXPECT_NEAR(ig.stopDistance()->toDouble(), 20, 1e-9);
  EXPECT_FALSE(ig.stopLevel());
  ASSERT_TRUE(ig.limitDistance());
  EXPECT_NEAR(ig.limitDistance()->toDouble(), 30, 1e-9);
  EXPECT_FALSE(ig.forceOpen());
  const Instrument btc = instrumentWith("BTCUSDT", B::binance, "1");
  const auto binance = buildDealTicketRequest(B::binance, &btc, "BTCUSDT", buy(0.002, 20, 30), 64000, 63999);
  ASSERT_TRUE(binance.stopLevel());
  // For the other broker the distances become prices measured from the ask: 64000 − 20 = 63980 and
  // 64000 + 30 = 64030.
  EXPECT_DOUBLE_EQ(binance.stopLevel()->toDouble(), 63980);
  ASSERT_TRUE(binance.limitLevel());
  EXPECT_DOUBLE_EQ(binance.limitLevel()->toDouble(), 64030);
  EXPECT_FALSE(binance.stopDistance());
  DealTicketState trailing = buy(1, 15, 0);
  trailing.stopType = DealStopType::trailing;
  const auto trail = buildDealTicketRequest(B::igGroup, &eurusd, "EURUSD", trailing, 1.0850, 1.0849);
  EXPECT_EQ(trail.trailingStop(), true);
  EXPECT_NEAR(*trail.trailingStopDistance(), 15, 1e-9);
  EXPECT_EQ(trail.trailingStopIncrement(), 1.0);
  // A trailing stop travels in its own fields, so the fixed stop has to be empty in both forms;
  // the limit is empty because its distance was 0.
  EXPECT_FALSE(trail.stopDistance() || trail.stopLevel() || trail.limitDistance() || trail.limitLevel());

  // The market's step: 0.0015 is off a 0.001 step; 0.002 is on it.
  CreatePositionRequest::Fields f = binance.fields();
  // Only the size differs from the valid request: 0.0015 is one and a half steps of 0.001, and the
  // message offers the whole step below it.
  f.size = NumberValue::real(0.0015);
  const auto [offStep, message] = CreatePositionRequest(f).validatePreTrade(B::binance, 0.001, 0.001);
  EXPECT_FALSE(offStep);
  EXPECT_EQ(message, "Order size (0.0015) does not align with broker step increment of 0.001 (expected 0.001).");
  // The pair holds whether the order passed and the reason if not; the unchanged size of 0.002 is
  // two whole steps.
  EXPECT_TRUE(binance.validatePreTrade(B::binance, 0.001, 0.001).first);
  // The fields still hold the bad size from above, so it goes back on the step first; otherwise
  // the size would be a second fault beside the stop level of 0.
  f.size = NumberValue::real(0.002);
  f.stopLevel = NumberValue::real(0.0);
  EXPECT_EQ(CreatePositionRequest(f).validatePreTrade(B::binance, 0.001, 0.001).second,
            "Stop level must be a positive finite number.");
}

}  // namespace
}  // namespace zedevid
