// The Hull Suite: MHULL against TTR's HMA, SHULL two candles back, the trend colours, the effective
// length of each variation, older saved titles and values, the band, and the clamped styling.

#include <gtest/gtest.h>

#include "../kind_test_support.h"
#include "domain/indicators/trend/hull_suite_indicator.h"

namespace zedevid::testing {
namespace {

std::unique_ptr<Indicator> hullSuiteIndicatorComputedOn(const CandlesFeed& feed, const std::vector<InputIndicator>& inputs = {}) {
  auto indicator = engineBuild(IndicatorName::hullSuite, inputs);
  indicator->initCurvesData(feed);
  return indicator;
}

// Returns a copy and dereferences the lookup unchecked, so call it only with a title and an index
// that have a plot.
PlotLine lineAt(const Indicator& indicator, std::int64_t index, std::string_view title) {
  return *indicator.getPlotByName<PlotLine>(title, index);
}

TEST(HullSuiteIndicator, MhullIsTtrsHullAverageAndShullTrailsItByTwoCandles) {
  auto feed = feedOf(dailyComposite());
  auto hull = hullSuiteIndicatorComputedOn(*feed);
  const Series mhull = curveValues(*hull, "MHULL");
  const Series shull = curveValues(*hull, "SHULL");
  const Series hma = loadTtrColumn("trend/hma_55") ;
  // TTR's HMA of 55: WMA(7) of 2 WMA(27) - WMA(55), first value at bar 54 + 6.
  EXPECT_EQ(firstValue(hma), 60u);
  EXPECT_TRUE(agreesFrom(hma, mhull, 60, 1e-9));
  // During the warm-up the line is the close itself.
  for (std::size_t i = 0; i < 60; ++i) EXPECT_EQ(*mhull[i], dailyComposite()[i].close()) << i;
  // The first two candles have nothing two bars back, so SHULL takes MHULL's own value there.
  EXPECT_EQ(shull[0], mhull[0]);
  EXPECT_EQ(shull[1], mhull[1]);
  // Samples every 131st candle, starting with the first that has a value two bars earlier.
  for (std::size_t i = 2; i < mhull.size(); i += 131) EXPECT_EQ(shull[i], mhull[i - 2]) << i;
}

TEST(HullSuiteIndicator, ColoursFollowTheOrderOfTheTwoLines) {
  auto feed = feedOf(dailyComposite());
  auto hull = hullSuiteIndicatorComputedOn(*feed);
  const auto n = static_cast<std::int64_t>(dailyComposite().size());
  std::size_t ups = 0;
  for (std::int64_t index = 0; index < n; ++index) {
    const PlotLine m = lineAt(*hull, index, "MHULL");
    const PlotLine s = lineAt(*hull, index, "SHULL");
    // Equal lines (the first two candles) count as down.
    const SharedColor expected = *m.value > *s.value ? SharedColor(0x7F00FF00) : SharedColor(0x7FFF0000);
    ASSERT_EQ(m.color, expected) << index;
    ASSERT_EQ(s.color, expected) << index;
    ups += *m.value > *s.value;
  }
  // At least one candle must be up, or the colour check would have exercised the down colour
  // alone.
  EXPECT_GT(ups, 0u);
  EXPECT_EQ(lineAt(*hull, n - 1, "MHULL").color, SharedColor(0x7FFF0000));
  // Without trend colours both take the neutral colour.
  auto neutral = hullSuiteIndicatorComputedOn(*feed, {saved("Color Hull according to trend?", false)});
  EXPECT_EQ(lineAt(*neutral, 0, "MHULL").color, SharedColor(0x7FFF9800));
}

TEST(HullSuiteIndicator, EffectiveLengthOfEachVariation) {
  struct Row {
    SmoothType variation;
    int length;
    double multiplier;
    int expected;
  };
  // The product of length and multiplier is cut to a whole number, never rounded up, and is at
  // least 1. 55 x 2.5 = 137.5 gives 137; thma halves its length, so 55 gives 27; 55 x 0.01 and 1 x
  // 0.5 both fall below one and give 1.
  for (const Row& r : {Row{SmoothType::hma, 55, 1.0, 55}, Row{SmoothType::thma, 55, 1.0, 27},
                       Row{SmoothType::ehma, 55, 2.5, 137}, Row{SmoothType::thma, 55, 0.01, 1},
                       Row{SmoothType::hma, 1, 0.5, 1}}) {
    HullSuiteSettings s;
    s.hullVariation = r.variation;
    s.length = r.length;
    s.lengthMultiplier = r.multiplier;
    EXPECT_EQ(HullSuiteIndicator::effectiveLength(s), r.expected) << r.length << " x " << r.multiplier;
  }
}

TEST(HullSuiteIndicator, OlderSavedTitlesAndValuesLoad) {
  auto feed = feedOf(dailyComposite());
  // All three inputs use an older form: a short title for the length, the variation as text
  // instead of the enum, and transpSwitch, which must land in the transparency setting.
  auto older = hullSuiteIndicatorComputedOn(*feed, {saved("length", std::int64_t{20}), saved("Hull Variation", std::string("Thma")),
                                  saved("transpSwitch", std::int64_t{70})});
  const auto& kind = dynamic_cast<const HullSuiteIndicator&>(*older);
  EXPECT_EQ(kind.settings().length, 20);
  EXPECT_EQ(kind.settings().hullVariation, SmoothType::thma);
  EXPECT_EQ(kind.settings().transparency, 70);
  auto current = hullSuiteIndicatorComputedOn(*feed, {saved("Length(180-200 for floating S/R , 55 for swing entry)", std::int64_t{20}),
                                    saved("Hull Variation", SmoothType::thma)});
  // Equal curves show that the older values reach the calculation and not just the settings.
  EXPECT_EQ(curveValues(*older, "MHULL"), curveValues(*current, "MHULL"));
  // The line and band style inputs of the style layer are not offered, even when saved.
  auto styled = engineBuild(IndicatorName::hullSuite, {saved("mHULLColor", SharedColor(0xFF0000FF))});
  // mHULLColor was saved above and must still be dropped. The stroke width and band filler titles
  // were not saved, so for them the loop checks that the defaults do not bring them in.
  for (const InputIndicator& in : styled->inputs()) {
    EXPECT_NE(in.title(), "mHULLColor");
    EXPECT_NE(in.title(), "sHULLStrokeWidth");
    EXPECT_FALSE(startsWith(in.title(), "bandFiller")) << in.title();
  }
}

TEST(HullSuiteIndicator, TheBandAndItsClampedStyling) {
  // 100 candles are enough: the default average has its first value at bar 60, and the checks
  // below read the newest candle.
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 100));
  struct Row {
    std::vector<InputIndicator> inputs;
    bool band;
    std::uint8_t alpha;
    double width;
  };
  // Transparency runs against alpha: 150 is held at the clear end and gives alpha 0, -20 at the
  // opaque end and gives 255, and the default 153 is 60 percent of 255. Thickness is held between
  // 1 and 10, so 0 becomes 1 and 40 becomes 10, while a stored 3.0 passes as 3.
  const std::vector<Row> rows{
      {{}, true, 153, 1.0},
      {{saved("Show as a Band?", false)}, false, 153, 1.0},
      {{saved("Band Transparency", std::int64_t{150})}, true, 0, 1.0},
      {{saved("Band Transparency", std::int64_t{-20})}, true, 255, 1.0},
      {{saved("Line Thickness", std::int64_t{0})}, true, 153, 1.0},
      {{saved("Line Thickness", std::int64_t{40})}, true, 153, 10.0},
      {{saved("Line Thickness", 3.0)}, true, 153, 3.0},
  };
  for (const Row& r : rows) {
    auto hull = hullSuiteIndicatorComputedOn(*feed, r.inputs);
    const std::vector<Fill> fills = hull->fills();
    // The fill is present even with the band switched off; only its visibility flag changes, so
    // the count is one in every row.
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].title.view(), "Band Filler");
    EXPECT_EQ(fills[0].isVisible, r.band);
    EXPECT_EQ(fills[0].topColor->alpha(), r.alpha);
    EXPECT_EQ(fills[0].bottomColor->alpha(), r.alpha);
    // SHULL is the band's second edge and is hidden along with it, while MHULL stays visible in
    // every row.
    EXPECT_EQ(lineAt(*hull, 0, "SHULL").isVisible, r.band);
    EXPECT_TRUE(lineAt(*hull, 0, "MHULL").isVisible);
    EXPECT_EQ(lineAt(*hull, 0, "MHULL").strokeWidth, r.width);
  }
}

}  // namespace
}  // namespace zedevid::testing
