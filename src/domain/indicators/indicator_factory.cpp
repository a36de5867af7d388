#include "domain/indicators/indicator_factory.h"

#include <string>

#include "domain/core/errors.h"
#include "domain/indicators/oscillators/awesome_oscillator_indicator.h"
#include "domain/indicators/oscillators/macd_indicator.h"
// Oscillator and momentum kinds.
#include "domain/indicators/oscillators/cci_indicator.h"
#include "domain/indicators/oscillators/change_oscillator_indicators.h"
#include "domain/indicators/oscillators/directional_movement_indicators.h"
#include "domain/indicators/oscillators/mfi_indicator.h"
#include "domain/indicators/oscillators/qqe_mod_indicator.h"
#include "domain/indicators/oscillators/range_oscillator_indicators.h"
#include "domain/indicators/oscillators/schaff_trend_cycle_indicator.h"
#include "domain/indicators/oscillators/squeeze_index_indicator.h"
#include "domain/indicators/oscillators/squeeze_momentum_indicator.h"
#include "domain/indicators/oscillators/true_range_oscillator_indicators.h"
#include "domain/indicators/oscillators/wave_trend_indicator.h"
#include "domain/indicators/oscillators/relative_strength_index.h"
#include "domain/indicators/oscillators/rex_indicator.h"
#include "domain/indicators/oscillators/roc_indicator.h"
#include "domain/indicators/structure/candles_ratios_indicator.h"
#include "domain/indicators/structure/pin_bar_indicator.h"
#include "domain/indicators/structure/pivot_point_high_low_indicator.h"
#include "domain/indicators/trend/chandelier_exit_indicator.h"
#include "domain/indicators/trend/moving_average_indicators.h"
#include "domain/indicators/trend/super_trend_indicator.h"
#include "domain/indicators/volatility/atr_indicators.h"
#include "domain/indicators/volatility/spread_atr_indicator.h"

namespace zedevid {

namespace {

using Factory = std::unique_ptr<Indicator> (*)(std::int64_t, const std::vector<InputIndicator>&);

template <typename K>
std::unique_ptr<Indicator> build(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  return K::make(id, inputs);
}

Factory factoryFor(IndicatorName name) {
  switch (name) {
    case IndicatorName::simpleMovingAverage: return &build<SimpleMovingAverageIndicator>;
    case IndicatorName::exponentialMovingAverage: return &build<ExponentialMovingAverageIndicator>;
    case IndicatorName::relativeStrengthIndex: return &build<RelativeStrengthIndex>;
    case IndicatorName::chandelierExit: return &build<ChandelierExitIndicator>;
    case IndicatorName::superTrend: return &build<SuperTrendIndicator>;
    case IndicatorName::macd: return &build<MACDIndicator>;
    case IndicatorName::atrBands: return &build<ATRBandsIndicator>;
    case IndicatorName::atr: return &build<ATRIndicator>;
    case IndicatorName::pivotPointHighLow: return &build<PivotPointHighLowIndicator>;
    case IndicatorName::pinBarIndicator: return &build<PinBarIndicator>;
    case IndicatorName::candlesRatios: return &build<CandlesRatiosIndicator>;
    case IndicatorName::awesomeOscillator: return &build<AwesomeOscillatorIndicator>;
    case IndicatorName::spreadAtrIndicator: return &build<SpreadAtrIndicator>;
    case IndicatorName::roc: return &build<ROCIndicator>;
    case IndicatorName::rex: return &build<RexIndicator>;
    // Oscillator and momentum kinds.
    case IndicatorName::cci: return &build<CCIIndicator>;
    case IndicatorName::mfi: return &build<MFIIndicator>;
    case IndicatorName::ADX: return &build<AverageDirectionalIndex>;
    case IndicatorName::DMI: return &build<DirectionalMovementIndex>;
    case IndicatorName::stochastic: return &build<StochasticIndicator>;
    case IndicatorName::stochasticRsi: return &build<StochasticRSIIndicator>;
    case IndicatorName::williamsR: return &build<WilliamsRIndicator>;
    case IndicatorName::tsi: return &build<TSIIndicator>;
    case IndicatorName::chandeMo: return &build<ChandeMOIndicator>;
    case IndicatorName::fisherTransform: return &build<FisherTransformIndicator>;
    case IndicatorName::aroon: return &build<AroonIndicator>;
    case IndicatorName::vortexIndicator: return &build<VortexIndicator>;
    case IndicatorName::choppinessIndex: return &build<ChoppinessIndicator>;
    case IndicatorName::qqeMod: return &build<QQEModIndicator>;
    case IndicatorName::squeezeIndex: return &build<SqueezeIndexIndicator>;
    case IndicatorName::squeezeMomentum: return &build<SqueezeMomentumIndicator>;
    case IndicatorName::schaffTrendCycle: return &build<SchaffTrendCycleIndicator>;
    case IndicatorName::waveTrend: return &build<WaveTrendIndicator>;
    default: return nullptr;
  }
}

}  // namespace

bool canCreateIndicator(IndicatorName name) { return factoryFor(name) != nullptr; }

std::unique_ptr<Indicator> createRawIndicator(IndicatorName name, std::int64_t id,
                                              const std::vector<InputIndicator>& inputs) {
  const Factory factory = factoryFor(name);
  if (factory == nullptr) {
    std::string message("No indicator class for ");
    message += enumName(name);
    throw UnsupportedError(message);
  }
  return factory(id, inputs);
}

std::unique_ptr<Indicator> createIndicator(const IndicatorSettings& settings) {
  std::unique_ptr<Indicator> indicator =
      createRawIndicator(settings.indicatorName, settings.id, settings.inputIndicators);
  indicator->setVisible(settings.isVisible);
  indicator->setTimeframe(settings.timeframe);
  return indicator;
}

}  // namespace zedevid
