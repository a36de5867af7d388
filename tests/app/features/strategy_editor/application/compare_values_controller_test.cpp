// The compare-values editor's state: opening from the current and the older params layouts, the
// labels and sentence kept in step, and the row Save writes.

#include <gtest/gtest.h>

#include "app/features/strategy_editor/application/compare_values_controller.h"
#include "domain/core/json.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/trade_controller.h"
#include "domain/indicators/indicator.h"

namespace zedevid {
namespace compare_values_controller_test {

// Every row these tests open carries the one condition name, so only the params differ between
// cases. The edit test reads that same name back from the saved row.
AtomicConditionsString row(ConditionParams params) {
  AtomicConditionsString::Fields f;
  f.name = "CompareValuesCondition";
  f.params = std::move(params);
  return AtomicConditionsString(std::move(f));
}

IndicatorSettings setting(std::int64_t id, IndicatorName name) {
  return IndicatorSettings::createDefault(id, name, IndicatorSettings::getIndicatorSettingsByIndicatorName(name));
}

struct Editor {
  TradeController engine;
  ProviderContainer container;
  // Optional because the provider's key, the condition plus the engine, is known only once open()
  // runs. controller() and state() dereference it unchecked, so open() has to come first.
  std::optional<NotifierProvider<CompareValuesController>> provider;

