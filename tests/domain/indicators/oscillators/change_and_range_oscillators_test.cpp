// TSI, Chande momentum, Fisher transform, Aroon, Vortex and Choppiness: values against TTR (CMO,
// Aroon) and against the published formulas computed by the generator script (TSI, Vortex,
// Choppiness, Fisher), warm-up, the edge cases of each formula, no look-ahead in the Fisher
// transform, and lengths that would divide by zero.

#include <gtest/gtest.h>

#include "domain/indicators/oscillators/change_oscillator_indicators.h"
#include "domain/indicators/oscillators/true_range_oscillator_indicators.h"
#include "oscillator_test_support.h"

namespace zedevid::testing {
namespace {

using namespace oscillators;

struct Reference {
  IndicatorName kind;
  const char* fixture;
  const char* column;
  const char* curve;
  std::size_t firstBar;  // of the kind and (unless noted below) of the reference
  double absolute;       // for values that cancel to almost nothing
};

TEST(ChangeAndRangeOscillators, AgreeWithTheirReferencesFromTheFirstValue) {
  for (const Reference& r : {
           Reference{IndicatorName::chandeMo, "cmo_9", "cmo", "Chande MO", 9, 1e-9},
           Reference{IndicatorName::aroon, "aroon_14", "up", "Aroon Up", 14, 0.0},
           Reference{IndicatorName::aroon, "aroon_14", "down", "Aroon Down", 14, 0.0},
           Reference{IndicatorName::tsi, "tsi_25_13_13", "tsi", "TSI", 37, 1e-9},
           Reference{IndicatorName::tsi, "tsi_25_13_13", "signal", "Signal", 49, 1e-9},
           Reference{IndicatorName::vortexIndicator, "vortex_14", "vip", "VI+", 13, 0.0},
           Reference{IndicatorName::vortexIndicator, "vortex_14", "vim", "VI-", 13, 0.0},
           Reference{IndicatorName::choppinessIndex, "chop_14", "chop", "CHOP", 13, 1e-9},
           Reference{IndicatorName::fisherTransform, "fisher_10", "fisher", "FisherTransform", 9, 1e-9},
           Reference{IndicatorName::fisherTransform, "fisher_10", "trigger", "Signal", 10, 1e-9},
       }) {
    const Series expected = loadTtrColumns(std::string("oscillators/") + r.fixture)[r.column];
    const Series actual = curveValues(*computed(r.kind), r.curve);
    const auto what = ::testing::Message() << r.fixture << " " << r.column;
    EXPECT_EQ(firstValue(actual), r.firstBar) << what;
    EXPECT_TRUE(allAbsent(actual, 0, r.firstBar)) << what;
    // TTR's Aroon starts one bar early, from a window one bar short.
    if (r.kind != IndicatorName::aroon) {
      EXPECT_EQ(firstValue(expected), r.firstBar) << what;
    }
    EXPECT_TRUE(agreesFrom(expected, actual, r.firstBar, 1e-9, r.absolute)) << what;
  }
}

TEST(ChangeAndRangeOscillators, EdgeCasesOfTheFormulas) {
  auto steady = [](double step, std::size_t count) {
    std::vector<Candle> out;
    for (std::size_t i = 0; i < count; ++i) {
      const double p = 100.0 + step * static_cast<double>(i);
      out.push_back(hlcCandle(static_cast<int>(i), p, p, p));
    }
    return out;
  };
  struct Row {
    const char* what;
    std::vector<Candle> candles;
    IndicatorName kind;
    const char* curve;
    std::optional<double> expected;
  };
  for (const Row& r : {
           Row{"CMO rising", steady(0.5, 20), IndicatorName::chandeMo, "Chande MO", 100.0},
           Row{"CMO falling", steady(-0.5, 20), IndicatorName::chandeMo, "Chande MO", -100.0},
           Row{"CMO unchanged", steady(0.0, 20), IndicatorName::chandeMo, "Chande MO", 0.0},
           // A flat market divides TSI's smoothed change by 0: no value, no signal.
           Row{"TSI unchanged", steady(0.0, 80), IndicatorName::tsi, "TSI", std::nullopt},
           Row{"TSI signal unchanged", steady(0.0, 80), IndicatorName::tsi, "Signal", std::nullopt},
           Row{"TSI rising", steady(1.0, 80), IndicatorName::tsi, "TSI", 100.0},
           // Zero-range candles with unchanged closes: no true range at all.
           Row{"vortex flat", steady(0.0, 20), IndicatorName::vortexIndicator, "VI+", 1.0},
           Row{"choppiness flat", steady(0.0, 20), IndicatorName::choppinessIndex, "CHOP", 0.0},
           // A steady rise keeps the newest high the highest and the oldest low the lowest.
           Row{"aroon up rising", steady(1.0, 20), IndicatorName::aroon, "Aroon Up", 100.0},
           Row{"aroon down rising", steady(1.0, 20), IndicatorName::aroon, "Aroon Down", 0.0},
       }) {
    auto indicator = computedOn(r.candles, r.kind);
    EXPECT_EQ(indicator->getValue(0, r.curve), r.expected) << r.what;
  }
  // Of equal highs the newest counts.
  std::vector<Candle> tie = steady(0.0, 14);
  tie.push_back(hlcCandle(14, 120, 90, 100));
  tie.push_back(hlcCandle(15, 120, 95, 100));
  auto aroon = computedOn(tie, IndicatorName::aroon);
  EXPECT_EQ(aroon->getValue(0, "Aroon Up"), 100.0);
  EXPECT_EQ(aroon->getValue(0, "Aroon Down"), 100.0 * 13 / 14);
  EXPECT_EQ(aroon->valueSuffix(), "%");
}

TEST(FisherTransform, ReadsTheCandleItComputesAndItsFirstTriggerIsAbsent) {
  // Each value depends on its own candle and older ones only: changing the newest candle changes
  // no older value, and the value of a candle is the same in a feed cut right after it.
  const std::vector<Candle>& all = dailyComposite();
  const std::vector<Candle> cut(all.begin(), all.begin() + 200);
  std::vector<Candle> changed = cut;
  changed.back() = hlcCandle(0, 1e6, 1e6 - 1, 1e6);
  const Series a = curveValues(*computedOn(cut, IndicatorName::fisherTransform), "FisherTransform");
  const Series b = curveValues(*computedOn(changed, IndicatorName::fisherTransform), "FisherTransform");
  for (std::size_t i = 0; i + 1 < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "bar " << i;
  EXPECT_NE(a.back(), b.back());

  auto fisher = computedOn(std::vector<Candle>(all.begin(), all.begin() + 12), IndicatorName::fisherTransform);
  const Series signal = curveValues(*fisher, "Signal");
  const Series transform = curveValues(*fisher, "FisherTransform");
  EXPECT_TRUE(transform[9]);
  EXPECT_FALSE(signal[9]) << "no earlier transform: the trigger is absent, not 0";
  EXPECT_EQ(signal[10], transform[9]);
  // Until warm the line and the bar colour are grey; without "Color Bars" the bar colour is none.
  EXPECT_EQ(fisher->getPlotByName<PlotLine>("Bar Color", 11)->color, SharedColor(0xFF787B86));
  auto plain = computedOn(std::vector<Candle>(all.begin(), all.begin() + 12), IndicatorName::fisherTransform,
                          {saved("Color Bars", false)});
  EXPECT_EQ(plain->getPlotByName<PlotLine>("Bar Color", 0)->color, SharedColor());

  // A copy computes on a clone: building it leaves the source's calculator as it was.
  const auto& source = static_cast<FisherTransformIndicator&>(*fisher);
  ASSERT_TRUE(source.calculator().fisher());
  auto copy = fisher->copyWith();
  EXPECT_TRUE(source.calculator().fisher());
  EXPECT_NE(&static_cast<FisherTransformIndicator&>(*copy).calculator(), &source.calculator());
}

TEST(FisherTransform, AFlatWindowUsesARangeOfOneAndTheClampHoldsTheTransformFinite) {
  RollingFisherTransform flat(3);
  for (int i = 0; i < 3; ++i) flat.add(ValueInput{true, 5.0});
  EXPECT_DOUBLE_EQ(flat.normalized(), -0.5 * 0.66);
  RollingFisherTransform rising(3);
  for (int i = 0; i < 200; ++i) rising.add(ValueInput{true, static_cast<double>(i)});
  EXPECT_EQ(rising.normalized(), 0.999);
  ASSERT_TRUE(rising.fisher());
  EXPECT_TRUE(std::isfinite(*rising.fisher()));
}

TEST(Choppiness, ALengthBelowTwoNeverDividesByZero) {
  for (const std::int64_t stored : {std::int64_t{1}, std::int64_t{0}, std::int64_t{-5}}) {
    auto chop = ChoppinessIndicator::make(1, {saved("length", stored)});
    EXPECT_EQ(chop->calculator().length(), 2) << stored;
    EXPECT_EQ(chop->settings().length, 2) << stored;
    auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 30));
    auto copy = chop->copyWith();
    copy->initCurvesData(*feed);
    const auto value = copy->getValue(0, "CHOP");
    ASSERT_TRUE(value) << stored;
    EXPECT_TRUE(std::isfinite(*value)) << stored;
  }
  auto chop = computed(IndicatorName::choppinessIndex);
  change(*chop, "length", std::int64_t{1});
  EXPECT_EQ(static_cast<ChoppinessIndicator&>(*chop).calculator().length(), 2);
}

TEST(ChangeAndRangeOscillators, TheOldestCandleNeverHasAValueAndLevelsAreFixed) {
  const std::vector<Candle> two(dailyComposite().begin(), dailyComposite().begin() + 2);
  auto vortex = computedOn(two, IndicatorName::vortexIndicator, {saved("length", std::int64_t{1})});
  const Series vip = curveValues(*vortex, "VI+");
  EXPECT_FALSE(vip[0]) << "even with a window of 1";
  EXPECT_TRUE(vip[1]);
  EXPECT_EQ(vortex->hlines().at(0).value, 1.0);

  auto chop = ChoppinessIndicator::make(1);
  ASSERT_EQ(chop->hlines().size(), 3u);
  EXPECT_EQ(chop->hlines()[0].value, 61.8);
  EXPECT_EQ(chop->hlines()[1].linestyle, HLineStyle::solid);
  EXPECT_EQ(chop->fills().at(0).color, SharedColor(0x1A2196F3));
  auto tsi = TSIIndicator::make(1, {saved("tsiColor", SharedColor(0xFF000001))});
  EXPECT_EQ(tsi->getDefaultCurveColor("TSI"), SharedColor(0xFF2962FF)) << "the fixed default, not the input";
  EXPECT_EQ(tsi->hlines().at(2).value, -40.0);
  EXPECT_EQ(tsi->fills().at(1).title, SharedText("Ribbon"));
  EXPECT_EQ(AroonIndicator::make(1)->hlines().at(1).value, 30.0);
  EXPECT_EQ(FisherTransformIndicator::make(1)->hlines().at(0).value, 1.5);
  EXPECT_THROW(VortexIndicator::make(1, {saved("length", std::string("x"))}), TypeError);
}

}  // namespace
}  // namespace zedevid::testing
