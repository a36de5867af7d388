// Templates: fresh ids per build, indicator sources bound to the strategy's indicators (added when
// missing), the time-slot template's keys and how the summary reads it.

#include <gtest/gtest.h>

#include "app/features/strategy_editor/domain/condition_summary_formatter.h"
#include "app/features/strategy_editor/domain/strategy_templates.h"
#include "domain/conditions/value_source.h"
#include "domain/core/json.h"

namespace zedevid {
namespace strategy_templates_test {

// Builds strategy templates against lists of indicators and looks at the two things a build
// returns: the composites and the indicators that had to be added for them. A composite's
// condition keeps its value sources as JSON text in its params, so the tests decode that text to
// see which indicator id it names. The indicator lists are made with this helper, which gives
// default settings under a chosen id, and the ids are what link a source to its indicator.
IndicatorSettings setting(std::int64_t id, IndicatorName name) {
  return IndicatorSettings::createDefault(id, name, IndicatorSettings::getIndicatorSettingsByIndicatorName(name));
}

// Decodes the source stored under a key of one child. The child must have params and the key must
// be there, as neither is checked. The caller owns the result; used inside one expression, it
// lives until that expression ends, long enough for the casts below.
std::unique_ptr<ValueSource> source(const CompositeConditionString& c, const char* key, std::size_t child = 0) {
  return ValueSource::fromJson(decodeJson(*c.children()[child].second.params()->find(key)));
}

TEST(StrategyTemplates, CataloguesInOrderAndFreshIds) {
  for (Language l : {Language::en, Language::fr, Language::ru}) {
    EXPECT_EQ(StrategyTemplatesLibrary::getCompositeTemplates(l).size(), 5u);
    EXPECT_EQ(StrategyTemplatesLibrary::getReasonTemplates(l).size(), 5u);
  }
  EXPECT_EQ(StrategyTemplatesLibrary::getCompositeTemplates(Language::fr)[0].title, "Croisement MA rapide/lente");
  EXPECT_EQ(StrategyTemplatesLibrary::getReasonTemplates(Language::ru)[3].title, "Скальпинг торговой сессии");
  // Taken as a copy, so the preset doesn't depend on the list it came from.
  const auto preset = StrategyTemplatesLibrary::getCompositeTemplates(Language::en)[4];
  const std::vector<IndicatorSettings> indicators{setting(1, IndicatorName::exponentialMovingAverage),
                                                  setting(2, IndicatorName::relativeStrengthIndex)};
  const auto a = preset.build(indicators).composites.at(0);
  const auto b = preset.build(indicators).composites.at(0);
  EXPECT_NE(a.id(), b.id());
  // Two builds differ in their id, so one is given the other's id before the comparison. Equality
  // then covers the rest of the content.
  CompositeConditionStringChanges sameId;
  sameId.id = b.id();
  EXPECT_EQ(a.copyWith(sameId), b);
  EXPECT_EQ(a.expressionString(), "0 AND 1");
  EXPECT_EQ(a.name(), "Trend & Momentum Filter");
  EXPECT_FALSE(a.isOpposite());
}

TEST(StrategyTemplates, IndicatorSourcesBindToTheStrategysIndicators) {
  const auto crossover = StrategyTemplatesLibrary::getCompositeTemplates(Language::en)[0];
  // Two EMAs: fast is the first, slow the second; nothing is added.
  const std::vector<IndicatorSettings> two{setting(4, IndicatorName::relativeStrengthIndex),
                                           setting(5, IndicatorName::exponentialMovingAverage),
                                           setting(9, IndicatorName::exponentialMovingAverage)};
  const TemplateBuild bound = crossover.build(two);
  EXPECT_TRUE(bound.addedIndicators.empty());
  const auto& c = bound.composites.at(0);
  // A cast to a reference throws when the source is of another kind, so the wrong kind fails the
  // test and doesn't read a wrong id.
  EXPECT_EQ(dynamic_cast<const IndicatorValueSource&>(*source(c, "source1")).indicatorId(), 5);
  EXPECT_EQ(dynamic_cast<const IndicatorValueSource&>(*source(c, "source2")).indicatorId(), 9);
  EXPECT_EQ(*c.children()[0].second.params()->find("operator"), "crossover");

  // No EMA at all: both are added first, with new ids, and the sources name them.
  const TemplateBuild added = crossover.build({setting(4, IndicatorName::relativeStrengthIndex)});
  ASSERT_EQ(added.addedIndicators.size(), 2u);
  // The new ids continue after the 4 already in use.
  EXPECT_EQ(added.addedIndicators[0].id, 5);
  EXPECT_EQ(added.addedIndicators[1].id, 6);
  EXPECT_EQ(added.addedIndicators[0].indicatorName, IndicatorName::exponentialMovingAverage);
  EXPECT_EQ(dynamic_cast<const IndicatorValueSource&>(*source(added.composites[0], "source2")).indicatorId(), 6);

  // The RSI preset reads the strategy's RSI and compares it with the fixed 30.
  const auto rsi = StrategyTemplatesLibrary::getCompositeTemplates(Language::en)[1].build(two).composites.at(0);
  EXPECT_EQ(dynamic_cast<const IndicatorValueSource&>(*source(rsi, "source1")).indicatorId(), 4);
  EXPECT_EQ(*source(rsi, "source2"), StaticValueSource(30.0));
  // The exact text is checked besides the decoded value, because the stored form keeps the
  // decimal: 30.0, not 30.
  EXPECT_EQ(*rsi.children()[0].second.params()->find("source2"), R"({"type":"static","value":30.0})");
  const auto label = *rsi.children()[0].second.params()->find("autoLabel");
  // The ending is five characters long, spaces included. The label drops the decimal that the JSON
  // keeps.
  EXPECT_EQ(label.substr(label.size() - 5), " < 30");
}

TEST(StrategyTemplates, SessionScalperWritesTheEvaluatorsKeys) {
  // An empty indicator list makes the template bring what it needs itself.
  const auto scalper = StrategyTemplatesLibrary::getReasonTemplates(Language::en)[3].build({});
  ASSERT_EQ(scalper.composites.size(), 3u);
  const auto& slot = scalper.composites[0].children()[0].second;
  EXPECT_EQ(slot.name(), "IsInSelectedTime");
  // Hours and minutes are stored without leading zeros; the summary below pads them, so 8 and 0
  // read as 08:00.
  EXPECT_EQ(*slot.params(), (ConditionParams{{"startHour", "8"}, {"startMinute", "0"}, {"endHour", "16"},
                                             {"endMinute", "30"}, {"weekdays", "1,2,3,4,5"}}));
  EXPECT_NE(ConditionSummaryFormatter::formatAtomic(slot, Language::en).find("08:00 - 16:30"), std::string::npos);
  EXPECT_EQ(scalper.addedIndicators.size(), 1u);  // the EMA it compares with
  EXPECT_EQ(scalper.composites[2].children()[0].second.name(), "CurrentDealDirectionIsNone");
}

}  // namespace strategy_templates_test
}  // namespace zedevid