  // The settings go in twice: copied into the engine's stored strings, then moved into the live
  // indicators. The move must stay second, since it empties the vector. Call this before open(),
  // because open() reads the first state at once.
  void withIndicators(std::vector<IndicatorSettings> settings) {
    engine.initNamesAndStrings("s1", settings, {}, {});
    engine.indicatorsHandler().updateIndicators(std::move(settings));
  }
  CompareValuesState open(ConditionParams params) {
    // The key holds the engine's address, so an Editor must stay where it is while the provider is
    // in use. Members are destroyed in reverse order, which lets the container go while the engine
    // still exists.
    provider.emplace(compareValuesControllerProvider({std::make_shared<const AtomicConditionsString>(row(std::move(params))), &engine}));
    return container.read(*provider);
  }
  CompareValuesController& controller() { return container.notifier(*provider); }
  CompareValuesState state() { return container.read(*provider); }
};

// With empty params the left side is the current close. The right side depends on the engine: a
// static 0 when it has no indicators, otherwise its first indicator, here id 4.
TEST(CompareValuesController, OpensWithoutParamsOnTheFirstIndicatorOrZero) {
  Editor bare;
  const auto s = bare.open({});
  EXPECT_EQ(*s.source1, CandleValueSource("close", 0));
  EXPECT_EQ(*s.source2, StaticValueSource(0.0));
  EXPECT_EQ(s.autoLabel, "Close > 0");
  EXPECT_EQ(s.humanSentence,
            "Triggers when Close Price (current live candle) is strictly greater than value 0.");

  Editor withRsi;
  withRsi.withIndicators({setting(4, IndicatorName::relativeStrengthIndex)});
  const auto r = withRsi.open({});
  // Sources are held through the base type, so the cast yields null for any other kind, and the
  // assertion ends the test before the pointer is used.
  const auto* target = dynamic_cast<const IndicatorValueSource*>(r.source2.get());
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->indicatorId(), 4);
  EXPECT_EQ(target->indicatorName(), IndicatorName::relativeStrengthIndex);
  const auto curves = withRsi.engine.indicatorsHandler().getIndicatorById(4)->availableCurveNames();
  // The expected curve is taken from the live indicator instead of being spelled out, with "value"
  // standing in when it lists no curves.
  EXPECT_EQ(target->curveName(), curves.empty() ? "value" : curves.front());
  EXPECT_EQ(r.op, CompareOperator::greaterThan);
}

TEST(CompareValuesController, OlderFlatKeysOpenAndSaveKeepsThem) {
  Editor e;
  // The mixed spellings are deliberate input: "Candle" and "STATIC" must both be recognised in any
  // letter case, and the numbers arrive as text, so "2" becomes offset 2 and "1.5" a static value.
  const ConditionParams legacy{{"leftSourceType", "Candle"},
                               {"leftPriceField", "high"},
                               {"leftOffset", "2"},
                               {"rightSourceType", "STATIC"},
                               {"rightValue", "1.5"},
                               {"operator", "crossunder"}};
  const auto s = e.open(legacy);
  EXPECT_EQ(*s.source1, CandleValueSource("high", 2));
  EXPECT_EQ(*s.source2, StaticValueSource(1.5));
  EXPECT_EQ(s.op, CompareOperator::crossunder);
  EXPECT_EQ(s.autoLabel, "High [2] \u2198 1.5");

  const AtomicConditionsString saved = e.controller().buildResult();
  const ConditionParams& p = *saved.params();
  // Saving adds autoLabel, source1 and source2 beside the flat keys and leaves the old texts
  // untouched, so a reader of the older layout still finds what it needs.
  for (const auto& [key, value] : legacy) EXPECT_EQ(*p.find(key), value) << key;
  EXPECT_EQ(*p.find("autoLabel"), "High [2] \u2198 1.5");
  // source1 is compared after decoding, which ignores how the text is laid out. source2 is
  // compared as encoded text, and the search for a space below checks the layout of source1.
  EXPECT_EQ(decodeJson(*p.find("source1")), CandleValueSource("high", 2).toJson());
  EXPECT_EQ(*p.find("source2"), encodeJson(StaticValueSource(1.5).toJson()));
  EXPECT_EQ(p.find("source1")->find(' '), std::string::npos);  // compact
}

TEST(CompareValuesController, StoredSourceTextsAndTheirFallbacks) {
  struct Case {
    std::string text;
    std::unique_ptr<ValueSource> expected;
  };
  std::vector<Case> cases;
  // Keys and words without quotes are accepted, so this near-JSON text still gives the static
  // value 3.
  cases.push_back({"{type: static, value: 3}", std::make_unique<StaticValueSource>(3.0)});
  // Single quotes work too, and an offset stored as the text '1' is read as the number 1.
  cases.push_back({"{'type': 'candle', 'property': 'low', 'offset': '1'}", std::make_unique<CandleValueSource>("low", 1)});
  // The whole text must be the value name of a stored setting, any letter case.
  cases.push_back({"RELATIVESTRENGTHINDEX", std::make_unique<IndicatorValueSource>(IndicatorName::relativeStrengthIndex, 7, "", 0)});
  // "RSI" names no setting: the older keys decide (none here: the default).
  cases.push_back({"RSI", std::make_unique<CandleValueSource>("close", 0)});
  // Well-formed JSON is not enough: an array here, and an object of unknown type in the next case,
  // both end at the default, the current close.
  cases.push_back({"[1, 2]", std::make_unique<CandleValueSource>("close", 0)});
  cases.push_back({R"({"type":"nonsense"})", std::make_unique<CandleValueSource>("close", 0)});
  for (const auto& c : cases) {
    Editor e;
    e.withIndicators({setting(7, IndicatorName::relativeStrengthIndex)});
    EXPECT_EQ(*e.open({{"source1", c.text}}).source1, *c.expected) << c.text;
  }

  // A legacy indicator id that no indicator has keeps the id and takes its kind from the channel.
  Editor e;
  // "9.0" is read as id 9, and the channel text also becomes the curve name. The operator text
  // matches nothing, so greaterThan is used.
  const auto s = e.open({{"rightSourceType", "indicator"}, {"rightIndicatorId", "9.0"}, {"rightIndicatorChannel", "RSI"},
                          {"operator", "??"}});
  const auto* right = dynamic_cast<const IndicatorValueSource*>(s.source2.get());
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->indicatorId(), 9);
  EXPECT_EQ(right->curveName(), "RSI");
  EXPECT_EQ(s.op, CompareOperator::greaterThan);
  EXPECT_EQ(*e.controller().buildResult().params()->find("operator"), ">");
}

