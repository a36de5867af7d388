/*
 * Checks how the factory turns text parameters into a compare-values condition, and what that
 * condition then answers candle by candle. The fixture tests build their rows through one helper
 * over one engine with six closes, and collect load warnings in a list that the helper itself does
 * not empty. The sharing tests put two conditions into one engine and hold the second to a
 * reference in a separate engine, both by its answers and by the number of memo entries. The last
 * test covers the conversion between operators and text. Index 0 is the newest candle, and higher
 * indexes are older.
 */
#include <gtest/gtest.h>

#include "domain/conditions/atomic_condition_factory.h"
#include "domain/conditions/compare_operator.h"
#include "domain/conditions/compare_values_condition.h"
#include "domain/core/errors.h"
#include "domain/models/indicators/indicator_settings.h"
#include "fake_condition_engine.h"

namespace zedevid::testing {
namespace {

// Closes, newest first: 10, 9, 11, 11, 10, 10.
std::vector<Candle> closes() {
  // The literals run oldest first, the reverse of the index order: the final 10.0 becomes candle 0
  // and the 9.0 before it candle 1. Reordering them moves the crosses that the operator table
  // expects at candles 1 and 3.
  std::vector<Ohlc> bars;
  for (double c : {10.0, 10.0, 11.0, 11.0, 9.0, 10.0}) bars.push_back({c, c + 1, c - 1, c});
  return hourlyCandles(bars);
}

const char* kClose = R"({"type":"candle","property":"close","offset":0})";
// The level equals the closes at candles 0, 4 and 5, which lets the table tell strict operators
// from those that accept equality.
const char* kTen = R"({"type":"static","value":10})";

class CompareValuesTest : public ::testing::Test {
 protected:
  FakeConditionEngine engine{closes()};
  // Rows built in one test all report here, so a test that expects exactly one warning for each
  // row has to clear the list before it builds the next.
  std::vector<ConditionLoadWarning> warnings;

