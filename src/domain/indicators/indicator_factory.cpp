#include "domain/indicators/indicator_factory.h"

#include <string>

#include "domain/core/errors.h"
#include "domain/indicators/oscillators/awesome_oscillator_indicator.h"
#include "domain/indicators/oscillators/macd_indicator.h"
// Oscillator and momentum kinds.
#include "domain/indicators/oscillators/cci_indicator.h"
#include "domain/indicators/oscillators/change_oscillator_indicators.h"
#include "domain/indicators/oscillators/directional_movement_indicators.h"
#include "domain/indicators/oscillators/directional_logistic_oscillator_indicator.h"
#include "domain/indicators/oscillators/stiffness_indicator.h"
#include "domain/indicators/oscillators/two_pole_oscillator_indicator.h"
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
#include "domain/indicators/structure/breakout_finder_indicator.h"
#include "domain/indicators/structure/key_levels_indicator.h"
#include "domain/indicators/structure/msb_ob_indicator.h"
#include "domain/indicators/structure/order_block_finder.h"
#include "domain/indicators/structure/pin_bar_indicator.h"
#include "domain/indicators/structure/pivot_point_high_low_indicator.h"
#include "domain/indicators/trend/alpha_trend_indicator.h"
#include "domain/indicators/trend/aura_indicator.h"
#include "domain/indicators/structure/reversal_finder_indicator.h"
#include "domain/indicators/structure/reversal_points_indicator.h"
#include "domain/indicators/trend/chandelier_exit_indicator.h"
#include "domain/indicators/trend/donchian_trend_ribbon_indicator.h"
#include "domain/indicators/trend/half_trend_indicator.h"
#include "domain/indicators/trend/hull_suite_indicator.h"
#include "domain/indicators/trend/ichimoku_indicator.h"
#include "domain/indicators/trend/moving_average_indicators.h"
#include "domain/indicators/trend/parabolic_sar_indicator.h"
#include "domain/indicators/trend/profit_maximizer.h"
#include "domain/indicators/trend/range_filter_indicator.h"
#include "domain/indicators/trend/single_line_average_indicators.h"
#include "domain/indicators/trend/ssl_hybrid_indicator.h"
#include "domain/indicators/trend/super_trend_indicator.h"
#include "domain/indicators/trend/ut_bot_alerts_indicator.h"
#include "domain/indicators/trend/volume_weighted_trend_indicator.h"
#include "domain/indicators/volatility/atr_indicators.h"
#include "domain/indicators/volatility/chaikin_volatility_indicator.h"
#include "domain/indicators/volatility/channel_indicators.h"
#include "domain/indicators/volatility/waddah_attar_explosion_indicator.h"
#include "domain/indicators/volume/market_facilitation_index.h"
#include "domain/indicators/volume/volume_flow_indicator.h"
#include "domain/indicators/volume/volume_oscillators.h"
#include "domain/indicators/volume/volume_price_indicators.h"
#include "domain/indicators/volume/volume_spread_analysis.h"
#include "domain/indicators/volume/wyckoff_volume_indicator.h"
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
    // Market-structure detectors.
    case IndicatorName::msbOb: return &build<MsbObIndicator>;
    case IndicatorName::orderBlockFinder: return &build<OrderBlockFinder>;
    case IndicatorName::reversalPoints: return &build<ReversalPoints>;
    case IndicatorName::reversalFinder: return &build<ReversalFinderIndicator>;
    case IndicatorName::breakoutFinder: return &build<BreakoutFinderIndicator>;
    case IndicatorName::keyLevelsIndicator: return &build<KeyLevelsIndicator>;
    case IndicatorName::awesomeOscillator: return &build<AwesomeOscillatorIndicator>;
    case IndicatorName::spreadAtrIndicator: return &build<SpreadAtrIndicator>;
    case IndicatorName::roc: return &build<ROCIndicator>;
    case IndicatorName::rex: return &build<RexIndicator>;
    // Volatility, channel and volume kinds.
    case IndicatorName::bollingerBands: return &build<BollingerBandsIndicator>;
    case IndicatorName::keltnerChannels: return &build<KeltnerChannelsIndicator>;
    case IndicatorName::donchianChannels: return &build<DonchianChannelsIndicator>;
    case IndicatorName::turtleTradeChannels: return &build<TurtleTradeChannelsIndicator>;
    case IndicatorName::onBalanceVolume: return &build<OBVIndicator>;
    case IndicatorName::chaikinMoneyFlow: return &build<ChaikinMoneyFlow>;
    case IndicatorName::chaikinOscillator: return &build<ChaikinOscillatorIndicator>;
    case IndicatorName::rollingVwap: return &build<RollingVWAP>;
    case IndicatorName::chaikinVolatility: return &build<ChainkinVolatilityIndicator>;
    case IndicatorName::volumeOscillator: return &build<VolumeOscillatorIndicator>;
    case IndicatorName::percentageVolumeOscillator: return &build<PercentageVolumeOscillatorIndicator>;
    case IndicatorName::volumeFlow: return &build<VolumeFlowIndicator>;
    case IndicatorName::waddahAttar: return &build<WaddahAttarExplosionIndicator>;
    case IndicatorName::wyckoffVolumeIndicator: return &build<WyckoffVolumeIndicator>;
    case IndicatorName::marketFacilitationIndex: return &build<MarketFacilitationIndex>;
    case IndicatorName::volumeSpreadAnalysis: return &build<VolumeSpreadAnalysis>;
    // Trend kinds.
    case IndicatorName::wma: return &build<WMAIndicator>;
    case IndicatorName::lsma: return &build<LSMAIndicator>;
    case IndicatorName::tema: return &build<TEMAIndicator>;
    case IndicatorName::alma: return &build<ALMAIndicator>;
    case IndicatorName::zema: return &build<ZEMAIndicator>;
    case IndicatorName::zlsma: return &build<ZLSMAIndicator>;
    case IndicatorName::mcginleyDynamic: return &build<McGinleyDynamicIndicator>;
    case IndicatorName::trama: return &build<TRAMAIndicator>;
    case IndicatorName::volumeWeightedTrend: return &build<VolumeWeightedTrendIndicator>;
    case IndicatorName::parabolicSar: return &build<ParabolicSarIndicator>;
    case IndicatorName::ichimoku: return &build<IchimokuIndicator>;
    case IndicatorName::utBotAlerts: return &build<UtBotAlertsIndicator>;
    case IndicatorName::hullSuite: return &build<HullSuiteIndicator>;
    case IndicatorName::donchianTrendRibbon: return &build<DonchianTrendRibbonIndicator>;
    case IndicatorName::rangeFilter: return &build<RangeFilterIndicator>;
    case IndicatorName::halfTrend: return &build<HalfTrendIndicator>;
    case IndicatorName::profitMaximizer: return &build<ProfitMaximizer>;
    case IndicatorName::sslHybrid: return &build<SSLHybridIndicator>;
    case IndicatorName::alphaTrend: return &build<AlphaTrendIndicator>;
    case IndicatorName::aura: return &build<AuraIndicator>;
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
    case IndicatorName::directionalLogisticOscillator: return &build<DirectionalLogisticOscillatorIndicator>;
    case IndicatorName::stiffness: return &build<StiffnessIndicator>;
    case IndicatorName::twoPoleOscillator: return &build<TwoPoleOscillatorIndicator>;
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
