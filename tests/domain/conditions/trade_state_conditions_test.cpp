/*
 * Asks conditions about open and closed trades, past buy and sell signals, Parabolic SAR stops and
 * random decisions for their answer on a single candle, each built by name through
 * AtomicConditionFactory. Most tests share a fixture whose fake engine supplies positions,
 * streaks, closed trades and reasons; a test sets these fields and then calls `at`, which builds a
 * new condition and checks it. `signals` replaces the engine's reasons with ones met at chosen
 * candles, for the tests on signals and composites. Engine state builds up within a test, so the
 * order of its statements matters. Candle index 0 is the newest, and higher indexes are older.
 */
#include <gtest/gtest.h>

#include "domain/conditions/atomic_condition_factory.h"
#include "domain/conditions/trade_state_conditions.h"
#include "domain/indicators/trend/parabolic_sar_indicator.h"
#include "fake_condition_engine.h"

namespace zedevid::testing {
namespace {

// GoogleTest creates a new fixture object for each TEST_F, so positions, reasons and warnings
// never pass from one test to the next.
class TradeStateTest : public ::testing::Test {
 protected:
  FakeConditionEngine engine{syntheticCandles(30)};
  // Collects the warnings of all conditions built through `build` in one test. `at` does not look
  // at it, so a test that counts warnings must clear it before the build it is interested in.
  std::vector<ConditionLoadWarning> warnings;