TEST(CompareValuesController, LabelsAndSentences) {
  const TradeController engine;
  // A whole number loses its decimals, so 2.0 reads "2", while 2.25 keeps both digits.
  EXPECT_EQ(compareSourceShortLabel(StaticValueSource(2.0), &engine), "2");
  EXPECT_EQ(compareSourceShortLabel(StaticValueSource(2.25), &engine), "2.25");
  // The short label shows an offset in brackets when it is positive. A -1 is dropped here, yet the
  // full sentence below still spells it out as "-1 candles ago".
  EXPECT_EQ(compareSourceShortLabel(CandleValueSource("close", -1), &engine), "Close");
  EXPECT_EQ(compareSourceShortLabel(CandleValueSource("high", 1, Resolution::HOUR), &engine), "High [1h] [1]");
  EXPECT_EQ(compareSourceShortLabel(TradeValueSource("currentRiskReward"), &engine), "R:R");
  // This engine has no indicators, so id 1 cannot be looked up and the label comes from the kind
  // stored in the source.
  EXPECT_EQ(compareSourceShortLabel(IndicatorValueSource(IndicatorName::macd, 1, "", 2), &engine), "macd [2]");
  EXPECT_EQ(compareSourceShortLabel(ValueWhenSource(std::make_unique<CandleValueSource>(), "A"), &engine), "Unknown");
  EXPECT_EQ(compareHumanSentence(CandleValueSource("close", -1), CompareOperator::equal, TradeValueSource("stopLoss")),
            "Triggers when Close Price (-1 candles ago) exactly matches Stop Loss Price.");
  // The two sides word their offsets differently: the indicator says [shift: 1], the candle says 3
  // candles ago. The timeframe stays attached to the price name.
  EXPECT_EQ(compareHumanSentence(IndicatorValueSource(IndicatorName::relativeStrengthIndex, 1, "RSI", 1),
                                 CompareOperator::crossover, CandleValueSource("high", 3, Resolution::HOUR)),
            "Triggers on the exact candle where relativeStrengthIndex (RSI) [shift: 1] crosses above "
            "High [1h] Price (3 candles ago) (bullish trigger).");
  EXPECT_EQ(compareAutomaticLabel("Close", CompareOperator::crossover, "RSI"), "Close \u2197 RSI");
}

TEST(CompareValuesController, EditsKeepTheirTextsInStep) {
  Editor e;
  e.open({});
  auto& c = e.controller();
  // isNull tests one value, so the label and the sentence leave out the right side, although the
  // state goes on holding it.
  c.updateOperator(CompareOperator::isNull);
  EXPECT_EQ(e.state().autoLabel, "Close isNull");
  EXPECT_EQ(e.state().humanSentence, "Triggers when Close Price (current live candle) is null / inactive.");
  c.updateSource2(StaticValueSource(70.0));
  EXPECT_EQ(e.state().source2Label, "70");
  EXPECT_TRUE(e.controller().buildResult().params()->contains("source2"));  // written although unused
  c.updateSource1(TradeValueSource("takeProfit"));
  c.updateOperator(CompareOperator::lessThanOrEqual);
  EXPECT_EQ(e.state().autoLabel, "TP <= 70");

  // A label of blanks clears the custom label instead of storing spaces, and other labels are
  // trimmed before they are kept.
  c.updateCustomLabel("   ");
  EXPECT_FALSE(e.state().currentCondition->customLabel().has_value());
  c.updateCustomLabel(" My rule ");
  EXPECT_EQ(e.state().currentCondition->customLabel(), "My rule");

  c.updateAdvancedParameters({true, true, 5, 2, 1});
  // The second call must erase what the first one set. An update that skipped empty optionals
  // would leave the 5 and the 2 in place, so the checks below look for missing values as well as
  // for the new index 3.
  c.updateAdvancedParameters({false, false, std::nullopt, std::nullopt, 3});
  const auto st = e.state();
  // The reference points into the state's condition, so the state is first kept in a named copy
  // that outlives it.
  const auto& row = *st.currentCondition;
  EXPECT_EQ(row.isOpposite(), false);
  EXPECT_FALSE(row.period().has_value());
  EXPECT_FALSE(row.yTime().has_value());
  EXPECT_EQ(row.previousIndex(), 3);
  EXPECT_EQ(row.customLabel(), "My rule");
  const AtomicConditionsString saved = c.buildResult();
  EXPECT_EQ(saved.customLabel(), "My rule");
  EXPECT_EQ(*saved.params()->find("operator"), "<=");
  EXPECT_EQ(saved.name(), "CompareValuesCondition");
}

}  // namespace compare_values_controller_test
}  // namespace zedevid
