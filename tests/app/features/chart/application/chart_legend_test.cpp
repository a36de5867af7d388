// Legend rows: the title from the numeric inputs, numbered among kinds; the number formats; values
// at the hovered candle; and a live tick that changes nothing shown computes nothing.

#include <gtest/gtest.h>

#include "app/features/chart/application/chart_legend.h"
#include "app/features/chart/chart_fakes.h"

namespace zedevid {
namespace {

using namespace chart_testing;

// Settings built from each kind's defaults feed two routes: a chart fixture holding four
// indicators over 100 one-minute bars, and bare indicators made without a chart. The first route
// passes the feed, a candle offset and the handler to updateData, then reads the title, values,
// computation count and notifications. The second calls the static formatters directly, so it
// needs neither feed nor event loop.
IndicatorSettings legendSettingsOf(std::int64_t id, IndicatorName name) {
  return IndicatorSettings::createDefault(id, name, IndicatorSettings::getIndicatorSettingsByIndicatorName(name));
}

TEST(ChartLegend, NumberFormats) {
  // Decimals are rounded to four places and trailing zeros dropped: 1.10000001 becomes 1.1000 and
  // then 1.1. A value that four places would turn into zero, such as 1e-7, keeps its exponent form
  // instead.
  for (const auto& [in, out] : std::vector<std::pair<double, std::string>>{
           {20.0, "20"}, {0.5, "0.5"}, {1.23456789, "1.2346"}, {2.5, "2.5"}, {0.015, "0.015"},
           {1e-7, "1e-7"}, {0.3333333, "0.3333"}, {1.10000001, "1.1"}, {12345.678, "12345.678"}}) {
    EXPECT_EQ(IndicatorLegendRowController::formatNumberForUI(in), out) << in;
  }
}

TEST(ChartLegend, TitlesValuesAndTheTickThatChangesNothing) {
  Fixture f;
  // Two averages of the same kind are needed for the numbering: id 3 is the second of them, hence
  // the "SMA 2" expected below.
  f.controller->updateIndicators({legendSettingsOf(1, IndicatorName::bollingerBands), legendSettingsOf(2, IndicatorName::simpleMovingAverage),
                                  legendSettingsOf(3, IndicatorName::simpleMovingAverage), legendSettingsOf(4, IndicatorName::relativeStrengthIndex)});
  f.load(bars(kTen.subtract(minutes(99)), 100));
  auto& handler = f.controller->indicatorsHandler();
  IndicatorLegendRowController bb;
  bb.updateData("BTCUSDT", f.controller->feed(), 0, *handler.getIndicatorById(1), handler);
  EXPECT_EQ(bb.state().title, "BB(20, 2)") << "the Inputs tab's numbers only";
  IndicatorLegendRowController sma2;
  sma2.updateData("BTCUSDT", f.controller->feed(), 0, *handler.getIndicatorById(3), handler);
  // rfind from position 0 is a prefix test, so the default length after the bracket may change
  // freely.
  EXPECT_EQ(sma2.state().title.rfind("SMA 2 (", 0), 0u) << sma2.state().title;
  ASSERT_FALSE(sma2.state().plotValues.empty());
  // Prices near 110 give 2 decimals by the price; the value is the mean of the newest closes.
  EXPECT_NE(sma2.state().plotValues[0].valueText, "∅");

  int notified = 0;
  auto sub = sma2.onChanged().listen([&](const bool&) { ++notified; });
  // The baseline is taken after the first updateData, so the counts below are relative to it and
  // the first fill is not counted.
  const int computed = sma2.valueComputations();
  sma2.updateData("BTCUSDT", f.controller->feed(), 0, *handler.getIndicatorById(3), handler);
  EXPECT_EQ(sma2.valueComputations(), computed) << "nothing changed, nothing computed";
  EXPECT_EQ(notified, 0);
  // A live tick moving the newest close recomputes and tells.
  const Candle newest = f.controller->feed()[0];
  // The same open time makes this a replacement of the newest bar. The high rises by 5 and the
  // close by 3, which keeps the close within the bar's range.
  f.streaming->last->push(Candle(newest.openTime(), newest.closeTime(), newest.open(), newest.high() + 5, newest.low(),
                                 newest.close() + 3, 5));
  f.loop.runPending();
  sma2.updateData("BTCUSDT", f.controller->feed(), 0, *handler.getIndicatorById(3), handler);
  EXPECT_EQ(sma2.valueComputations(), computed + 1);
  EXPECT_EQ(notified, 1);
  // Hovering an older candle reads that candle's value.
  sma2.updateData("BTCUSDT", f.controller->feed(), 10, *handler.getIndicatorById(3), handler);
  EXPECT_EQ(sma2.valueComputations(), computed + 2);
}

TEST(ChartLegend, OscillatorsWidenSmallValuesAndOverlaysFollowThePrice) {
  auto rsi = IndicatorsHandler::createRawIndicator(legendSettingsOf(1, IndicatorName::relativeStrengthIndex));
  ASSERT_EQ(rsi->precision(), 2);
  // Smaller values get more decimals than the precision of 2: 0.005 shows four, 0.0005 six and
  // 0.00005 eight. Zero stays at two.
  for (const auto& [v, out] : std::vector<std::pair<double, std::string>>{
           {0.00005, "0.00005000"}, {0.0005, "0.000500"}, {0.005, "0.0050"}, {0.0, "0.00"}, {12.3456, "12.35"}}) {
    EXPECT_EQ(IndicatorLegendRowController::formatValue(v, *rsi, "BTCUSDT", 100.0).substr(0, out.size()), out);
  }
  auto sma = IndicatorsHandler::createRawIndicator(legendSettingsOf(2, IndicatorName::simpleMovingAverage));
  // Both prices have four decimals, yet 1.08431 is cut to four while 0.65123, below 1, keeps five.
  EXPECT_EQ(IndicatorLegendRowController::formatValue(1.08431, *sma, "EURUSD", 1.0843), "1.0843");
  EXPECT_EQ(IndicatorLegendRowController::formatValue(0.65123, *sma, "AUDUSD", 0.6512), "0.65123");
}

}  // namespace
}  // namespace zedevid