  std::unique_ptr<AtomicCondition> build(const char* name, ConditionParams params = {}, bool inverted = false) {
    return AtomicConditionFactory::getAtomicCondition(atomicRow(name, std::move(params), inverted), engine, &warnings);
  }
  // Clears the memo first because tests ask about the same candle again after changing the engine.
  // A null `trade` leaves the condition to the engine's own figures; a given trade is handed to
  // checkAt for the condition to judge.
  bool at(const char* name, ConditionParams params = {}, std::int64_t index = 0, const Trade* trade = nullptr) {
    engine.memo().clear();
    return build(name, std::move(params))->checkAt(index, nullptr, trade);
  }
  // Buy and sell reasons met exactly at the given candle indexes of the current feed.
  void signals(const std::vector<std::int64_t>& buys, const std::vector<std::int64_t>& sells) {
    // Returns a reason row with its single composite. The prices are read from the feed as it
    // stands, so `signals` has to be called again if the candles are replaced.
    auto reason = [&](const char* id, const char* name, ReasonCategory cat, const std::vector<std::int64_t>& idx) {
      // A value-when on the candle's open time cannot express a set; a compare per candle can:
      // "open time is one of" is written as an OR of equalities.
      std::vector<std::pair<std::string, AtomicConditionsString>> children;
      std::string expression;
      std::size_t k = 0;
      for (auto i : idx) {
        // A candle is recognised by its close and open together, so one that shares just one of
        // the two prices does not match. A signal falls exactly on the chosen candles only while
        // no other candle has the same pair.
        const double close = engine.feed()[i].close();
        const double open = engine.feed()[i].open();
        children.emplace_back(std::to_string(k),
                              atomicRow("CompareValuesCondition",
                                        {{"source1", R"({"type":"candle","property":"close"})"},
                                         {"source2", R"({"type":"static","value":)" + formatValue(close) + "}"},
                                         {"operator", "=="}}));
        children.emplace_back(std::to_string(k + 1),
                              atomicRow("CompareValuesCondition",
                                        {{"source1", R"({"type":"candle","property":"open"})"},
                                         {"source2", R"({"type":"static","value":)" + formatValue(open) + "}"},
                                         {"operator", "=="}}));
        if (!expression.empty()) expression += " OR ";
        // Children are named by their number, two for each candle. For indexes 2 and 6 the
        // expression becomes "(0 AND 1) OR (2 AND 3)", where 0 and 1 are the close and open of
        // candle 2.
        expression += "(" + std::to_string(k) + " AND " + std::to_string(k + 1) + ")";
        k += 2;
      }
      // With no indexes the loop adds neither children nor an expression, so a single child that
      // is never met keeps the composite well formed.
      if (idx.empty()) {
        children.emplace_back("0", atomicRow("NeverTrue"));
        expression = "0";
      }
      return std::make_pair(reasonRow(id, name, cat), std::vector<CompositeConditionString>{
                                                          compositeRow(std::string(id) + "-c", expression, children)});
    };
    ReasonCompositeMap rows;
    auto [b, bc] = reason("b", "Buy it", ReasonCategory::buy, buys);
    auto [s, sc] = reason("s", "Sell it", ReasonCategory::sell, sells);
    rows.set(b, bc);
    rows.set(s, sc);
    engine.setReasons(rows);
  }
  // Seventeen significant digits are enough to read back the same double, which the "=="
  // comparisons above depend on. Fewer digits could turn the price into a neighbouring value that
  // equals no candle. The longest such text fits easily in 64 characters.
  static std::string formatValue(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
  }
};

TEST_F(TradeStateTest, Positions) {
  // A minimum of zero is satisfied with no position open, whereas the default asked for in the
  // next check is not.
  EXPECT_TRUE(at("HasActivePosition", {{"direction", "NO_DEAL"}, {"minCount", "0"}}));
  EXPECT_FALSE(at("HasActivePosition"));
  engine.positions.push_back(makeTrade("a", DealDirection::BUY, 1.1));
  EXPECT_TRUE(at("HasActivePosition"));
  EXPECT_FALSE(at("HasActivePosition", {{"direction", "SELL"}}));
  EXPECT_FALSE(at("HedgedPositionIsActive"));
  engine.positions.push_back(makeTrade("b", DealDirection::SELL, 1.1));
  // One position loses 4 pips and the other gains 10, so the net figure compared below is 6.
  engine.positions.back().profitPips = -4.0;
  engine.positions.front().profitPips = 10.0;
  EXPECT_TRUE(at("HedgedPositionIsActive"));
  // Two positions are open, so "greaterThan" 1 holds and "lessThan" 2 does not. "crossover" is not
  // met here even though 2 lies above 0.
  struct Case {
    const char* op;
    const char* value;
    bool expected;
  } counts[] = {{"greaterThan", "1", true}, {">", "1", true},  {"lessThan", "2", false}, {"equal", "2", true},
                {"lessThanOrEqual", "1", false}, {"crossover", "0", false}};
  for (const auto& c : counts) {
    EXPECT_EQ(at("ActivePositionCount", {{"operator", c.op}, {"value", c.value}}), c.expected) << c.op;
  }
  EXPECT_TRUE(at("ActivePositionCount", {{"value", "2"}}));  // absent operator: equal
  // An absent operator does not mean the same everywhere: it is equality for the position count,
  // but here 6 satisfies 5, and PipsCompareX without an operator is not met at all.
  EXPECT_TRUE(at("NetProfitPipsCompare", {{"value", "5"}}));  // 6 > 5
  EXPECT_FALSE(at("NetProfitPipsCompare", {{"operator", "lessThan"}, {"value", "5"}}));
}

TEST_F(TradeStateTest, UnknownOperatorInputIsNeverMet) {
  engine.positions.push_back(makeTrade("a", DealDirection::BUY, 1.1));
  for (const char* name : {"ActivePositionCount", "NetProfitPipsCompare", "PipsCompareX"}) {
    warnings.clear();
    // The row is inverted, so an ordinary "not met" would come out as true. Expecting false shows
    // that an unknown operator switches the condition off before inversion can apply.
    auto c = build(name, {{"operator", "moreThan"}, {"value", "-100"}}, true);
    EXPECT_FALSE(c->checkAt(0)) << name;
    // Stops the test if there is no warning, since the next line reads the first element.
    ASSERT_EQ(warnings.size(), 1u) << name;
    EXPECT_NE(warnings[0].message.find("\"moreThan\""), std::string::npos);
  }
}

TEST_F(TradeStateTest, DealDirection) {
  // The direction is stored under the candle's opening time, not its index, so only candle 3 has
  // an entry; candles 2 and 4 count as having no deal.
  engine.directionByOpenMs[engine.feed()[3].openTime().millisecondsSinceEpoch()] = DealDirection::SELL;
  const Trade buy = makeTrade("t", DealDirection::BUY, 1.1);
  EXPECT_TRUE(at("CurrentDealDirectionIs", {{"direction", "SELL"}}, 3));
  EXPECT_FALSE(at("CurrentDealDirectionIs", {{"direction", "SELL"}}, 2));
  EXPECT_TRUE(at("CurrentDealDirectionIs", {{"direction", "DealDirection.NO_DEAL"}}, 2));
  // With a trade passed, NO_DEAL is met although the trade is a BUY and the engine records SELL
  // for this candle. SELL is not met in the next check, so the passed trade outranks the engine's
  // record.
  EXPECT_TRUE(at("CurrentDealDirectionIs", {{"direction", "NO_DEAL"}}, 3, &buy));
  EXPECT_FALSE(at("CurrentDealDirectionIs", {{"direction", "SELL"}}, 3, &buy));
  EXPECT_TRUE(at("CurrentDealCondition", {{"direction", "BUY"}}, 3, &buy));
  EXPECT_TRUE(at("CurrentDealDirectionIsSell", {}, 3));
  EXPECT_TRUE(at("CurrentDealDirectionIsBuy", {}, 3, &buy));
  EXPECT_TRUE(at("DealDirectionIsNoDeal", {}, 3, &buy));
  // Without a trade the engine's SELL for candle 3 counts again, so the same question now has the
  // opposite answer.
  EXPECT_FALSE(at("DealDirectionIsNoDeal", {}, 3));
  EXPECT_TRUE(at("CurrentDealDirectionIsNone", {}, 4));
}

TEST_F(TradeStateTest, StopAndTargetTouches) {
  const Candle& c = engine.feed()[2];
  // Stop and target sit exactly on the candle's low and high, mirrored for the sell, so these
  // trades show that a mere touch is enough. `far` moves both levels 0.01 outside the candle, and
  // `bare` has neither.
  const Trade buy = makeTrade("b", DealDirection::BUY, c.close(), c.low(), c.high());
  const Trade sell = makeTrade("s", DealDirection::SELL, c.close(), c.high(), c.low());
  const Trade far = makeTrade("f", DealDirection::BUY, c.close(), c.low() - 0.01, c.high() + 0.01);
  const Trade bare = makeTrade("n", DealDirection::BUY, c.close());
  for (const Trade* t : {&buy, &sell}) {
    EXPECT_TRUE(at("StopLossReached", {}, 2, t)) << t->id;
    EXPECT_TRUE(at("TakeProfitReached", {}, 2, t)) << t->id;
  }
  EXPECT_FALSE(at("StopLossReached", {}, 2, &far));
  EXPECT_FALSE(at("TakeProfitReached", {}, 2, &far));
  EXPECT_FALSE(at("StopLossReached", {}, 2, &bare));
  EXPECT_FALSE(at("StopLossReached", {}, 2));
  // Without a trade the engine's own flag decides, which is why the same call was not met just
  // before.
  engine.stopReached = true;
  EXPECT_TRUE(at("StopLossReached", {}, 2));
}

// BUY asks the bullish run's pushed-out stop, any other direction the bearish one; without the
// coefficient, the direction or a Parabolic SAR under the id it is not met.
TEST(ParabolicSarStopLossReached, AsksTheRunOfTheDirectionGiven) {
  FakeConditionEngine engine(syntheticCandles(200, 9));
  // Id 20 is the Parabolic SAR; id 21 is a real indicator of another kind, used below to show that
  // the id alone is not enough.
  engine.setIndicators({IndicatorSettings::createDefault(
                            20, IndicatorName::parabolicSar,
                            IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::parabolicSar)),
                        IndicatorSettings::createDefault(
                            21, IndicatorName::zlsma, IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::zlsma))});
  const auto* sar = dynamic_cast<const ParabolicSarIndicator*>(engine.getIndicatorById(20));
  // The loops below call through this pointer, so the test must end here if the cast fails.
  ASSERT_NE(sar, nullptr);
  auto met = [&](ConditionParams params, std::int64_t a) {
    engine.memo().clear();
    std::vector<ConditionLoadWarning> warnings;
    const auto c = AtomicConditionFactory::getAtomicCondition(atomicRow("ParabolicSarStopLossReached", params), engine, &warnings);
    EXPECT_TRUE(warnings.empty());
    return c->checkAt(a);
  };
  // The loop only compares the condition with the indicator's own methods and would also pass if
  // both were false throughout. These counters make sure that each side is met at least once.
  int bullish = 0, bearish = 0;
  for (std::int64_t a = 0; a < 190; ++a) {
    for (const char* coefficient : {"0", "0.5", "2"}) {
      const double k = std::stod(coefficient);
      // The expected value comes from the indicator itself, so what is tested is the choice of run
      // and the passing on of the coefficient, not the calculation.
      const bool up = sar->sarBullishStopLossReachedCoefficientValue(engine.feed(), a, k);
      const bool down = sar->sarBearishStopLossReachedCoefficientValue(engine.feed(), a, k);
      EXPECT_EQ(met({{"indicatorId", "20"}, {"direction", "BUY"}, {"value", coefficient}}, a), up) << a;
      EXPECT_EQ(met({{"indicatorId", "20"}, {"direction", "SELL"}, {"value", coefficient}}, a), down) << a;
      EXPECT_EQ(met({{"indicatorId", "20"}, {"direction", "NO_DEAL"}, {"value", coefficient}}, a), down) << a;
      bullish += up ? 1 : 0;
      bearish += down ? 1 : 0;
    }
  }
  EXPECT_GT(bullish, 0);
  EXPECT_GT(bearish, 0);
  // Each row lacks one input or names the wrong indicator. All 190 candles are tried because a
  // single candle could be unmet simply for want of a touched stop.
  for (std::int64_t a = 0; a < 190; ++a) {
    EXPECT_FALSE(met({{"indicatorId", "20"}, {"value", "0"}}, a)) << a;
    EXPECT_FALSE(met({{"indicatorId", "20"}, {"direction", "BUY"}}, a)) << a;
    EXPECT_FALSE(met({{"direction", "BUY"}, {"value", "0"}}, a)) << a;
    EXPECT_FALSE(met({{"indicatorId", "21"}, {"direction", "BUY"}, {"value", "0"}}, a)) << a;
    EXPECT_FALSE(met({{"indicatorId", "21"}, {"direction", "SELL"}, {"value", "0"}}, a)) << a;
  }
  const auto c = AtomicConditionFactory::getAtomicCondition(atomicRow("ParabolicSarStopLossReached"), engine);
  EXPECT_EQ(c->relatedIndicators(), std::vector<IndicatorName>{IndicatorName::parabolicSar});
  // Only the coefficient is listed as an input; the direction and the indicator id are not,
  // although the condition needs both.
  ASSERT_EQ(c->createDefaultInputs().size(), 1u);
  EXPECT_EQ(c->createDefaultInputs()[0].title, "value");
}

