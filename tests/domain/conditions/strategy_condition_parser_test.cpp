#include <gtest/gtest.h>

#include "domain/conditions/evaluating_ids.h"
#include "domain/conditions/trade_state_conditions.h"
#include "fake_condition_engine.h"

namespace zedevid::testing {
namespace {

// The fixture strategy on a synthetic series: each reason's answer equals the rule worked out from
// the indicator values read directly.
TEST(StrategyConditionParserTest, FixtureStrategyReasonsFollowTheirIndicators) {
  const StrategyByMarket strategy = loadFixtureStrategy();
  FakeConditionEngine engine(syntheticCandles(400, 11));
  engine.setIndicators(strategy.indicatorSettings());
  engine.parser().setTriggerFunctionStrings(strategy.triggerFunctions());
  engine.setReasons(strategy.strategyReasonStringAndCompositeList());

  auto& parser = engine.parser();
  ASSERT_EQ(parser.buyReasons().size(), 1u);
  ASSERT_EQ(parser.sellReasons().size(), 1u);
  ASSERT_EQ(parser.closeReasons().size(), 1u);
  ASSERT_EQ(parser.triggerFunctions().size(), 1u);
  EXPECT_EQ(parser.triggerFunctions()[0].reasons.size(), 1u);
  EXPECT_EQ(parser.closeReasons()[0].closePercentage(), 50.0);
  // Every condition class of the strategy is built: no warning.
  EXPECT_TRUE(parser.loadWarnings().empty());

  const Indicator* fast = engine.getIndicatorById(1);
  const Indicator* slow = engine.getIndicatorById(2);
  const Indicator* rsi = engine.getIndicatorById(3);
  ASSERT_TRUE(fast && slow && rsi);
  auto v = [](const Indicator* ind, const char* curve, std::int64_t i) { return ind->getValue(i, curve); };
  int buys = 0, sells = 0, closes = 0;
  const std::int64_t n = static_cast<std::int64_t>(engine.feed().length());
  for (std::int64_t i = 0; i < n; ++i) {
    const auto r = v(rsi, "RSI", i);
    const auto f = v(fast, "EMA", i), s = v(slow, "EMA", i);
    const auto pf = i + 1 < n ? v(fast, "EMA", i + 1) : std::nullopt;
    const auto ps = i + 1 < n ? v(slow, "EMA", i + 1) : std::nullopt;
    const bool crossUp = f && s && pf && ps && *f > *s && *pf <= *ps;
    const bool crossDown = f && s && pf && ps && *f < *s && *pf >= *ps;
    const bool buy = crossUp && r && *r < 70.0;
    const bool sell = crossDown && r && *r > 30.0;
    // Close: on at least two of the three candles k from i, RSI above 75, or, one candle back
    // (j = k + 1), some candle m from j to j + 3 read at least 74 and overlaps candle j's range.
    const CandlesFeed& feed = engine.feed();
    auto reached = [&](std::int64_t j) {
      if (j >= n) return false;
      for (std::int64_t m = j; m <= j + 3 && m < n; ++m) {
        const auto rm = v(rsi, "RSI", m);
        if (rm && *rm >= 74.0 && feed[j].high() > feed[m].low() && feed[j].low() < feed[m].high()) return true;
      }
      return false;
    };
    int stretched = 0;
    for (std::int64_t k = i; k < i + 3 && k < n; ++k) {
      const auto rk = v(rsi, "RSI", k);
      stretched += (rk && *rk > 75.0) || reached(k + 1) ? 1 : 0;
    }
    const bool close = i + 3 <= n && stretched >= 2;
    EXPECT_EQ(parser.buyReasons()[0].isMetAt(i), buy) << i;
    EXPECT_EQ(parser.sellReasons()[0].isMetAt(i), sell) << i;
    EXPECT_EQ(parser.closeReasons()[0].isMetAt(i), close) << i;
    buys += buy;
    sells += sell;
    closes += close;
  }
  EXPECT_GT(buys, 0);
  EXPECT_GT(sells, 0);
  EXPECT_GT(closes, 0);
}

TEST(StrategyConditionParserTest, RebuildListsReasonsInNaturalOrderAndKeepsTriggerReasonsOut) {
  FakeConditionEngine engine(syntheticCandles(10));
  ReasonCompositeMap rows;
  auto bullish = std::vector<CompositeConditionString>{compositeRow("c", "0", {{"0", atomicRow("CandleIsBullish")}})};
  rows.set(reasonRow("10", "Reason 10", ReasonCategory::buy), bullish);
  rows.set(reasonRow("2", "Reason 2", ReasonCategory::buy), bullish);
  rows.set(reasonRow("1", "Reason 1", ReasonCategory::buy), bullish);
  rows.set(reasonRow("t", "Trigger only", ReasonCategory::trigger_function), bullish);
  rows.set(reasonRow("e", "Empty", ReasonCategory::sell), {});
  engine.parser().setReasonStrings(rows);
  engine.parser().initStrategies();
  EXPECT_EQ(engine.rebuilds, 1);
  std::vector<std::string> names;
  for (const auto& r : engine.parser().buyReasons()) names.push_back(r.reason());
  EXPECT_EQ(names, (std::vector<std::string>{"Reason 1", "Reason 2", "Reason 10"}));
  EXPECT_TRUE(engine.parser().closeReasons().empty());
  // A reason without composites is never met, and says so at load.
  ASSERT_EQ(engine.parser().sellReasons().size(), 1u);
  for (std::int64_t i = 0; i < 10; ++i) EXPECT_FALSE(engine.parser().sellReasons()[0].isMetAt(i));
  ASSERT_EQ(engine.parser().loadWarnings().size(), 1u);
  EXPECT_EQ(engine.parser().loadWarnings()[0].conditionName, "Empty");

  const auto details = engine.parser().getConditionsDetails();
  EXPECT_EQ(details.isBuyConditionReasonIdCompositeId().met, engine.feed()[0].open() < engine.feed()[0].close());
  EXPECT_EQ(details.isBuyConditionReasonIdCompositeId().details.size(), 3u);
  EXPECT_FALSE(details.isSellConditionReasonIdCompositeId().met);
  EXPECT_TRUE(details.isSellConditionReasonIdCompositeId().details[0].second.empty());

  FakeConditionEngine empty;
  EXPECT_EQ(empty.parser().getConditionsDetails(), ConditionMetAtLastCandleReasonAndComposite::empty());
}

TEST(StrategyConditionParserTest, RowsNamingAReasonBecomeReferences) {
  FakeConditionEngine engine(syntheticCandles(10));
  ReasonCompositeMap rows;
  rows.set(reasonRow("b", "Strong buy", ReasonCategory::buy),
           {compositeRow("c", "0", {{"0", atomicRow("CandleIsBullish")}})});
  engine.setReasons(rows);
  auto reference = engine.parser().getAtomicConditions(atomicRow("Strong buy"));
  EXPECT_EQ(reference->name(), "CompositeConditionIsMet");
  EXPECT_EQ(reference->getInputValue<std::string>("reason"), "Strong buy");
  EXPECT_EQ(reference->getInputValue<ReasonCategory>("category"), ReasonCategory::buy);
  auto logic = engine.parser().getAtomicConditions(atomicRow("Logic Sub 1"));
  EXPECT_EQ(logic->name(), "CompositeConditionIsMet");
  EXPECT_EQ(logic->getInputValue<ReasonCategory>("category"), ReasonCategory::sell);
  // A catalogue name stays itself; a legacy alias keeps the name it was read as.
  EXPECT_EQ(engine.parser().getAtomicConditions(atomicRow("CandleIsDoji"))->name(), "CandleIsDoji");
  EXPECT_EQ(engine.parser().getAtomicConditions(atomicRow("ConditionMetRecently"))->name(), "ConditionMetRecently");
  EXPECT_EQ(engine.parser().getAtomicConditions(atomicRow("CompositeConditions"))->name(), "CompositeConditionIsMet");
}

TEST(StrategyConditionParserTest, ConditionsByName) {
  FakeConditionEngine engine(syntheticCandles(20));
  ReasonCompositeMap rows;
  rows.set(reasonRow("r-id", "My Reason", ReasonCategory::sell),
           {compositeRow("c-id", "0", {{"0", atomicRow("CandleIsBearish")}}, "Falling")});
  engine.setReasons(rows);
  auto& parser = engine.parser();
  for (std::int64_t i = 0; i < 20; ++i) {
    const bool bearish = engine.feed()[i].open() > engine.feed()[i].close();
    EXPECT_EQ(parser.isConditionMetByName("  My Reason ", i, nullptr), bearish) << i;
    EXPECT_EQ(parser.isConditionMetByName("r-id", i, nullptr), bearish) << i;
    EXPECT_EQ(parser.isConditionMetByName("falling", i, nullptr), bearish) << i;
    EXPECT_EQ(parser.isConditionMetByName("CandleIsBearish", i, nullptr), bearish) << i;
  }
  EXPECT_FALSE(parser.isConditionMetByName("", 0, nullptr));
  // Catalogue names match exactly (the newest candle is never served from the cache).
  if (engine.feed()[0].open() > engine.feed()[0].close()) {
    EXPECT_FALSE(parser.isConditionMetByName("candleisbearish", 0, nullptr));
  }
}

TEST(StrategyConditionParserTest, AValueWhenOperandOnItsOwnReasonDoesNotRecurse) {
  FakeConditionEngine engine(syntheticCandles(30));
  ReasonCompositeMap rows;
  rows.set(reasonRow("loop", "Loop", ReasonCategory::buy),
           {compositeRow("c", "0", {{"0", atomicRow("CompareValuesCondition",
                                                    {{"source1", R"({"type":"candle","property":"close"})"},
                                                     {"source2", R"({"type":"valuewhen","source":{"type":"candle","property":"low"},"conditionName":"Loop"})"},
                                                     {"operator", ">"}})}})});
  engine.setReasons(rows);
  for (std::int64_t i = 0; i < 30; ++i) {
    EXPECT_FALSE(engine.parser().buyReasons()[0].isMetAt(i)) << i;
    EXPECT_FALSE(engine.parser().isConditionMetByName("Loop", i, nullptr)) << i;
  }
}

// A malformed expression refuses the strategy with the editor validator's message instead of
// dropping a condition; well-formed ones load and read as the engine reads them.
TEST(StrategyConditionParserTest, MalformedExpressionsAreRefusedAtLoad) {
  FakeConditionEngine engine(syntheticCandles(10));
  const auto load = [&engine](const std::string& expression) {
    ReasonCompositeMap rows;
    rows.set(reasonRow("b", "Buy", ReasonCategory::buy),
             {compositeRow("c", expression, {{"0", atomicRow("CandleIsBullish")}, {"1", atomicRow("CandleIsBearish")}},
                           "Both")});
    engine.setReasons(rows);
  };
  struct Refused {
    const char* expression;
    const char* message;
  } refused[] = {
      {"0 && 1", "Missing operator between conditions (e.g. AND / OR)"},
      {"0 & 1", "Missing operator between conditions (e.g. AND / OR)"},
      {"0 || 1", "Missing operator between conditions (e.g. AND / OR)"},
      {"0 AND", "Incomplete expression: ends with operator 'AND'"},
      {"(0 AND 1", "Unbalanced parentheses: 1 unclosed '('"},
  };
  for (const Refused& r : refused) {
    try {
      load(r.expression);
      ADD_FAILURE() << r.expression << " was accepted";
    } catch (const RuleRefused& e) {
      EXPECT_EQ(e.what(), std::string("Composite \"Both\" has a malformed expression \"") + r.expression + "\": " +
                              r.message)
          << r.expression;
    }
  }
  // The candle is bullish or bearish, never both: AND is never met, OR is met on every candle that
  // moved; a refused load leaves the rule set that was there.
  for (const char* accepted : {"0 AND 1", "0 and 1"}) {
    load(accepted);
    EXPECT_TRUE(engine.parser().loadWarnings().empty()) << accepted;
    ASSERT_EQ(engine.parser().buyReasons().size(), 1u);
    for (std::int64_t i = 0; i < 10; ++i) EXPECT_FALSE(engine.parser().buyReasons()[0].isMetAt(i)) << accepted;
  }
  load("0 OR 1");
  EXPECT_THROW(load("0 OR"), RuleRefused);
  ASSERT_EQ(engine.parser().buyReasons().size(), 1u);
  int met = 0;
  for (std::int64_t i = 0; i < 10; ++i) met += engine.parser().buyReasons()[0].isMetAt(i) ? 1 : 0;
  EXPECT_GT(met, 5);
}

// "Every one of -2 candles" would hold everywhere: refused, in a composite and in a child. A negative
// window of the at-least kind is never met and loads.
TEST(StrategyConditionParserTest, ANegativeEveryCandleWindowIsRefusedAtLoad) {
  FakeConditionEngine engine(syntheticCandles(10));
  const auto load = [&engine](std::optional<std::int64_t> compositePeriod, bool compositeAlways,
                              std::optional<std::int64_t> childPeriod, std::optional<bool> childAlways) {
    AtomicConditionsString::Fields a;
    a.name = "CandleIsBullish";
    a.isOpposite = false;
    a.period = childPeriod;
    a.alwaysOccurredOnXPeriods = childAlways;
    CompositeConditionString::Fields c;
    c.id = "c";
    c.name = "Window";
    c.expressionString = "0";
    c.children = {{"0", AtomicConditionsString(std::move(a))}};
    c.period = compositePeriod;
    c.alwaysOccurredOnXPeriods = compositeAlways;
    ReasonCompositeMap rows;
    rows.set(reasonRow("b", "Buy", ReasonCategory::buy), {CompositeConditionString(std::move(c))});
    engine.setReasons(rows);
  };
  EXPECT_THROW(load(-2, true, std::nullopt, std::nullopt), RuleRefused);
  EXPECT_THROW(load(std::nullopt, false, -3, true), RuleRefused);
  try {
    load(std::nullopt, false, -3, true);
  } catch (const RuleRefused& e) {
    EXPECT_EQ(std::string(e.what()), "Composite \"Window\" has the condition 0 (CandleIsBullish) hold on every one of -3 "
                                     "candles; a window cannot be negative.");
  }
  for (const auto& [period, always] : {std::pair{-2, false}, std::pair{2, true}, std::pair{0, true}}) {
    EXPECT_NO_THROW(load(period, always, period, always)) << period << " " << always;
  }
  load(-2, false, std::nullopt, std::nullopt);
  for (std::int64_t i = 0; i < 10; ++i) EXPECT_FALSE(engine.parser().buyReasons()[0].isMetAt(i));
}

// An edit that would bring in a refused rule changes, rebuilds and saves nothing.
TEST(StrategyConditionParserTest, ARefusedEditLeavesTheRowsAsTheyWere) {
  FakeConditionEngine engine(syntheticCandles(10));
  auto& parser = engine.parser();
  ReasonCompositeMap rows;
  rows.set(reasonRow("b", "Buy", ReasonCategory::buy),
           {compositeRow("c", "0 OR 1", {{"0", atomicRow("CandleIsBullish")}, {"1", atomicRow("CandleIsBearish")}})});
  parser.setReasonStrings(rows);
  TriggerFunctionString::Fields tf;
  tf.id = "t";
  tf.name = "Trigger";
  tf.strategyReasons = rows;
  parser.setTriggerFunctionStrings(std::vector<TriggerFunctionString>{TriggerFunctionString(tf)});
  parser.setByMarketId("s");
  int saves = 0;
  parser.setOnSaveTriggerFunctions([&](const std::string&, const std::vector<TriggerFunctionString>&) { ++saves; });
  parser.initStrategies();
  const std::string before = encodeJson(parser.reasonStrings()->toPairList());
  const std::string triggerBefore = encodeJson(parser.triggerFunctionStrings()->at(0).strategyReasons().toPairList());

  const CompositeConditionString malformed =
      compositeRow("c", "0 && 1", {{"0", atomicRow("CandleIsBullish")}, {"1", atomicRow("CandleIsBearish")}});
  EXPECT_THROW(parser.updateCompositeCondition(malformed), RuleRefused);
  EXPECT_THROW(parser.addCompositeConditionString(malformed, "b"), RuleRefused);
  EXPECT_THROW(parser.addStrategyReasonString({malformed}, reasonRow("s", "Sell", ReasonCategory::sell)), RuleRefused);
  EXPECT_THROW(parser.updateCompositeConditionInTriggerFunctionReasonString(malformed, "b", "t"), RuleRefused);
  EXPECT_EQ(encodeJson(parser.reasonStrings()->toPairList()), before);
  ASSERT_EQ(parser.triggerFunctionStrings()->size(), 1u);
  EXPECT_EQ(encodeJson(parser.triggerFunctionStrings()->at(0).strategyReasons().toPairList()), triggerBefore);
  EXPECT_EQ(saves, 0);
  ASSERT_EQ(parser.buyReasons().size(), 1u);
  EXPECT_TRUE(parser.sellReasons().empty());
}

TEST(StrategyConditionParserTest, UnknownOperandsAndLookAheadAreReportedAtLoad) {
  FakeConditionEngine engine(syntheticCandles(10));
  ReasonCompositeMap rows;
  CompositeConditionString::Fields ahead;
  ahead.id = "ahead";
  ahead.name = "Peeks";
  ahead.expressionString = "0";
  ahead.children = {{"0", atomicRow("CandleIsBullish")}};
  ahead.previousIndex = -1;
  rows.set(reasonRow("b", "Buy", ReasonCategory::buy),
           {compositeRow("c", "0 AND 5", {{"0", atomicRow("CandleIsBullish")}, {"1", atomicRow("CandleIsBullish")}},
                         "Unknown"),
            CompositeConditionString(ahead)});
  engine.setReasons(rows);
  const auto& w = engine.parser().loadWarnings();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].message, "Composite \"Unknown\": \"5\" names no condition of this composite; it reads as never met.");
  EXPECT_NE(w[1].message.find("previous index -1"), std::string::npos);
  for (std::int64_t i = 0; i < 10; ++i) EXPECT_FALSE(engine.parser().buyReasons()[0].isMetAt(i));
}

