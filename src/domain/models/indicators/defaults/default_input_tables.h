#pragma once

// The default input tables, one function per kind, grouped by indicator family. The indicator
// classes' own `defaultInputs` return these lists.

#include <vector>

#include "domain/models/indicators/input_indicator.h"

namespace zedevid::default_inputs {

// Moving-average and trend-following kinds.
std::vector<InputIndicator> simpleMovingAverage();
std::vector<InputIndicator> exponentialMovingAverage();
std::vector<InputIndicator> wma();
std::vector<InputIndicator> lsma();
std::vector<InputIndicator> tema();
std::vector<InputIndicator> alma();
std::vector<InputIndicator> zema();
std::vector<InputIndicator> zlsma();
std::vector<InputIndicator> mcginleyDynamic();
std::vector<InputIndicator> trama();
std::vector<InputIndicator> volumeWeightedTrend();
std::vector<InputIndicator> sslHybrid();
std::vector<InputIndicator> hullSuite();
std::vector<InputIndicator> donchianTrendRibbon();
std::vector<InputIndicator> superTrend();
std::vector<InputIndicator> parabolicSar();
std::vector<InputIndicator> chandelierExit();
std::vector<InputIndicator> ichimoku();
std::vector<InputIndicator> utBotAlerts();
std::vector<InputIndicator> alphaTrend();
std::vector<InputIndicator> halfTrend();
std::vector<InputIndicator> rangeFilter();
std::vector<InputIndicator> profitMaximizer();
std::vector<InputIndicator> aura();

// Oscillators.
std::vector<InputIndicator> relativeStrengthIndex();
std::vector<InputIndicator> macd();
std::vector<InputIndicator> awesomeOscillator();
std::vector<InputIndicator> stochastic();
std::vector<InputIndicator> stochasticRsi();
std::vector<InputIndicator> qqeMod();
std::vector<InputIndicator> cci();
std::vector<InputIndicator> williamsR();
std::vector<InputIndicator> roc();
std::vector<InputIndicator> mfi();
std::vector<InputIndicator> directionalLogisticOscillator();
std::vector<InputIndicator> squeezeMomentum();
std::vector<InputIndicator> squeezeIndex();
std::vector<InputIndicator> schaffTrendCycle();
std::vector<InputIndicator> tsi();
std::vector<InputIndicator> adx();
std::vector<InputIndicator> dmi();
std::vector<InputIndicator> vortexIndicator();
std::vector<InputIndicator> aroon();
std::vector<InputIndicator> fisherTransform();
std::vector<InputIndicator> chandeMo();
std::vector<InputIndicator> choppinessIndex();
std::vector<InputIndicator> waveTrend();
std::vector<InputIndicator> rex();
std::vector<InputIndicator> stiffness();
std::vector<InputIndicator> twoPoleOscillator();

// Volatility, channel and volume kinds.
std::vector<InputIndicator> atr();
std::vector<InputIndicator> atrBands();
std::vector<InputIndicator> spreadAtrIndicator();
std::vector<InputIndicator> bollingerBands();
std::vector<InputIndicator> keltnerChannels();
std::vector<InputIndicator> donchianChannels();
std::vector<InputIndicator> turtleTradeChannels();
std::vector<InputIndicator> chaikinVolatility();
std::vector<InputIndicator> waddahAttar();
std::vector<InputIndicator> onBalanceVolume();
std::vector<InputIndicator> chaikinMoneyFlow();
std::vector<InputIndicator> chaikinOscillator();
std::vector<InputIndicator> volumeOscillator();
std::vector<InputIndicator> percentageVolumeOscillator();
std::vector<InputIndicator> volumeFlow();
std::vector<InputIndicator> rollingVwap();
std::vector<InputIndicator> wyckoffVolumeIndicator();
std::vector<InputIndicator> volumeSpreadAnalysis();

// Market-structure kinds.
std::vector<InputIndicator> pivotPointHighLow();
std::vector<InputIndicator> orderBlockFinder();
std::vector<InputIndicator> breakoutFinder();
std::vector<InputIndicator> msbOb();
std::vector<InputIndicator> reversalPoints();
std::vector<InputIndicator> reversalFinder();
std::vector<InputIndicator> candlesRatios();

}  // namespace zedevid::default_inputs
