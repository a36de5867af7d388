// Spread classes read from a Spread ATR indicator, body-spread comparisons with older candles and
// the volume comparison on the feed.

#include "domain/conditions/volume_spread_conditions.h"

#include <gtest/gtest.h>

#include "domain/conditions/atomic_condition_factory.h"
#include "domain/indicators/volatility/spread_atr_indicator.h"
#include "fake_condition_engine.h"

namespace zedevid::testing {
namespace {

constexpr std::int64_t kSpreadId = 5;

class SpreadConditions : public ::testing::Test {
 protected:
  void SetUp() override {
    // Twenty-five calm candles (range 1, body 0.5), then one very wide one, then a small one.
    std::vector<Ohlc> bars;
    for (int i = 0; i < 25; ++i) bars.push_back({10.0, 10.75, 9.75, i % 2 == 0 ? 10.5 : 9.5});
    bars.push_back({10.0, 20.0, 10.0, 19.0});
    bars.push_back({19.0, 19.2, 18.9, 19.1});
    engine.setCandles(hourlyCandles(bars));
    engine.setIndicators({IndicatorSettings::createDefault(
        kSpreadId, IndicatorName::spreadAtrIndicator,
        IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::spreadAtrIndicator))});
    spread = dynamic_cast<const SpreadAtrIndicator*>(engine.getIndicatorById(kSpreadId));
    ASSERT_NE(spread, nullptr);
  }

  bool met(const char* name, std::int64_t index, ConditionParams extra = {}) {
    extra.set("indicatorId", std::to_string(kSpreadId));
    std::vector<ConditionLoadWarning> warnings;
    const auto c = AtomicConditionFactory::getAtomicCondition(atomicRow(name, extra), engine, &warnings);
    EXPECT_TRUE(warnings.empty()) << name;
    engine.memo().clear();
    return c->checkAt(index);
  }

