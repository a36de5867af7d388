// Order-block rebound and reversal-finder conditions through the factory, on hand-made candles.

#include "domain/conditions/structure_signal_conditions.h"

#include <gtest/gtest.h>

#include "domain/conditions/atomic_condition_factory.h"
#include "fake_condition_engine.h"

namespace zedevid::testing {
namespace {

class Signals {
 public:
  Signals(const std::vector<Ohlc>& bars, IndicatorName kind, std::vector<InputIndicator> inputs) {
    engine.setCandles(hourlyCandles(bars));
    engine.setIndicators({IndicatorSettings::createDefault(kId, kind, std::move(inputs))});
  }
  // `position` counts from the oldest candle, as the series is written.
  bool met(const char* name, int position, std::int64_t id = kId) {
    std::vector<ConditionLoadWarning> warnings;
    const auto c =
        AtomicConditionFactory::getAtomicCondition(atomicRow(name, {{"indicatorId", std::to_string(id)}}), engine, &warnings);
    EXPECT_TRUE(warnings.empty()) << name;
    engine.memo().clear();
    return c->checkAt(static_cast<std::int64_t>(engine.feed().length()) - 1 - position);
  }
  static constexpr std::int64_t kId = 7;
  FakeConditionEngine engine;
};

std::vector<InputIndicator> orderBlockInputs() {
  auto inputs = IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::orderBlockFinder);
  for (InputIndicator& in : inputs) {
    if (in.title() == "periods") in.updateValue(std::int64_t{2});
  }
  return inputs;
}

TEST(StructureSignalConditions, ReboundsFromTheNewestOrderBlockOnItsSide) {
  // Bullish block (top 11) confirmed at 3; price dips into it at 5 and leaves at 6. Bearish block
  // (bottom 14) confirmed at 10; price pokes into it at 11 and turns down at 12.
  const std::vector<Ohlc> bars{
      {10, 11, 8, 9},     {9, 10, 8.5, 9.8},  {9, 10, 8.5, 9.8},    {9.8, 10.5, 9.6, 10},  {10, 11.5, 10.2, 11.2},
      {11.2, 11.6, 10.8, 11.4}, {11.4, 12.5, 11.2, 12.2}, {12.2, 14.5, 14, 14.2}, {14.2, 14.4, 13, 13.4},
      {13.4, 13.6, 12.6, 12.9}, {12.9, 13.2, 12.5, 12.7}, {12.7, 14.2, 12.6, 13.5}, {13.5, 13.8, 12.4, 12.6}};
  Signals s(bars, IndicatorName::orderBlockFinder, orderBlockInputs());
  const struct {
    int candle;
    const char* name;
    bool met;
  } rows[] = {
      {6, "PriceReboundsFromLastBullishOrderBlock", true},
      {5, "PriceReboundsFromLastBullishOrderBlock", false},  // the low is inside the block
      {4, "PriceReboundsFromLastBullishOrderBlock", false},  // the low is below the top
      {2, "PriceReboundsFromLastBullishOrderBlock", false},  // no block yet
      {6, "PriceReboundsFromLastBearishOrderBlock", false},
      {12, "PriceReboundsFromLastBearishOrderBlock", true},
      {11, "PriceReboundsFromLastBearishOrderBlock", false},
  };
  for (const auto& r : rows) EXPECT_EQ(s.met(r.name, r.candle), r.met) << r.name << " at " << r.candle;
  // An id of no indicator, and the oldest candle, are not met.
  EXPECT_FALSE(s.met("PriceReboundsFromLastBullishOrderBlock", 6, 99));
  EXPECT_FALSE(s.met("PriceReboundsFromLastBullishOrderBlock", 0));
}

TEST(StructureSignalConditions, TheSideOfTheNewestReversalLabel) {
  // Windows and average of two: a long reversal at 2, quiet candles, a short one at 5, then an
  // outside candle at 8 that is both.
  const std::vector<Ohlc> bars{{9.5, 10, 9, 9.6}, {9.6, 10, 9, 9.4},   {8, 11, 7.5, 10}, {10, 10.4, 9.6, 10.1},
                               {10.1, 10.5, 9.7, 10}, {10.5, 14, 10, 10.4}, {10.4, 10.8, 10, 10.2}, {10.2, 10.6, 9.9, 10.3},
                               {10.3, 16, 5, 10.5}};
  auto inputs = IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::reversalFinder);
  for (InputIndicator& in : inputs) {
    if (in.title() == "lookBackPeriod" || in.title() == "smaPeriod") in.updateValue(std::int64_t{2});
  }
  Signals s(bars, IndicatorName::reversalFinder, inputs);
  const struct {
    int candle;
    bool isLong, isShort;
  } rows[] = {{1, false, false}, {2, true, false}, {4, true, false}, {5, false, true},
              {7, false, true},  {8, true, true}};
  for (const auto& r : rows) {
    EXPECT_EQ(s.met("LastReversalFinderIsLongSignal", r.candle), r.isLong) << r.candle;
    EXPECT_EQ(s.met("LastReversalFinderIsShortSignal", r.candle), r.isShort) << r.candle;
  }
  // An indicator of another kind under the id is not met.
  Signals other(bars, IndicatorName::orderBlockFinder, orderBlockInputs());
  EXPECT_FALSE(other.met("LastReversalFinderIsLongSignal", 2));
}

}  // namespace
}  // namespace zedevid::testing
