// RSI, QQE Mod, squeeze index, ZLSMA, Chandelier Exit and SuperTrend state conditions against the
// indicators' plotted values and on hand-made readings.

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

// The first bar of a colour: "QQE Up" ("QQE Down") drawn at the candle and not at the one before.
// Both spellings of the names agree on every candle.
TEST(QqeModConditions, FirstBlueAndRedBarsFollowThePlottedBars) {
  FakeConditionEngine engine(syntheticCandles(160, 5));
  engine.setIndicators({IndicatorSettings::createDefault(
      12, IndicatorName::qqeMod, IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::qqeMod))});
  const Indicator* qqe = engine.getIndicatorById(12);
  ASSERT_NE(qqe, nullptr);
  const auto n = static_cast<std::int64_t>(qqe->curvesDataByIndex()->length());
  auto met = [&](const char* name, std::int64_t a) {
    engine.memo().clear();
    return AtomicConditionFactory::getAtomicCondition(atomicRow(name, {{"indicatorId", "12"}}), engine)->checkAt(a);
  };
  int blue = 0, red = 0;
  for (std::int64_t a = 0; a < n; ++a) {
    const bool blueHere = qqe->getValue(a, "QQE Up").has_value();
    const bool blueBefore = a + 1 < n && qqe->getValue(a + 1, "QQE Up").has_value();
    const bool redHere = qqe->getValue(a, "QQE Down").has_value();
    const bool redBefore = a + 1 < n && qqe->getValue(a + 1, "QQE Down").has_value();
    EXPECT_EQ(met("QqeModIsFirstBlueBar", a), blueHere && !blueBefore) << a;
    EXPECT_EQ(met("QqeModIsFirstRedBar", a), redHere && !redBefore) << a;
    EXPECT_EQ(met("QqemodIsFirstBlueBar", a), met("QqeModIsFirstBlueBar", a)) << a;
    EXPECT_EQ(met("QqemodIsFirstRedBar", a), met("QqeModIsFirstRedBar", a)) << a;
    blue += blueHere && !blueBefore ? 1 : 0;
    red += redHere && !redBefore ? 1 : 0;
  }
  EXPECT_GT(blue, 1);
  EXPECT_GT(red, 1);
  const auto other = AtomicConditionFactory::getAtomicCondition(atomicRow("QqemodIsFirstBlueBar", {{"indicatorId", "3"}}), engine);
  for (std::int64_t a = 0; a < n; ++a) EXPECT_FALSE(other->checkAt(a));
}

// Three strictly rising "PSI" values, read from the plot at the candle and the two before it.
TEST(SqueezeIndexConditions, ThreeStrictlyRisingValues) {
  FakeConditionEngine engine(syntheticCandles(160, 3));
  engine.setIndicators({IndicatorSettings::createDefault(
      13, IndicatorName::squeezeIndex, IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::squeezeIndex))});
  const Indicator* psi = engine.getIndicatorById(13);
  ASSERT_NE(psi, nullptr);
  const auto n = static_cast<std::int64_t>(psi->curvesDataByIndex()->length());
  int rising = 0, notRising = 0;
  for (std::int64_t a = 0; a < n; ++a) {
    const auto v0 = psi->getValue(a, "PSI");
    const auto v1 = psi->getValue(a + 1, "PSI");
    const auto v2 = psi->getValue(a + 2, "PSI");
    const bool expected = v0 && v1 && v2 && *v0 > *v1 && *v1 > *v2;
    engine.memo().clear();
    const bool got =
        AtomicConditionFactory::getAtomicCondition(atomicRow("SqueezeIndexIsIncreasing", {{"indicatorId", "13"}}), engine)
            ->checkAt(a);
    EXPECT_EQ(got, expected) << a;
    (got ? rising : notRising) += 1;
  }
  EXPECT_GT(rising, 0);
  EXPECT_GT(notRising, 0);
}

// Closes flat at 10, then one step of 0.5. The 32-candle least-squares line weights its newest point
// by 1/32 + 15.5^2 / 2728 = 0.1193, so after a step of d the line is 10 + 0.1193 d, its own line
// 10 + 0.1193^2 d, and the ZLSMA (twice the first less the second) 10 + 0.2244 d: 10.112 after a
// rise, 9.888 after a fall.
TEST(ZlsmaConditions, TheBodyMustStraddleTheLineStrictly) {
  struct Case {
    double open, close;
    bool met;
  } cases[] = {
      {9.0, 10.5, true},    // rising body over 10.112
      {10.3, 10.5, false},  // rising body above the line
      {11.0, 9.5, true},    // falling body over 9.888
      {9.7, 9.5, false},    // falling body below the line
      {10.5, 10.5, false},  // no body
  };
  for (const Case& c : cases) {
    std::vector<Ohlc> bars(90, Ohlc{10, 10.2, 9.8, 10});
    bars.push_back({c.open, std::max(c.open, c.close) + 0.1, std::min(c.open, c.close) - 0.1, c.close});
    FakeConditionEngine engine(hourlyCandles(bars));
    engine.setIndicators({IndicatorSettings::createDefault(
        14, IndicatorName::zlsma, IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::zlsma))});
    const auto cond = AtomicConditionFactory::getAtomicCondition(atomicRow("CandleGoesThroughZlsma", {{"indicatorId", "14"}}), engine);
    EXPECT_EQ(cond->checkAt(0), c.met) << c.open << " to " << c.close;
  }
}

}  // namespace
}  // namespace zedevid::testing
