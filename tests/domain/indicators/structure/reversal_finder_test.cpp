// Reversal finder labels at their bounds on hand-made candles, and the last-label queries against
// a walk back through the plot history.

#include "domain/indicators/structure/reversal_finder_indicator.h"

#include <gtest/gtest.h>

#include "../kind_test_support.h"

namespace zedevid::testing {
namespace {

// Two quiet candles (range 1, highs 10, lows 9), then the candle under test: with windows and
// average of two, the needed range is 0.75 x (1 + r), so r >= 3 qualifies.
TEST(ReversalFinder, SignalsAtTheirBounds) {
  // The titles are compared as an ordered list, so each case names its labels in the order the
  // indicator adds them, with the plain labels before the candle-coloured ones.
  struct Case {
    const char* label;
    double o, h, l, c;
    bool longSignal, shortSignal;
    std::vector<std::string> titles;
  } cases[] = {
      {"wide, pierces the low, closes high", 8, 11, 7.5, 10, true, false, {"Long signal", "Long signal with up candle"}},
      {"a low equal to the lowest low is no reversal", 9.5, 12, 9, 11.8, false, false, {}},
      {"a range exactly the needed one qualifies", 8, 10.5, 7.5, 10, true, false, {"Long signal", "Long signal with up candle"}},
      {"an outside candle closing in both margins is both", 8, 11, 7, 9, true, true,
       {"Long signal", "Short signal", "Long signal with up candle"}},
      {"too narrow", 8.5, 10.2, 8.4, 10.1, false, false, {}},
      {"open equal to close: only the plain label", 10.5, 11, 7, 10.5, true, false, {"Long signal"}},
      {"wide, pierces the high, closes low", 12, 13, 9.2, 9.5, false, true, {"Short signal", "Short signal with down candle"}},
  };
  for (const auto& c : cases) {
    // Candles go in oldest first while plots are read newest first, so the case's candle is index
    // 0. Its own range counts in the average: the first case has range 3.5 against a needed 0.75 x
    // 4.5 = 3.375, while "too narrow" has 1.8 against 2.1.
    auto feed = feedOf({minuteCandle(0, 9.5, 10, 9, 9.6), minuteCandle(1, 9.6, 10, 9, 9.4),
                        minuteCandle(2, c.o, c.h, c.l, c.c)});
    auto k = ReversalFinderIndicator::make(1, {saved("lookBackPeriod", std::int64_t{2}), saved("smaPeriod", std::int64_t{2})});
    k->initCurvesData(*feed);
    std::vector<std::string> titles;
    for (const Plot& p : (*k->curvesDataByIndex())[0]) titles.push_back(p.title().str());
    EXPECT_EQ(titles, c.titles) << c.label;
    // The two older candles carry no label, so these answers can come only from the candle under
    // test; when it has both labels, both queries are true.
    EXPECT_EQ(k->lastReversalFinderIsLongSignal(0), c.longSignal) << c.label;
    EXPECT_EQ(k->lastReversalFinderIsShortSignal(0), c.shortSignal) << c.label;
    // Before the windows are full nothing is labelled.
    EXPECT_TRUE((*k->curvesDataByIndex())[1].empty()) << c.label;
  }
}

// The queries as the walk over the history defines them, candle by candle.
bool walk(const Indicator& k, std::int64_t index, bool longFirst) {
  const auto length = static_cast<std::int64_t>(k.curvesDataByIndex()->length());
  // Index 0 is the newest candle, so counting up walks into the past. A negative index, or one
  // past the oldest candle, skips the loop and gives false.
  for (std::int64_t i = std::max<std::int64_t>(index, 0); index >= 0 && i < length; ++i) {
    // The label asked for is tested first, so a candle carrying both answers true to either query.
    if (k.hasPlot(longFirst ? "Long signal" : "Short signal", i)) return true;
    if (k.hasPlot(longFirst ? "Short signal" : "Long signal", i)) return false;
  }
  return false;
}

TEST(ReversalFinder, LastLabelQueriesMatchAWalkBackThroughTheHistory) {
  const std::vector<Candle> series(dailyComposite().begin(), dailyComposite().begin() + 600);
  auto feed = feedOf(series);
  auto k = ReversalFinderIndicator::make(1, {saved("lookBackPeriod", std::int64_t{5}), saved("rangeMultiplier", 1.0)});
  k->initCurvesData(*feed);
  int longs = 0, shorts = 0;
  // Starts one before the newest candle and ends two past the oldest (index 599), so indexes
  // outside the history are compared too.
  for (std::int64_t i = -1; i <= static_cast<std::int64_t>(series.size()) + 1; ++i) {
    ASSERT_EQ(k->lastReversalFinderIsLongSignal(i), walk(*k, i, true)) << i;
    ASSERT_EQ(k->lastReversalFinderIsShortSignal(i), walk(*k, i, false)) << i;
    longs += k->lastReversalFinderIsLongSignal(i) ? 1 : 0;
    shorts += k->lastReversalFinderIsShortSignal(i) ? 1 : 0;
  }
  // These count indexes answering true, not labels. Without them the loop would also pass if both
  // sides were false throughout.
  EXPECT_GT(longs, 20);
  EXPECT_GT(shorts, 20);
}

TEST(ReversalFinder, ALiveUpdateRelabelsTheNewestCandle) {
  auto feed = feedOf({minuteCandle(0, 9.5, 10, 9, 9.6), minuteCandle(1, 9.6, 10, 9, 9.4), minuteCandle(2, 8, 11, 7.5, 10)});
  auto k = ReversalFinderIndicator::make(1, {saved("lookBackPeriod", std::int64_t{2}), saved("smaPeriod", std::int64_t{2})});
  k->initCurvesData(*feed);
  ASSERT_TRUE(k->lastReversalFinderIsLongSignal(0));
  // The same minute as the newest candle, so it is replaced rather than followed by another. The
  // low of 8.8 still pierces 9, but the range of 0.7 misses the needed 0.75 x 1.7 = 1.275. The
  // feed has to change before the indicator is told to recompute from it.
  feed->onNewCandle(minuteCandle(2, 8, 9.5, 8.8, 9), Resolution::MINUTE);  // narrow now
  k->replaceOrUpdateLastCandle(*feed, FeedChangeType::onlyLastReplaced);
  // A long label left over from the first computation would keep this true.
  EXPECT_FALSE(k->lastReversalFinderIsLongSignal(0));
  // Range 3.8 against a needed 3.6, with the high above 10 and the low still above 9.
  feed->onNewCandle(minuteCandle(2, 12, 13, 9.2, 9.5), Resolution::MINUTE);  // a short reversal
  k->replaceOrUpdateLastCandle(*feed, FeedChangeType::onlyLastReplaced);
  EXPECT_TRUE(k->lastReversalFinderIsShortSignal(0));
  EXPECT_FALSE(k->lastReversalFinderIsLongSignal(0));
}

}  // namespace
}  // namespace zedevid::testing
