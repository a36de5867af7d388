// Lines drawn wider than the default keep their width when the kind adds a width input for them.

#include <gtest/gtest.h>

#include "kind_test_support.h"

namespace zedevid::testing {
namespace {

TEST(DrawnWidths, DefaultInputsKeepTheWidthEachKindDrawsWith) {
  struct Row {
    IndicatorName kind;
    const char* curve;
    double width;
  };
  const Row rows[] = {
      {IndicatorName::rex, "REX", 2.0},
      {IndicatorName::rex, "Signal", 1.0},
      {IndicatorName::superTrend, "Up Trend", 2.0},
      {IndicatorName::superTrend, "Down Trend", 2.0},
      {IndicatorName::chandelierExit, "Long Stop", 2.0},
      {IndicatorName::chandelierExit, "Short Stop", 2.0},
  };
  static std::unique_ptr<CandlesFeed> feed = feedOf(dailyComposite());
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(enumName(r.kind)) + " " + r.curve);
    auto indicator = engineBuild(r.kind);
    indicator->initCurvesData(*feed);
    bool drawn = false;
    for (std::int64_t index = 0; index < static_cast<std::int64_t>(feed->length()); ++index) {
      const auto line = indicator->getPlotByName<PlotLine>(r.curve, index);
      if (!line) continue;
      drawn = true;
      ASSERT_EQ(line->strokeWidth, r.width) << index;
    }
    EXPECT_TRUE(drawn);
  }
}

}  // namespace
}  // namespace zedevid::testing
