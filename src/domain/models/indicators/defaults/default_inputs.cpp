#include "domain/models/indicators/defaults/default_inputs.h"

#include <array>
#include <cstddef>

#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

using N = IndicatorName;
using S = DefaultInputsStatus;
using Table = std::vector<InputIndicator> (*)();

struct Entry {
  IndicatorName name;
  Table table;
  DefaultInputsStatus status;
};

// Every kind in catalogue order. A kind without a table yet is marked pending; enter its table in the
// family's file (default_input_tables.h) and point the entry at it.
// clang-format off
constexpr std::array<Entry, 78> kRegistry{{
    {N::ichimoku, &default_inputs::ichimoku, S::entered},
    {N::bollingerBands, &default_inputs::bollingerBands, S::entered},
    {N::simpleMovingAverage, &default_inputs::simpleMovingAverage, S::entered},
    {N::exponentialMovingAverage, &default_inputs::exponentialMovingAverage, S::entered},
    {N::relativeStrengthIndex, &default_inputs::relativeStrengthIndex, S::entered},
    {N::chandelierExit, &default_inputs::chandelierExit, S::entered},
    {N::superTrend, &default_inputs::superTrend, S::entered},
    {N::chaikinVolatility, &default_inputs::chaikinVolatility, S::entered},
    {N::volumeOscillator, &default_inputs::volumeOscillator, S::entered},
    {N::macd, &default_inputs::macd, S::entered},
    {N::stochastic, &default_inputs::stochastic, S::entered},
    {N::zema, &default_inputs::zema, S::entered},
    {N::chaikinOscillator, &default_inputs::chaikinOscillator, S::entered},
    {N::zlsma, &default_inputs::zlsma, S::entered},
    {N::parabolicSar, &default_inputs::parabolicSar, S::entered},
    {N::chaikinMoneyFlow, &default_inputs::chaikinMoneyFlow, S::entered},
    {N::hullSuite, &default_inputs::hullSuite, S::entered},
    {N::qqeMod, &default_inputs::qqeMod, S::entered},
    {N::DMI, &default_inputs::dmi, S::entered},
    {N::atrBands, &default_inputs::atrBands, S::entered},
    {N::atr, &default_inputs::atr, S::entered},
    {N::stochasticRsi, &default_inputs::stochasticRsi, S::entered},
    {N::williamsR, &default_inputs::williamsR, S::entered},
    {N::tsi, &default_inputs::tsi, S::entered},
    {N::fisherTransform, &default_inputs::fisherTransform, S::entered},
    {N::chandeMo, &default_inputs::chandeMo, S::entered},
    {N::volumeFlow, &default_inputs::volumeFlow, S::entered},
    {N::profitMaximizer, &default_inputs::profitMaximizer, S::entered},
    {N::squeezeIndex, &default_inputs::squeezeIndex, S::entered},
    {N::turtleTradeChannels, &default_inputs::turtleTradeChannels, S::entered},
    {N::reversalFinder, &default_inputs::reversalFinder, S::entered},
    {N::stiffness, &default_inputs::stiffness, S::entered},
    {N::rex, &default_inputs::rex, S::entered},
    {N::marketFacilitationIndex, nullptr, S::noInputs},
    {N::keyLevelsIndicator, nullptr, S::noInputs},
    {N::reversalPoints, &default_inputs::reversalPoints, S::entered},
    {N::candlesRatios, &default_inputs::candlesRatios, S::entered},
    {N::orderBlockFinder, &default_inputs::orderBlockFinder, S::entered},
    {N::pivotPointHighLow, &default_inputs::pivotPointHighLow, S::entered},
    {N::ADX, &default_inputs::adx, S::entered},
    {N::volumeSpreadAnalysis, &default_inputs::volumeSpreadAnalysis, S::entered},
    {N::spreadAtrIndicator, &default_inputs::spreadAtrIndicator, S::entered},
    {N::wyckoffVolumeIndicator, &default_inputs::wyckoffVolumeIndicator, S::entered},
    {N::pinBarIndicator, nullptr, S::noInputs},
    {N::rollingVwap, &default_inputs::rollingVwap, S::entered},
    {N::percentageVolumeOscillator, &default_inputs::percentageVolumeOscillator, S::entered},
    {N::alma, &default_inputs::alma, S::entered},
    {N::volumeWeightedTrend, &default_inputs::volumeWeightedTrend, S::entered},
    {N::directionalLogisticOscillator, &default_inputs::directionalLogisticOscillator, S::entered},
    {N::msbOb, &default_inputs::msbOb, S::entered},
    {N::aura, &default_inputs::aura, S::entered},
    {N::waveTrend, &default_inputs::waveTrend, S::entered},
    {N::halfTrend, &default_inputs::halfTrend, S::entered},
    {N::waddahAttar, &default_inputs::waddahAttar, S::entered},
    {N::twoPoleOscillator, &default_inputs::twoPoleOscillator, S::entered},
    {N::utBotAlerts, &default_inputs::utBotAlerts, S::entered},
    {N::alphaTrend, &default_inputs::alphaTrend, S::entered},
    {N::cci, &default_inputs::cci, S::entered},
    {N::roc, &default_inputs::roc, S::entered},
    {N::wma, &default_inputs::wma, S::entered},
    {N::lsma, &default_inputs::lsma, S::entered},
    {N::tema, &default_inputs::tema, S::entered},
    {N::mfi, &default_inputs::mfi, S::entered},
    {N::awesomeOscillator, &default_inputs::awesomeOscillator, S::entered},
    {N::onBalanceVolume, &default_inputs::onBalanceVolume, S::entered},
    {N::keltnerChannels, &default_inputs::keltnerChannels, S::entered},
    {N::donchianChannels, &default_inputs::donchianChannels, S::entered},
    {N::donchianTrendRibbon, &default_inputs::donchianTrendRibbon, S::entered},
    {N::aroon, &default_inputs::aroon, S::entered},
    {N::breakoutFinder, &default_inputs::breakoutFinder, S::entered},
    {N::sslHybrid, &default_inputs::sslHybrid, S::entered},
    {N::schaffTrendCycle, &default_inputs::schaffTrendCycle, S::entered},
    {N::squeezeMomentum, &default_inputs::squeezeMomentum, S::entered},
    {N::choppinessIndex, &default_inputs::choppinessIndex, S::entered},
    {N::vortexIndicator, &default_inputs::vortexIndicator, S::entered},
    {N::mcginleyDynamic, &default_inputs::mcginleyDynamic, S::entered},
    {N::rangeFilter, &default_inputs::rangeFilter, S::entered},
    {N::trama, &default_inputs::trama, S::entered},
}};
// clang-format on

constexpr bool registryFollowsCatalogue() {
  for (std::size_t i = 0; i < kRegistry.size(); ++i) {
    if (static_cast<std::size_t>(kRegistry[i].name) != i) return false;
  }
  return true;
}
static_assert(registryFollowsCatalogue(), "the registry must list every kind in catalogue order");

}  // namespace

std::vector<InputIndicator> defaultInputsFor(IndicatorName name) {
  const Entry& e = kRegistry[static_cast<std::size_t>(name)];
  return e.status == S::entered && e.table != nullptr ? e.table() : std::vector<InputIndicator>{};
}

DefaultInputsStatus defaultInputsStatus(IndicatorName name) { return kRegistry[static_cast<std::size_t>(name)].status; }

}  // namespace zedevid
