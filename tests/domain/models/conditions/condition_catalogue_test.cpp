#include "domain/models/conditions/condition_catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zedevid {
namespace {

TEST(ConditionCatalogue, OffersTheNamesInOrder) {
  const auto names = atomicConditionNames();
  ASSERT_EQ(names.size(), 268u);
  EXPECT_EQ(names.front(), "AllReasonsIsInverted");
  EXPECT_EQ(names.back(), "WyckoffVolumeIsVeryHighVolumeOrAbove");
  EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 268u);
  for (std::string_view name : names) EXPECT_TRUE(isKnownCondition(name)) << name;
  const std::set<std::string_view> offered(names.begin(), names.end());
  for (const char* name : {"NeverTrue", "ConditionMetRecently", "CurrentDealCondition", "CompareValuesCondition"}) {
    EXPECT_TRUE(offered.count(name)) << name;
  }
  for (const char* name : {"CompositeConditions", "ActivePositionCount", "NetProfitPipsCompare"}) {
    EXPECT_FALSE(offered.count(name)) << name;
  }
}

TEST(ConditionCatalogue, RecognisedNamesAndTheirClasses) {
  struct Case {
    const char* name;
    bool known;
    const char* className;
  };
  for (const Case& c : std::initializer_list<Case>{{"CompositeConditions", true, "CompositeConditionIsMet"},
                                                   {"ConditionMetRecently", true, "CompositeConditionIsMet"},
                                                   {"CurrentDealCondition", true, "CurrentDealDirectionIs"},
                                                   {"ActivePositionCount", true, "ActivePositionCount"},
                                                   {"HedgedPositionIsActive", true, "HedgedPositionIsActive"},
                                                   {"RsiIsBullishDivergence", true, "RsiIsBullishDivergence"},
                                                   {"rsiIsBullishDivergence", false, "NeverTrue"},
                                                   {"Logic Sub 1", false, "NeverTrue"},
                                                   {"", false, "NeverTrue"}}) {
    EXPECT_EQ(isKnownCondition(c.name), c.known) << c.name;
    EXPECT_EQ(conditionClassName(c.name), c.className) << c.name;
  }
}

TEST(ConditionCatalogue, IndicatorsEachClassReads) {
  struct Case {
    const char* className;
    std::vector<IndicatorName> expected;
  };
  using N = IndicatorName;
  const std::vector<Case> cases{
      {"RsiTippingPointCompare", {N::relativeStrengthIndex}},
      {"QqemodIsFirstRedBar", {N::qqeMod}},
      {"SqueezeIndexIsIncreasing", {N::squeezeIndex}},
      {"CandleGoesThroughZlsma", {N::zlsma}},
      {"ChandelierExitDurationIsGreaterThanXMinutes", {N::chandelierExit}},
      {"WickCrossedAndBodyIsBelowLowerTrend", {N::superTrend}},
      {"ParabolicSarStopLossReached", {N::parabolicSar}},
      {"PinBarIsInverseBearish", {N::pinBarIndicator}},
      {"CandlesRatiosUpperWickIsGreaterThanLowerWick", {N::candlesRatios}},
      {"ConsecutiveVolumesAreDecreasing", {N::wyckoffVolumeIndicator}},
      {"SpreadTotalIsVeryHighOrAbove", {N::spreadAtrIndicator}},
      {"ReachedAnyPivotLowWithUltraHighVolume", {N::pivotPointHighLow}},
      {"PivotPointChangeOfCharacterBullish", {N::pivotPointHighLow}},
      {"LastEqualLowPriceReboundUp", {N::pivotPointHighLow}},
      {"PriceReboundsFromLastBearishOrderBlock", {N::orderBlockFinder}},
      {"LastReversalFinderIsLongSignal", {}},
      {"MarketFacilitationIndexIsGreenBar", {}},
      {"VolumeIsGreaterThanXLastVolume", {}},
      {"CandleIsDoji", {}},
      {"CompareValuesCondition", {}},
      {"NeverTrue", {}},
  };
  for (const Case& c : cases) {
    const auto related = fixedRelatedIndicators(c.className);
    EXPECT_EQ(std::vector<IndicatorName>(related.begin(), related.end()), c.expected) << c.className;
  }
  // Every class with an indicator is a catalogue name.
  std::size_t withIndicator = 0;
  for (std::string_view name : atomicConditionNames()) withIndicator += fixedRelatedIndicators(name).empty() ? 0 : 1;
  EXPECT_EQ(withIndicator, 132u);
}

}  // namespace
}  // namespace zedevid
