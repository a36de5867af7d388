#include "domain/models/indicators/defaults/default_inputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "domain/models/indicators/indicator_settings.h"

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
  // Every kind has its table; a kind that loses it shows up here by name.
  EXPECT_TRUE(pending.empty()) << ::testing::PrintToString(pending);
}

std::string groupName(const InputIndicator& in) {
  if (!in.group()) return "no group";
  std::string out("\"");
  out += *in.group();
  out += '"';
  return out;
}

// What a table must hold for the settings dialog and the stored-value matching to work: titles that
// tell the inputs of a group apart, defaults that the input's own bounds, step and choices accept, and
// choices of the input's own kind.
TEST(DefaultInputs, EveryTableIsConsistent) {
  for (IndicatorName name : enumValues<IndicatorName>()) {
    const std::string kind(enumName(name));
    std::set<std::pair<std::optional<std::string>, std::string>> titles;
    for (const InputIndicator& in : defaultInputsFor(name)) {
      SCOPED_TRACE(kind + " / " + in.title() + " (" + groupName(in) + ")");
      EXPECT_TRUE(titles.emplace(in.group(), in.title()).second) << "title repeated within its group";
      EXPECT_FALSE(in.title().empty());

      if (in.minVal() && in.maxVal()) {
        EXPECT_LE(*in.minVal(), *in.maxVal());
      }
      if (in.step()) {
        EXPECT_GT(*in.step(), 0.0);
      }
      const bool numeric = in.type() == InputType::integer || in.type() == InputType::double_;
      if (!numeric) {
        EXPECT_FALSE(in.minVal() || in.maxVal() || in.step()) << "bounds on a non-numeric input";
      } else {
        const double v = in.numberValue();
        if (in.minVal()) {
          EXPECT_GE(v, *in.minVal()) << "default below its minimum";
        }
        if (in.maxVal()) {
          EXPECT_LE(v, *in.maxVal()) << "default above its maximum";
        }
        // Stored values pass through the same clamping and rounding, so the default must survive it.
        InputIndicator copy = in.copyWith();
        copy.updateValue(in.value());
        EXPECT_NEAR(copy.numberValue(), v, 1e-9 * std::max(1.0, std::abs(v))) << "default changed by its own clamping or rounding";
      }

      if (in.options()) {
        ASSERT_FALSE(in.options()->empty());
        bool found = false;
        for (const InputValue& option : *in.options()) {
          EXPECT_TRUE(inputValueHasKind(option, in.type())) << "choice " << inputValueText(option);
          found = found || inputValueToJson(option) == inputValueToJson(in.value());
        }
        EXPECT_TRUE(found) << "default " << inputValueText(in.value()) << " is not among the choices";
      }
    }
  }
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

struct ExpectedRow {
  N name;
  std::size_t index;
  const char* json;
};

// One row of each form the tables use: restricted choices, whole-number and boolean choices, a source
// without choices, inputs without a group, negative defaults, bounds without a step and the reverse.
// clang-format off
const ExpectedRow kExpectedRows[] = {
  {N::hullSuite, 1, R"({"title":"Hull Variation","group":"Hull Suite Settings","type":"smoothType","value":"hma","minVal":null,"maxVal":null,"step":null,"options":["hma","thma","ehma"]})"},
  {N::hullSuite, 13, R"({"title":"colorNeutral","group":"Hull Suite Colors","type":"color","value":4294940672,"minVal":null,"maxVal":null,"step":null,"options":null})"},
  {N::sslHybrid, 0, R"({"title":"Display Mode","group":"Display Controls","type":"string","value":"Full Display","minVal":null,"maxVal":null,"step":null,"options":["Baseline Only","Baseline + SSL","SSL Only","Entry/Exit Only","Full Display"]})"},
  {N::sslHybrid, 24, R"({"title":"Phase","group":"Jurik (JMA) Settings","type":"integer","value":3,"minVal":-200.0,"maxVal":200.0,"step":null,"options":null})"},
  {N::sslHybrid, 32, R"({"title":"Super Smoother Filter Poles","group":"EDSMA Settings","type":"integer","value":2,"minVal":null,"maxVal":null,"step":null,"options":[2,3]})"},
  {N::keltnerChannels, 2, R"({"title":"source","group":"Keltner Channels Settings","type":"candleSource","value":"close","minVal":null,"maxVal":null,"step":null,"options":null})"},
  {N::keltnerChannels, 4, R"({"title":"bandsStyle","group":"Keltner Channels Settings","type":"string","value":"Average True Range","minVal":null,"maxVal":null,"step":null,"options":["Average True Range","True Range","Range"]})"},
  {N::utBotAlerts, 0, R"({"title":"Key Value","group":null,"type":"double","value":1.0,"minVal":0.1,"maxVal":null,"step":0.1,"options":null})"},
  {N::breakoutFinder, 2, R"({"title":"Threshold Rate %","group":null,"type":"double","value":3.0,"minVal":1.0,"maxVal":10.0,"step":0.1,"options":null})"},
  {N::msbOb, 2, R"({"title":"Fib Factor","group":null,"type":"double","value":0.33,"minVal":0.0,"maxVal":1.0,"step":null,"options":null})"},
  {N::directionalLogisticOscillator, 0, R"({"title":"isVisible","group":"Directional Logistic Oscillator Settings","type":"boolean","value":true,"minVal":null,"maxVal":null,"step":null,"options":[true,false]})"},
  {N::directionalLogisticOscillator, 2, R"({"title":"meanLb","group":"DMI Settings","type":"integer","value":360,"minVal":10.0,"maxVal":2000.0,"step":10.0,"options":null})"},
  {N::waveTrend, 4, R"({"title":"Over Sold Level 1","group":"Levels","type":"double","value":-60.0,"minVal":null,"maxVal":null,"step":null,"options":null})"},
  {N::cci, 18, R"({"title":"lowerBandLevel","group":"Bands Styling","type":"double","value":-100.0,"minVal":null,"maxVal":null,"step":null,"options":null})"},
  {N::qqeMod, 7, R"({"title":"RSI Length","group":"Secondary QQE Settings","type":"integer","value":6,"minVal":null,"maxVal":null,"step":null,"options":null})"},
  {N::rex, 2, R"({"title":"Signal MA type","group":"Signal Settings","type":"smoothType","value":"sma","minVal":null,"maxVal":null,"step":null,"options":["ema","sma","tenkan","tema"]})"},
  {N::percentageVolumeOscillator, 4, R"({"title":"sigType","group":"PVO Settings","type":"smoothType","value":"ema","minVal":null,"maxVal":null,"step":null,"options":["ema","sma"]})"},
  {N::roc, 9, R"({"title":"zeroLineStyle","group":"ROC Styling","type":"curveType","value":"scatter","minVal":null,"maxVal":null,"step":null,"options":["line","histogram","cross","scatter"]})"},
  {N::trama, 0, R"({"title":"Length","group":"Settings","type":"integer","value":99,"minVal":1.0,"maxVal":500.0,"step":null,"options":null})"},
  {N::alma, 1, R"({"title":"offset","group":"ALMA Settings","type":"double","value":0.85,"minVal":null,"maxVal":null,"step":0.01,"options":null})"},
  {N::ichimoku, 16, R"({"title":"cloudFillBottomColor","group":"Ichimoku Colors","type":"color","value":435438390,"minVal":null,"maxVal":null,"step":null,"options":null})"},
  {N::bollingerBands, 1, R"({"title":"stdDev","group":"Bollinger Bands Settings","type":"integer","value":2,"minVal":null,"maxVal":null,"step":null,"options":null})"},
  {N::turtleTradeChannels, 2, R"({"title":"showsignals","group":"Turtle Trade Settings","type":"boolean","value":true,"minVal":null,"maxVal":null,"step":null,"options":null})"},
  {N::volumeSpreadAnalysis, 6, R"({"title":"ratioVeryLowVolume","group":"Volume Settings","type":"double","value":0.2,"minVal":null,"maxVal":null,"step":null,"options":null})"},
  {N::wyckoffVolumeIndicator, 6, R"({"title":"ratioVeryLowVolume","group":"Wyckoff Volume Settings","type":"double","value":0.4,"minVal":null,"maxVal":null,"step":null,"options":null})"},
  {N::reversalPoints, 3, R"({"title":"ATR Multiplier","group":"Reversal Settings","type":"double","value":2.0,"minVal":null,"maxVal":null,"step":0.1,"options":null})"},
  {N::candlesRatios, 1, R"({"title":"smoothType","group":"Candles Ratios Settings","type":"smoothType","value":"ema","minVal":null,"maxVal":null,"step":null,"options":["sma","ema","smma","wma","vwma","rma","swma","none","sum","hma","thma","ehma","tenkan","tema","alma"]})"},
  {N::onBalanceVolume, 15, R"({"title":"bbBgFillIsVisible","group":"OBV Styling","type":"boolean","value":true,"minVal":null,"maxVal":null,"step":null,"options":null})"},
  {N::twoPoleOscillator, 0, R"({"title":"length","group":"Two-Pole Oscillator","type":"integer","value":15,"minVal":null,"maxVal":null,"step":null,"options":null})"},
};
// clang-format on

TEST(DefaultInputs, NewTablesHoldTheirExactRows) {
  for (const ExpectedRow& e : kExpectedRows) {
    const std::vector<InputIndicator> inputs = defaultInputsFor(e.name);
    ASSERT_LT(e.index, inputs.size()) << enumName(e.name);
    EXPECT_EQ(row(inputs[e.index]), e.json) << enumName(e.name) << " row " << e.index;
  }
}

}  // namespace
}  // namespace zedevid
