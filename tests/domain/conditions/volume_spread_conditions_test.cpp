// Spread classes read from a Spread ATR indicator, body-spread comparisons with older candles, the
// Wyckoff volume classes and volume runs, pivots at ultra-high volume, the market facilitation index
// bars and the volume comparison on the feed.

#include "domain/conditions/volume_spread_conditions.h"

#include <gtest/gtest.h>

#include <limits>

#include "domain/conditions/atomic_condition_factory.h"
#include "domain/indicators/volatility/spread_atr_indicator.h"
#include "domain/indicators/volume/wyckoff_volume_indicator.h"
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

// Candles of unit range around 10 (oldest first), one per volume.
std::vector<Candle> withVolumes(const std::vector<double>& volumes) {
  std::vector<Candle> candles = hourlyCandles(std::vector<Ohlc>(volumes.size(), Ohlc{10, 10.5, 9.5, 10.2}));
  for (std::size_t i = 0; i < candles.size(); ++i) {
    const Candle& c = candles[i];
    candles[i] = Candle(c.openTime(), c.closeTime(), c.open(), c.high(), c.low(), c.close(), volumes[i]);
  }
  return candles;
}

// The default inputs of a kind with the whole-number inputs of the given titles replaced.
IndicatorSettings volumeSpreadConditionsIndicatorWith(std::int64_t id, IndicatorName kind,
                                std::initializer_list<std::pair<const char*, std::int64_t>> numbers) {
  auto inputs = IndicatorSettings::getIndicatorSettingsByIndicatorName(kind);
  for (InputIndicator& in : inputs) {
    for (const auto& [title, value] : numbers) {
      if (in.title() == title) in.updateValue(value);
    }
  }
  return IndicatorSettings::createDefault(id, kind, std::move(inputs));
}

bool metOn(FakeConditionEngine& engine, const char* name, std::int64_t index, const ConditionParams& params) {
  std::vector<ConditionLoadWarning> warnings;
  const auto c = AtomicConditionFactory::getAtomicCondition(atomicRow(name, params), engine, &warnings);
  EXPECT_TRUE(warnings.empty()) << name;
  engine.memo().clear();
  return c->checkAt(index);
}

constexpr std::int64_t kVolumeSpreadConditionsWyckoffId = 6;
constexpr std::int64_t kVolumeSpreadConditionsPivotId = 7;
constexpr std::int64_t kMfiId = 8;

// Volume classes against a three-candle average, worked by hand (ratio = volume / average; ultra
// from 2.2, very high 1.8, high 1.2, normal 0.8, low 0.4). Newest first:
//   0: 90 / 166.7 = 0.54 low          1: 160 / 170 = 0.94 normal     2: 250 / 120 = 2.08 very high
//   3: 100 / 70 = 1.43 high           4: 10 / 70 = 0.14 very low     5, 6: 100 / 400 = 0.25 very low
//   7: 1000 / 400 = 2.5 ultra high    8 and older: warming up, no class.
class WyckoffConditions : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.setCandles(withVolumes({100, 100, 100, 1000, 100, 100, 10, 100, 250, 160, 90}));
    engine.setIndicators({volumeSpreadConditionsIndicatorWith(kVolumeSpreadConditionsWyckoffId, IndicatorName::wyckoffVolumeIndicator, {{"lengthVolumeMA", 3}}),
                          IndicatorSettings::createDefault(
                              kSpreadId, IndicatorName::spreadAtrIndicator,
                              IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::spreadAtrIndicator))});
  }
  bool met(const char* name, std::int64_t index, ConditionParams params = {}) {
    if (!params.contains("indicatorId")) params.set("indicatorId", std::to_string(kVolumeSpreadConditionsWyckoffId));
    return metOn(engine, name, index, params);
  }
  FakeConditionEngine engine;
};

