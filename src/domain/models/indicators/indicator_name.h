#pragma once

// The closed catalogue of indicator kinds. A value's name is its stored form and its position is
// part of the contract (the engine and the default inputs choose by it), so the order is fixed.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/core/enum_traits.h"

namespace zedevid {

// clang-format off
enum class IndicatorName {
  ichimoku,
  bollingerBands,
  simpleMovingAverage,
  exponentialMovingAverage,
  relativeStrengthIndex,
  chandelierExit,
  superTrend,
  chaikinVolatility,
  volumeOscillator,
  macd,
  stochastic,
  zema,
  chaikinOscillator,
  zlsma,
  parabolicSar,
  chaikinMoneyFlow,
  hullSuite,
  qqeMod,
  DMI,
  atrBands,
  atr,
  stochasticRsi,
  williamsR,
  tsi,
  fisherTransform,
  chandeMo,
  volumeFlow,
  profitMaximizer,
  squeezeIndex,
  turtleTradeChannels,
  reversalFinder,
  stiffness,
  rex,
  marketFacilitationIndex,
  keyLevelsIndicator,
  reversalPoints,
  candlesRatios,
  orderBlockFinder,
  pivotPointHighLow,
  ADX,
  volumeSpreadAnalysis,
  spreadAtrIndicator,
  wyckoffVolumeIndicator,
  pinBarIndicator,
  rollingVwap,
  percentageVolumeOscillator,
  alma,
  volumeWeightedTrend,
  directionalLogisticOscillator,
  msbOb,
  aura,
  waveTrend,
  halfTrend,
  waddahAttar,
  twoPoleOscillator,
  utBotAlerts,
  alphaTrend,
  cci,
  roc,
  wma,
  lsma,
  tema,
  mfi,
  awesomeOscillator,
  onBalanceVolume,
  keltnerChannels,
  donchianChannels,
  donchianTrendRibbon,
  aroon,
  breakoutFinder,
  sslHybrid,
  schaffTrendCycle,
  squeezeMomentum,
  choppinessIndex,
  vortexIndicator,
  mcginleyDynamic,
  rangeFilter,
  trama
};

template <>
struct EnumTraits<IndicatorName> {
  static constexpr std::string_view typeName = "IndicatorName";
  static constexpr std::array<std::string_view, 78> names{
    "ichimoku",
    "bollingerBands",
    "simpleMovingAverage",
    "exponentialMovingAverage",
    "relativeStrengthIndex",
    "chandelierExit",
    "superTrend",
    "chaikinVolatility",
    "volumeOscillator",
    "macd",
    "stochastic",
    "zema",
    "chaikinOscillator",
    "zlsma",
    "parabolicSar",
    "chaikinMoneyFlow",
    "hullSuite",
    "qqeMod",
    "DMI",
    "atrBands",
    "atr",
    "stochasticRsi",
    "williamsR",
    "tsi",
    "fisherTransform",
    "chandeMo",
    "volumeFlow",
    "profitMaximizer",
    "squeezeIndex",
    "turtleTradeChannels",
    "reversalFinder",
    "stiffness",
    "rex",
    "marketFacilitationIndex",
    "keyLevelsIndicator",
    "reversalPoints",
    "candlesRatios",
    "orderBlockFinder",
    "pivotPointHighLow",
    "ADX",
    "volumeSpreadAnalysis",
    "spreadAtrIndicator",
    "wyckoffVolumeIndicator",
    "pinBarIndicator",
    "rollingVwap",
    "percentageVolumeOscillator",
    "alma",
    "volumeWeightedTrend",
    "directionalLogisticOscillator",
    "msbOb",
    "aura",
    "waveTrend",
    "halfTrend",
    "waddahAttar",
    "twoPoleOscillator",
    "utBotAlerts",
    "alphaTrend",
    "cci",
    "roc",
    "wma",
    "lsma",
    "tema",
    "mfi",
    "awesomeOscillator",
    "onBalanceVolume",
    "keltnerChannels",
    "donchianChannels",
    "donchianTrendRibbon",
    "aroon",
    "breakoutFinder",
    "sslHybrid",
    "schaffTrendCycle",
    "squeezeMomentum",
    "choppinessIndex",
    "vortexIndicator",
    "mcginleyDynamic",
    "rangeFilter",
    "trama"};
};
// clang-format on

// The four texts of the indicator detail panel.
struct IndicatorDescription {
  std::string whatItIs;
  std::string howItWorks;
  std::string whyItsGreat;
  std::string tutorialUrl;
};

// English display name ("Relative Strength Index (RSI)"); not localised.
std::string_view displayName(IndicatorName name);
// The first parenthesised text of the display name, else the whole display name.
std::string_view abbreviation(IndicatorName name);
// The search aliases in catalogue order; empty for kinds without aliases.
std::span<const std::string_view> searchAliases(IndicatorName name);
std::vector<std::string> getAbbreviations(IndicatorName name);
// The search of the add-indicator dialog: display name, value name, then aliases.
bool matchesQuery(IndicatorName name, std::string_view query);
IndicatorDescription description(IndicatorName name);
// The kind a curve name belongs to, for value sources that name no known kind; absent when no rule
// fits.
std::optional<IndicatorName> indicatorNameFromCurveName(std::string_view curveName);

// One entry of a list of indicators or indicator settings, as the list label rule reads it.
struct IndicatorListEntry {
  std::int64_t id = 0;
  IndicatorName name = IndicatorName::macd;
};

// The label that tells apart several indicators of one kind in a list: the value name, followed by
// a blank and the entry's number among its kind when the list holds more than one of it (or will,
// for an entry about to be added).
std::string listDisplayName(std::span<const IndicatorListEntry> list, std::int64_t id, IndicatorName name);

}  // namespace zedevid
