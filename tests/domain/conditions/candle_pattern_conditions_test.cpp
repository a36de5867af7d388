#include <gtest/gtest.h>

#include "domain/conditions/atomic_condition_factory.h"
#include "fake_condition_engine.h"

namespace zedevid::testing {
namespace {

bool met(const char* name, const std::vector<Ohlc>& oldestFirst, std::int64_t index, std::int64_t previousIndex = 0) {
  FakeConditionEngine engine(hourlyCandles(oldestFirst));
  std::vector<ConditionLoadWarning> warnings;
  auto c = AtomicConditionFactory::getAtomicCondition(atomicRow(name, {}, false, previousIndex), engine, &warnings);
  EXPECT_TRUE(warnings.empty()) << name;
  return c->checkAt(index);
}

// Shorthands: a bullish and a bearish candle between `from` and `to`, wicks 0.1 beyond the body.
Ohlc up(double from, double to) { return {from, to + 0.1, from - 0.1, to}; }
Ohlc down(double from, double to) { return {from, from + 0.1, to - 0.1, to}; }

TEST(CandlePatterns, Table) {
  struct Case {
    const char* name;
    std::vector<Ohlc> bars;  // oldest first; the last one is index 0
    std::int64_t index;
    bool expected;
  };
  const Ohlc flat{10, 10, 10, 10};
  const Case cases[] = {
      {"CandleIsBullish", {up(1, 2)}, 0, true},
      {"CandleIsBullish", {{5, 6, 4, 5}}, 0, false},
      {"CandleIsBearish", {down(2, 1)}, 0, true},
      {"CandleIsNeutral", {{5, 6, 4, 5}}, 0, true},
      {"CandleIsDoji", {{10, 11, 9, 10}}, 0, true},
      {"CandleIsHammer", {{10, 10.17, 9.2, 10.15}}, 0, true},
      {"CandleIsHangingMan", {{10.15, 10.17, 9.2, 10}}, 0, true},
      {"CandleIsMarubozu", {{10, 11, 10, 11}}, 0, true},
      // Two-candle patterns hold at the newest candle too: no minimum index.
      {"CandleIsBullishEngulfing", {down(10, 9), up(8.9, 10.1)}, 0, true},
      {"CandleIsBullishEngulfing", {down(10, 9), up(9, 10.1)}, 0, false},  // equal prices fail
      {"CandleIsBullishEngulfing", {up(8.9, 10.1)}, 0, false},             // no older candle
      {"CandleIsBullishEngulfing", {down(10, 9), up(8.9, 10.1), {10, 10, 10, 10}}, 1, true},
      {"CandleIsBearishEngulfing", {up(9, 10), down(10.1, 8.9)}, 0, true},
      {"CandleIsBullishHarami", {down(10, 8), up(8.5, 9.5)}, 0, true},
      {"CandleIsBearishHarami", {up(8, 10), down(9.5, 8.5)}, 0, true},
      {"CandleIsPiercing", {down(10, 9), up(8.9, 10.1)}, 0, true},
      {"CandleIsDarkCloudCover", {up(9, 10), down(10.1, 8.9)}, 0, true},
      {"CandleIsMorningStar", {down(12, 10), down(10.5, 9), up(8.9, 10.6)}, 0, true},
      {"CandleIsEveningStar", {up(9, 11), up(10.5, 12), down(12.1, 10.4)}, 0, true},
      {"CandleIsThreeWhiteSoldiers", {up(9, 10), up(9.5, 11), up(10.5, 12)}, 0, true},
      {"CandleIsThreeWhiteSoldiers", {up(9, 10), up(9.5, 11), up(10.5, 12)}, 1, false},  // c2 missing
      {"CandlesIs2Bullish1Bearish", {up(1, 2), up(2, 3), down(3, 2)}, 0, true},
      {"CandlesIs2Bearish1Bullish", {down(3, 2), down(2, 1), up(1, 2)}, 0, true},
      {"CandleIsBullish3AndBearish1", {up(1, 2), up(2, 3), up(3, 4), down(4, 3)}, 0, true},
      {"CandleIsBearish3AndBullish1", {down(4, 3), down(3, 2), down(2, 1), up(1, 2)}, 0, true},
      {"CandleIsBullishEngulfing62",
       {down(9, 8), down(8, 7), down(7, 6), down(6, 5), down(5, 4), down(4, 3), up(3, 4), up(4, 5)}, 0, true},
      {"CandlesIs6Bearish2Bullish",
       {down(9, 8), down(8, 7), down(7, 6), down(6, 5), down(5, 4), down(4, 3), up(3, 4), up(4, 5)}, 0, true},
      {"CandleIsBearishEngulfing62",
       {up(1, 2), up(2, 3), up(3, 4), up(4, 5), up(5, 6), up(6, 7), down(7, 6), down(6, 5)}, 0, true},
      {"CandlesIs6Bullish2Bearish",
       {up(1, 2), up(2, 3), up(3, 4), up(4, 5), up(5, 6), up(6, 7), down(7, 6)}, 0, false},  // one candle short
      // c1 bullish with a lower wick over half its range; c2, c3 bearish; c0's body beyond c1's.
      {"CandlesIsBullishEngulfing", {down(11, 10.5), down(10.5, 10), {10, 10.3, 9, 10.2}, up(10, 11)}, 0, true},
      {"CandlesIsBullishEngulfing", {down(11, 10.5), down(10.5, 10), {10, 10.8, 9, 10.2}, up(10, 11)}, 0, true},
      {"CandlesIsBullishEngulfing", {down(11, 10.5), down(10.5, 10), {10, 11, 9, 10.2}, up(10, 11)}, 0, false},
      {"CandlesIsBullishEngulfing", {down(11, 10.5), down(10.5, 10), flat, up(10, 11)}, 0, false},
      {"CandlesIsBearishEngulfing", {up(9, 9.5), up(9.5, 10), {10.2, 11, 9.7, 10}, down(10.5, 9)}, 0, true},
      // c0: body 2 of range 2.6, lower wick 0.5 over upper 0.1; c1: body 1 of 2, lower wick 0.8 over 0.2.
      {"CandleIsSuperBullishEngulfing",
       {down(14, 13), down(13, 12), {12, 12.2, 10.2, 11}, {10.5, 12.6, 10, 12.5}}, 0, true},
      {"CandleIsSuperBullishEngulfing",
       {down(14, 13), down(13, 12), {12, 12.8, 10.8, 11}, {10.5, 12.6, 10, 12.5}}, 0, false},  // c1 wick bearish
      {"CandleIsSuperBearishEngulfing", {up(1, 2), up(2, 3), {3, 4.8, 2.8, 4}, {4.5, 5, 2.4, 2.5}}, 0, true},
      // Bodies 4 and 3 at 1 and 2 against a bearish candle 3 of body 5 (7 > 5), then of body 7.
      {"ConsecutiveBullishCandleIsEngulfing", {down(20, 15), up(10, 13), up(13, 17), down(17, 16)}, 1, true},
      {"ConsecutiveBullishCandleIsEngulfing", {down(22, 15), up(10, 13), up(13, 17), down(17, 16)}, 1, false},
      {"ConsecutiveBullishCandleIsEngulfing", {up(1, 2), up(10, 13), up(13, 17), down(17, 16)}, 1, false},
      {"ConsecutiveBullishCandleIsEngulfing", {down(20, 15), up(10, 13), {13, 14, 12, 13}}, 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(met(c.name, c.bars, c.index), c.expected) << c.name << " at " << c.index;
}

TEST(CandlePatterns, ShiftReachesTheSamePairFromANewerCandle) {
  const std::vector<Ohlc> bars{down(10, 9), up(8.9, 10.1), down(10, 9.5)};
  EXPECT_FALSE(met("CandleIsBullishEngulfing", bars, 0));
  EXPECT_TRUE(met("CandleIsBullishEngulfing", bars, 0, 1));
  EXPECT_TRUE(met("CandleIsBullishEngulfing", bars, 1));
}

TEST(CandlePatterns, UndefinedPricesNeverMatch) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const char* name : {"CandleIsBullish", "CandleIsBearish", "CandleIsNeutral", "CandleIsBullishEngulfing"}) {
    EXPECT_FALSE(met(name, {down(10, 9), {nan, nan, nan, nan}}, 0)) << name;
  }
}

}  // namespace
}  // namespace zedevid::testing