TEST_F(TradeStateTest, ReasonSignals) {
  signals({2, 6, 8}, {4});
  EXPECT_TRUE(at("BuyConditions", {}, 2));
  EXPECT_FALSE(at("BuyConditions", {}, 3));
  EXPECT_TRUE(at("SellConditions", {}, 4));
  // BuyConditionsIs ignores case when it matches the reason's name, while
  // IsXConditionsWithoutGlobalCondition below wants the exact spelling.
  EXPECT_TRUE(at("BuyConditionsIs", {{"value", "BUY IT"}}, 6));
  EXPECT_FALSE(at("BuyConditionsIs", {{"value", "Sell it"}}, 6));
  EXPECT_TRUE(at("IsXConditionsWithoutGlobalCondition", {{"value", "Sell it"}}, 4));
  EXPECT_FALSE(at("IsXConditionsWithoutGlobalCondition", {{"value", "sell it"}}, 4));

  // The last signal at or before a candle: walks towards older candles only.
  struct Case {
    const char* name;
    std::int64_t index;
    bool expected;
  } last[] = {
      {"LastConditionIsBuy", 0, true},   // buy at 2
      {"LastConditionIsBuy", 3, false},  // sell at 4 comes first
      {"LastConditionIsSell", 3, true},
      {"LastConditionIsBuy", 5, true},   // buy at 6
      {"LastConditionIsBuy", 9, false},  // nothing older
      {"LastConditionIsSell", 9, false},
  };
  // Buy and sell are not opposites here: at index 9, past the last signal at 8, neither is met.
  for (const auto& c : last) EXPECT_EQ(at(c.name, {}, c.index), c.expected) << c.name << " at " << c.index;
}