  std::unique_ptr<AtomicCondition> build(ConditionParams params, bool inverted = false) {
    return AtomicConditionFactory::getAtomicCondition(atomicRow("CompareValuesCondition", std::move(params), inverted),
                                                      engine, &warnings);
  }
  // Casting to a reference throws std::bad_cast when the factory returned some other class, so a
  // row that fell back to another condition fails the test here instead of having its operands
  // read.
  const CompareValuesCondition& cv(const std::unique_ptr<AtomicCondition>& c) {
    return dynamic_cast<const CompareValuesCondition&>(*c);
  }
};

TEST_F(CompareValuesTest, OperatorsInSymbolAndNameForm) {
  // Each row compares the close at the index with 10. Candle 2 closes at 11, so ">" holds there
  // and "<=" does not; candle 1 closes at 9 after the 11 of candle 2, which makes it the
  // crossunder. An operator may be given as a symbol, as a name, or as a name prefixed with its
  // enum.
  struct Case {
    const char* op;
    std::int64_t index;
    bool expected;
  } cases[] = {
      {">", 2, true},           {">", 0, false},          {"greaterThan", 2, true},
      {"<", 1, true},           {"lessThan", 0, false},   {">=", 0, true},
      {">=", 1, false},         {"<=", 2, false},         {"lessThanOrEqual", 4, true},
      {"==", 0, true},          {"equal", 4, true},       {"==", 1, false},
      {"crossover", 3, true},   // touch at 4 (10 = 10), then 11 > 10
      {"crossover", 2, false},  // already above at 3
      {"crossover", 5, false},  // the oldest candle has no previous one
      {"crossover", 0, false},  // equal now
      {"crossunder", 1, true},  {"crossunder", 0, false}, {"CompareOperator.crossunder", 1, true},
  };
  for (const auto& c : cases) {
    auto condition = build({{"source1", kClose}, {"source2", kTen}, {"operator", c.op}});
    EXPECT_EQ(condition->checkAt(c.index), c.expected) << c.op << " at " << c.index;
  }
  // Checked once after the loop, this covers all the spellings in the table: none of them may load
  // with a warning.
  EXPECT_TRUE(warnings.empty());
}

// Reading accepts both spellings but writing yields only the symbol, so a row loaded with
// "greaterThanOrEqual" comes back as ">=".
TEST_F(CompareValuesTest, TheOperatorIsWrittenBackInSymbolForm) {
  auto condition = build({{"source1", kClose}, {"source2", kTen}, {"operator", "greaterThanOrEqual"}});
  EXPECT_EQ(*condition->toAtomicConditionsString().params()->find("operator"), ">=");
  EXPECT_EQ(cv(condition).compareOperator(), CompareOperator::greaterThanOrEqual);
}

// Never met is stronger than false: the inverted row must answer false as well, although plain
// inversion would turn an unmet comparison into a met one. "GreaterThan" is in the list because
// operator names are matched with their exact letter case.
TEST_F(CompareValuesTest, UnknownOrMissingOperatorIsNeverMetAndNamed) {
  for (const char* op : {"=>", "GreaterThan", ""}) {
    for (bool inverted : {false, true}) {
      warnings.clear();
      ConditionParams params{{"source1", kClose}, {"source2", kTen}};
      // The empty text stands for a row without the parameter at all, so the key is left out
      // instead of being set to an empty value.
      if (*op != '\0') params.set("operator", op);
      auto condition = build(params, inverted);
      for (std::int64_t i = 0; i < 6; ++i) EXPECT_FALSE(condition->checkAt(i)) << op;
      ASSERT_EQ(warnings.size(), 1u) << op;
      // A bad operator is quoted in the message, as in "=>" with its quotation marks, while an
      // absent one has nothing to quote and is described in words.
      EXPECT_NE(warnings[0].message.find(*op != '\0' ? std::string("\"") + op + "\"" : "no compare operator"),
                std::string::npos)
          << warnings[0].message;
    }
  }
}

// Offsets count towards older candles, so -1 at candle 3 would read candle 2, which is newer than
// the candle being evaluated. The row is inverted to show that the rejection is not flipped into
// an answer that is always true.
TEST_F(CompareValuesTest, OperandsThatWouldReadNewerCandlesAreRejected) {
  auto condition = build({{"source1", R"({"type":"candle","property":"close","offset":-1})"},
                          {"source2", kTen},
                          {"operator", "<"}},
                         true);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].message.find("offset -1"), std::string::npos);
  for (std::int64_t i = 0; i < 6; ++i) EXPECT_FALSE(condition->checkAt(i));
}

// The rows with isNull and isNotNull carry no source2, and still evaluate. The property "hl2"
// yields no value here, which is how the test obtains a missing operand.
TEST_F(CompareValuesTest, NullTestsReadOnlyTheLeftOperand) {
  const char* missing = R"({"type":"candle","property":"hl2"})";
  EXPECT_TRUE(build({{"source1", missing}, {"operator", "isNull"}})->checkAt(0));
  EXPECT_FALSE(build({{"source1", missing}, {"operator", "isNotNull"}})->checkAt(0));
  EXPECT_TRUE(build({{"source1", kClose}, {"operator", "isNotNull"}})->checkAt(0));
  // Any comparison with a missing value is false.
  EXPECT_FALSE(build({{"source1", missing}, {"source2", kTen}, {"operator", "<="}})->checkAt(0));
}

