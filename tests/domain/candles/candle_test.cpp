/*
 * Checks the candle value type: the shape derived from its prices, its size and wick measures,
 * copying with changes, the JSON form, equality with hashing, and the log text. The shape is
 * computed from the prices whenever a candle is built, so the copy and JSON tests check it again
 * after the prices have changed or been read. The last test pins the daily fixture series that
 * other candle tests build on.
 */
#include "domain/candles/candle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "support/candle_fixtures.h"

namespace zedevid {
namespace {

const DateTime kOpen = DateTime::utc(2024, 7, 10, 20, 59);
const DateTime kClose = DateTime::utc(2024, 7, 10, 21, 0);

// Takes open, close, high, low, the order of calculateType, and reorders them for the constructor,
// which wants open, high, low, close. Mixing up the two compiles without complaint.
Candle bar(double open, double close, double high, double low, double volume = 1) {
  return Candle(kOpen, kClose, open, high, low, close, volume);
}

struct ShapeCase {
  const char* name;
  double open, close, high, low;
  CandlePattern expected;
};

TEST(CandleShape, ClassifiesByTheSharesOfBodyAndWicks) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Limits on the shares are strict. In "lower share exactly 0.3" the range is 100 and the lower
  // wick 30, which is not enough for a spinning top; a lower wick of 6 in a range of 10 is not
  // enough for a hammer. Among bodies of middling size with one long wick, the direction picks the
  // name: 10 to 10.5 over a low of 8 is a hammer, 10.5 to 10 a hanging man.
  const ShapeCase cases[] = {
      {"no range", 10, 10, 10, 10, CandlePattern::unknown},
      {"wicks 4.3% of the range", 10, 12, 12.05, 9.96, CandlePattern::marubozu},
      {"long lower wick, tiny body", 10, 10.05, 10.1, 9.0, CandlePattern::dragonflyDoji},
      {"long upper wick, tiny body", 10, 10.05, 11, 9.99, CandlePattern::gravestoneDoji},
      {"tiny body, balanced wicks", 10, 10.05, 10.5, 9.5, CandlePattern::doji},
      {"falling, long lower wick", 10.5, 10, 10.6, 8, CandlePattern::hangingMan},
      {"rising, long lower wick", 10, 10.5, 10.6, 8, CandlePattern::hammer},
      {"falling, long upper wick", 10.5, 10, 12.6, 9.9, CandlePattern::shootingStar},
      {"rising, long upper wick", 10, 10.5, 12.6, 9.9, CandlePattern::invertedHammer},
      {"b 0.3, u 0.35, l 0.35", 100, 130, 165, 65, CandlePattern::spinningTop},
      {"lower share exactly 0.3", 100, 135, 170, 70, CandlePattern::unknown},
      // Body share exactly 0.1 leaves the doji family; the wicks make it a spinning top.
      {"body share exactly 0.1", 10, 11, 15.5, 5.5, CandlePattern::spinningTop},
      {"lower share exactly 0.6 is no hammer", 16, 17.5, 20, 10, CandlePattern::unknown},
      {"no body", 10, 10, 10.1, 8, CandlePattern::dragonflyDoji},
      {"NaN price", nan, 10, 11, 9, CandlePattern::unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The type stored at construction and the static function must agree, since callers may use
    // either.
    EXPECT_EQ(bar(c.open, c.close, c.high, c.low).type(), c.expected);
    EXPECT_EQ(Candle::calculateType(c.open, c.close, c.high, c.low), c.expected);
  }
}

TEST(CandleMeasures, BodyWicksRatiosAndSources) {
  const Candle c = bar(2, 3, 5, 1);
  EXPECT_DOUBLE_EQ(c.bodySize(), 1);
  EXPECT_DOUBLE_EQ(c.wickSizeUp(), 2);
  EXPECT_DOUBLE_EQ(c.wickSizeDown(), 1);
  EXPECT_DOUBLE_EQ(c.totalSize(), 4);
  EXPECT_DOUBLE_EQ(c.bodySizeRatio(), 0.25);
  // Shares of both wicks, not of the whole range.
  EXPECT_DOUBLE_EQ(c.upperWickSizeRatio(), 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(c.lowerWickSizeRatio(), 1.0 / 3.0);
  // The longer wick decides: 2 above against 1 below reads as bearish. The two candles below have
  // 1 against 2, bullish, and 1 against 1, neutral.
  EXPECT_EQ(c.wickIndicator(), WickIndicator::bearish);
  EXPECT_TRUE(c.isWickIndicateBearish());
  EXPECT_FALSE(c.isWickIndicateBullish());
  EXPECT_EQ(bar(3, 2, 4, 0).wickIndicator(), WickIndicator::bullish);
  EXPECT_EQ(bar(3, 2, 4, 1).wickIndicator(), WickIndicator::neutral);

  // With open 2, high 5, low 1 and close 3: ohlc4 is 11 / 4 = 2.75, and hlcc4 counts the close
  // twice, (5 + 1 + 3 + 3) / 4 = 3.
  const struct {
    CandleSource source;
    double expected;
  } sources[] = {{CandleSource::open, 2},  {CandleSource::high, 5},     {CandleSource::low, 1},
                 {CandleSource::close, 3}, {CandleSource::hl2, 3},      {CandleSource::hlc3, 3},
                 {CandleSource::ohlc4, 2.75}, {CandleSource::hlcc4, 3}};
  for (const auto& s : sources) {
    SCOPED_TRACE(enumName(s.source));
    EXPECT_DOUBLE_EQ(c.getSourceValue(s.source), s.expected);
  }
  EXPECT_DOUBLE_EQ(bar(1, 3, 4, 2).getSourceValue(CandleSource::hlcc4), 3.0);
}

TEST(CandleMeasures, ACandleWithoutRangeGivesNaNRatios) {
  const Candle flat = bar(10, 10, 10, 10);
  EXPECT_EQ(flat.type(), CandlePattern::unknown);
  // Zero divided by zero is not caught but handed on as NaN, so callers must expect it. NaN
  // compares unequal to itself, hence isnan instead of an equality check.
  EXPECT_TRUE(std::isnan(flat.bodySizeRatio()));
  EXPECT_TRUE(std::isnan(flat.upperWickSizeRatio()));
  EXPECT_EQ(flat.wickIndicator(), WickIndicator::neutral);
}

TEST(CandleMeasures, ReachedMiddleOfCandle) {
  // The other candle reaches the middle when its low to high range contains it, touching included:
  // 9 to 9 does, a low of 9.01 or a high of 8.99 just misses.
  const Candle c = bar(9, 9, 10, 8);  // middle 9
  EXPECT_TRUE(c.reachedMiddleOfCandle(bar(9, 9, 9, 9)));
  EXPECT_FALSE(c.reachedMiddleOfCandle(bar(9.5, 9.5, 9.5, 9.01)));
  EXPECT_FALSE(c.reachedMiddleOfCandle(bar(8.5, 8.5, 8.99, 8)));
}

TEST(CandleCopy, ReplacesGivenFieldsKeepsOpenAndRecomputesType) {
  const Candle c(kOpen, kClose, 10, 12, 9.96, 12, 5, 12.01, 11.99);
  ASSERT_EQ(c.type(), CandlePattern::marubozu);
  // Fields left unset keep the original's value; the open price has no place among the changes
  // used here and stays at 10.
  CandleChanges changes;
  changes.close = 10.05;
  changes.high = 10.1;
  changes.low = 9.0;
  changes.volume = 7;
  const Candle copy = c.copyWith(changes);
  EXPECT_EQ(copy.open(), 10);
  EXPECT_EQ(copy.close(), 10.05);
  EXPECT_EQ(copy.volume(), 7);
  EXPECT_EQ(copy.openTime(), kOpen);
  EXPECT_EQ(copy.ask(), 12.01);  // an absent change cannot clear a price
  EXPECT_EQ(copy.bid(), 11.99);
  // The new prices are those of the "long lower wick, tiny body" case above; a type carried over
  // from the original would still say marubozu.
  EXPECT_EQ(copy.type(), CandlePattern::dragonflyDoji);

  CandleChanges times;
  times.openTime = DateTime::utc(2024, 1, 1);
  times.closeTime = DateTime::utc(2024, 1, 2);
  times.ask = 1.5;
  const Candle moved = c.copyWith(times);
  EXPECT_EQ(moved.openTime(), DateTime::utc(2024, 1, 1));
  EXPECT_EQ(moved.closeTime(), DateTime::utc(2024, 1, 2));
  EXPECT_EQ(moved.ask(), 1.5);
  EXPECT_EQ(moved.high(), 12);
}

TEST(CandleMap, WritesKeysInOrderWithNullForMissingPrices) {
  const Candle c(kOpen, kClose, 1, 2, 0.5, 1.5, 100, std::nullopt, 1.25);
  // A missing ask is written as null, not left out, and whole prices keep their decimal point, 2.0
  // and not 2. The text comparison also fixes the order of the keys.
  EXPECT_EQ(encodeJson(c.toMap()),
            R"({"open_time":"2024-07-10T20:59:00.000Z","close_time":"2024-07-10T21:00:00.000Z","ask":null,)"
            R"("bid":1.25,"high":2.0,"low":0.5,"open":1.0,"close":1.5,"volume":100.0})");
  // Once through the tree in memory and once through text, so that number formatting is covered as
  // well.
  EXPECT_EQ(Candle::fromMap(c.toMap()), c);
  EXPECT_EQ(Candle::fromMap(decodeJson(encodeJson(c.toMap()))), c);
}

TEST(CandleMap, ReadsNumbersOfBothFormsAndUtcTimes) {
  const Candle c = Candle::fromMap(decodeJson(
      R"({"open_time":"2024-07-10T20:59:00Z","close_time":"2024-07-10T21:00:00.000Z",)"
      R"("ask":3,"high":4,"low":1,"open":2,"close":3.5,"volume":10})"));
  EXPECT_EQ(c.openTime(), kOpen);
  EXPECT_TRUE(c.openTime().isUtc());
  EXPECT_EQ(c.closeTime(), kClose);
  EXPECT_EQ(c.ask(), 3.0);
  // The key is absent here; together with the null ask in the round trip above, both forms read as
  // no price.
  EXPECT_EQ(c.bid(), std::nullopt);
  EXPECT_EQ(c.high(), 4);
  EXPECT_EQ(c.close(), 3.5);
  // The type is not part of the map and has to be derived again on reading.
  EXPECT_EQ(c.type(), Candle::calculateType(2, 3.5, 4, 1));
}

TEST(CandleMap, UnreadableOrMissingTimesBecomeTheCurrentLocalTime) {
  const char* inputs[] = {
      R"({"open_time":"no date","close_time":17,"high":4,"low":1,"open":2,"close":3,"volume":1})",
      R"({"high":4,"low":1,"open":2,"close":3,"volume":1})",
      R"({"open_time":null,"close_time":[1],"high":4,"low":1,"open":2,"close":3,"volume":1})",
  };
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    // The clock is read before and after, so the test needs no exact time: the substituted value
    // must lie between the two.
    const DateTime before = DateTime::now();
    const Candle c = Candle::fromMap(decodeJson(input));
    const DateTime after = DateTime::now();
    for (const DateTime& t : {c.openTime(), c.closeTime()}) {
      EXPECT_FALSE(t.isUtc());
      EXPECT_FALSE(t.isBefore(before));
      EXPECT_FALSE(t.isAfter(after));
    }
  }
}

TEST(CandleMap, MissingOrNonNumericPricesFailTheRead) {
  // Prices are strict where times are lenient: a missing key, a string, null or a boolean fails
  // the read. Ask may be absent but not of the wrong type, keys are case-sensitive, and the input
  // must be an object.
  const char* inputs[] = {
      R"({"open_time":"2024-07-10T20:59:00Z","low":1,"open":2,"close":3,"volume":1})",
      R"({"open_time":"2024-07-10T20:59:00Z","high":4,"low":1,"open":2,"close":3})",
      R"({"high":"4","low":1,"open":2,"close":3,"volume":1})",
      R"({"high":4,"low":1,"open":2,"close":null,"volume":1})",
      R"({"high":4,"low":1,"open":2,"close":3,"volume":true})",
      R"({"high":4,"low":1,"open":2,"close":3,"volume":1,"ask":"1.5"})",
      R"({"HIGH":4,"low":1,"open":2,"close":3,"volume":1})",
      R"([1,2,3])",
  };
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    EXPECT_THROW(Candle::fromMap(decodeJson(input)), TypeError);
  }
}

TEST(CandleEquality, ComparesAllFieldsWithTheUtcFlag) {
  const Candle a(kOpen, kClose, 1, 2, 0.5, 1.5, 100, 1.6, 1.4);
  const Candle same(kOpen, kClose, 1, 2, 0.5, 1.5, 100, 1.6, 1.4);
  EXPECT_EQ(a, same);
  EXPECT_EQ(a.hash(), same.hash());
  EXPECT_EQ(std::hash<Candle>{}(a), a.hash());

  // The same instant with a different UTC flag makes the candles unequal.
  const Candle localOpen(kOpen.toLocal(), kClose, 1, 2, 0.5, 1.5, 100, 1.6, 1.4);
  EXPECT_NE(a, localOpen);
  EXPECT_NE(a, Candle(kOpen, kClose, 1, 2, 0.5, 1.5, 100, std::nullopt, 1.4));
  EXPECT_NE(a, Candle(kOpen, kClose, 1, 2, 0.5, 1.5, 101, 1.6, 1.4));
  EXPECT_NE(a, Candle(kOpen, kClose.add(seconds(1)), 1, 2, 0.5, 1.5, 100, 1.6, 1.4));

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Candle withNan(kOpen, kClose, nan, 2, 0.5, 1.5, 100);
  // Follows from NaN being unequal to itself; a candle with a NaN price cannot be found by an
  // equality search.
  EXPECT_NE(withNan, withNan);

  // Equal prices in different fields must not cancel out in the hash.
  std::unordered_set<std::size_t> hashes;
  // Each candle has four equal prices. Combining the field hashes by plain XOR would give zero for
  // the four together, leaving one hash for all 50 candles.
  for (int i = 0; i < 50; ++i) hashes.insert(bar(i, i, i, i).hash());
  EXPECT_EQ(hashes.size(), 50u);
}

TEST(CandleText, LogForm) {
  // The date is the open time; close time, ask and bid do not appear in the text.
  EXPECT_EQ(Candle(kOpen, kClose, 1, 2, 0.5, 1.5, 100).toString(),
            "Candle{date: 2024-07-10 20:59:00.000Z, high: 2.0, low: 0.5, open: 1.0, close: 1.5, volume: 100.0}");
  EXPECT_EQ(enumText(CandlePattern::dragonflyDoji), "CandlePattern.dragonflyDoji");
  EXPECT_EQ(enumFromName<CandleType>("ask"), CandleType::ask);
  // An unknown name gives no value instead of an error or a default.
  EXPECT_EQ(enumFromName<CandleType>("last"), std::nullopt);
  EXPECT_EQ(enumFromName<CandleSource>("hlcc4"), CandleSource::hlcc4);
}

TEST(CandleFixtures, DailyCompositeLoadsEveryRowAsAUtcDay) {
  const std::vector<Candle> candles = testing::loadDailyComposite();
  // Fatal, because front() and back() below need candles.
  ASSERT_EQ(candles.size(), 5550u);
  const Candle& first = candles.front();
  EXPECT_EQ(first.openTime(), DateTime::utc(1985, 1, 2));
  EXPECT_EQ(first.closeTime(), DateTime::utc(1985, 1, 3));
  EXPECT_EQ(first.open(), 3.18);
  EXPECT_EQ(first.high(), 3.18);
  EXPECT_EQ(first.low(), 3.08);
  EXPECT_EQ(first.close(), 3.08);
  EXPECT_EQ(first.volume(), 1870906);
  EXPECT_EQ(candles.back().openTime(), DateTime::utc(2006, 12, 29));
  for (std::size_t i = 1; i < candles.size(); ++i) {
    // Strictly increasing, which rules out duplicate days too. The weekly scan in the resampler
    // test walks this series with a single index and depends on that order.
    ASSERT_TRUE(candles[i - 1].openTime().isBefore(candles[i].openTime())) << i;
  }
}

}  // namespace
}  // namespace zedevid