TEST_F(TradeStateTest, ConsecutiveSignalsCountTowardsOlderCandlesWithAGap) {
  signals({6, 8, 10}, {});
  EXPECT_TRUE(at("GetXConsecutiveBuyConditions", {{"value", "2"}, {"gap", "4"}}, 6));  // 6 and 10; 8 is too close
  // With a gap of 4 the count goes from 6 straight to 10 and ends at two. A gap of 2 also lets 8
  // count, which makes three.
  EXPECT_FALSE(at("GetXConsecutiveBuyConditions", {{"value", "3"}, {"gap", "4"}}, 6));
  EXPECT_TRUE(at("GetXConsecutiveBuyConditions", {{"value", "3"}, {"gap", "2"}}, 6));
  // A count of zero is not met, even on a candle that has a buy signal.
  EXPECT_FALSE(at("GetXConsecutiveBuyConditions", {{"value", "0"}}, 6));
  EXPECT_FALSE(at("GetXConsecutiveBuyConditions", {{"value", "2"}}, 7));  // only 8 and 10 at or before 7
  // Replaces the earlier reasons. The walk from 6 skips 8 as too close and meets the sell at 9
  // before it can reach the buy at 10.
  signals({6, 8, 10}, {9});
  EXPECT_FALSE(at("GetXConsecutiveBuyConditions", {{"value", "2"}, {"gap", "4"}}, 6));  // the sell at 9 ends it
  EXPECT_TRUE(at("GetXConsecutiveSellConditions", {{"value", "1"}}, 9));
}