TEST_F(CompareValuesTest, OperandForms) {
  // The printed form of a map.
  auto printed = build({{"source1", "{type: static, value: 3}"}, {"source2", "{'type': 'candle', property: high}"},
                        {"operator", "<"}});
  EXPECT_EQ(cv(printed).source1(), StaticValueSource(3.0));
  EXPECT_EQ(cv(printed).source2(), CandleValueSource("high"));

  // An indicator kind name of one of the strategy's indicators, in any letter case.
  engine.setIndicators({IndicatorSettings::createDefault(4, IndicatorName::exponentialMovingAverage, {})});
  // The text holds only a kind, in other letter case than the enum. The id 4 in the result comes
  // from the engine's indicators, so they have to be set before the row is built; the curve stays
  // empty and the offset 0.
  auto byKind = build({{"source1", "ExponentialMovingAverage"}, {"operator", ">"}});
  EXPECT_EQ(cv(byKind).source1(), IndicatorValueSource(IndicatorName::exponentialMovingAverage, 4, "", 0));

  // Flat parameters: the indicator side form; the offset may arrive as the number 2.0.
  auto flat = build({{"leftSourceType", "indicator"},
                     {"leftIndicatorId", "7"},
                     {"leftIndicatorChannel", "RSI"},
                     {"leftOffset", "2"},
                     {"rightValue", "55"},
                     {"operator", ">"}});
  // The parameters never name the indicator kind: relativeStrengthIndex follows from the channel
  // "RSI". Id 7 is not among the engine's indicators, which hold only id 4, and is still kept as
  // given.
  EXPECT_EQ(cv(flat).source1(), IndicatorValueSource(IndicatorName::relativeStrengthIndex, 7, "RSI", 2));
  // A right-side value without a right source type is the constant 0, not the value.
  EXPECT_EQ(cv(flat).source2(), StaticValueSource(0.0));

  // The prefixes "source1" and "left" address the same operand and can be mixed in one row: the
  // type arrives under one and the value under the other.
  auto constant = build({{"source1SourceType", "constant"}, {"leftValue", "1.5"}, {"operator", ">"}});
  EXPECT_EQ(cv(constant).source1(), StaticValueSource(1.5));

  auto price = build({{"rightSourceType", "Price"}, {"rightPriceField", "low"}, {"rightOffset", "1"}, {"operator", ">"}});
  EXPECT_EQ(cv(price).source2(), CandleValueSource("low", 1));

  // Here too the occurrence uses the other prefix than the rest. The final 100 in the expected
  // source is not in the parameters, so it is what the loader fills in when the row leaves it out.
  auto when = build({{"leftSourceType", "valuewhen"},
                     {"leftConditionName", "CandleIsBullish"},
                     {"source1Occurrence", "1"},
                     {"leftProperty", "high"},
                     {"operator", ">"}});
  EXPECT_EQ(cv(when).source1(), ValueWhenSource(std::make_unique<CandleValueSource>("high"), "CandleIsBullish", 1, 100));

  // Operands that are absent altogether become the constant 0 on both sides, so reading them back
  // is still valid.
  auto nothing = build({{"operator", ">"}});
  EXPECT_EQ(cv(nothing).source1(), StaticValueSource(0.0));
  EXPECT_EQ(cv(nothing).source2(), StaticValueSource(0.0));
}

// The two operands differ in indicator id but not in kind, and the list is by kind, so 1 and 2
// give a single entry. Candle and static operands add none.
TEST_F(CompareValuesTest, RelatedIndicatorsNameEachKindOnce) {
  auto twoEmas = build({{"source1", R"({"type":"indicator","indicatorName":"exponentialMovingAverage","indicatorId":1})"},
                        {"source2", R"({"type":"indicator","indicatorName":"exponentialMovingAverage","indicatorId":2})"},
                        {"operator", "crossover"}});
  EXPECT_EQ(twoEmas->relatedIndicators(), std::vector<IndicatorName>{IndicatorName::exponentialMovingAverage});
  EXPECT_TRUE(build({{"source1", kClose}, {"source2", kTen}, {"operator", ">"}})->relatedIndicators().empty());
}