  FakeConditionEngine engine;
  const SpreadAtrIndicator* spread = nullptr;
};

// "Or above" takes in the highest class, so an ultra-high candle is "high or above"; the names that
// name one class test that class alone.
TEST_F(SpreadConditions, OrAboveIncludesTheHighestClass) {
  ASSERT_EQ(spread->spreadTotalType(1), SpreadTotal::ultraHigh);
  ASSERT_EQ(spread->spreadBodyType(1), SpreadBody::ultraHigh);
  EXPECT_TRUE(met("SpreadTotalIsVeryHighOrAbove", 1));
  EXPECT_TRUE(met("SpreadTotalIsHighOrAbove", 1));
  EXPECT_TRUE(met("SpreadBodyIsVeryHighOrAbove", 1));
  EXPECT_TRUE(met("SpreadBodyIsHighOrAbove", 1));
  EXPECT_TRUE(met("SpreadBodyIsNormalOrAbove", 1));
  EXPECT_TRUE(met("SpreadBodyIsUltraHigh", 1));
  EXPECT_FALSE(met("SpreadBodyIsVeryHigh", 1));
  EXPECT_FALSE(met("SpreadTotalIsNormalOrBelow", 1));
  EXPECT_TRUE(met("SpreadTotalIs", 1, {{"spreadType", "ultraHigh"}}));
  EXPECT_FALSE(met("SpreadTotalIs", 1, {{"spreadType", "veryHigh"}}));
  EXPECT_TRUE(met("SpreadBodyIsAboveAverage", 1));
  EXPECT_TRUE(met("SpreadTotalIsAboveAverage", 1));
  // The tiny candle after it ranks lower than the wide one.
  EXPECT_TRUE(met("SpreadBodyIsLowerCategoryThanPrevious", 0));
  EXPECT_FALSE(met("SpreadBodyIsGreaterCategoryThanPrevious", 0));
  EXPECT_TRUE(met("SpreadBodyIsGreaterCategoryThanPrevious", 1));
  EXPECT_TRUE(met("SpreadBodyIsLowOrBelow", 0));
}

// Every class-named query agrees with the class the indicator recorded, candle by candle.
TEST_F(SpreadConditions, ClassQueriesAgreeWithTheRecordedClassOnEveryCandle) {
  const auto n = static_cast<std::int64_t>(engine.feed().length());
  for (std::int64_t i = 0; i < n; ++i) {
    const auto body = spread->spreadBodyType(i);
    const int rank = body ? spreadRank(*body) : -1;
    EXPECT_EQ(met("SpreadBodyIsVeryHigh", i), rank == 4) << i;
    EXPECT_EQ(met("SpreadBodyIs", i, {{"spreadType", "veryHigh"}}), rank == 4) << i;
    EXPECT_EQ(met("SpreadBodyIsVeryLow", i), rank == 0) << i;
    EXPECT_EQ(met("SpreadBodyIsNormalOrBelow", i), rank >= 0 && rank <= 2) << i;
    const auto total = spread->spreadTotalType(i);
    const int trank = total ? spreadRank(*total) : -1;
    EXPECT_EQ(met("SpreadTotalIsLowOrBelow", i), trank >= 0 && trank <= 1) << i;
  }
  // The first candles have no class while the ATR warms up: nothing is met there, inverted or not.
  EXPECT_FALSE(spread->spreadBodyType(n - 1).has_value());
  EXPECT_FALSE(met("SpreadBodyIsLowOrBelow", n - 1));
}

TEST_F(SpreadConditions, BodySpreadAgainstOlderCandlesAndMissingIndicators) {
  // Index 1 (body 9) against index 2 (0.5) and index 4 (0.5).
  EXPECT_TRUE(met("SpreadBodyIsGreaterThanXIndexPrevious", 1, {{"value", "1,3"}}));
  EXPECT_TRUE(met("SpreadBodyIsGreaterThanXIndexPrevious", 1, {{"value", "[1, 3]"}}));
  EXPECT_TRUE(met("SpreadBodyIsGreaterThanXIndexPrevious", 1, {{"value", "2"}}));
  EXPECT_FALSE(met("SpreadBodyIsGreaterThanXIndexPrevious", 0, {{"value", "1"}}));
  EXPECT_TRUE(met("SpreadBodyIsLessThanXIndexPrevious", 0, {{"value", "1"}}));
  EXPECT_FALSE(met("SpreadBodyIsLessThanXIndexPrevious", 0, {{"value", "-1"}}));
  EXPECT_FALSE(met("SpreadBodyIsGreaterThanXIndexPrevious", 1, {{"value", "1,x"}}));
  EXPECT_FALSE(met("SpreadBodyIsGreaterThanXIndexPrevious", 1, {{"value", "1,1000"}}));
  // No indicator of that id, or one of another kind.
  const auto other = AtomicConditionFactory::getAtomicCondition(
      atomicRow("SpreadBodyIsUltraHigh", {{"indicatorId", "99"}}), engine);
  EXPECT_FALSE(other->checkAt(1));
  EXPECT_EQ(parseOffsetList(" [1, 3 ,7]"), (std::vector<std::int64_t>{1, 3, 7}));
  EXPECT_TRUE(parseOffsetList("").empty());
}

TEST(VolumeIsGreaterThanXLastVolume, NotBelowEachOfTheXOlderVolumes) {
  auto feedOf = [](std::vector<double> volumes) {  // oldest first
    std::vector<Candle> candles = hourlyCandles(std::vector<Ohlc>(volumes.size(), Ohlc{1, 2, 0.5, 1.5}));
    for (std::size_t i = 0; i < candles.size(); ++i) {
      const Candle& c = candles[i];
      candles[i] = Candle(c.openTime(), c.closeTime(), c.open(), c.high(), c.low(), c.close(), volumes[i]);
    }
    return candles;
  };
  struct Case {
    std::vector<double> volumes;
    const char* x;
    std::int64_t index;
    bool met;
  } cases[] = {
      {{10, 20, 30}, "2", 0, true},  {{10, 30, 30}, "2", 0, true},  {{40, 20, 30}, "2", 0, false},
      {{10, 20, 30}, "3", 0, false}, {{10, 20, 30}, "1.7", 0, true}, {{10, 50, 30}, "0", 0, true},
      {{10, 20, 30}, "1", 1, true},  {{10, 20, 30}, "1", 2, false},
  };
  for (const auto& c : cases) {
    FakeConditionEngine engine(feedOf(c.volumes));
    const auto cond =
        AtomicConditionFactory::getAtomicCondition(atomicRow("VolumeIsGreaterThanXLastVolume", {{"value", c.x}}), engine);
    EXPECT_EQ(cond->checkAt(c.index), c.met) << c.x << " at " << c.index;
  }
}

}  // namespace
}  // namespace zedevid::testing