TEST_F(TradeStateTest, StreaksBalancesAndRatios) {
  engine.lossStreak = 3;
  engine.winStreak = 1;
  // "More than" is strict, 3 against 2, while MaxConsecutiveLossesReached below is already met
  // when the streak equals the count.
  EXPECT_TRUE(at("MoreThanXConsecutiveLoss", {{"value", "2"}}));
  EXPECT_FALSE(at("MoreThanXConsecutiveLoss", {{"count", "2"}}));  // reads "value"
  EXPECT_TRUE(at("LessThanXConsecutiveWin", {{"value", "2"}}));
  EXPECT_TRUE(at("MaxConsecutiveLossesReached", {{"count", "3"}}));
  EXPECT_FALSE(at("MaxConsecutiveLossesReached", {{"count", "4"}}));
  // Trades are added oldest first. The last three sum to -5 + 2 + 1 = -2, a negative balance; the
  // last two sum to 3. The newest profit, 1, is below 1.5.
  for (double p : {-5.0, 2.0, 1.0}) {
    engine.closedTrades.push_back(makeTrade("c", DealDirection::BUY, 1.0));
    engine.closedTrades.back().profit = p;
  }
  engine.closedTrades.back().closeReason = "Take profit";
  EXPECT_TRUE(at("IsNegativeBalanceOnXLastTrades", {{"count", "3"}}));
  EXPECT_FALSE(at("IsNegativeBalanceOnXLastTrades", {{"count", "2"}}));
  EXPECT_TRUE(at("LastTradeProfitIsLessThanX", {{"value", "1.5"}}));
  // Spaces around the value are trimmed, but case still matters.
  EXPECT_TRUE(at("LastConditionReasonIs", {{"value", " Take profit "}}));
  EXPECT_FALSE(at("LastConditionReasonIs", {{"value", "take profit"}}));
  engine.attemptsLeft = 0;
  EXPECT_FALSE(at("AttemptDailyTradeLeft"));

  // Ratios at the close of the evaluated candle.
  const double close = engine.feed()[4].close();
  Trade trade = makeTrade("r", DealDirection::BUY, close - 0.002, close - 0.003);  // ratio 2 at that close
  // The best and worst ratios are set by hand, so the "was" conditions read 3 and -0.5 whatever
  // the candles did, while the current ratio of 2 comes from the candle's close.
  trade.maxRRR = 3.0;
  trade.minRRR = -0.5;
  EXPECT_TRUE(at("RRRGreaterThan", {{"value", "1.9"}}, 4, &trade));
  EXPECT_FALSE(at("RRRGreaterThan", {{"value", "2.1"}}, 4, &trade));
  EXPECT_TRUE(at("RRRWasGreaterThan", {{"value", "2.5"}}, 4, &trade));
  EXPECT_TRUE(at("RRRWasLessThan", {{"value", "0"}}, 4, &trade));
  EXPECT_TRUE(at("RRRDroppedBelowX", {{"value", "0.9"}}, 4, &trade));          // 3 - 2 > 0.9
  EXPECT_FALSE(at("RRRDroppedBelowXPercent", {{"value", "0.4"}}, 4, &trade));  // 1 > 1.2 fails
  // The drop from 3 to 2 must exceed the given share of the best ratio: 0.3 of 3 is 0.9, and 1 is
  // more than that.
  EXPECT_TRUE(at("RRRDroppedBelowXPercent", {{"value", "0.3"}}, 4, &trade));
  // Without a trade: the engine's figures of its open trades, also at the evaluated candle.
  engine.positions.push_back(trade);
  EXPECT_TRUE(at("RRRDroppedBelowX", {{"value", "0.9"}}, 4));
  // The close lies 0.002 above the entry, which is 20 pips. The limit of 19.9 leaves room for
  // rounding in the subtraction.
  EXPECT_TRUE(at("PipsCompareX", {{"operator", "greaterThan"}, {"value", "19.9"}}, 4));
  EXPECT_FALSE(at("PipsCompareX", {{"operator", "equal"}, {"value", "20"}}, 4));
  EXPECT_FALSE(at("PipsCompareX", {{"value", "1"}}, 4));
  // The engine has no hypothetical ratio yet, and the condition is then not met.
  EXPECT_FALSE(at("HypotheticalRiskRewardRatioIsGreaterThan", {{"value", "1"}}));
  engine.hypotheticalRatio = 1.5;
  EXPECT_TRUE(at("HypotheticalRiskRewardRatioIsGreaterThan", {{"value", "1"}}));
}

