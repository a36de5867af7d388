/*
 * Runs the indicator harness on a small moving average whose faults can be switched on, to show
 * that each check passes a correct kind and fails a broken one. `smaFactory` turns a fault into
 * the factory from which the harness builds its indicators, and the tests read the failure text as
 * well as the verdict. The tick generator and the history comparison are also tested by
 * themselves.
 */
#include "support/indicator_harness.h"

#include <gtest/gtest.h>

#include "support/candle_fixtures.h"
#include "test_kinds.h"

namespace zedevid {
namespace {

using testing::IndicatorHarness;
using testing::TestFault;
using testing::TestSmaIndicator;

const std::vector<Candle>& dailyComposite() {
  static const std::vector<Candle> candles = testing::loadDailyComposite();
  return candles;
}

// The fault and the length are captured by value, so the factory can be called after this function
// has returned.
testing::IndicatorFactory smaFactory(TestFault fault, std::int64_t length = 20) {
  return [fault, length] { return std::unique_ptr<Indicator>(TestSmaIndicator::make(length, fault)); };
}

// Live tests compare with closed bars, so the last tick must equal the bar, and no earlier tick
// may show a price or volume beyond it.
TEST(IndicatorHarness, TicksEndExactlyOnTheBarAndStayInsideIt) {
  const Candle& bar = dailyComposite().at(4000);
  const auto ticks = testing::synthesiseTicks(bar, 12, 7);
  ASSERT_EQ(ticks.size(), 12u);
  EXPECT_EQ(ticks.back(), bar);
  for (const Candle& t : ticks) {
    EXPECT_EQ(t.openTime(), bar.openTime());
    EXPECT_EQ(t.open(), bar.open());
    EXPECT_LE(t.high(), bar.high());
    EXPECT_GE(t.low(), bar.low());
    EXPECT_LE(t.low(), t.close());
    EXPECT_LE(t.close(), t.high());
    EXPECT_LE(t.volume(), bar.volume());
  }
  // Without this, a generator that repeats the finished bar twelve times would pass too.
  EXPECT_NE(ticks.front().close(), bar.close());
}

TEST(IndicatorHarness, ACorrectKindPassesEveryProperty) {
  const IndicatorHarness harness(smaFactory(TestFault::none), dailyComposite());
  EXPECT_TRUE(harness.checkCausality());
  EXPECT_TRUE(harness.checkLiveReplacement());
  EXPECT_TRUE(harness.checkRecompute());
}

// Each fault is caught by the property written for it, with the candle and title that differ.
TEST(IndicatorHarness, EachPropertyCatchesItsFault) {
  // A short series keeps the failing runs quick; the faults show within it.
  const std::vector<Candle> candles(dailyComposite().begin(), dailyComposite().begin() + 400);

  const IndicatorHarness peeking(smaFactory(TestFault::peeksAtNewerCandle), candles);
  const auto causality = peeking.checkCausality();
  EXPECT_FALSE(causality);
  EXPECT_NE(std::string(causality.message()).find("title \"SMA\""), std::string::npos) << causality.message();
  EXPECT_NE(std::string(causality.message()).find("feed cut at candle 33: candle 33, title"), std::string::npos) << causality.message();

  // This fault shows up on ticks alone, so the causality check has to pass first.
  const IndicatorHarness replacing(smaFactory(TestFault::treatsReplaceAsNew), candles);
  EXPECT_TRUE(replacing.checkCausality()) << "a history pass never replaces";
  const auto live = replacing.checkLiveReplacement();
  EXPECT_FALSE(live);
  EXPECT_NE(std::string(live.message()).find("title \"SMA\""), std::string::npos) << live.message();

  const IndicatorHarness forgetful(smaFactory(TestFault::keepsStateOnReset), candles);
  EXPECT_TRUE(forgetful.checkCausality());
  const auto recompute = forgetful.checkRecompute();
  EXPECT_FALSE(recompute);
  EXPECT_NE(std::string(recompute.message()).find("recompute after live bars"), std::string::npos)
      << recompute.message();

  // The live check passes, as sharing does no harm until a second instance calculates.
  const IndicatorHarness sharing(smaFactory(TestFault::sharesStateWithClone), candles);
  EXPECT_TRUE(sharing.checkLiveReplacement());
  const auto clone = sharing.checkRecompute();
  EXPECT_FALSE(clone);
  EXPECT_NE(std::string(clone.message()).find("after its clone"), std::string::npos) << clone.message();
}

// The first candle holds NaN on both sides, which `==` would call different.
TEST(IndicatorHarness, ComparisonsTreatNanAsEqualAndNameTheFirstDifference) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const testing::HistorySnapshot a{{{"X", "PlotLine", nan, true, 1u}}, {{"X", "PlotLine", 1.0, true, 1u}}};
  testing::HistorySnapshot b = a;
  EXPECT_TRUE(testing::sameHistories(a, b, 0));
  // The difference sits at position 1 and numbering starts at 10, hence candle 11 in the message.
  // Listing the title as an exception then makes the same pair equal.
  b[1][0].value = std::nullopt;
  const auto result = testing::sameHistories(a, b, 10);
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("candle 11, title \"X\""), std::string::npos) << result.message();
  EXPECT_TRUE(testing::sameHistories(a, b, 10, {"X"}));
}

}  // namespace
}  // namespace zedevid
