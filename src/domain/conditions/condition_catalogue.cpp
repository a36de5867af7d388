/*
 * Answers three questions about condition names held as text: which ones are offered, which class
 * a name stands for, and which single indicator kind a class is tied to. The answers come from
 * four constant tables searched from front to back with exact, case-sensitive comparison, so there
 * is no state to set up and no lock to take. A stored name normally goes through
 * conditionClassName first, which replaces an alias by its class and turns an unknown name into
 * "NeverTrue". The resulting class name is then the right key for fixedRelatedIndicators, which
 * knows nothing of aliases. Because the fallback looks like an ordinary class name,
 * isKnownCondition is the way to tell an unknown name from a real "NeverTrue".
 */
#include "domain/conditions/condition_catalogue.h"

#include <algorithm>
#include <array>

namespace zedevid {
namespace {

using N = IndicatorName;

// The offered names, in the order atomicConditionNames hands them out. The length is written by
// hand and must change with the list: too many names fail to compile, while too few compile and
// leave empty views at the end, which would then be offered and would make "" pass as a class
// name. The order is not strictly alphabetical ("CurrentDealCondition" stands before
// "ConsecutiveBullishCandleIsEngulfing"), so a binary search would miss entries. Spellings that
// differ only in case are separate entries, as with "QqeModIsFirstBlueBar" and
// "QqemodIsFirstBlueBar".
constexpr std::array<std::string_view, 268> kCatalogue{
    "AllReasonsIsInverted", "AllReasonsIsNotInverted", "AnyOfTheLastXCandlesHaveLowerWickRatioGreaterThanY",
    "AnyOfTheLastXCandlesHaveUpperWickRatioGreaterThanY", "AttemptDailyTradeLeft", "BearishRoleReversal",
    "BullishRoleReversal", "BuyConditions", "BuyConditionsIs", "CandleBodyRatioCompare",
    "CandleBodySizeGreaterThanPrevX", "CandleBodySizeLessThanPrevX", "CandleBodySizeRatioCompare",
    "CandleGoesThroughZlsma", "CandleIsBearish", "CandleIsBearish3AndBullish1", "CandleIsBearishEngulfing",
    "CandleIsBearishEngulfing62", "CandleIsBearishHarami", "CandleIsBullish", "CandleIsBullish3AndBearish1",
    "CandleIsBullishEngulfing", "CandleIsBullishEngulfing62", "CandleIsBullishHarami", "CandleIsDarkCloudCover",
    "CandleIsDoji", "CandleIsDragonflyDoji", "CandleIsEveningStar", "CandleIsGravestoneDoji", "CandleIsHammer",
    "CandleIsHangingMan", "CandleIsInvertedHammer", "CandleIsMarubozu", "CandleIsMorningStar", "CandleIsNeutral",
    "CandleIsPiercing", "CandleIsShootingStar", "CandleIsSpinningTop", "CandleIsSuperBearishEngulfing",
    "CandleIsSuperBullishEngulfing", "CandleIsThreeWhiteSoldiers", "CandleLowerWickRatioCompare",
    "CandleUpperWickRatioCompare", "CandleWickIsIndicateBearish", "CandleWickIsIndicateBullish",
    "CandleWickIsIndicateNeutral", "CandleXSecondsBeforeClose", "CandleXTimePassed",
    "CandleXTimePassedOrLogicalStrategy", "CandlesIs2Bearish1Bullish", "CandlesIs2Bullish1Bearish",
    "CandlesIs6Bearish2Bullish", "CandlesIs6Bullish2Bearish", "CandlesIsBearishEngulfing",
    "CandlesIsBullishEngulfing", "CandlesRatiosBearishBodyRatioIsGreaterThanBullishBodyRatio",
    "CandlesRatiosBullishBodyRatioIsGreaterThanBearishBodyRatio", "CandlesRatiosLowerWickIsGreaterThanUpperWick",
    "CandlesRatiosUpperWickIsGreaterThanLowerWick", "CeCloseIsAbovePriceLevelOfLastSwitch",
    "CeCloseIsBelowPriceLevelOfLastSwitch", "ChandelierExitDurationIsGreaterThanXMinutes",
    "CloseConditionsOnBuyDeal", "CloseConditionsOnSellDeal", "CloseIsAboveLastHigh", "CloseIsAboveLastHighAndPrevNo",
    "CloseIsAboveLastHigherHigh", "CloseIsAboveLastHigherHighAndPrevNo", "CloseIsAboveLastHigherLow",
    "CloseIsAboveLastLowerHigh", "CloseIsAboveLastLowerHighAndPrevNo", "CloseIsBelowLastHigherLow",
    "CloseIsBelowLastHigherLowAndPrevNo", "CloseIsBelowLastLow", "CloseIsBelowLastLowAndPrevNo",
    "CloseIsBelowLastLowerHigh", "CloseIsBelowLastLowerLow", "CloseIsBelowLastLowerLowAndPrevNo",
    "CompareValuesCondition", "CompositeConditionIsMet", "ConditionAtIndex", "ConditionMetRecently",
    "CurrentDealCondition", "ConsecutiveBullishCandleIsEngulfing", "ConsecutiveVolumesAreDecreasing",
    "ConsecutiveVolumesAreIncreasing", "ConsecutiveXLowerWickRatioGreaterThanY",
    "ConsecutiveXUpperWickRatioGreaterThanY", "CurrentDealDirectionIs", "CurrentDealDirectionIsBuy",
    "CurrentDealDirectionIsNone", "CurrentDealDirectionIsSell", "DealDirectionIsNoDeal", "DealIsClosing",
    "DealIsOpposite", "DealSwitchParabolicSarOnce", "GetXConsecutiveBuyConditions", "GetXConsecutiveSellConditions",
    "GoldMarketIsClosed", "HypotheticalRiskRewardRatioIsGreaterThan", "HypotheticalRiskRewardRatioIsLessThan",
    "IsInSelectedTime", "IsNegativeBalanceOnXLastTrades", "IsTickAfterTradeClose", "IsTickAfterTradeOpen",
    "IsTimeOfDay", "IsXConditionsWithoutGlobalCondition", "LastConditionIsBuy", "LastConditionIsSell",
    "LastConditionReasonIs", "LastDealDirectionIsBuy", "LastDealDirectionIsSell", "LastEqualHighCandleCloseIsAbove",
    "LastEqualHighCandleCloseIsBelow", "LastEqualHighContainCandleClose", "LastEqualHighContainsCandleLowerWick",
    "LastEqualHighContainsCandleUpperWick", "LastEqualHighPriceReboundDown", "LastEqualHighPriceReboundUp",
    "LastEqualLowCandleCloseIsAbove", "LastEqualLowCandleCloseIsBelow", "LastEqualLowContainCandleClose",
    "LastEqualLowContainsCandleLowerWick", "LastEqualLowContainsCandleUpperWick", "LastEqualLowPriceReboundDown",
    "LastEqualLowPriceReboundUp", "LastPivotHighBelowPriceContainsPartiallyCandle",
    "LastPivotHighContainsPartiallyCandle", "LastPivotHighIsGreaterThanPrice", "LastPivotHighIsHigherHigh",
    "LastPivotHighIsLessThanPrice", "LastPivotHighIsLowerHigh", "LastPivotHighIsNewHigh",
    "LastPivotLowAbovePriceContainsPartiallyCandle", "LastPivotLowContainsPartiallyCandle",
    "LastPivotLowIsGreaterThanPrice", "LastPivotLowIsHigherLow", "LastPivotLowIsLessThanPrice",
    "LastPivotLowIsLowerLow", "LastPivotLowIsNewLow", "LastPivotPointIsHigh", "LastPivotPointIsLow",
    "LastReversalFinderIsLongSignal", "LastReversalFinderIsShortSignal", "LastTradeProfitIsLessThanX",
    "LastTrendLineFromHighToHighCreatedLessThanXMinutesAgo", "LastTrendLineFromHighToHighIsNegative",
    "LastTrendLineFromHighToHighIsPositive", "LastTrendLineFromLowToLowCreatedLessThanXMinutesAgo",
    "LastTrendLineFromLowToLowIsNegative", "LastTrendLineFromLowToLowIsPositive", "LessThanXConsecutiveLoss",
    "LessThanXConsecutiveLossInBuyDirection", "LessThanXConsecutiveLossInSellDirection", "LessThanXConsecutiveWin",
    "LogicalStrategyIsMet", "LowerWickInPipsCompare", "LowerWickSizeRatioIsGreaterThanX",
    "LowerWickSizeRatioIsLessThanX", "MarketFacilitationIndexIsDecreasing", "MarketFacilitationIndexIsEvolving",
    "MarketFacilitationIndexIsFadeBar", "MarketFacilitationIndexIsFakeBar",
    "MarketFacilitationIndexIsFakeOrGreenBar", "MarketFacilitationIndexIsGreenBar",
    "MarketFacilitationIndexIsGreenBarOrSquat", "MarketFacilitationIndexIsIncreasing",
    "MarketFacilitationIndexIsNoBar", "MarketFacilitationIndexIsSquatBar", "MaxConsecutiveLossesReached",
    "MoreThanXConsecutiveLoss", "MoreThanXConsecutiveLossInBuyDirection", "MoreThanXConsecutiveLossInSellDirection",
    "MoreThanXConsecutiveWin", "NeverTrue", "ParabolicSarStopLossReached", "PinBarIsBearish", "PinBarIsBullish",
    "PinBarIsInverseBearish", "PinBarIsInverseBullish", "PipsCompareX", "PivotPointBreakOfStructureBearish",
    "PivotPointBreakOfStructureBullish", "PivotPointChangeOfCharacterBearish", "PivotPointChangeOfCharacterBullish",
    "PrevTradingStyleIsInverseShortTakeProfit", "PrevTradingStyleIsScalping", "PrevTradingStyleIsTrendFollowing",
    "PriceIsAboveEqualHighsTheHighestPrice", "PriceIsAboveEqualLowsTheHighestPrice",
    "PriceIsAboveTrendLineFromHighToHigh", "PriceIsAboveTrendLineFromLowToLow",
    "PriceIsBelowEqualHighsTheLowestPrice", "PriceIsBelowEqualLowsTheLowestPrice",
    "PriceIsBelowTrendLineFromHighToHigh", "PriceIsBelowTrendLineFromLowToLow",
    "PriceReachedLastPivotHighAdxIsAboveX", "PriceReachedLastPivotLowAdxIsAboveX", "PriceReboundDownOnAPreviousHigh",
    "PriceReboundDownOnAPreviousLow", "PriceReboundDownOnAPreviousLowNotRespected", "PriceReboundUpOnAPreviousHigh",
    "PriceReboundUpOnAPreviousHighNotRespected", "PriceReboundUpOnAPreviousLow",
    "PriceReboundsFromLastBearishOrderBlock", "PriceReboundsFromLastBullishOrderBlock", "RRRDroppedBelowX",
    "RRRDroppedBelowXPercent", "RRRGreaterThan", "RRRLessThan", "RRRWasGreaterThan", "RRRWasLessThan",
    "RandomCondition", "RandomDecisionByIndex", "ReachedAnyPivotHighWithUltraHighVolume",
    "ReachedAnyPivotLowWithUltraHighVolume", "ReachedRsiPreviousOverbought", "ReachedRsiPreviousOversold",
    "LastRsiDivergenceIsBearish", "LastRsiDivergenceIsBullish", "QqeModIsFirstBlueBar", "QqeModIsFirstRedBar",
    "QqemodIsFirstBlueBar", "QqemodIsFirstRedBar", "RsiIsBearishDivergence", "RsiIsBullishDivergence",
    "RsiIsProbableBearishDivergence", "RsiIsProbableBullishDivergence", "RsiTippingPointCompare", "SellConditions",
    "SellConditionsIs", "SpreadBodyIs", "SpreadBodyIsAboveAverage", "SpreadBodyIsGreaterCategoryThanPrevious",
    "SpreadBodyIsGreaterThanXIndexPrevious", "SpreadBodyIsHighOrAbove", "SpreadBodyIsLessThanXIndexPrevious",
    "SpreadBodyIsLowOrBelow", "SpreadBodyIsLowerCategoryThanPrevious", "SpreadBodyIsNormalOrAbove",
    "SpreadBodyIsNormalOrBelow", "SpreadBodyIsUltraHigh", "SpreadBodyIsVeryHigh", "SpreadBodyIsVeryHighOrAbove",
    "SpreadBodyIsVeryLow", "SpreadTotalIs", "SpreadTotalIsAboveAverage", "SpreadTotalIsHighOrAbove",
    "SpreadTotalIsLowOrBelow", "SpreadTotalIsNormalOrBelow", "SpreadTotalIsVeryHighOrAbove",
    "SqueezeIndexIsIncreasing", "StopLossReached", "TakeProfitReached", "TradingStyleIsInverseShortTakeProfit",
    "TradingStyleIsScalping", "TradingStyleIsTrendFollowing", "UpperWickInPipsCompare",
    "UpperWickSizeRatioIsGreaterThanX", "UpperWickSizeRatioIsLessThanX", "VolumeIsGreaterThanXLastVolume",
    "WickCrossedAndBodyIsAboveUpperTrend", "WickCrossedAndBodyIsBelowLowerTrend", "WyckoffVolumeIs",
    "WyckoffVolumeIsAboveAverageHighVolume", "WyckoffVolumeIsHighVolumeOrAbove", "WyckoffVolumeIsLowVolumeOrBelow",
    "WyckoffVolumeIsVeryHighVolumeOrAbove"
};

// Classes that build from stored rows but are not offered.
constexpr std::array<std::string_view, 4> kUnlistedClasses{"ActivePositionCount", "HasActivePosition",
                                                           "HedgedPositionIsActive", "NetProfitPipsCompare"};

// One accepted name that has no class of its own, paired with the class that serves it. Both views
// point to string literals, so a pointer to a row and the views inside it stay valid for the whole
// run.
struct Alias {
  // Compared exactly with the incoming name. It should be unique within the table, since the
  // search stops at the first match and a second row with the same name would never be reached.
  std::string_view name;
  // Must be a real class name, not another alias: conditionClassName returns it as it stands,
  // without a second lookup, so a chain of aliases would stop after one step.
  std::string_view className;
};
// Two of these names, "ConditionMetRecently" and "CurrentDealCondition", are also in kCatalogue
// and are therefore offered, while "CompositeConditions" is accepted on input only. Two names may
// share a class, as the first two rows do. The outermost braces belong to std::array, the next
// pair to the plain array inside it, and the inner ones to each Alias.
constexpr std::array<Alias, 3> kAliases{{{"CompositeConditions", "CompositeConditionIsMet"},
                                         {"ConditionMetRecently", "CompositeConditionIsMet"},
                                         {"CurrentDealCondition", "CurrentDealDirectionIs"}}};

// One row of the table that ties a class to its indicator kind. The row has room for one kind
// only, so a class that reads several kinds, or whose kind depends on its parameters, can't be
// described here and must be left out. The table is a plain array whose length the compiler
// counts, so a new row needs no number changed.
struct Related {
  // The class name as conditionClassName returns it, not an alias. Both spellings of the Qqe
  // classes have rows of their own, because the comparison doesn't fold case.
  std::string_view className;
  // Stored as an IndicatorName object and not worked out on demand, because fixedRelatedIndicators
  // returns a span that points straight at this field.
  N indicator;
};

// Every class below reads exactly one indicator kind.
constexpr Related kRelated[] = {
    {"BearishRoleReversal", N::pivotPointHighLow},
    {"BullishRoleReversal", N::pivotPointHighLow},
    {"CloseIsAboveLastHigh", N::pivotPointHighLow},
    {"CloseIsAboveLastHighAndPrevNo", N::pivotPointHighLow},
    {"CloseIsAboveLastHigherHigh", N::pivotPointHighLow},
    {"CloseIsAboveLastHigherHighAndPrevNo", N::pivotPointHighLow},
    {"CloseIsAboveLastHigherLow", N::pivotPointHighLow},
    {"CloseIsAboveLastLowerHigh", N::pivotPointHighLow},
    {"CloseIsAboveLastLowerHighAndPrevNo", N::pivotPointHighLow},
    {"CloseIsBelowLastHigherLow", N::pivotPointHighLow},
    {"CloseIsBelowLastHigherLowAndPrevNo", N::pivotPointHighLow},
    {"CloseIsBelowLastLow", N::pivotPointHighLow},
    {"CloseIsBelowLastLowAndPrevNo", N::pivotPointHighLow},
    {"CloseIsBelowLastLowerHigh", N::pivotPointHighLow},
    {"CloseIsBelowLastLowerLow", N::pivotPointHighLow},
    {"CloseIsBelowLastLowerLowAndPrevNo", N::pivotPointHighLow},
    {"LastEqualHighCandleCloseIsAbove", N::pivotPointHighLow},
    {"LastEqualHighCandleCloseIsBelow", N::pivotPointHighLow},
    {"LastEqualHighContainCandleClose", N::pivotPointHighLow},
    {"LastEqualHighContainsCandleLowerWick", N::pivotPointHighLow},
    {"LastEqualHighContainsCandleUpperWick", N::pivotPointHighLow},
    {"LastEqualHighPriceReboundDown", N::pivotPointHighLow},
    {"LastEqualHighPriceReboundUp", N::pivotPointHighLow},
    {"LastEqualLowCandleCloseIsAbove", N::pivotPointHighLow},
    {"LastEqualLowCandleCloseIsBelow", N::pivotPointHighLow},
    {"LastEqualLowContainCandleClose", N::pivotPointHighLow},
    {"LastEqualLowContainsCandleLowerWick", N::pivotPointHighLow},
    {"LastEqualLowContainsCandleUpperWick", N::pivotPointHighLow},
    {"LastEqualLowPriceReboundDown", N::pivotPointHighLow},
    {"LastEqualLowPriceReboundUp", N::pivotPointHighLow},
    {"LastPivotHighBelowPriceContainsPartiallyCandle", N::pivotPointHighLow},
    {"LastPivotHighContainsPartiallyCandle", N::pivotPointHighLow},
    {"LastPivotHighIsGreaterThanPrice", N::pivotPointHighLow},
    {"LastPivotHighIsHigherHigh", N::pivotPointHighLow},
    {"LastPivotHighIsLessThanPrice", N::pivotPointHighLow},
    {"LastPivotHighIsLowerHigh", N::pivotPointHighLow},
    {"LastPivotHighIsNewHigh", N::pivotPointHighLow},
    {"LastPivotLowAbovePriceContainsPartiallyCandle", N::pivotPointHighLow},
    {"LastPivotLowContainsPartiallyCandle", N::pivotPointHighLow},
    {"LastPivotLowIsGreaterThanPrice", N::pivotPointHighLow},
    {"LastPivotLowIsHigherLow", N::pivotPointHighLow},
    {"LastPivotLowIsLessThanPrice", N::pivotPointHighLow},
    {"LastPivotLowIsLowerLow", N::pivotPointHighLow},
    {"LastPivotLowIsNewLow", N::pivotPointHighLow},
    {"LastPivotPointIsHigh", N::pivotPointHighLow},
    {"LastPivotPointIsLow", N::pivotPointHighLow},
    {"LastTrendLineFromHighToHighCreatedLessThanXMinutesAgo", N::pivotPointHighLow},
    {"LastTrendLineFromHighToHighIsNegative", N::pivotPointHighLow},
    {"LastTrendLineFromHighToHighIsPositive", N::pivotPointHighLow},
    {"LastTrendLineFromLowToLowCreatedLessThanXMinutesAgo", N::pivotPointHighLow},
    {"LastTrendLineFromLowToLowIsNegative", N::pivotPointHighLow},
    {"LastTrendLineFromLowToLowIsPositive", N::pivotPointHighLow},
    {"PivotPointBreakOfStructureBearish", N::pivotPointHighLow},
    {"PivotPointBreakOfStructureBullish", N::pivotPointHighLow},
    {"PivotPointChangeOfCharacterBearish", N::pivotPointHighLow},
    {"PivotPointChangeOfCharacterBullish", N::pivotPointHighLow},
    {"PriceIsAboveEqualHighsTheHighestPrice", N::pivotPointHighLow},
    {"PriceIsAboveEqualLowsTheHighestPrice", N::pivotPointHighLow},
    {"PriceIsAboveTrendLineFromHighToHigh", N::pivotPointHighLow},
    {"PriceIsAboveTrendLineFromLowToLow", N::pivotPointHighLow},
    {"PriceIsBelowEqualHighsTheLowestPrice", N::pivotPointHighLow},
    {"PriceIsBelowEqualLowsTheLowestPrice", N::pivotPointHighLow},
    {"PriceIsBelowTrendLineFromHighToHigh", N::pivotPointHighLow},
    {"PriceIsBelowTrendLineFromLowToLow", N::pivotPointHighLow},
    {"PriceReachedLastPivotHighAdxIsAboveX", N::pivotPointHighLow},
    {"PriceReachedLastPivotLowAdxIsAboveX", N::pivotPointHighLow},
    {"PriceReboundDownOnAPreviousHigh", N::pivotPointHighLow},
    {"PriceReboundDownOnAPreviousLow", N::pivotPointHighLow},
    {"PriceReboundDownOnAPreviousLowNotRespected", N::pivotPointHighLow},
    {"PriceReboundUpOnAPreviousHigh", N::pivotPointHighLow},
    {"PriceReboundUpOnAPreviousHighNotRespected", N::pivotPointHighLow},
    {"PriceReboundUpOnAPreviousLow", N::pivotPointHighLow},
    {"ReachedAnyPivotHighWithUltraHighVolume", N::pivotPointHighLow},
    {"ReachedAnyPivotLowWithUltraHighVolume", N::pivotPointHighLow},
    {"CandleGoesThroughZlsma", N::zlsma},
    {"CandlesRatiosBearishBodyRatioIsGreaterThanBullishBodyRatio", N::candlesRatios},
    {"CandlesRatiosBullishBodyRatioIsGreaterThanBearishBodyRatio", N::candlesRatios},
    {"CandlesRatiosLowerWickIsGreaterThanUpperWick", N::candlesRatios},
    {"CandlesRatiosUpperWickIsGreaterThanLowerWick", N::candlesRatios},
    {"CeCloseIsAbovePriceLevelOfLastSwitch", N::chandelierExit},
    {"CeCloseIsBelowPriceLevelOfLastSwitch", N::chandelierExit},
    {"ChandelierExitDurationIsGreaterThanXMinutes", N::chandelierExit},
    {"ConsecutiveVolumesAreDecreasing", N::wyckoffVolumeIndicator},
    {"ConsecutiveVolumesAreIncreasing", N::wyckoffVolumeIndicator},
    {"WyckoffVolumeIs", N::wyckoffVolumeIndicator},
    {"WyckoffVolumeIsAboveAverageHighVolume", N::wyckoffVolumeIndicator},
    {"WyckoffVolumeIsHighVolumeOrAbove", N::wyckoffVolumeIndicator},
    {"WyckoffVolumeIsLowVolumeOrBelow", N::wyckoffVolumeIndicator},
    {"WyckoffVolumeIsVeryHighVolumeOrAbove", N::wyckoffVolumeIndicator},
    {"ParabolicSarStopLossReached", N::parabolicSar},
    {"PinBarIsBearish", N::pinBarIndicator},
    {"PinBarIsBullish", N::pinBarIndicator},
    {"PinBarIsInverseBearish", N::pinBarIndicator},
    {"PinBarIsInverseBullish", N::pinBarIndicator},
    {"PriceReboundsFromLastBearishOrderBlock", N::orderBlockFinder},
    {"PriceReboundsFromLastBullishOrderBlock", N::orderBlockFinder},
    {"ReachedRsiPreviousOverbought", N::relativeStrengthIndex},
    {"ReachedRsiPreviousOversold", N::relativeStrengthIndex},
    {"LastRsiDivergenceIsBearish", N::relativeStrengthIndex},
    {"LastRsiDivergenceIsBullish", N::relativeStrengthIndex},
    {"RsiIsBearishDivergence", N::relativeStrengthIndex},
    {"RsiIsBullishDivergence", N::relativeStrengthIndex},
    {"RsiIsProbableBearishDivergence", N::relativeStrengthIndex},
    {"RsiIsProbableBullishDivergence", N::relativeStrengthIndex},
    {"RsiTippingPointCompare", N::relativeStrengthIndex},
    {"QqeModIsFirstBlueBar", N::qqeMod},
    {"QqeModIsFirstRedBar", N::qqeMod},
    {"QqemodIsFirstBlueBar", N::qqeMod},
    {"QqemodIsFirstRedBar", N::qqeMod},
    {"SpreadBodyIs", N::spreadAtrIndicator},
    {"SpreadBodyIsAboveAverage", N::spreadAtrIndicator},
    {"SpreadBodyIsGreaterCategoryThanPrevious", N::spreadAtrIndicator},
    {"SpreadBodyIsGreaterThanXIndexPrevious", N::spreadAtrIndicator},
    {"SpreadBodyIsHighOrAbove", N::spreadAtrIndicator},
    {"SpreadBodyIsLessThanXIndexPrevious", N::spreadAtrIndicator},
    {"SpreadBodyIsLowOrBelow", N::spreadAtrIndicator},
    {"SpreadBodyIsLowerCategoryThanPrevious", N::spreadAtrIndicator},
    {"SpreadBodyIsNormalOrAbove", N::spreadAtrIndicator},
    {"SpreadBodyIsNormalOrBelow", N::spreadAtrIndicator},
    {"SpreadBodyIsUltraHigh", N::spreadAtrIndicator},
    {"SpreadBodyIsVeryHigh", N::spreadAtrIndicator},
    {"SpreadBodyIsVeryHighOrAbove", N::spreadAtrIndicator},
    {"SpreadBodyIsVeryLow", N::spreadAtrIndicator},
    {"SpreadTotalIs", N::spreadAtrIndicator},
    {"SpreadTotalIsAboveAverage", N::spreadAtrIndicator},
    {"SpreadTotalIsHighOrAbove", N::spreadAtrIndicator},
    {"SpreadTotalIsLowOrBelow", N::spreadAtrIndicator},
    {"SpreadTotalIsNormalOrBelow", N::spreadAtrIndicator},
    {"SpreadTotalIsVeryHighOrAbove", N::spreadAtrIndicator},
    {"SqueezeIndexIsIncreasing", N::squeezeIndex},
    {"WickCrossedAndBodyIsAboveUpperTrend", N::superTrend},
    {"WickCrossedAndBodyIsBelowLowerTrend", N::superTrend},
};

// Finds the alias row for a name, or null when the name is no alias. Null is the ordinary result,
// since most names are classes, so a caller has to test the pointer before it reads className. The
// pointer refers to the constant table and must not be deleted.
const Alias* findAlias(std::string_view name) {
  // The loop variable has to be a reference. With a copy, the address returned below would be that
  // of a local that is gone once the function returns.
  for (const Alias& alias : kAliases) {
    // The whole text must match, including case: "ConditionMetRecently" is found,
    // "conditionMetRecently" and "ConditionMetRecently " with a trailing space are not.
    if (alias.name == name) return &alias;
  }
  // Reached for real class names and for unknown names alike. Telling those two apart is left to
  // isClassName.
  return nullptr;
}

// True when the name denotes a class directly, whether it is offered or not. Membership in
// kCatalogue alone is not enough, as that table also holds two aliases. For example
// "HasActivePosition" gives true from the first table, "CurrentDealCondition" gives false as an
// alias, and "CandleIsDoji" gives true from the catalogue.
bool isClassName(std::string_view name) {
  // These four are looked up separately because they are absent from kCatalogue. Without this
  // step, conditionClassName would turn a stored "NetProfitPipsCompare" into "NeverTrue".
  if (std::find(kUnlistedClasses.begin(), kUnlistedClasses.end(), name) != kUnlistedClasses.end()) return true;
  // The two catalogue aliases are names, not classes.
  if (findAlias(name) != nullptr) return false;
  // Only names that are neither unlisted nor aliases get this far. An unknown name costs a pass
  // over the full table, which matters if this is called per candle and not once per loaded
  // condition.
  return std::find(kCatalogue.begin(), kCatalogue.end(), name) != kCatalogue.end();
}

}  // namespace

// Returns a view of the constant table without copying, valid for the whole run. The list is what
// is offered, not what is accepted: it includes "NeverTrue" and two aliases, but leaves out
// "CompositeConditions" and the names in kUnlistedClasses. To test whether a stored name is
// usable, call isKnownCondition and don't search this list.
std::span<const std::string_view> atomicConditionNames() { return kCatalogue; }

// Accepts exactly the names that conditionClassName resolves without its fallback, so the two must
// keep using the same lookups. "CompositeConditions" is known through its alias and
// "ActivePositionCount" through the unlisted classes, though neither is offered. "NeverTrue" is
// known too, being in the catalogue.
bool isKnownCondition(std::string_view name) { return findAlias(name) != nullptr || isClassName(name); }

// Maps a name to the class that serves it, and always to some class name: there is no error
// result. Mind the lifetime of the view. For a class name it is the caller's own view, so it lasts
// only as long as the caller's text, whereas for an alias or an unknown name it points to a
// literal. Copy it into a string if it has to outlive the argument.
std::string_view conditionClassName(std::string_view name) {
  // Aliases must come first. isClassName refuses them, so with the two steps swapped
  // "ConditionMetRecently" would end as "NeverTrue" and not as "CompositeConditionIsMet".
  if (const Alias* alias = findAlias(name)) return alias->className;
  // An unknown or misspelt name isn't reported here. "candleIsDoji" gives "NeverTrue", exactly as
  // the valid name "NeverTrue" does, so a caller that wants to warn or refuse has to ask
  // isKnownCondition about the original name.
  return isClassName(name) ? name : std::string_view("NeverTrue");
}

// Gives the one indicator kind tied to a class, as a span of length one, or an empty span. For
// example "CandleGoesThroughZlsma" gives zlsma, and "CandleIsDoji", which has no row, gives
// nothing. Resolve the name with conditionClassName beforehand: an alias is not followed here, so
// if its class ever got a row, the alias itself would still give an empty span.
std::span<const IndicatorName> fixedRelatedIndicators(std::string_view className) {
  // Taken by reference for the same reason as in findAlias: the span must point into the table,
  // not at a loop copy.
  for (const Related& entry : kRelated) {
    // The pair of address and count builds the span over this single field, without allocating.
    // The first matching row wins, so a second row for the same class would not add a second
    // indicator.
    if (entry.className == className) return {&entry.indicator, 1};
  }
  // Empty means that no kind is fixed for this name. It covers a class without a row as well as a
  // name that doesn't exist, so it can't serve as a check of the name, and a caller must test for
  // empty before reading the first element.
  return {};
}

}  // namespace zedevid