TEST_F(TradeStateTest, CompositeReferences) {
  signals({2}, {});
  // `signals` gives its composite no name of its own, so the reference uses the default one,
  // "composite".
  const ConditionParams ref{{"category", "buy"}, {"reason", "Buy it"}, {"logicalStrategyName", "composite"}};
  EXPECT_TRUE(at("CompositeConditionIsMet", ref, 2));
  EXPECT_FALSE(at("CompositeConditionIsMet", ref, 3));
  EXPECT_TRUE(at("ConditionMetRecently", ref, 2));
  EXPECT_TRUE(at("LogicalStrategyIsMet", ref, 2));
  ConditionParams disabled = ref;
  disabled.set("isEnabled", "false");
  EXPECT_FALSE(at("CompositeConditionIsMet", disabled, 2));
  ConditionParams placeholder = ref;
  placeholder.set("logicalStrategyName", "logicalStrategyName");
  EXPECT_FALSE(at("CompositeConditionIsMet", placeholder, 2));
  ConditionParams other = ref;
  // "Sell it" is stored under the sell category, so together with category "buy" it leads to no
  // composite.
  other.set("reason", "Sell it");
  EXPECT_FALSE(at("CompositeConditionIsMet", other, 2));
}

TEST_F(TradeStateTest, FixedAnswers) {
  const char* alwaysTrue[] = {"TradingStyleIsScalping", "PrevTradingStyleIsScalping"};
  const char* alwaysFalse[] = {"TradingStyleIsTrendFollowing", "TradingStyleIsInverseShortTakeProfit",
                               "PrevTradingStyleIsTrendFollowing", "PrevTradingStyleIsInverseShortTakeProfit",
                               "LastDealDirectionIsBuy", "LastDealDirectionIsSell", "DealIsClosing",
                               "DealSwitchParabolicSarOnce", "NeverTrue", "IsTickAfterTradeOpen",
                               "IsTickAfterTradeClose", "ConditionAtIndex"};
  for (const char* n : alwaysTrue) EXPECT_TRUE(at(n, {}, 5)) << n;
  for (const char* n : alwaysFalse) EXPECT_FALSE(at(n, {}, 5)) << n;
  // `at` gathers all warnings in one list, so this single check covers every name above.
  EXPECT_TRUE(warnings.empty());
}