// Conditions that compute the same thing file their answers together, so that a close reason on
// the entry reason's cross computes nothing again; any difference in what they compute keeps them
// apart. The second condition of each pair is asked after the first in one engine and must answer
// as it does alone in an engine of its own.
TEST(CompareValuesSharing, EqualContentSharesAnswersAndAnyDifferenceKeepsThemApart) {
  const std::vector<Candle> candles = syntheticCandles(300);
  // The levels are closes taken from the feed itself, so they lie within its price range and the
  // comparison has a chance to be met at some candles and unmet at others, as the checks at the
  // end require.
  const std::string level = std::to_string(candles[150].close());
  const std::string otherLevel = std::to_string(candles[100].close());
  const std::string staticLevel = R"({"type":"static","value":)" + level + "}";
  const std::string staticOther = R"({"type":"static","value":)" + otherLevel + "}";
  const char* kOpen = R"({"type":"candle","property":"open","offset":0})";
  const char* kClosePrevious = R"({"type":"candle","property":"close","offset":1})";
  const char* kEma = R"({"type":"indicator","indicatorName":"exponentialMovingAverage","indicatorId":1,"curveName":"EMA"})";
  const char* kSlowEma = R"({"type":"indicator","indicatorName":"exponentialMovingAverage","indicatorId":2,"curveName":"EMA"})";
  // One condition of a pair: its parameters, whether it is inverted, and an optional shift in
  // candles.
  struct Side {
    ConditionParams params;
    bool inverted;
    std::optional<std::int64_t> shift;
  };
  const auto side = [](ConditionParams params, bool inverted = false, std::optional<std::int64_t> shift = {}) {
    return Side{std::move(params), inverted, shift};
  };
  // The flag states whether both sides must file under the same memo entries. The first row is
  // shared although its operators are spelled differently, since ">" and "greaterThan" load as the
  // same operator; the unshared rows differ in one respect each.
  struct Case {
    const char* what;
    Side first;
    Side second;
    bool shared;
  } cases[] = {
      {"the same", side({{"source1", kClose}, {"source2", kOpen}, {"operator", ">"}}),
       side({{"source1", kClose}, {"source2", kOpen}, {"operator", "greaterThan"}}), true},
      {"the same cross of two averages", side({{"source1", kEma}, {"source2", kSlowEma}, {"operator", "crossover"}}),
       side({{"source1", kEma}, {"source2", kSlowEma}, {"operator", "crossover"}}), true},
      {"operator", side({{"source1", kClose}, {"source2", kOpen}, {"operator", ">"}}),
       side({{"source1", kClose}, {"source2", kOpen}, {"operator", "<"}}), false},
      {"cross direction", side({{"source1", kEma}, {"source2", kSlowEma}, {"operator", "crossover"}}),
       side({{"source1", kEma}, {"source2", kSlowEma}, {"operator", "crossunder"}}), false},
      {"operand offset", side({{"source1", kClose}, {"source2", kOpen}, {"operator", ">"}}),
       side({{"source1", kClosePrevious}, {"source2", kOpen}, {"operator", ">"}}), false},
      {"candle property", side({{"source1", kClose}, {"source2", kClosePrevious}, {"operator", ">"}}),
       side({{"source1", kOpen}, {"source2", kClosePrevious}, {"operator", ">"}}), false},
      {"static level", side({{"source1", kClose}, {"source2", staticLevel}, {"operator", ">"}}),
       side({{"source1", kClose}, {"source2", staticOther}, {"operator", ">"}}), false},
      {"indicator", side({{"source1", kClose}, {"source2", kEma}, {"operator", ">"}}),
       side({{"source1", kClose}, {"source2", kSlowEma}, {"operator", ">"}}), false},
      {"operands swapped", side({{"source1", kClose}, {"source2", kOpen}, {"operator", ">"}}),
       side({{"source1", kOpen}, {"source2", kClose}, {"operator", ">"}}), false},
      {"inverted", side({{"source1", kClose}, {"source2", kOpen}, {"operator", ">"}}),
       side({{"source1", kClose}, {"source2", kOpen}, {"operator", ">"}}, true), false},
      {"shifted", side({{"source1", kClose}, {"source2", kOpen}, {"operator", ">"}}),
       side({{"source1", kClose}, {"source2", kOpen}, {"operator", ">"}}, false, 2), false},
  };
  // The second average needs a length of its own. With equal lengths the two curves would
  // coincide, their cross would never be met, and answers mixed up between the two ids would go
  // unnoticed.
  auto slowInputs = IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::exponentialMovingAverage);
  for (InputIndicator& in : slowInputs) {
    if (in.title() == "length") in.updateValue(std::int64_t{21});
  }
  const std::vector<IndicatorSettings> averages{
      IndicatorSettings::createDefault(1, IndicatorName::exponentialMovingAverage, {}),
      IndicatorSettings::createDefault(2, IndicatorName::exponentialMovingAverage, slowInputs)};
  const auto build = [](FakeConditionEngine& engine, const Side& side) {
    return AtomicConditionFactory::getAtomicCondition(
        atomicRow("CompareValuesCondition", side.params, side.inverted, side.shift), engine, nullptr);
  };
  const auto n = static_cast<std::int64_t>(candles.size());
  for (const auto& c : cases) {
    // Both engines are new for each case, so the memo counts below start from nothing and hold
    // only this pair's entries.
    FakeConditionEngine together(candles);
    together.setIndicators(averages);
    auto first = build(together, c.first);
    auto second = build(together, c.second);
    FakeConditionEngine alone(candles);
    alone.setIndicators(averages);
    auto reference = build(alone, c.second);
    std::int64_t met = 0;
    // The first condition fills the memo for the whole feed before the second is asked. If the two
    // wrongly shared a key, the second would return the first one's stored answers and differ from
    // the reference.
    for (std::int64_t i = 0; i < n; ++i) first->checkAt(i);
    for (std::int64_t i = 0; i < n; ++i) {
      const bool expected = reference->checkAt(i);
      met += expected;
      EXPECT_EQ(second->checkAt(i), expected) << c.what << " at " << i;
    }
    // Not vacuous: the reference is met somewhere and not everywhere, and sharing shows in the memo.
    EXPECT_GT(met, 0) << c.what;
    // With 300 candles the count must lie between 1 and 298. One unmet candle would prove little,
    // because a cross is unmet at the oldest candle simply for lack of a previous one.
    EXPECT_LT(met, n - 1) << c.what;
    // The reference shows how many entries the second condition files by itself. When the pair
    // shares, the total stays at that number; otherwise the first condition adds one entry for
    // each of the 300 candles.
    const std::size_t own = alone.memo().atomicEntries();
    EXPECT_EQ(together.memo().atomicEntries(), c.shared ? own : own + n) << c.what;
  }
}

