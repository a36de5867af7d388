/*
 * Builds small strategies and chart indicator lists in memory and checks how the helper matches
 * one against the other. The check tests pass a chart, a strategy and a time in microseconds, and
 * read back the re-keyed chart list, the missing indicators and the reasons that depend on them.
 * The sync tests pass a chart with the next and the previous strategy, and expect either a new
 * list or no value when nothing has to change. The table cases compare ids alone; separate tests
 * cover what the entries carry: inputs, visibility and timeframe.
 */
#include "app/features/chart/domain/workspace_indicator_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/models/conditions/composite_condition_string.h"

namespace zedevid {
namespace {

// Two indicators of one kind built here differ only in id, visibility and timeframe, as their
// inputs are the kind's defaults. A test that needs different inputs has to change them
// afterwards.
IndicatorSettings wihIndicator(std::int64_t id, IndicatorName kind, bool visible = true,
                               std::optional<Resolution> timeframe = std::nullopt) {
  auto s = IndicatorSettings::createDefault(id, kind, IndicatorSettings::getIndicatorSettingsByIndicatorName(kind));
  s.isVisible = visible;
  s.timeframe = timeframe;
  return s;
}

// One atomic row: a condition name and, when given, its "indicatorId".
struct WihRow {
  std::string condition;
  // Kept as text so that a case can hold an id that is not an integer, such as "x". Without a
  // value the parameter is left out altogether, which is not the same as an empty id.
  std::optional<std::string> indicatorId;
};

ReasonString wihReason(const std::string& id) {
  ReasonString::Fields f;
  f.id = id;
  f.reason = "reason " + id;
  return ReasonString(f);
}

// Each reason gets one composite that holds all its rows. The child keys start again at k0 for
// each reason, while the composite ids run on through the strategy: two reasons of two rows each
// give c0 and c1, both with the children k0 and k1.
StrategyByMarket wihStrategy(std::vector<IndicatorSettings> indicators,
                             std::vector<std::pair<std::string, std::vector<WihRow>>> reasons = {}) {
  StrategyByMarket::Fields f;
  f.id = "s-1";
  f.indicatorSettings = std::move(indicators);
  int composite = 0;
  for (auto& [reasonId, rows] : reasons) {
    ConditionChildren children;
    int key = 0;
    for (const auto& row : rows) {
      AtomicConditionsString::Fields a;
      a.name = row.condition;
      ConditionParams params;
      if (row.indicatorId) params.set("indicatorId", *row.indicatorId);
      a.params = params;
      children.emplace_back("k" + std::to_string(key++), AtomicConditionsString(a));
    }
    CompositeConditionString::Fields c;
    c.id = "c" + std::to_string(composite++);
    c.children = std::move(children);
    f.strategyReasonStringAndCompositeList.set(wihReason(reasonId), {CompositeConditionString(c)});
  }
  return StrategyByMarket(std::move(f));
}

// Order and repeats are kept, so comparing the ids also checks where each entry stands and that
// none appears twice.
std::vector<std::int64_t> wihIds(const std::vector<IndicatorSettings>& list) {
  std::vector<std::int64_t> ids;
  for (const auto& s : list) ids.push_back(s.id);
  return ids;
}

std::vector<std::string> wihReasonIds(const std::vector<ReasonString>& list) {
  std::vector<std::string> ids;
  for (const auto& r : list) ids.push_back(r.id());
  return ids;
}

// The rule names in the cases are tied to these kinds: "RsiIsBullishDivergence" reads the RSI, and
// "WickCrossedAndBodyIsAboveUpperTrend" reads the super trend.
constexpr auto kRsi = IndicatorName::relativeStrengthIndex;
constexpr auto kBoll = IndicatorName::bollingerBands;
constexpr auto kTrend = IndicatorName::superTrend;
constexpr auto kMacd = IndicatorName::macd;

TEST(WorkspaceIndicatorHelperCheck, ReKeysByKindAndReportsWhatIsMissing) {
  // "aligned" is the chart's list after re-keying, in the chart's order, and "realigned" tells
  // whether an id changed on the way. "missing" holds the ids still to be added, and "affected"
  // the reasons whose rules need something the chart lacks.
  struct Case {
    std::string name;
    std::vector<IndicatorSettings> chart;
    std::vector<IndicatorSettings> declared;
    std::vector<std::pair<std::string, std::vector<WihRow>>> reasons;
    std::vector<std::int64_t> aligned;
    bool realigned;
    std::vector<std::int64_t> missing;
    std::vector<std::string> affected;
  };
  // With chart RSI 7 and declared RSIs 1 and 2, entry 7 takes id 1. It also stands in for 2 as
  // long as no rule names "2"; once r1 does, 2 is missing and r1 is affected. A rule naming 42
  // gives a default indicator with that id if its condition tells the kind; otherwise only the
  // reason is reported. The id "x" cannot be matched, so the rule is read by kind and RSI 5 serves
  // it. In the last case the declared RSI 3 covers the rule without an id, so no second RSI is
  // asked for.
  const std::vector<Case> cases = {
      {"empty chart: all declared missing", {}, {wihIndicator(1, kBoll), wihIndicator(2, kRsi)}, {}, {}, false, {1, 2}, {}},
      {"same id kept", {wihIndicator(1, kBoll)}, {wihIndicator(1, kBoll)}, {}, {1}, false, {}, {}},
      {"other id of the kind re-keyed", {wihIndicator(7, kBoll), wihIndicator(8, kMacd)}, {wihIndicator(1, kBoll)}, {},
       {1, 8}, true, {}, {}},
      {"two of a kind, second unreferenced counts as present", {wihIndicator(7, kRsi)},
       {wihIndicator(1, kRsi), wihIndicator(2, kRsi)}, {}, {1}, true, {}, {}},
      {"two of a kind, second referenced by id is missing", {wihIndicator(7, kRsi)},
       {wihIndicator(1, kRsi), wihIndicator(2, kRsi)}, {{"r1", {{"RsiIsBullishDivergence", "2"}}}}, {1}, true, {2},
       {"r1"}},
      {"rule id 42 of known kind: a default with id 42", {}, {}, {{"r1", {{"RsiIsBullishDivergence", "42"}}}}, {}, false,
       {42}, {"r1"}},
      {"rule id 42 of unknown kind: orphaned reason only", {}, {}, {{"r1", {{"NoSuchCondition", "42"}}}}, {}, false, {},
       {"r1"}},
      {"rule id not an integer: read by kind", {wihIndicator(5, kRsi)}, {},
       {{"r1", {{"RsiIsBullishDivergence", "x"}}}}, {5}, false, {}, {}},
      {"a reason tied twice appears once", {}, {},
       {{"r1", {{"RsiIsBullishDivergence", "42"}, {"NoSuchCondition", "43"}}}, {"r2", {{"NoSuchCondition", "43"}}}}, {},
       false, {42}, {"r1", "r2"}},
      {"kind read without id and declared: present", {}, {wihIndicator(3, kRsi)},
       {{"r1", {{"RsiIsBullishDivergence", std::nullopt}}}}, {}, false, {3}, {"r1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto strategy = wihStrategy(c.declared, c.reasons);
    // The time matters only when a fresh id has to be made. No case here needs one, so any fixed
    // value would do.
    const auto result = WorkspaceIndicatorHelper::checkMissingIndicators(c.chart, strategy, 5);
    EXPECT_EQ(wihIds(result.alignedIndicators), c.aligned);
    EXPECT_EQ(result.wasRealigned, c.realigned);
    EXPECT_EQ(wihIds(result.missingIndicators), c.missing);
    EXPECT_EQ(wihReasonIds(result.affectedReasons), c.affected);
  }
}

TEST(WorkspaceIndicatorHelperCheck, ReKeyedEntryKeepsItsInputsAndVisibilityAndTakesOnlyASetTimeframe) {
  // Hidden, on the hour and with a changed first input: each differs from what the strategy
  // declares for this kind, so the checks below can tell whose value survived.
  auto chartBoll = wihIndicator(7, kBoll, false, Resolution::HOUR);
  chartBoll.inputIndicators.front().updateValue(30.0);
  const std::vector<IndicatorSettings> chart = {chartBoll, wihIndicator(8, kRsi, true, Resolution::HOUR)};
  // The visibilities are the reverse of the chart's. Only the RSI has a timeframe set here, which
  // gives one case where the chart's hour stays and one where it is replaced by the day.
  const auto strategy = wihStrategy({wihIndicator(1, kBoll, true, std::nullopt), wihIndicator(2, kRsi, false, Resolution::DAY)});
  const auto result = WorkspaceIndicatorHelper::checkMissingIndicators(chart, strategy, 0);
  ASSERT_EQ(result.alignedIndicators.size(), 2u);
  const auto& boll = result.alignedIndicators[0];
  EXPECT_EQ(boll.id, 1);
  EXPECT_FALSE(boll.isVisible);
  EXPECT_EQ(boll.timeframe, Resolution::HOUR);
  // Holds although the ids are now 1 and 7, so the comparison does not take the id into account;
  // it shows that the changed input came along.
  EXPECT_TRUE(boll.hasSameConfiguration(chartBoll));
  const auto& rsi = result.alignedIndicators[1];
  EXPECT_EQ(rsi.id, 2);
  EXPECT_TRUE(rsi.isVisible);
  EXPECT_EQ(rsi.timeframe, Resolution::DAY);
  // The chart's list itself is untouched.
  EXPECT_EQ(chart[0].id, 7);
}

TEST(WorkspaceIndicatorHelperCheck, KindReadWithoutIdGetsAFreshTimeIdClearOfEveryTakenId) {
  const std::vector<IndicatorSettings> chart = {wihIndicator(345'678, kMacd)};
  const auto strategy = wihStrategy({wihIndicator(345'679, kBoll)},
                                    {{"r1", {{"RsiIsBullishDivergence", std::nullopt}}},
                                     {"r2", {{"WickCrossedAndBodyIsAboveUpperTrend", std::nullopt}}}});
  // 7,345,678 µs: the id would be 345,678, which the chart holds, then 345,679, which the strategy holds.
  const auto result = WorkspaceIndicatorHelper::checkMissingIndicators(chart, strategy, 7'345'678);
  // Declared indicators come first, then those that only the rules ask for, in the order of the
  // reasons. The RSI gets 345,680, the first number neither the chart nor the strategy holds. That
  // id then counts as taken too, so the super trend gets 345,681.
  ASSERT_EQ(result.missingIndicators.size(), 3u);
  EXPECT_EQ(result.missingIndicators[0].id, 345'679);  // the declared Bollinger
  EXPECT_EQ(result.missingIndicators[1].indicatorName, kRsi);
  EXPECT_EQ(result.missingIndicators[1].id, 345'680);
  EXPECT_EQ(result.missingIndicators[2].indicatorName, kTrend);
  EXPECT_EQ(result.missingIndicators[2].id, 345'681);
  EXPECT_TRUE(result.missingIndicators[1].isVisible);
  EXPECT_FALSE(result.missingIndicators[1].timeframe.has_value());
  EXPECT_EQ(wihReasonIds(result.affectedReasons), (std::vector<std::string>{"r1", "r2"}));
  // Near the top of the span the ids wrap to the bottom, never past 999,999.
  const auto wrapped = WorkspaceIndicatorHelper::checkMissingIndicators({wihIndicator(999'999, kMacd)},
                                                                       wihStrategy({}, {{"r1", {{"RsiIsBullishDivergence", std::nullopt}}}}),
                                                                       1'999'999);
  ASSERT_EQ(wrapped.missingIndicators.size(), 1u);
  EXPECT_EQ(wrapped.missingIndicators[0].id, 0);
}

TEST(WorkspaceIndicatorHelperSync, CarriesTheChartFromOneStrategyToTheNext) {
  struct Case {
    std::string name;
    std::vector<IndicatorSettings> chart;
    std::vector<IndicatorSettings> previous;
    std::vector<IndicatorSettings> next;
    // No value means that the chart can stay as it is, which differs from a list that came out
    // empty.
    std::optional<std::vector<std::int64_t>> expected;
  };
  // In the third case Bollinger 1 belongs to the previous strategy alone and goes, MACD 9 belongs
  // to neither and stays, and RSI 2 is added at the end: 9, 2. In the fourth, entry 7 first takes
  // the previous strategy's id 1 by its kind and is then removed with it. In the sixth, the
  // previous strategy has no claim on RSI 8, so it takes id 2 instead of a second RSI being added.
  // The last case returns a list although both strategies are equal, because 7 became 1 in its
  // place.
  const std::vector<Case> cases = {
      {"empty chart gets the new strategy's", {}, {}, {wihIndicator(1, kBoll), wihIndicator(2, kRsi)},
       std::vector<std::int64_t>{1, 2}},
      {"nothing to change", {wihIndicator(1, kBoll)}, {wihIndicator(1, kBoll)}, {wihIndicator(1, kBoll)}, std::nullopt},
      {"previous-only entry removed", {wihIndicator(1, kBoll), wihIndicator(9, kMacd)}, {wihIndicator(1, kBoll)},
       {wihIndicator(2, kRsi)}, std::vector<std::int64_t>{9, 2}},
      {"previous claimed by kind, then removed", {wihIndicator(7, kBoll)}, {wihIndicator(1, kBoll)}, {wihIndicator(2, kRsi)},
       std::vector<std::int64_t>{2}},
      {"new version with one more: appended", {wihIndicator(1, kBoll)}, {wihIndicator(1, kBoll)},
       {wihIndicator(1, kBoll), wihIndicator(2, kRsi)}, std::vector<std::int64_t>{1, 2}},
      {"new version with one more: an unclaimed entry of its kind takes its id", {wihIndicator(1, kBoll), wihIndicator(8, kRsi)},
       {wihIndicator(1, kBoll)}, {wihIndicator(1, kBoll), wihIndicator(2, kRsi)}, std::vector<std::int64_t>{1, 2}},
      {"a kind neither uses is never touched", {wihIndicator(9, kMacd), wihIndicator(7, kBoll)}, {wihIndicator(1, kBoll)},
       {wihIndicator(1, kBoll)}, std::vector<std::int64_t>{9, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto previous = wihStrategy(c.previous);
    const auto next = wihStrategy(c.next);
    const auto result = WorkspaceIndicatorHelper::alignAndSyncIndicators(c.chart, &next, &previous);
    // Must stop the case on a mismatch, since the expected list is dereferenced whenever there is
    // a result.
    ASSERT_EQ(result.has_value(), c.expected.has_value());
    if (result) {
      EXPECT_EQ(wihIds(*result), *c.expected);
    }
  }
  const auto only = wihStrategy({wihIndicator(1, kBoll)});
  // A null strategy on either side gives no result, even with an empty chart. That is not the same
  // as a previous strategy without indicators: in the first case above, that one lets the chart be
  // filled.
  EXPECT_FALSE(WorkspaceIndicatorHelper::alignAndSyncIndicators({}, &only, nullptr));
  EXPECT_FALSE(WorkspaceIndicatorHelper::alignAndSyncIndicators({}, nullptr, &only));
}

TEST(WorkspaceIndicatorHelperSync, AppendedIndicatorsAreTheStrategysOwnSettings) {
  // Hidden and on the hour, against the visible default without a timeframe, so an entry rebuilt
  // from the kind's defaults would fail the checks at the end.
  auto stored = wihIndicator(2, kRsi, false, Resolution::HOUR);
  // Its first whole-number input (the length) set off its default.
  for (auto& input : stored.inputIndicators) {
    if (std::holds_alternative<std::int64_t>(input.value())) {
      // The new value is written as a 64-bit integer, the same type the loop looks for. The loop
      // stops here so that only one input differs.
      input.updateValue(std::int64_t{21});
      break;
    }
  }
  // Makes sure that the change took effect. If no whole-number input existed, or its default were
  // already 21, the last comparison would hold for a default indicator as well.
  ASSERT_FALSE(stored.hasSameConfiguration(wihIndicator(2, kRsi, false, Resolution::HOUR)));
  const auto previous = wihStrategy({wihIndicator(1, kBoll)});
  const auto next = wihStrategy({wihIndicator(1, kBoll), stored});
  const auto result = WorkspaceIndicatorHelper::alignAndSyncIndicators({wihIndicator(1, kBoll)}, &next, &previous);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->size(), 2u);
  // Index 1 is the added entry: the kept Bollinger stays first and new ones go to the end.
  EXPECT_FALSE((*result)[1].isVisible);
  EXPECT_EQ((*result)[1].timeframe, Resolution::HOUR);
  EXPECT_TRUE((*result)[1].hasSameConfiguration(stored));
}

}  // namespace
}  // namespace zedevid