TEST(RandomDecisions, TheMixMatchesItsReferenceValues) {
  // These fixed results reveal any change to the mix, however small; the tolerance allows only for
  // rounding in the last digits.
  EXPECT_DOUBLE_EQ(randomUnit(0), 0.0);
  EXPECT_NEAR(randomUnit(1), 0.4361134469509125, 1e-15);
  EXPECT_NEAR(randomUnit(2), 0.8722268943674862, 1e-15);
  EXPECT_NEAR(randomUnit(3), 0.4731477699242532, 1e-15);
}

TEST_F(TradeStateTest, RandomDecisionsAreFixedPerCandleNotPerPosition) {
  EXPECT_TRUE(at("RandomCondition", {{"ratio", "1"}}, 7));
  EXPECT_FALSE(at("RandomCondition", {{"ratio", "0"}}, 7));
  std::vector<bool> full;
  for (std::int64_t i = 0; i < 30; ++i) full.push_back(at("RandomCondition", {{"ratio", "0.5"}}, i));
  // Both answers must occur among the 30 candles; otherwise the comparison below would hold even
  // for a constant decision.
  EXPECT_NE(std::count(full.begin(), full.end(), true), 0);
  EXPECT_NE(std::count(full.begin(), full.end(), false), 0);
  // Two newer candles later, each candle keeps its decision.
  auto candles = syntheticCandles(32);
  // The two added candles push each earlier one back by two places, so the old index 0 is now 2.
  // Equal answers show that the decision depends on the candle itself and not on its index.
  engine.setCandles(candles);
  for (std::int64_t i = 0; i < 30; ++i) {
    EXPECT_EQ(at("RandomCondition", {{"ratio", "0.5"}}, i + 2), full[static_cast<std::size_t>(i)]) << i;
  }
  // With seed 0 and the same threshold, the seeded decision agrees with the unseeded one on the
  // same candle.
  const bool seeded = at("RandomDecisionByIndex", {{"seed", "0"}, {"threshold", "0.5"}}, 3);
  EXPECT_EQ(seeded, at("RandomCondition", {{"ratio", "0.5"}}, 3));
}

}  // namespace
}  // namespace zedevid::testing
