/*
 * Looks up the default inputs of an indicator kind in a constant registry that is indexed directly
 * by the enumeration's numeric value. Each row pairs the kind with an optional function that
 * builds its inputs and with a status saying how far that entry has come. A compile-time check
 * ties row positions to enumeration values, and both lookups rely on it because they never compare
 * names at run time. An empty list alone does not tell a kind without inputs from one still
 * pending, so a caller that needs the difference reads the status as well.
 */
#include "domain/indicators/defaults/default_inputs.h"

#include <array>
#include <cstddef>

#include "domain/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

using N = IndicatorName;
using S = DefaultInputsStatus;
using Table = std::vector<InputIndicator> (*)();

// One registry row. The name is there for the compile-time order check; the lookups use only the
// table and the status.
struct Entry {
  IndicatorName name;
  // Null for kinds that are pending or take no inputs. Holding a function instead of a list keeps
  // the registry a compile-time constant, and the inputs are built only when asked for.
  Table table;
  // Tells apart the two cases in which the table is null.
  DefaultInputsStatus status;
};

// Every kind in catalogue order. Kinds marked pending still await their table: enter it in the
// family's file (default_input_tables.h) and point the entry at it.
// clang-format off
constexpr std::array<Entry, 78> kRegistry{{
    {N::ichimoku, nullptr, S::pending},
    {N::bollingerBands, nullptr, S::pending},
    {N::simpleMovingAverage, &default_inputs::simpleMovingAverage, S::entered},
    {N::exponentialMovingAverage, &default_inputs::exponentialMovingAverage, S::entered},
    {N::relativeStrengthIndex, &default_inputs::relativeStrengthIndex, S::entered},
    {N::chandelierExit, &default_inputs::chandelierExit, S::entered},
    {N::superTrend, &default_inputs::superTrend, S::entered},
    {N::chaikinVolatility, nullptr, S::pending},
    {N::volumeOscillator, nullptr, S::pending},
    {N::macd, &default_inputs::macd, S::entered},
    {N::stochastic, nullptr, S::pending},
    {N::zema, nullptr, S::pending},
    {N::chaikinOscillator, nullptr, S::pending},
    {N::zlsma, nullptr, S::pending},
    {N::parabolicSar, nullptr, S::pending},
    {N::chaikinMoneyFlow, nullptr, S::pending},
    {N::hullSuite, nullptr, S::pending},
    {N::qqeMod, nullptr, S::pending},
    {N::DMI, nullptr, S::pending},
    {N::atrBands, &default_inputs::atrBands, S::entered},
    {N::atr, &default_inputs::atr, S::entered},
    {N::stochasticRsi, nullptr, S::pending},
    {N::williamsR, nullptr, S::pending},
    {N::tsi, nullptr, S::pending},
    {N::fisherTransform, nullptr, S::pending},
    {N::chandeMo, nullptr, S::pending},
    {N::volumeFlow, nullptr, S::pending},
    {N::profitMaximizer, nullptr, S::pending},
    {N::squeezeIndex, nullptr, S::pending},
    {N::turtleTradeChannels, nullptr, S::pending},
    {N::reversalFinder, nullptr, S::pending},
    {N::stiffness, nullptr, S::pending},
    {N::rex, nullptr, S::pending},
    {N::marketFacilitationIndex, nullptr, S::noInputs},
    {N::keyLevelsIndicator, nullptr, S::noInputs},
    {N::reversalPoints, nullptr, S::pending},
    {N::candlesRatios, nullptr, S::pending},
    {N::orderBlockFinder, nullptr, S::pending},
    {N::pivotPointHighLow, &default_inputs::pivotPointHighLow, S::entered},
    {N::ADX, nullptr, S::pending},
    {N::volumeSpreadAnalysis, nullptr, S::pending},
    {N::spreadAtrIndicator, &default_inputs::spreadAtrIndicator, S::entered},
    {N::wyckoffVolumeIndicator, nullptr, S::pending},
    {N::pinBarIndicator, nullptr, S::noInputs},
    {N::rollingVwap, nullptr, S::pending},
    {N::percentageVolumeOscillator, nullptr, S::pending},
    {N::alma, nullptr, S::pending},
    {N::volumeWeightedTrend, nullptr, S::pending},
    {N::directionalLogisticOscillator, nullptr, S::pending},
    {N::msbOb, nullptr, S::pending},
    {N::aura, nullptr, S::pending},
    {N::waveTrend, nullptr, S::pending},
    {N::halfTrend, nullptr, S::pending},
    {N::waddahAttar, nullptr, S::pending},
    {N::twoPoleOscillator, nullptr, S::pending},
    {N::utBotAlerts, nullptr, S::pending},
    {N::alphaTrend, nullptr, S::pending},
    {N::cci, nullptr, S::pending},
    {N::roc, nullptr, S::pending},
    {N::wma, nullptr, S::pending},
    {N::lsma, nullptr, S::pending},
    {N::tema, nullptr, S::pending},
    {N::mfi, nullptr, S::pending},
    {N::awesomeOscillator, &default_inputs::awesomeOscillator, S::entered},
    {N::onBalanceVolume, nullptr, S::pending},
    {N::keltnerChannels, nullptr, S::pending},
    {N::donchianChannels, nullptr, S::pending},
    {N::donchianTrendRibbon, nullptr, S::pending},
    {N::aroon, nullptr, S::pending},
    {N::breakoutFinder, nullptr, S::pending},
    {N::sslHybrid, nullptr, S::pending},
    {N::schaffTrendCycle, nullptr, S::pending},
    {N::squeezeMomentum, nullptr, S::pending},
    {N::choppinessIndex, nullptr, S::pending},
    {N::vortexIndicator, nullptr, S::pending},
    {N::mcginleyDynamic, nullptr, S::pending},
    {N::rangeFilter, nullptr, S::pending},
    {N::trama, nullptr, S::pending},
}};
// clang-format on

constexpr bool registryFollowsCatalogue() {
  // Row i must carry the kind whose value is i: macd stands in the tenth row, so its value has to
  // be 9. A row left out also fails, because the array then fills its end with zero-valued entries
  // whose name no longer equals their index.
  for (std::size_t i = 0; i < kRegistry.size(); ++i) {
    if (static_cast<std::size_t>(kRegistry[i].name) != i) return false;
  }
  return true;
}
// Without this check a swapped pair of rows would still compile and hand one kind the inputs of
// another. When a kind is added to the enumeration, its row goes in at the matching position and
// the array size grows with it.
static_assert(registryFollowsCatalogue(), "the registry must list every kind in catalogue order");

}  // namespace

// Builds a new list on each call, so the caller may change the result freely. For macd it runs
// that kind's table function; ichimoku (pending) and pinBarIndicator (no inputs) both give an
// empty list.
std::vector<InputIndicator> defaultInputsFor(IndicatorName name) {
  // The index is not range-checked, so `name` must be a real enumerator.
  const Entry& e = kRegistry[static_cast<std::size_t>(name)];
  // The null test keeps a row marked entered but lacking a function from being called through a
  // null pointer; it gives an empty list instead.
  return e.status == S::entered && e.table != nullptr ? e.table() : std::vector<InputIndicator>{};
}

// Has the same precondition on `name` as defaultInputsFor.
DefaultInputsStatus defaultInputsStatus(IndicatorName name) { return kRegistry[static_cast<std::size_t>(name)].status; }

}  // namespace zedevid