TEST_F(WyckoffConditions, ClassQueriesOnAHandWorkedSeries) {
  struct Case {
    const char* name;
    std::int64_t index;
    bool met;
  } cases[] = {
      // "Or above" takes in the highest class.
      {"WyckoffVolumeIsVeryHighVolumeOrAbove", 7, true},
      {"WyckoffVolumeIsVeryHighVolumeOrAbove", 2, true},
      {"WyckoffVolumeIsVeryHighVolumeOrAbove", 3, false},
      {"WyckoffVolumeIsHighVolumeOrAbove", 7, true},
      {"WyckoffVolumeIsHighVolumeOrAbove", 3, true},
      {"WyckoffVolumeIsHighVolumeOrAbove", 1, false},
      {"WyckoffVolumeIsLowVolumeOrBelow", 0, true},
      {"WyckoffVolumeIsLowVolumeOrBelow", 4, true},
      {"WyckoffVolumeIsLowVolumeOrBelow", 1, false},
      {"WyckoffVolumeIsLowVolumeOrBelow", 7, false},
      // Above its own average: 250 > 120, 100 > 70; not 90 < 166.7 nor 160 < 170.
      {"WyckoffVolumeIsAboveAverageHighVolume", 2, true},
      {"WyckoffVolumeIsAboveAverageHighVolume", 3, true},
      {"WyckoffVolumeIsAboveAverageHighVolume", 0, false},
      {"WyckoffVolumeIsAboveAverageHighVolume", 1, false},
      // Warming up: no class, nothing met.
      {"WyckoffVolumeIsLowVolumeOrBelow", 8, false},
      {"WyckoffVolumeIsHighVolumeOrAbove", 10, false},
  };
  for (const Case& c : cases) EXPECT_EQ(met(c.name, c.index), c.met) << c.name << " at " << c.index;

  EXPECT_TRUE(met("WyckoffVolumeIs", 4, {{"volumeType", "veryLow"}}));
  EXPECT_TRUE(met("WyckoffVolumeIs", 3, {{"volumeType", "WyckoffVolumeType.high"}}));
  EXPECT_FALSE(met("WyckoffVolumeIs", 0, {{"volumeType", "veryLow"}}));
  EXPECT_FALSE(met("WyckoffVolumeIs", 0, {{"volumeType", "huge"}}));
  EXPECT_FALSE(met("WyckoffVolumeIs", 4));
  // An id naming the spread indicator, or nothing.
  EXPECT_FALSE(met("WyckoffVolumeIsHighVolumeOrAbove", 7, {{"indicatorId", std::to_string(kSpreadId)}}));
  EXPECT_FALSE(met("WyckoffVolumeIsHighVolumeOrAbove", 7, {{"indicatorId", "99"}}));
}

TEST_F(WyckoffConditions, ConsecutiveVolumesRiseOrFallIntoTheCandle) {
  struct Case {
    std::int64_t index;
    const char* count;
    bool increasing, decreasing;
  } cases[] = {
      {2, "2", true, false},   // 10 < 100 < 250
      {2, "3", false, false},  // 100 > 10 breaks the rise
      {0, "2", false, true},   // 250 > 160 > 90
      {0, "3", false, false},  // 100 < 250 breaks the fall
      {3, "1", true, false},   // 10 < 100
      {0, "0", true, true},    // nothing to compare
      {5, "2", false, false},  // 100, 100, 1000
      {9, "1", false, false},  // reaches a candle with no class
  };
  for (const Case& c : cases) {
    EXPECT_EQ(met("ConsecutiveVolumesAreIncreasing", c.index, {{"count", c.count}}), c.increasing)
        << c.count << " at " << c.index;
    EXPECT_EQ(met("ConsecutiveVolumesAreDecreasing", c.index, {{"count", c.count}}), c.decreasing)
        << c.count << " at " << c.index;
  }
  EXPECT_FALSE(met("ConsecutiveVolumesAreIncreasing", 2));
}

// Plotted volumes 30, 20, 10 (newest first) once the average is warm.
TEST(ConsecutiveVolumes, ThreeRisingVolumesAreTwoRises) {
  FakeConditionEngine engine(withVolumes({10, 10, 10, 20, 30}));
  engine.setIndicators({volumeSpreadConditionsIndicatorWith(kVolumeSpreadConditionsWyckoffId, IndicatorName::wyckoffVolumeIndicator, {{"lengthVolumeMA", 1}})});
  const ConditionParams params{{"indicatorId", std::to_string(kVolumeSpreadConditionsWyckoffId)}, {"count", "2"}};
  EXPECT_TRUE(metOn(engine, "ConsecutiveVolumesAreIncreasing", 0, params));
  EXPECT_FALSE(metOn(engine, "ConsecutiveVolumesAreDecreasing", 0, params));
}

// An undefined volume is neither above nor below its neighbour, so a run through it is broken for
// both members; read as "passes", a run of undefined volumes would rise and fall at once.
TEST(ConsecutiveVolumes, AnUndefinedVolumeBreaksTheRun) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> volumes;  // oldest first; the first candle warms the average up
    const char* count;
    bool increasing, decreasing;
    const char* what;
  } cases[] = {
      {{5, 1, 2, 3}, "2", true, false, "defined rise"},
      {{5, nan, nan, nan}, "2", false, false, "undefined throughout"},
      {{5, 1, 2, nan}, "1", false, false, "undefined at the candle"},
      {{5, 1, nan, 3}, "1", false, false, "undefined just before the candle"},
      {{5, 3, nan, 1}, "2", false, false, "undefined inside a fall"},
      {{5, nan, 1, 2, 3}, "2", true, false, "undefined older than the run"},
      {{5, 3, 2, 1, nan}, "0", true, true, "nothing compared"},
  };
  for (const Case& c : cases) {
    FakeConditionEngine engine(withVolumes(c.volumes));
    engine.setIndicators({volumeSpreadConditionsIndicatorWith(kVolumeSpreadConditionsWyckoffId, IndicatorName::wyckoffVolumeIndicator, {{"lengthVolumeMA", 1}})});
    const ConditionParams params{{"indicatorId", std::to_string(kVolumeSpreadConditionsWyckoffId)}, {"count", c.count}};
    EXPECT_EQ(metOn(engine, "ConsecutiveVolumesAreIncreasing", 0, params), c.increasing) << c.what;
    EXPECT_EQ(metOn(engine, "ConsecutiveVolumesAreDecreasing", 0, params), c.decreasing) << c.what;
  }
}

