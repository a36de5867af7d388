// Volume spread analysis: the signs of strength and weakness over a table of small hand-made candle
// sequences, the pin bar rule, the warm-up and the first candles without signs. The shared checks
// run from the factory's list (indicator_factory_test.cpp).

#include <gtest/gtest.h>

#include "../kind_test_support.h"
#include "domain/indicators/volume/volume_spread_analysis.h"

namespace zedevid::testing {
namespace {

struct VolumeSpreadAnalysisBar {
  double open, high, low, close, volume;
};

// Five quiet candles around `price` (range 1, volume 100), then the given ones, oldest first.
std::vector<Candle> sequence(double price, const std::vector<VolumeSpreadAnalysisBar>& bars) {
  std::vector<Candle> out;
  for (int i = 0; i < 5; ++i) out.push_back(minuteCandle(i, price, price + 0.5, price - 0.5, price, 100));
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const VolumeSpreadAnalysisBar& b = bars[i];
    out.push_back(minuteCandle(static_cast<int>(5 + i), b.open, b.high, b.low, b.close, b.volume));
  }
  return out;
}

// Averages of 3: the volume average of c2, c1 and c0, and an ATR that is 1 before c0.
const std::vector<InputIndicator>& shortLengths() {
  static const std::vector<InputIndicator> inputs{saved("lengthVolumeMA", std::int64_t{3}),
                                                  saved("lengthSpreadMA", std::int64_t{3})};
  return inputs;
}

TEST(VolumeSpreadAnalysis, SignsOfHandMadeSequences) {
  using S = SignOfStrength;
  using W = SignOfWeakness;
  struct Case {
    const char* name;
    double price;
    std::vector<VolumeSpreadAnalysisBar> bars;  // c2, c1, c0
    std::optional<S> strength;
    std::optional<W> weakness;
  };
  const VolumeSpreadAnalysisBar quiet10{10, 10.5, 9.5, 10, 100};
  const VolumeSpreadAnalysisBar quiet20{20, 20.5, 19.5, 20, 100};
  const std::vector<Case> cases{
      // A bearish candle before a small body with a long lower wick, a wide range and ultra-high volume.
      {"down thrust", 10, {quiet10, {10.4, 10.5, 9.5, 9.6, 100}, {9.6, 9.75, 0, 9.7, 1000}}, S::downThrust,
       std::nullopt},
      {"up thrust", 10, {quiet10, {9.6, 10.5, 9.5, 10.4, 100}, {10.4, 20, 10.25, 10.3, 1000}}, std::nullopt,
       W::upThrust},
      // Small body high in its range on volume below both before.
      {"no supply", 10, {quiet10, quiet10, {10, 10.1, 9.5, 10.05, 50}}, S::noSupplyBar, std::nullopt},
      // Small bullish body low in its range on low volume: weak demand, and a pseudo inverse thrust.
      {"no demand", 10, {quiet10, quiet10, {10, 10.6, 9.95, 10.05, 50}}, S::pseudoInverseDownThrust,
       W::noDemandBar},
      // A wide bearish body closing off its low on above-average volume.
      {"selling climax", 20, {quiet20, quiet20, {20, 20, 7, 10, 300}}, S::sellingClimax, std::nullopt},
      {"buying climax", 20, {quiet20, quiet20, {20, 33, 20, 30, 300}}, std::nullopt, W::buyingClimax},
      // No supply and a pseudo inverse down thrust both hold: the first in the list is the sign.
      {"two signs", 10, {quiet10, quiet10, {10, 10.6, 9.8, 10.05, 50}}, S::noSupplyBar, W::noDemandBar},
      {"quiet", 10, {quiet10, quiet10, quiet10}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    auto feed = feedOf(sequence(c.price, c.bars));
    auto k = engineBuild(IndicatorName::volumeSpreadAnalysis, shortLengths());
    k->initCurvesData(*feed);
    const auto& vsa = static_cast<const VolumeSpreadAnalysis&>(*k);
    ASSERT_TRUE(vsa.hasPlot("sign", 0)) << c.name;
    EXPECT_FALSE(vsa.getValue(0, "sign")) << c.name;
    EXPECT_EQ(vsa.signOfStrengthAt(0), c.strength) << c.name;
    EXPECT_EQ(vsa.signOfWeaknessAt(0), c.weakness) << c.name;
  }
}

TEST(VolumeSpreadAnalysis, PinBarsAndSpreadClasses) {
  struct Case {
    const char* name;
    VolumeSpreadAnalysisBar c1, c0;
    std::optional<PinBar> pin;
  };
  for (const Case& c : {Case{"bullish", {10.4, 10.5, 9.5, 9.6, 1}, {9.6, 9.75, 9, 9.7, 1}, PinBar::bullish},
                        Case{"bearish", {9.6, 10.5, 9.5, 10.4, 1}, {10.4, 11, 10.25, 10.3, 1}, PinBar::bearish},
                        Case{"body not smaller", {10.4, 10.5, 9.5, 9.6, 1}, {9.6, 11, 8, 10.4, 1}, std::nullopt},
                        Case{"wick too short", {10.4, 10.5, 9.5, 9.6, 1}, {9.6, 9.75, 9.55, 9.7, 1}, std::nullopt}}) {
    auto feed = feedOf(std::vector<Candle>{minuteCandle(0, c.c1.open, c.c1.high, c.c1.low, c.c1.close, 1),
                                           minuteCandle(1, c.c0.open, c.c0.high, c.c0.low, c.c0.close, 1)});
    EXPECT_EQ(VolumeSpreadAnalysis::pinBar(*feed, 0), c.pin) << c.name;
    EXPECT_EQ(VolumeSpreadAnalysis::pinBar(*feed, 1), std::nullopt) << "the oldest candle has none";
  }
  // Range 9 and body 1 against an ATR of 5: high above 1.8 x, normal above 0.8 x, else low.
  auto feed = feedOf(std::vector<Candle>{minuteCandle(0, 10, 19.5, 10.5, 11, 1)});
  const SpreadMap m = VolumeSpreadAnalysis::spread(*feed, 0, 5, 1.8, 0.8);
  EXPECT_EQ(m.highLow, Spread::normal);  // 9 is exactly 1.8 x 5
  EXPECT_EQ(m.openClose, Spread::low);
  EXPECT_TRUE(m.spreadHighLowIsAboveAverage);
  EXPECT_FALSE(m.spreadOpenCloseIsAboveAverage);
  EXPECT_EQ(VolumeSpreadAnalysis::spread(*feed, 0, 4, 1.8, 0.8).highLow, Spread::high);
}

TEST(VolumeSpreadAnalysis, NoPlotBeforeBothAveragesAndNoSignOnTheFirstTwoCandles) {
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 40));
  auto k = engineBuild(IndicatorName::volumeSpreadAnalysis);
  k->initCurvesData(*feed);
  // Oldest first: the volume average of 20 and the ATR of 20 both have a value from candle 20.
  for (std::int64_t index = 39; index >= 21; --index) EXPECT_FALSE(k->hasPlot("sign", index)) << index;
  EXPECT_TRUE(k->hasPlot("sign", 20));

  auto two = feedOf(sequence(10, {}));
  auto first = engineBuild(IndicatorName::volumeSpreadAnalysis,
                           {saved("lengthVolumeMA", std::int64_t{1}), saved("lengthSpreadMA", std::int64_t{1})});
  first->initCurvesData(*two);
  const auto& vsa = static_cast<const VolumeSpreadAnalysis&>(*first);
  EXPECT_TRUE(vsa.hasPlot("sign", 4));
  EXPECT_FALSE(vsa.signOfStrengthAt(4));
  EXPECT_FALSE(vsa.signOfWeaknessAt(3));
  EXPECT_FALSE(vsa.signOfStrengthAt(100)) << "outside the history";
}

}  // namespace
}  // namespace zedevid::testing
