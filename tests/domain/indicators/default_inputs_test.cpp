#include "domain/indicators/defaults/default_inputs.h"

#include <gtest/gtest.h>

#include <set>

#include "domain/indicators/indicator_settings.h"

namespace zedevid {
namespace {

using N = IndicatorName;

struct KindDefaults {
  N name;
  std::size_t count;
  std::vector<std::string> groups;
};

// Every kind's number of default inputs and their groups, as the indicator families document them.
// clang-format off
const std::vector<KindDefaults>& documented() {
  static const std::vector<KindDefaults> table{
    {N::ichimoku, 17, {"Ichimoku Settings", "Ichimoku Colors", "Ichimoku Stroke"}},
    {N::bollingerBands, 13, {"Bollinger Bands Settings", "Bollinger Bands Colors", "Bollinger Bands Stroke", "Bollinger Bands Visibility"}},
    {N::simpleMovingAverage, 6, {"MA Settings", "Smoothing"}},
    {N::exponentialMovingAverage, 6, {"EMA Settings", "Smoothing"}},
    {N::relativeStrengthIndex, 37, {"RSI Settings"}},
    {N::chandelierExit, 4, {"Chandelier Exit"}},
    {N::superTrend, 4, {"SuperTrend Settings"}},
    {N::chaikinVolatility, 3, {"Chaikin Volatility Settings"}},
    {N::volumeOscillator, 2, {"Volume Oscillator Settings"}},
    {N::macd, 9, {"MACD Settings", "Colors"}},
    {N::stochastic, 3, {"Stochastic Settings"}},
    {N::zema, 3, {"ZEMA Settings"}},
    {N::chaikinOscillator, 4, {"Chaikin Oscillator Settings"}},
    {N::zlsma, 2, {"ZLSMA Settings"}},
    {N::parabolicSar, 10, {"Settings", "Style"}},
    {N::chaikinMoneyFlow, 3, {"Chaikin Money Flow Settings"}},
    {N::hullSuite, 14, {"Hull Suite Settings", "Hull Suite Colors"}},
    {N::qqeMod, 33, {"Primary QQE Settings", "Bollinger Bands Settings", "Secondary QQE Settings", "Colors"}},
    {N::DMI, 2, {"DMI Settings"}},
    {N::atrBands, 4, {"ATR Bands"}},
    {N::atr, 5, {"ATR Settings", "ATR Styling"}},
    {N::stochasticRsi, 11, {"StochRSI Settings", "StochRSI Styling"}},
    {N::williamsR, 5, {"Williams %R Settings", "Williams %R Styling"}},
    {N::tsi, 10, {"TSI Settings", "TSI Styling"}},
    {N::fisherTransform, 3, {"Fisher Settings"}},
    {N::chandeMo, 5, {"Chande MO Settings", "Chande MO Styling"}},
    {N::volumeFlow, 5, {"Volume Flow Settings"}},
    {N::profitMaximizer, 7, {"Profit Maximizer Settings"}},
    {N::squeezeIndex, 3, {"Squeeze Index Settings"}},
    {N::turtleTradeChannels, 4, {"Turtle Trade Settings"}},
    {N::reversalFinder, 4, {"Reversal Finder"}},
    {N::stiffness, 5, {"Stiffness Settings"}},
    {N::rex, 4, {"REX Settings", "Signal Settings"}},
    {N::marketFacilitationIndex, 0, {}},
    {N::keyLevelsIndicator, 0, {}},
    {N::reversalPoints, 11, {"Reversal Settings", "RSI Filter"}},
    {N::candlesRatios, 2, {"Candles Ratios Settings"}},
    {N::orderBlockFinder, 5, {"Order Block Finder Settings", "Order Block Finder Colors"}},
    {N::pivotPointHighLow, 8, {"Pivot High", "Pivot Low"}},
    {N::ADX, 2, {"Average Directional Index Settings"}},
    {N::volumeSpreadAnalysis, 10, {"Volume Settings", "Spread Settings"}},
    {N::spreadAtrIndicator, 7, {"Spread ATR Settings"}},
    {N::wyckoffVolumeIndicator, 7, {"Wyckoff Volume Settings"}},
    {N::pinBarIndicator, 0, {}},
    {N::rollingVwap, 3, {"Rolling VWAP Settings"}},
    {N::percentageVolumeOscillator, 5, {"PVO Settings"}},
    {N::alma, 3, {"ALMA Settings"}},
    {N::volumeWeightedTrend, 2, {"Settings"}},
    {N::directionalLogisticOscillator, 12, {"Directional Logistic Oscillator Settings", "DMI Settings", "Logistic Probability Settings", "Oscillator Settings", "Color Settings", "Display Settings"}},
    {N::msbOb, 3, {}},
    {N::aura, 6, {}},
    {N::waveTrend, 9, {"Settings", "Levels", "Colors"}},
    {N::halfTrend, 5, {"Calculation", "Visuals"}},
    {N::waddahAttar, 7, {"Calculation", "Visuals"}},
    {N::twoPoleOscillator, 1, {"Two-Pole Oscillator"}},
    {N::utBotAlerts, 2, {}},
    {N::alphaTrend, 6, {}},
    {N::cci, 34, {"CCI Settings", "Smoothing Settings", "CCI Styling", "Bands Styling"}},
    {N::roc, 10, {"ROC Settings", "ROC Styling"}},
    {N::wma, 7, {"WMA Settings", "WMA Styling"}},
    {N::lsma, 7, {"LSMA Settings", "LSMA Styling"}},
    {N::tema, 6, {"TEMA Settings", "TEMA Styling"}},
    {N::mfi, 23, {"MFI Settings", "MFI Styling", "Bands Styling"}},
    {N::awesomeOscillator, 6, {"AO Settings", "Colors"}},
    {N::onBalanceVolume, 16, {"Smoothing Settings", "OBV Styling"}},
    {N::keltnerChannels, 6, {"Keltner Channels Settings"}},
    {N::donchianChannels, 2, {"Donchian Channels Settings"}},
    {N::donchianTrendRibbon, 6, {"Donchian Settings", "Colors"}},
    {N::aroon, 5, {"Aroon Settings"}},
    {N::breakoutFinder, 6, {}},
    {N::sslHybrid, 33, {"Display Controls", "Colors", "Baseline Settings", "SSL Settings", "Exit Settings", "ATR Settings", "Risk Assessment", "Jurik (JMA) Settings", "Kijun Settings", "VAMA Settings", "Modular Filter Settings", "EDSMA Settings"}},
    {N::schaffTrendCycle, 9, {"STC Settings", "Alerts", "STC Styling"}},
    {N::squeezeMomentum, 12, {"SQZMOM Settings", "Colors"}},
    {N::choppinessIndex, 4, {"Choppiness Index Settings", "Choppiness Index Styling"}},
    {N::vortexIndicator, 7, {"Vortex Settings", "VI+ Styling", "VI- Styling"}},
    {N::mcginleyDynamic, 5, {"McGinley Dynamic Settings", "McGinley Dynamic Styling"}},
    {N::rangeFilter, 3, {"Settings"}},
    {N::trama, 1, {"Settings"}},
  };
  return table;
}
// clang-format on

TEST(DefaultInputs, EnteredTablesMatchTheirDocumentedShape) {
  ASSERT_EQ(documented().size(), 78u);
  std::vector<std::string> pending;
  for (const KindDefaults& k : documented()) {
    const std::vector<InputIndicator> inputs = defaultInputsFor(k.name);
    switch (defaultInputsStatus(k.name)) {
      case DefaultInputsStatus::entered: {
        EXPECT_EQ(inputs.size(), k.count) << enumName(k.name);
        std::set<std::string> seen;
        for (const InputIndicator& in : inputs) {
          if (in.group()) seen.insert(*in.group());
          EXPECT_TRUE(in.hasFixedKind()) << in.title();
        }
        EXPECT_EQ(seen, std::set<std::string>(k.groups.begin(), k.groups.end())) << enumName(k.name);
        break;
      }
      case DefaultInputsStatus::noInputs:
        EXPECT_EQ(k.count, 0u) << enumName(k.name);
        EXPECT_TRUE(inputs.empty());
        break;
      case DefaultInputsStatus::pending:
        EXPECT_TRUE(inputs.empty());
        pending.push_back(std::string(enumName(k.name)));
        break;
    }
  }
  // The kinds whose tables are still to be entered; this count falls as they are.
  EXPECT_EQ(pending.size(), 64u);
}

TEST(DefaultInputs, EveryCallGivesANewList) {
  std::vector<InputIndicator> first = IndicatorSettings::getIndicatorSettingsByIndicatorName(N::atr);
  first[0].updateValue(std::int64_t{50});
  EXPECT_EQ(defaultInputsFor(N::atr)[0].intValue(), 14);
}

std::string row(const InputIndicator& in) { return encodeJson(in.toMap()); }

TEST(DefaultInputs, TablesHoldTheirExactRows) {
  const auto sma = defaultInputsFor(N::simpleMovingAverage);
  EXPECT_EQ(row(sma[0]), R"({"title":"length","group":"MA Settings","type":"integer","value":9,"minVal":1.0,)"
                         R"("maxVal":null,"step":null,"options":null})");
  EXPECT_EQ(row(sma[1]), R"({"title":"source","group":"MA Settings","type":"candleSource","value":"close",)"
                         R"("minVal":null,"maxVal":null,"step":null,)"
                         R"("options":["open","high","low","close","hl2","hlc3","ohlc4","hlcc4"]})");
  EXPECT_EQ(row(sma[3]), R"({"title":"maType","group":"Smoothing","type":"string","value":"None","minVal":null,)"
                         R"("maxVal":null,"step":null,"options":["None","SMA","SMA + Bollinger Bands","EMA",)"
                         R"x("SMMA (RMA)","WMA","VWMA"]})x");
  EXPECT_EQ(row(sma[5]), R"({"title":"bbMult","group":"Smoothing","type":"double","value":2.0,"minVal":0.001,)"
                         R"("maxVal":50.0,"step":0.5,"options":null})");
  EXPECT_EQ(defaultInputsFor(N::exponentialMovingAverage)[2].group(), "EMA Settings");

  const auto rsi = defaultInputsFor(N::relativeStrengthIndex);
  EXPECT_EQ(row(rsi[0]), R"({"title":"isVisible","group":"RSI Settings","type":"boolean","value":true,)"
                         R"("minVal":null,"maxVal":null,"step":null,"options":[true,false]})");
  EXPECT_EQ(rsi[10].title(), "rsiMiddleBandColor");
  EXPECT_EQ(rsi[10].colorValue(), SharedColor(0x7F787B86));
  EXPECT_EQ(rsi[29].valueAs<PlotStyle>(), PlotStyle::line);
  EXPECT_EQ(rsi[29].options()->size(), 4u);
  EXPECT_EQ(row(rsi[36]), R"({"title":"rangeUpper","group":"RSI Settings","type":"integer","value":60,)"
                          R"("minVal":1.0,"maxVal":100.0,"step":1.0,"options":null})");

  const auto chandelier = defaultInputsFor(N::chandelierExit);
  EXPECT_EQ(chandelier[2].valueAs<SmoothType>(), SmoothType::rma);
  EXPECT_EQ(chandelier[2].options()->size(), 15u);
  EXPECT_EQ(defaultInputsFor(N::superTrend)[3].valueAs<CandleSource>(), CandleSource::hl2);
  EXPECT_EQ(defaultInputsFor(N::macd)[8].minVal(), 0.5);
  EXPECT_EQ(defaultInputsFor(N::awesomeOscillator)[1].maxVal(), 2000.0);
  EXPECT_EQ(defaultInputsFor(N::atrBands)[1].numberValue(), 3.2);
  EXPECT_EQ(defaultInputsFor(N::spreadAtrIndicator)[6].title(), "ratioUltraHighSpread");
  EXPECT_EQ(defaultInputsFor(N::pivotPointHighLow)[7].colorValue(), SharedColor(0xFFFFFFFF));
}

}  // namespace
}  // namespace zedevid