// A pivot low on an ultra-high-volume candle (open 10, high 10.5, low 8: middle 9.25) confirmed one
// candle later; candles whose range covers 9.25 reach it once it is known.
TEST(ReachedAnyPivotWithUltraHighVolume, ACandleOverTheMiddleOfAKnownPivot) {
  auto feedWith = [](double pivotVolume) {
    std::vector<Candle> candles = hourlyCandles({
        {10, 11, 9, 10},      // 0
        {10, 11, 9, 10},      // 1
        {10, 11, 9, 10},      // 2
        {10, 10.5, 8, 9},     // 3: the pivot low
        {9, 11, 9.5, 10.5},   // 4: confirms it
        {10.5, 12, 10, 11.5},  // 5
        {11.5, 12, 9, 9.5},   // 6: covers 9.25
        {9.5, 10, 9.4, 9.8},  // 7: above it
    });
    const Candle& p = candles[3];
    candles[3] = Candle(p.openTime(), p.closeTime(), p.open(), p.high(), p.low(), p.close(), pivotVolume);
    return candles;
  };
  struct Case {
    double pivotVolume;
    const char* name;
    std::int64_t index;  // newest first: 1 is candle 6
    bool met;
  } cases[] = {
      {1000, "ReachedAnyPivotLowWithUltraHighVolume", 1, true},
      {1000, "ReachedAnyPivotLowWithUltraHighVolume", 0, false},   // range 9.4 to 10
      {1000, "ReachedAnyPivotLowWithUltraHighVolume", 4, false},   // the pivot candle, not yet known
      {1000, "ReachedAnyPivotHighWithUltraHighVolume", 1, false},  // no pivot high had the volume
      {100, "ReachedAnyPivotLowWithUltraHighVolume", 1, false},    // an ordinary volume
  };
  for (const Case& c : cases) {
    FakeConditionEngine engine(feedWith(c.pivotVolume));
    engine.setIndicators({volumeSpreadConditionsIndicatorWith(kVolumeSpreadConditionsWyckoffId, IndicatorName::wyckoffVolumeIndicator, {{"lengthVolumeMA", 3}}),
                          volumeSpreadConditionsIndicatorWith(kVolumeSpreadConditionsPivotId, IndicatorName::pivotPointHighLow,
                                        {{"leftBarsHigh", 1}, {"leftBarsLow", 1}, {"rightBarsHigh", 1}, {"rightBarsLow", 1}})});
    const ConditionParams params{{"pivotIndicatorId", std::to_string(kVolumeSpreadConditionsPivotId)},
                                 {"wyckoffIndicatorId", std::to_string(kVolumeSpreadConditionsWyckoffId)}};
    EXPECT_EQ(metOn(engine, c.name, c.index, params), c.met) << c.name << " at " << c.index << " volume " << c.pivotVolume;
    // Either id missing or swapped: not met.
    EXPECT_FALSE(metOn(engine, c.name, c.index, {{"pivotIndicatorId", std::to_string(kVolumeSpreadConditionsPivotId)}}));
    EXPECT_FALSE(metOn(engine, c.name, c.index,
                       {{"pivotIndicatorId", std::to_string(kVolumeSpreadConditionsWyckoffId)}, {"wyckoffIndicatorId", std::to_string(kVolumeSpreadConditionsPivotId)}}));
  }
}