TEST(CompareValuesSharing, AConditionOnTheTradeAnswersPerTrade) {
  FakeConditionEngine engine(closes());
  auto condition = AtomicConditionFactory::getAtomicCondition(
      atomicRow("CompareValuesCondition",
                {{"source1", R"({"type":"trade","property":"entryPrice"})"}, {"source2", kClose}, {"operator", ">"}}),
      engine, nullptr);
  // The closes range from 9 to 11, so an entry at 12 lies above all of them and one at 8 below.
  // The same condition must therefore give opposite answers for the two trades at the same candle,
  // which an answer stored without regard to the trade would break.
  const Trade high = makeTrade("high", DealDirection::BUY, 12.0);
  const Trade low = makeTrade("low", DealDirection::BUY, 8.0);
  for (std::int64_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(condition->checkAt(i, nullptr, &high)) << i;
    EXPECT_FALSE(condition->checkAt(i, nullptr, &low)) << i;
    EXPECT_FALSE(condition->checkAt(i)) << i;  // no trade, no entry price
  }
}

TEST(CompareOperatorText, SymbolsStrictlyAndBothFormsLeniently) {
  // The loop casts 0 to 8 to the enum, so it relies on the nine operators having those consecutive
  // values. An operator added after them is not covered until the bound is raised.
  for (int i = 0; i < 9; ++i) {
    const auto op = static_cast<CompareOperator>(i);
    EXPECT_EQ(compareOperatorFromString(compareOperatorSymbol(op)), op);
    EXPECT_EQ(readCompareOperator(compareOperatorSymbol(op)), op);
    EXPECT_EQ(readCompareOperator(enumName(op)), op);
  }
  EXPECT_THROW(compareOperatorFromString("greaterThan"), ArgumentError);
  // EXPECT_THROW checks only the type, so the message is compared in a catch block. FAIL makes the
  // test fail if the call returns without throwing.
  try {
    compareOperatorFromString("=>");
    FAIL();
  } catch (const ArgumentError& e) {
    EXPECT_STREQ(e.what(), "Invalid CompareOperator string: =>");
  }
  // The lenient reader reports bad text with an empty optional instead of an exception. It is
  // lenient about the two forms, not about letter case.
  EXPECT_FALSE(readCompareOperator("=>").has_value());
  EXPECT_FALSE(readCompareOperator("GREATERTHAN").has_value());
}

}  // namespace
}  // namespace zedevid::testing
