/*
 * Checks value sources in two halves: how they are read from and written to JSON, and what they
 * return when asked for a value through a FakeConditionEngine. Candle rows are given oldest first
 * while getValue counts from the newest, so index 0 is the last row. A source's own offset is
 * added to that index, moving further into the past. A value that cannot be found comes back as
 * std::nullopt, not as an exception or a zero.
 */
#include <gtest/gtest.h>

#include "domain/conditions/condition_memo.h"
#include "domain/conditions/value_source.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/indicators/indicator.h"
#include "domain/models/indicators/indicator_settings.h"
#include "fake_condition_engine.h"

namespace zedevid::testing {
namespace {

// Goes through the base class's fromJson, so the "type" key alone decides which concrete source
// comes back; the caller owns it.
std::unique_ptr<ValueSource> read(const char* json) { return ValueSource::fromJson(decodeJson(json)); }

TEST(ValueSourceJson, ReadingIsLenientAboutFieldsAndStrictAboutTheType) {
  struct Case {
    const char* json;
    std::unique_ptr<ValueSource> expected;
  };
  // Numbers may arrive as text ("4" gives 4.0), while unparsable text, a missing value and a
  // boolean all give 0.0. A fractional offset is cut, so 1.9 becomes 1, and an unknown timeframe
  // counts as none. Indicator names match in any case. An unknown name falls back to
  // relativeStrengthIndex, but a missing one to macd. A valuewhen whose source is not an object
  // gets a static 0.0 as its source.
  Case cases[] = {
      {R"({"type":"static","value":2.5})", std::make_unique<StaticValueSource>(2.5)},
      {R"({"type":"static","value":"4"})", std::make_unique<StaticValueSource>(4.0)},
      {R"({"type":"static","value":"abc"})", std::make_unique<StaticValueSource>(0.0)},
      {R"({"type":"static"})", std::make_unique<StaticValueSource>(0.0)},
      {R"({"type":"static","value":true})", std::make_unique<StaticValueSource>(0.0)},
      {R"({"type":"candle"})", std::make_unique<CandleValueSource>()},
      {R"({"type":"candle","property":"high","offset":"2","timeframe":"HOUR","symbol":"GBPUSD"})",
       std::make_unique<CandleValueSource>("high", 2, Resolution::HOUR, "GBPUSD")},
      {R"({"type":"candle","offset":1.9,"timeframe":"nonsense"})", std::make_unique<CandleValueSource>("close", 1)},
      {R"({"type":"indicator","indicatorName":"relativeStrengthIndex","indicatorId":3,"curveName":"RSI"})",
       std::make_unique<IndicatorValueSource>(IndicatorName::relativeStrengthIndex, 3, "RSI")},
      {R"({"type":"indicator","indicatorName":"RELATIVESTRENGTHINDEX","indicatorId":"3"})",
       std::make_unique<IndicatorValueSource>(IndicatorName::relativeStrengthIndex, 3, "")},
      {R"({"type":"indicator","indicatorName":"nope","curveName":"RSI"})",
       std::make_unique<IndicatorValueSource>(IndicatorName::relativeStrengthIndex, 0, "RSI")},
      {R"({"type":"indicator"})", std::make_unique<IndicatorValueSource>(IndicatorName::macd, 0, "")},
      {R"({"type":"trade"})", std::make_unique<TradeValueSource>()},
      {R"({"type":"valuewhen","source":{"type":"candle","property":"high"},"conditionName":"CandleIsBullish"})",
       std::make_unique<ValueWhenSource>(std::make_unique<CandleValueSource>("high"), "CandleIsBullish", 0, 100)},
      {R"({"type":"valuewhen","source":5,"occurrence":2,"maxLookback":"7"})",
       std::make_unique<ValueWhenSource>(std::make_unique<StaticValueSource>(0.0), "", 2, 7)},
  };
  for (const auto& c : cases) {
    const auto source = read(c.json);
    EXPECT_TRUE(*source == *c.expected) << c.json;
    // Sources that compare equal must also hash equal, or a hashed lookup keyed by one would miss
    // the other.
    EXPECT_EQ(source->hash(), c.expected->hash()) << c.json;
    // Written and read again, the source is the same.
    EXPECT_TRUE(*ValueSource::fromJson(source->toJson()) == *source) << c.json;
  }
  // The type is matched with exact case, unlike indicator names, and a missing type is rejected
  // like an unknown one.
  for (const char* bad : {R"({"type":"Static","value":1})", R"({"value":1})", R"({"type":"nope"})"}) {
    EXPECT_THROW(read(bad), ArgumentError) << bad;
  }
  try {
    read(R"({"type":"Static"})");
  } catch (const ArgumentError& e) {
    // The message is compared whole and repeats the type as it was written, so rewording it breaks
    // this check.
    EXPECT_STREQ(e.what(), "Unknown ValueSource type: Static");
  }
  // A type that is present but not text is a different failure from an unknown type and raises
  // TypeError.
  EXPECT_THROW(read(R"({"type":3})"), TypeError);
}

TEST(ValueSourceJson, WrittenKeysInOrder) {
  // The encoded text is compared, not the parsed object, so the order of the keys counts as well
  // as their values. The timeframe is left out when there is none, but an offset is written even
  // when it is 0.
  EXPECT_EQ(encodeJson(CandleValueSource("high", 1, std::nullopt, "").toJson()),
            R"({"type":"candle","property":"high","offset":1})");
  EXPECT_EQ(encodeJson(CandleValueSource("low", 0, Resolution::HOUR_4, "EURUSD").toJson()),
            R"({"type":"candle","property":"low","offset":0,"timeframe":"HOUR_4","symbol":"EURUSD"})");
  EXPECT_EQ(encodeJson(IndicatorValueSource(IndicatorName::relativeStrengthIndex, 3, "RSI").toJson()),
            R"({"type":"indicator","indicatorName":"relativeStrengthIndex","indicatorId":3,"curveName":"RSI","offset":0})");
  // The inner source is written as a nested object, and the default occurrence 0 and lookback 100
  // are spelled out.
  EXPECT_EQ(encodeJson(ValueWhenSource(std::make_unique<CandleValueSource>("high"), "CandleIsBullish").toJson()),
            R"({"type":"valuewhen","source":{"type":"candle","property":"high","offset":0},)"
            R"("conditionName":"CandleIsBullish","occurrence":0,"maxLookback":100})");
  // An empty symbol is not written, so it reads back as none.
  const CandleValueSource empty("close", 0, std::nullopt, "");
  EXPECT_TRUE(*ValueSource::fromJson(empty.toJson()) == CandleValueSource("close", 0));
}

TEST(ValueSourceValues, CandleFieldsAndOffsets) {
  FakeConditionEngine engine(hourlyCandles({{1, 5, 0.5, 2}, {2, 6, 1.5, 3}, {3, 7, 2.5, 4}}));
  EXPECT_EQ(CandleValueSource("close").getValue(0, nullptr, engine), 4.0);
  // Property names are matched in any case here, unlike the trade properties tested further down.
  EXPECT_EQ(CandleValueSource("HIGH").getValue(1, nullptr, engine), 6.0);
  EXPECT_EQ(CandleValueSource("open", 1).getValue(0, nullptr, engine), 2.0);
  EXPECT_EQ(CandleValueSource("volume").getValue(2, nullptr, engine), 100.0);
  // Index 2 plus offset 1 asks for candle 3, one past the oldest of the three.
  EXPECT_EQ(CandleValueSource("close", 1).getValue(2, nullptr, engine), std::nullopt);
  // An unknown property reads nothing; it does not fall back to the close.
  EXPECT_EQ(CandleValueSource("hl2").getValue(0, nullptr, engine), std::nullopt);
  // The own symbol reads the own feed; a symbol without a feed reads nothing.
  EXPECT_EQ(CandleValueSource("close", 0, std::nullopt, "EURUSD").getValue(0, nullptr, engine), 4.0);
  EXPECT_EQ(CandleValueSource("close", 0, std::nullopt, "GBPUSD").getValue(0, nullptr, engine), std::nullopt);
  // A static source ignores the index, so 99 works with only three candles.
  EXPECT_EQ(StaticValueSource(7).getValue(99, nullptr, engine), 7.0);
}

TEST(ValueSourceValues, AHigherTimeframeCandleIsSeenOnlyOnceItHasClosed) {
  // 15-minute candles 09:00 .. 10:45 and hourly candles 09:00 and 10:00 (the latter still forming).
  std::vector<Candle> quarter;
  const DateTime nine = DateTime::utc(2024, 3, 4, 9);
  for (int i = 0; i < 8; ++i) {
    const DateTime open = nine.add(minutes(15 * i));
    // Closes run from 1.0 to 8.0, far below the hourly 90 and 100, so a read from the wrong feed
    // shows in the result. Index 0 is the 10:45 candle and index 7 the 09:00 one.
    quarter.emplace_back(open, open.add(minutes(15)), 1, 2, 0.5, 1.0 + i, 10);
  }
  FakeConditionEngine engine(quarter);
  engine.ownResolution = Resolution::MINUTE_15;
  CandlesFeed hourly;
  const std::vector<Candle> hourBars{Candle(nine, nine.add(hours(1)), 1, 3, 0.5, 90, 40),
                                  Candle(nine.add(hours(1)), nine.add(hours(2)), 2, 4, 1.5, 100, 40)};
  hourly.addAll(hourBars);
  // The engine is given a pointer to the feed, so the feed must stay alive while the engine is
  // being read.
  engine.timeframeFeeds[Resolution::HOUR] = &hourly;
  const CandleValueSource source("close", 0, Resolution::HOUR);
  // Index 1 is the 10:30 candle: the 10:00 hour closes after it, so the 09:00 hour answers.
  EXPECT_EQ(source.getValue(1, nullptr, engine), 90.0);
  EXPECT_EQ(source.getValue(1, nullptr, engine), 90.0);  // from the memo
  // The forming candle sees the forming hour.
  EXPECT_EQ(source.getValue(0, nullptr, engine), 100.0);
  // One hour further back from 10:30 is before the hourly feed.
  EXPECT_EQ(CandleValueSource("close", 1, Resolution::HOUR).getValue(1, nullptr, engine), std::nullopt);
  // Candles that opened before the hourly feed align with nothing.
  engine.memo().clear();
  FakeConditionEngine early(quarter);
  early.ownResolution = Resolution::MINUTE_15;
  CandlesFeed later;
  later.addAll(std::vector<Candle>{hourBars[1]});
  early.timeframeFeeds[Resolution::HOUR] = &later;
  // Index 7 opened at 09:00, an hour before this feed's only candle.
  EXPECT_EQ(source.getValue(7, nullptr, early), std::nullopt);
  // Inside the hourly feed's first candle a closed candle has no closed hour to read: the 10:00 hour
  // is the feed's oldest, and its close lay ahead of the 10:15 and 10:30 candles.
  EXPECT_EQ(source.getValue(2, nullptr, early), std::nullopt);
  EXPECT_EQ(source.getValue(1, nullptr, early), std::nullopt);
  EXPECT_EQ(source.getValue(1, nullptr, early), std::nullopt);  // from the memo
  // The forming candle still sees the forming hour.
  EXPECT_EQ(source.getValue(0, nullptr, early), 100.0);
}

TEST(ValueSourceValues, TradeFigures) {
  FakeConditionEngine engine(hourlyCandles({{1.0, 1.2, 0.9, 1.1}}));
  const Trade trade = makeTrade("t", DealDirection::BUY, 1.0, 0.9);
  EXPECT_EQ(TradeValueSource("entryPrice").getValue(0, &trade, engine), 1.0);
  EXPECT_EQ(TradeValueSource("stopLoss").getValue(0, &trade, engine), 0.9);
  // The trade was built with an entry and a stop only, so there is no target to report.
  EXPECT_EQ(TradeValueSource("takeProfit").getValue(0, &trade, engine), std::nullopt);
  EXPECT_EQ(TradeValueSource("stopLoss").getValue(0, nullptr, engine), std::nullopt);
  // The current price is the close of the candle at the index, here 1.1; at index 1 there is no
  // candle and so no ratio.
  EXPECT_EQ(TradeValueSource("currentRiskReward").getValue(0, &trade, engine), trade.calculateRiskRewardRatio(1.1));
  EXPECT_EQ(TradeValueSource("currentRiskReward").getValue(1, &trade, engine), std::nullopt);
  EXPECT_EQ(TradeValueSource("EntryPrice").getValue(0, &trade, engine), std::nullopt);
}

// A source keeps the curve it found while the indicator's history stays the same; a history built
// again (new settings) is looked up afresh. The indicator's own lookup is the reference, under
// the curve's title and under the empty name the kind resolves to it.
TEST(ValueSourceValues, AnIndicatorReadFollowsTheHistoryWhenItIsBuiltAgain) {
  FakeConditionEngine engine(syntheticCandles(80));
  // Id and kind stay the same for both lengths, so only the rebuilt history tells the source that
  // its curve has changed.
  const auto averageOf = [](std::int64_t length) {
    auto inputs = IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::exponentialMovingAverage);
    for (InputIndicator& in : inputs) {
      if (in.title() == "length") in.updateValue(length);
    }
    return IndicatorSettings::createDefault(1, IndicatorName::exponentialMovingAverage, std::move(inputs));
  };
  for (const char* name : {"EMA", "MA"}) {
    const IndicatorValueSource source(IndicatorName::exponentialMovingAverage, 1, name, 1);
    std::vector<std::optional<double>> before;
    for (const std::int64_t length : {9, 3}) {
      engine.setIndicators({averageOf(length)});
      // Fetched again after each setIndicators, so the reference is the indicator now in place.
      const Indicator* ema = engine.getIndicatorById(1);
      ASSERT_NE(ema, nullptr);
      std::vector<std::optional<double>> seen;
      for (std::int64_t i = 0; i < 79; ++i) {
        seen.push_back(source.getValue(i, nullptr, engine));
        // The source's offset of 1 matches i + 1 in the direct lookup. The reference is read as
        // "EMA" on both passes, so a source asking for "MA" has to find the same curve.
        EXPECT_EQ(seen.back(), ema->getValue(i + 1, "EMA")) << name << " length " << length << " at " << i;
      }
      EXPECT_TRUE(seen.front().has_value()) << name;
      // On the first pass the earlier series is empty; the check bites on the second, where length
      // 3 must differ from length 9.
      EXPECT_NE(seen, before) << name;
      before = seen;
    }
    EXPECT_EQ(source.getValue(79, nullptr, engine), std::nullopt) << name;  // beyond the oldest candle
  }
}

TEST(ValueSourceValues, ValueWhenWalksTowardsOlderCandles) {
  // Highs newest first: 8, 7, 6, 5, 4, 3; bullish at 0, 1, 3 and 5.
  FakeConditionEngine engine(hourlyCandles(
      {{2, 3, 1, 3}, {3, 4, 2, 2.5}, {2, 5, 1, 4}, {4, 6, 3, 3.5}, {3, 7, 2, 5}, {5, 8, 4, 6}}));
  // Occurrence counts matches from 0, starting at the asked candle itself; lookback is how many
  // older candles may be examined beyond it.
  auto when = [](std::int64_t occurrence, std::int64_t lookback) {
    return ValueWhenSource(std::make_unique<CandleValueSource>("high"), "CandleIsBullish", occurrence, lookback);
  };
  EXPECT_EQ(when(0, 100).getValue(0, nullptr, engine), 8.0);
  EXPECT_EQ(when(1, 100).getValue(0, nullptr, engine), 7.0);
  EXPECT_EQ(when(0, 100).getValue(1, nullptr, engine), 7.0);
  // From candle 1 the matches are 1, 3 and 5, so occurrence 2 is candle 5 with high 3.
  EXPECT_EQ(when(2, 100).getValue(1, nullptr, engine), 3.0);
  EXPECT_EQ(when(3, 100).getValue(1, nullptr, engine), std::nullopt);  // only 1, 3 and 5 at or before 1
  EXPECT_EQ(when(0, 0).getValue(2, nullptr, engine), std::nullopt);    // looks at candle 2 only
  // One step back from candle 2 reaches candle 3, which is bullish with high 5. The next match,
  // candle 5, lies outside that window.
  EXPECT_EQ(when(0, 1).getValue(2, nullptr, engine), 5.0);
  EXPECT_EQ(when(1, 1).getValue(2, nullptr, engine), std::nullopt);
  EXPECT_EQ(when(-1, 100).getValue(0, nullptr, engine), std::nullopt);
  EXPECT_EQ(ValueWhenSource(std::make_unique<CandleValueSource>(), "").getValue(0, nullptr, engine), std::nullopt);
}

}  // namespace
}  // namespace zedevid::testing
