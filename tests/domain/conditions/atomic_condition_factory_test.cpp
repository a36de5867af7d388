#include <gtest/gtest.h>

#include "domain/conditions/atomic_condition_factory.h"
#include "domain/conditions/candle_pattern_conditions.h"
#include "domain/conditions/compare_values_condition.h"
#include "domain/conditions/time_conditions.h"
#include "domain/conditions/trade_state_conditions.h"
#include "domain/models/conditions/condition_catalogue.h"
#include "fake_condition_engine.h"

namespace zedevid::testing {
namespace {

class FactoryTest : public ::testing::Test {
 protected:
  FakeConditionEngine engine{syntheticCandles(20)};
  std::vector<ConditionLoadWarning> warnings;

  std::unique_ptr<AtomicCondition> build(const AtomicConditionsString& row) {
    return AtomicConditionFactory::getAtomicCondition(row, engine, &warnings);
  }
};

TEST_F(FactoryTest, UnknownOrUnbuiltNamesAreNeverMetInvertedOrNotAndNamedInAWarning) {
  struct Case {
    const char* name;
    const char* warning;
  } cases[] = {
      {"NoSuchCondition", "Unknown condition name \"NoSuchCondition\" encountered. Falling back to NeverTrue."},
      {"candleIsBullish", "Unknown condition name \"candleIsBullish\" encountered. Falling back to NeverTrue."},
      // Every catalogue name is built now: only names outside the catalogue fall back.
      {"PriceReboundsFromLastBullishOrderBlocks",
       "Unknown condition name \"PriceReboundsFromLastBullishOrderBlocks\" encountered. Falling back to NeverTrue."},
  };
  for (const auto& c : cases) {
    for (bool inverted : {false, true}) {
      warnings.clear();
      auto condition = build(atomicRow(c.name, {}, inverted));
      for (std::int64_t i = 0; i < 20; ++i) EXPECT_FALSE(condition->checkAt(i)) << c.name << " at " << i;
      ASSERT_EQ(warnings.size(), 1u) << c.name;
      EXPECT_EQ(warnings[0].conditionName, c.name);
      EXPECT_EQ(warnings[0].message, c.warning);
      // The row is written back as it was stored.
      EXPECT_EQ(condition->toAtomicConditionsString().isOpposite(), inverted);
    }
  }
}

TEST_F(FactoryTest, NegativePreviousIndexIsRejectedAtLoad) {
  auto condition = build(atomicRow("CandleIsBullish", {}, true, -2));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].message.find("previous index -2"), std::string::npos);
  for (std::int64_t i = 0; i < 20; ++i) EXPECT_FALSE(condition->checkAt(i));
}

TEST_F(FactoryTest, AliasesAndFamiliesBuildTheirClasses) {
  auto className = [&](const char* name) -> std::string {
    auto c = build(atomicRow(name));
    if (auto* t = dynamic_cast<TradeStateCondition*>(c.get())) return std::string(t->className());
    if (auto* p = dynamic_cast<CandlePatternCondition*>(c.get())) return std::string(p->className());
    if (dynamic_cast<CompareValuesCondition*>(c.get()) != nullptr) return "CompareValuesCondition";
    return "?";
  };
  EXPECT_EQ(className("ConditionMetRecently"), "CompositeConditionIsMet");
  EXPECT_EQ(className("CompositeConditions"), "CompositeConditionIsMet");
  EXPECT_EQ(className("CurrentDealCondition"), "CurrentDealDirectionIs");
  EXPECT_EQ(className("ActivePositionCount"), "ActivePositionCount");
  EXPECT_EQ(className("CandleIsDoji"), "CandleIsDoji");
  EXPECT_EQ(className("CompareValuesCondition"), "CompareValuesCondition");
  EXPECT_TRUE(AtomicConditionFactory::isKnownCondition("ActivePositionCount"));
  EXPECT_FALSE(AtomicConditionFactory::isKnownCondition("activePositionCount"));
}

TEST_F(FactoryTest, EveryBuiltClassIsAKnownName) {
  for (auto names : {tradeStateConditionNames(), candlePatternConditionNames(), timeConditionNames()}) {
    for (std::string_view name : names) {
      EXPECT_TRUE(isKnownCondition(name)) << name;
      EXPECT_EQ(conditionClassName(name), name);
      EXPECT_TRUE(AtomicConditionFactory::isBuiltCondition(name)) << name;
    }
  }
  EXPECT_EQ(tradeStateConditionNames().size(), 66u);
  EXPECT_EQ(candlePatternConditionNames().size(), 34u);
}

TEST_F(FactoryTest, ParamsBecomeTypedInputsInOrder) {
  const auto inputs = AtomicConditionFactory::mapParamsToInputs(
      ConditionParams{{"a", "14"}, {"b", "true"}, {"c", "false"}, {"d", "buy"}, {"e", "True"}, {"f", "-0.5"}});
  ASSERT_TRUE(inputs.has_value());
  ASSERT_EQ(inputs->size(), 6u);
  const char* titles[] = {"a", "b", "c", "d", "e", "f"};
  const InputType types[] = {InputType::double_, InputType::boolean, InputType::boolean,
                             InputType::string,  InputType::string,  InputType::double_};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ((*inputs)[i].title, titles[i]);
    EXPECT_EQ((*inputs)[i].type, types[i]) << titles[i];
  }
  EXPECT_EQ(std::get<double>((*inputs)[0].value), 14.0);
  EXPECT_EQ(std::get<bool>((*inputs)[2].value), false);
  EXPECT_EQ(std::get<std::string>((*inputs)[4].value), "True");
  EXPECT_FALSE(AtomicConditionFactory::mapParamsToInputs(std::nullopt).has_value());

  // A row without params evaluates with the defaults of its test: "ratio" 0.5.
  AtomicConditionsString::Fields f;
  f.name = "RandomCondition";
  auto random = build(AtomicConditionsString(f));
  EXPECT_FALSE(random->inputs().has_value());
}

TEST(ConditionTemplates, TemplateRows) {
  const auto random = getAtomicConditionsParams("RandomCondition");
  EXPECT_EQ(random.name(), "RandomCondition");
  EXPECT_EQ(*random.params(), (ConditionParams{{"ratio", "0.5"}}));
  EXPECT_EQ(random.isOpposite(), false);
  const auto doji = getAtomicConditionsParams("CandleIsDoji");
  EXPECT_EQ(doji.name(), "CandleIsDoji");
  EXPECT_TRUE(doji.params()->empty());
  EXPECT_FALSE(doji.previousIndex().has_value());
  EXPECT_EQ(getAtomicConditionsParams("ActivePositionCount").name(), "Unknown");
  EXPECT_EQ(getAtomicConditionsParams("CompositeConditions").name(), "Unknown");
  EXPECT_EQ(getAtomicConditionsParams("ConditionMetRecently").name(), "ConditionMetRecently");
}

}  // namespace
}  // namespace zedevid::testing