TEST(StrategyConditionParserTest, EditsRebuildAndSaveTriggerFunctions) {
  const StrategyByMarket strategy = loadFixtureStrategy();
  FakeConditionEngine engine(syntheticCandles(40));
  engine.setIndicators(strategy.indicatorSettings());
  auto& parser = engine.parser();
  parser.setReasonStrings(strategy.strategyReasonStringAndCompositeList());
  parser.setTriggerFunctionStrings(strategy.triggerFunctions());
  parser.setByMarketId(strategy.id());
  int saves = 0;
  parser.setOnSaveTriggerFunctions([&](const std::string& id, const std::vector<TriggerFunctionString>&) {
    EXPECT_EQ(id, strategy.id());
    ++saves;
  });
  parser.initStrategies();

  // Renaming the close reason keeps its close settings and moves it to the end of the stored map.
  Reason::Changes rename;
  rename.reason = "Take half";
  const Reason renamed = parser.closeReasons()[0].copyWith(rename);
  parser.updateStrategyReason(renamed, renamed.id());
  EXPECT_EQ(parser.reasonStrings()->entries().back().first.reason(), "Take half");
  EXPECT_EQ(parser.reasonStrings()->entries().back().first.closePercentage(), 50.0);
  EXPECT_EQ(parser.reasonStrings()->entries().back().second.size(), 1u);
  EXPECT_EQ(parser.closeReasons()[0].reason(), "Take half");
  EXPECT_EQ(saves, 0);

  const std::string buyId = parser.buyReasons()[0].id();
  parser.removeCompositeConditionString("5b1f7c0e-8a4d-4c51-9a37-0d2f6e1b9c02", buyId);
  EXPECT_EQ(parser.buyReasons()[0].compositeConditions().size(), 1u);
  parser.addCompositeConditionString(compositeRow("new", "0", {{"0", atomicRow("CandleIsBullish")}}), buyId);
  EXPECT_EQ(parser.buyReasons()[0].compositeConditions().size(), 2u);
  const int before = engine.rebuilds;
  parser.addCompositeConditionString(compositeRow("none", "0", {}), "no such reason");
  EXPECT_EQ(engine.rebuilds, before);

  parser.removeTriggerFunctionString("no such trigger");
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(engine.rebuilds, before + 1);
  parser.removeReasonFromTriggerFunctionString("c7a1d9e2-3f4b-4a6c-8d5e-1f2a3b4c5d04",
                                               "9d8e7f60-1a2b-4c3d-8e4f-5a6b7c8d9e01");
  EXPECT_EQ(saves, 2);
  EXPECT_TRUE(parser.triggerFunctions()[0].reasons.empty());
  parser.removeStrategyReasonString(buyId);
  EXPECT_TRUE(parser.buyReasons().empty());
  EXPECT_EQ(saves, 2);
}

}  // namespace
}  // namespace zedevid::testing
