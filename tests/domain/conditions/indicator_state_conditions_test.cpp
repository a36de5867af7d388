// RSI, Chandelier Exit and SuperTrend state conditions against the indicators' own answers and on
// hand-made readings.

#include "domain/conditions/indicator_state_conditions.h"

#include <gtest/gtest.h>

#include "domain/conditions/atomic_condition_factory.h"
#include "domain/indicators/oscillators/relative_strength_index.h"
#include "fake_condition_engine.h"

namespace zedevid::testing {
namespace {

class IndicatorStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.setCandles(syntheticCandles(160, 11));
    std::vector<IndicatorSettings> rows = loadFixtureStrategy().indicatorSettings();  // RSI 14 is id 3
    rows.push_back(IndicatorSettings::createDefault(
        9, IndicatorName::chandelierExit, IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::chandelierExit)));
    engine.setIndicators(rows);
    rsi = dynamic_cast<const RelativeStrengthIndex*>(engine.getIndicatorById(3));
    ASSERT_NE(rsi, nullptr);
  }
  bool met(const char* name, std::int64_t index, ConditionParams params) {
    std::vector<ConditionLoadWarning> warnings;
    const auto c = AtomicConditionFactory::getAtomicCondition(atomicRow(name, params), engine, &warnings);
    EXPECT_TRUE(warnings.empty()) << name;
    engine.memo().clear();
    return c->checkAt(index);
  }
  FakeConditionEngine engine;
  const RelativeStrengthIndex* rsi = nullptr;
};

// Overbought: some candle from a + count to a read at or above the level and overlaps candle a;
// written out here from the RSI values and the candles.
TEST_F(IndicatorStateTest, ReachedPreviousOverboughtAndOversoldFollowTheirDefinition) {
  const CandlesFeed& f = engine.feed();
  int metCount = 0;
  for (std::int64_t a = 0; a < 140; ++a) {
    for (const auto& [level, count] : {std::pair{60.0, 3}, std::pair{55.0, 0}}) {
      bool expected = false;
      for (std::int64_t k = a; k <= a + count; ++k) {
        const auto v = rsi->getRSIValue(k);
        expected = expected || (v && *v >= level && f[a].high() > f[k].low() && f[a].low() < f[k].high());
      }
      const bool got = met("ReachedRsiPreviousOverbought", a,
                           {{"indicatorId", "3"}, {"value", std::to_string(level)}, {"countLookingStartIndex", std::to_string(count)}});
      EXPECT_EQ(got, expected) << a;
      metCount += got ? 1 : 0;
    }
  }
  EXPECT_GT(metCount, 0);
  EXPECT_FALSE(met("ReachedRsiPreviousOversold", 0, {{"indicatorId", "3"}, {"value", "26"}}));  // no count
}

TEST_F(IndicatorStateTest, TippingPointComparesTheWaveExtremeAndOnlyTwoOperators) {
  int checked = 0;
  for (std::int64_t a = 0; a < 120; ++a) {
    const auto wave = rsi->waveIndexesStartAndEnd(true, a, 1);
    const auto extreme = wave ? rsi->waveIndexAndMaxMinValue(wave->value, wave->key, true) : std::nullopt;
    const ConditionParams gt{{"indicatorId", "3"}, {"operator", "greaterThan"}, {"threshold", "60"},
                             {"aboveSma", "true"}, {"waveNumber", "1"}};
    EXPECT_EQ(met("RsiTippingPointCompare", a, gt), extreme && extreme->value > 60) << a;
    ConditionParams ge = gt;
    ge.set("operator", "greaterThanOrEqual");
    EXPECT_FALSE(met("RsiTippingPointCompare", a, ge));
    checked += extreme ? 1 : 0;
  }
  EXPECT_GT(checked, 0);
  // A wave that does not exist is not met, whatever the threshold.
  EXPECT_FALSE(met("RsiTippingPointCompare", 0,
                   {{"indicatorId", "3"}, {"operator", "lessThan"}, {"threshold", "1000"}, {"waveNumber", "100000"}}));
}

TEST_F(IndicatorStateTest, ChandelierTrendAgeAndMissingIndicators) {
  bool anyLong = false;
  for (std::int64_t a = 0; a < 100; ++a) {
    const bool zero = met("ChandelierExitDurationIsGreaterThanXMinutes", a, {{"indicatorId", "9"}, {"value", "0"}});
    const bool day = met("ChandelierExitDurationIsGreaterThanXMinutes", a, {{"indicatorId", "9"}, {"value", "1440"}});
    EXPECT_TRUE(zero || !day) << a;  // longer than a day implies longer than nothing
    anyLong = anyLong || zero;
  }
  EXPECT_TRUE(anyLong);
  EXPECT_FALSE(met("CeCloseIsAbovePriceLevelOfLastSwitch", 0, {{"indicatorId", "3"}}));  // an RSI, not a CE
  EXPECT_FALSE(met("WickCrossedAndBodyIsAboveUpperTrend", 0, {{"indicatorId", "77"}}));
  EXPECT_FALSE(met("RsiIsBullishDivergence", 0, {}));
}

}  // namespace
}  // namespace zedevid::testing
