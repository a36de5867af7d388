// Key levels on a hand-made rise and fall: the zone of the run's extreme candle after the SAR
// turns, ties keeping the earlier candle, and live updates that leave no trace.

#include "domain/indicators/structure/key_levels_indicator.h"

#include <gtest/gtest.h>

#include "../kind_test_support.h"

namespace zedevid::testing {
namespace {

// A steady rise whose highest high 20 comes twice (lows 18, then 19), then a collapse that turns the
// SAR bearish.
std::vector<Candle> riseAndFall() {
  std::vector<Candle> out;
  for (int i = 0; i < 8; ++i) out.push_back(minuteCandle(i, 10 + i, 11.5 + i, 9.5 + i, 11 + i));
  out.push_back(minuteCandle(8, 18, 20, 18, 19.5));
  out.push_back(minuteCandle(9, 19.5, 20, 19, 19.8));
  out.push_back(minuteCandle(10, 19.8, 19.9, 12, 12.5));
  return out;
}

std::string titleAt(const Indicator& k, std::size_t plot, std::int64_t index) {
  return (*k.curvesDataByIndex())[index][plot].title().str();
}

TEST(KeyLevels, ResistanceFromTheHighestCandleOfTheRunAfterTheTurn) {
  auto feed = feedOf(riseAndFall());
  auto k = KeyLevelsIndicator::make(1);
  k->initCurvesData(*feed);
  // Before the turn: no zone, the neutral titles.
  EXPECT_EQ(titleAt(*k, 0, 1), "Upper Levels");
  EXPECT_EQ(titleAt(*k, 1, 1), "Lower Levels");
  EXPECT_FALSE(k->getValue(1, "Upper Levels").has_value());
  // The collapse turns the SAR: the earlier of the two highest candles is the zone.
  EXPECT_EQ(titleAt(*k, 0, 0), "upperResistance");
  EXPECT_EQ(titleAt(*k, 1, 0), "lowerResistance");
  EXPECT_EQ(k->getValue(0, "upperResistance"), 20.0);
  EXPECT_EQ(k->getValue(0, "lowerResistance"), 18.0);

  // The zone stays while the bearish run goes on.
  feed->onNewCandle(minuteCandle(11, 12.5, 13, 11, 11.5), Resolution::MINUTE);
  k->replaceOrUpdateLastCandle(*feed, FeedChangeType::appendedOne);
  EXPECT_EQ(k->getValue(0, "upperResistance"), 20.0);
  EXPECT_EQ(k->getValue(0, "lowerResistance"), 18.0);
}

TEST(KeyLevels, ALiveTurnUndoneByTheFinalPriceLeavesNoTrace) {
  std::vector<Candle> candles = riseAndFall();
  const Candle collapse = candles.back();
  candles.pop_back();
  auto feed = feedOf(candles);
  auto k = KeyLevelsIndicator::make(1);
  k->initCurvesData(*feed);
  feed->onNewCandle(collapse, Resolution::MINUTE);
  k->replaceOrUpdateLastCandle(*feed, FeedChangeType::appendedOne);
  ASSERT_EQ(titleAt(*k, 0, 0), "upperResistance");
  feed->onNewCandle(minuteCandle(10, 19.8, 21, 19.5, 20.8), Resolution::MINUTE);  // the rise goes on
  k->replaceOrUpdateLastCandle(*feed, FeedChangeType::onlyLastReplaced);
  EXPECT_EQ(titleAt(*k, 0, 0), "Upper Levels");
  EXPECT_FALSE(k->getValue(0, "Upper Levels").has_value());
  // The next collapse takes the new highest candle, not the one the undone turn would have left.
  feed->onNewCandle(minuteCandle(11, 20.8, 20.9, 12, 12.5), Resolution::MINUTE);
  k->replaceOrUpdateLastCandle(*feed, FeedChangeType::appendedOne);
  EXPECT_EQ(k->getValue(0, "upperResistance"), 21.0);
  EXPECT_EQ(k->getValue(0, "lowerResistance"), 19.5);
}

}  // namespace
}  // namespace zedevid::testing