// Index = range / volume; the bar class from how index and volume moved against the candle before
// (green both up, fade both down, fake index up volume down, squat index down volume up). Newest
// first, by hand:
//   0: 9/300 = 0.030 green   1: 4/250 = 0.016 green    2: 1.5/200 = 0.0075 green  3: 1/150 = 0.0067 fade
//   4: 2.2/200 = 0.011 squat 5: 2/100 = 0.020 fake     6: 3/200 = 0.015 green     7: 1/100 = 0.010 none
class MfiConditions : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::pair<double, double> rangeVolume[] = {{1, 100}, {3, 200}, {2, 100}, {2.2, 200},
                                                     {1, 150}, {1.5, 200}, {4, 250}, {9, 300}};
    std::vector<Candle> candles;
    const std::vector<Candle> times = hourlyCandles(std::vector<Ohlc>(8, Ohlc{1, 1, 1, 1}));
    for (std::size_t i = 0; i < times.size(); ++i) {
      const auto [range, volume] = rangeVolume[i];
      candles.emplace_back(times[i].openTime(), times[i].closeTime(), 10, 10 + range, 10, 10 + range / 2, volume);
    }
    engine.setCandles(candles);
    engine.setIndicators({IndicatorSettings::createDefault(
                              kMfiId, IndicatorName::marketFacilitationIndex,
                              IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::marketFacilitationIndex)),
                          volumeSpreadConditionsIndicatorWith(kVolumeSpreadConditionsWyckoffId, IndicatorName::wyckoffVolumeIndicator, {{"lengthVolumeMA", 1}})});
  }
  bool met(const char* name, std::int64_t index, ConditionParams params = {}) {
    if (!params.contains("indicatorId")) params.set("indicatorId", std::to_string(kMfiId));
    return metOn(engine, name, index, params);
  }
  FakeConditionEngine engine;
};

TEST_F(MfiConditions, BarClassesOnEveryCandle) {
  const char* names[] = {"MarketFacilitationIndexIsGreenBar", "MarketFacilitationIndexIsFadeBar",
                         "MarketFacilitationIndexIsFakeBar", "MarketFacilitationIndexIsSquatBar",
                         "MarketFacilitationIndexIsNoBar", "MarketFacilitationIndexIsFakeOrGreenBar",
                         "MarketFacilitationIndexIsGreenBarOrSquat"};
  // Per candle, newest first: green, fade, fake, squat, none, fake or green, green or squat.
  const bool expected[8][7] = {
      {true, false, false, false, false, true, true},  {true, false, false, false, false, true, true},
      {true, false, false, false, false, true, true},  {false, true, false, false, false, false, false},
      {false, false, false, true, false, false, true}, {false, false, true, false, false, true, false},
      {true, false, false, false, false, true, true},  {false, false, false, false, true, false, false},
  };
  for (std::int64_t i = 0; i < 8; ++i) {
    for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(met(names[k], i), expected[i][k]) << names[k] << " at " << i;
  }
  // Only an index of that kind answers.
  EXPECT_FALSE(met("MarketFacilitationIndexIsGreenBar", 0, {{"indicatorId", std::to_string(kVolumeSpreadConditionsWyckoffId)}}));
  EXPECT_FALSE(met("MarketFacilitationIndexIsGreenBar", 0, {{"indicatorId", "99"}}));
  EXPECT_FALSE(met("MarketFacilitationIndexIsGreenBar", 8));
}

TEST_F(MfiConditions, RisingFallingAndEvolvingRuns) {
  struct Case {
    const char* name;
    std::int64_t index;
    const char* bars;  // nullptr: absent
    bool met;
  } cases[] = {
      // Absent "bars" is three comparisons: 0.030 > 0.016 > 0.0075 > 0.0067.
      {"MarketFacilitationIndexIsIncreasing", 0, nullptr, true},
      {"MarketFacilitationIndexIsIncreasing", 1, nullptr, false},  // 0.0067 < 0.011
      {"MarketFacilitationIndexIsIncreasing", 1, "2", true},
      {"MarketFacilitationIndexIsIncreasing", 5, "1", true},
      {"MarketFacilitationIndexIsIncreasing", 5, "2", false},  // reaches the candle drawn without a class
      {"MarketFacilitationIndexIsIncreasing", 3, "0", true},
      {"MarketFacilitationIndexIsDecreasing", 3, "1", true},
      {"MarketFacilitationIndexIsDecreasing", 3, "2", true},   // 0.0067 < 0.011 < 0.020
      {"MarketFacilitationIndexIsDecreasing", 3, nullptr, false},  // 0.020 > 0.015
      {"MarketFacilitationIndexIsDecreasing", 0, "1", false},
      // Absent "bars" is four comparisons for the evolving test.
      {"MarketFacilitationIndexIsEvolving", 0, nullptr, false},
      {"MarketFacilitationIndexIsEvolving", 0, "3", true},
      {"MarketFacilitationIndexIsEvolving", 3, "2", true},
      {"MarketFacilitationIndexIsEvolving", 2, "2", false},  // 0.0075 > 0.0067 but 0.0067 < 0.011
      {"MarketFacilitationIndexIsEvolving", 7, "1", false},  // nothing older
      {"MarketFacilitationIndexIsIncreasing", 0, "x", false},
  };
  for (const Case& c : cases) {
    ConditionParams params;
    if (c.bars != nullptr) params.set("bars", c.bars);
    EXPECT_EQ(met(c.name, c.index, params), c.met) << c.name << " at " << c.index << " bars " << (c.bars ? c.bars : "-");
  }
}

}  // namespace
}  // namespace zedevid::testing
