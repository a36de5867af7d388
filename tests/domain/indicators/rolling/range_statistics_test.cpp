/*
 * Checks the rolling range calculators against hand-worked numbers and against slow reference
 * calculations that rescan, re-sum or re-sort the window for each bar. The average true range
 * walks a candle feed from its oldest candle, while the other calculators take a number with a
 * flag: true opens a bar, and false replaces the value of the newest bar. The bulk and paired
 * entry points must give what single adds give, and the state they leave must accept further adds.
 * Random scripts come from fixed seeds, and most scripted tests also count the bars that had a
 * result, because two empty results compare equal.
 */
#include "domain/indicators/rolling/range_statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "calculator_steps.h"
#include "domain/candles/candles_feed.h"
#include "support/live_script.h"

namespace zedevid::testing {
namespace {

using Make = std::function<std::unique_ptr<ValueCalculation>()>;
// Serves as a gap in the input and as an unusable percentage. NaN is not equal to itself, so
// results are checked with std::isnan or as empty optionals, not with EXPECT_EQ against this
// constant.
constexpr double kRangeStatisticsNan = std::numeric_limits<double>::quiet_NaN();

// Daily candles from (high, low, close) triples, oldest first.
std::vector<Candle> candles(const std::vector<std::tuple<double, double, double>>& hlc) {
  // Candles are one day long and follow each other without a break. The close is passed both
  // before and after the high and low, since the triples carry no separate opening price.
  std::vector<Candle> out;
  const DateTime start = DateTime::utc(2024, 1, 1);
  for (std::size_t i = 0; i < hlc.size(); ++i) {
    const auto [h, l, c] = hlc[i];
    const DateTime open = start.add(days(static_cast<std::int64_t>(i)));
    out.emplace_back(open, open.add(days(1)), c, h, l, c, 100);
  }
  return out;
}

// A history pass: every candle from the oldest, by its newest-first index.
std::vector<double> atrPass(AverageTrueRange& atr, const CandlesFeed& feed) {
  // Returns one entry per candle, oldest first, so values[i] belongs to the i-th triple given to
  // candles(), although the feed counts its indexes from the newest.
  std::vector<double> out;
  // The index must be signed: it ends the loop by reaching -1, and an unsigned one would wrap and
  // stay at or above 0. An empty feed starts at -1 and gives an empty result.
  for (auto index = static_cast<std::int64_t>(feed.length()) - 1; index >= 0; --index) {
    out.push_back(atr.add(FeedIndexInput{feed, index, true}));
  }
  return out;
}

TEST(AverageTrueRange, SeedsWithTheSimpleAverageOfTheFirstTrueRanges) {
  CandlesFeed feed;
  // The true ranges come out as 2, 2, 3.5 and 1. The third is 12.5 - 9 = 3.5, which is wider than
  // 12 - 9 = 3 from the previous close; the fourth is 11 - 10 = 1, measured from the close of 10.
  feed.addAll(candles({{12, 10, 11}, {13, 11, 12}, {12.5, 9, 10}, {11, 10.5, 10.8}}));
  AverageTrueRange atr(3);
  const auto values = atrPass(atr, feed);
  // With a length of 3, the first two adds have too few true ranges for the seed, and add reports
  // that as NaN.
  EXPECT_TRUE(std::isnan(values[0]));
  EXPECT_TRUE(std::isnan(values[1]));
  // True ranges 2 (high - low of the oldest), 2 and 3.5 (low to the previous close).
  EXPECT_DOUBLE_EQ(values[2], 2.5);
  // Wilder's recursion: (2.5 x 2 + max(0.5, 1, 0.5)) / 3.
  EXPECT_DOUBLE_EQ(values[3], 2.5 * 2 / 3 + 1.0 / 3);
  EXPECT_EQ(atr.currentValue(), values[3]);
}

// Index 1 gives max(12 - 11, 12 - 10, 11 - 10) = 2, and index 0 gives max(9 - 8, 11.5 - 9, 11.5 -
// 8) = 3.5. Index 2 is the oldest candle, with no previous close, so only 10.5 - 9.5 = 1 is left.
TEST(AverageTrueRange, TrueRangeSpansAGapFromThePreviousClose) {
  CandlesFeed feed;
  feed.addAll(candles({{10.5, 9.5, 10}, {12, 11, 11.5}, {9, 8, 8.5}}));
  EXPECT_DOUBLE_EQ(AverageTrueRange::trueRange(feed, 1), 2.0);
  EXPECT_DOUBLE_EQ(AverageTrueRange::trueRange(feed, 0), 3.5);
  EXPECT_DOUBLE_EQ(AverageTrueRange::trueRange(feed, 2), 1.0);

  // The NaN close belongs to the older candle. The newer one must then give NaN and not fall back
  // to its own high minus low, which would be 1.
  CandlesFeed broken;
  broken.addAll(candles({{10.5, 9.5, kRangeStatisticsNan}, {12, 11, 11.5}}));
  EXPECT_TRUE(std::isnan(AverageTrueRange::trueRange(broken, 0)));
}

TEST(AverageTrueRange, ReconfigureTakesAPresentKindAndKeepsTheValueOtherwise) {
  CandlesFeed feed;
  feed.addAll(candles({{12, 10, 11}, {13, 11, 12}, {12.5, 9, 10}}));
  AverageTrueRange atr(3);
  atrPass(atr, feed);
  ASSERT_TRUE(atr.currentValue());
  // An empty kind means "leave the smoothing as it is", so neither this call nor the next one,
  // which names the kind already in use, may drop the value. Only the real change to sma below
  // clears it.
  atr.reconfigure(AtrConfig{3, std::nullopt});
  EXPECT_TRUE(atr.currentValue());
  atr.reconfigure(AtrConfig{3, SmoothType::rma});
  EXPECT_TRUE(atr.currentValue());
  atr.reconfigure(AtrConfig{3, SmoothType::sma});
  EXPECT_FALSE(atr.currentValue());
  EXPECT_EQ(atr.smoothType(), SmoothType::sma);
  // A length below 1 is raised to 1, and the empty kind keeps the sma set before.
  atr.reconfigure(AtrConfig{0, std::nullopt});
  EXPECT_EQ(atr.length(), 1);
  EXPECT_EQ(atr.smoothType(), SmoothType::sma);
  atr.clear();
  // With length 1 the average is just the latest true range, so the last entry is the 3.5 of the
  // newest candle.
  EXPECT_DOUBLE_EQ(atrPass(atr, feed).back(), 3.5);
}

// Splits 60 candles into the 40 oldest (indexes 59 to 20) and the 20 newest (19 to 0). The source
// sees only the first part and its clone goes on through the second.
TEST(AverageTrueRange, ACloneContinuesExactlyAndLeavesItsSourceAlone) {
  CandlesFeed feed;
  std::vector<std::tuple<double, double, double>> hlc;
  for (int i = 0; i < 60; ++i) {
    const double c = 100 + 5 * std::sin(i * 0.3);
    // The high moves in a cycle of three, so high minus low runs through 2, 3 and 4 and the
    // smoothed value keeps changing. A constant range would hide state that was lost in the copy.
    hlc.emplace_back(c + 1 + (i % 3), c - 1, c);
  }
  feed.addAll(candles(hlc));
  AverageTrueRange source(14);
  for (std::int64_t index = 59; index >= 20; --index) source.add(FeedIndexInput{feed, index, true});
  const auto copy = source.clone();
  EXPECT_EQ(copy->length(), 14);
  EXPECT_EQ(copy->smoothType(), SmoothType::rma);
  EXPECT_EQ(copy->currentValue(), source.currentValue());

  // Takes all 60 candles in one pass. The clone must reach the same final value exactly, with no
  // tolerance.
  AverageTrueRange fresh(14);
  for (std::int64_t index = 59; index >= 0; --index) fresh.add(FeedIndexInput{feed, index, true});
  for (std::int64_t index = 19; index >= 0; --index) copy->add(FeedIndexInput{feed, index, true});
  // The smoother is copied with its state, not rebuilt from the last true ranges.
  EXPECT_EQ(copy->currentValue(), fresh.currentValue());
  // Repeats only the source's 40 candles. If the clone shared its smoother with the source, the 20
  // extra adds would have moved the source away from this value.
  AverageTrueRange untouched(14);
  for (std::int64_t index = 59; index >= 20; --index) untouched.add(FeedIndexInput{feed, index, true});
  EXPECT_EQ(source.currentValue(), untouched.currentValue());
}

struct RangeStatisticsScriptCase {
  const char* name;
  // A factory and not an instance, so that a table row can be copied and the calculator is built
  // only when its case runs.
  Make make;
  std::vector<Step> steps;
};

// A tick takes the place of the newest value, and later bars must see the replacement. For the
// highest high of 3, the tick turns 5, 7, 6 into 5, 7, 9; the 9 then holds for two more bars and
// leaves on the third, where 1, 2, 0 gives 2. The percentile rank divides by the values held so
// far, newest included: 1, 2, 3 gives 2 / 3 x 100, and with four values 0 gives 0 while its
// replacement 9 gives 3 / 4 x 100 = 75.
TEST(RangeStatistics, ScriptedBarsAndLiveReplacements) {
  // In "rsi live", closes 10, 11, 12 average a gain of 1 and no loss, giving 100. The tick to 10
  // makes the changes +1 and -1, giving 50, and the tick to 11 makes them +1 and 0, giving 100
  // again. The next bar at 10 smooths from there: gain (0.5 x 1 + 0) / 2 = 0.25, loss (0 x 1 + 1)
  // / 2 = 0.5, so 100 x 0.25 / 0.75 = 33.3. Flat closes also give 100, and a skipped NaN leaves
  // the next change measured from the last finite close.
  const std::vector<RangeStatisticsScriptCase> cases{
      {"rsi rising", [] { return std::make_unique<RollingRsi>(2); }, {bar(10), bar(11), bar(12, 100)}},
      {"rsi balanced", [] { return std::make_unique<RollingRsi>(2); }, {bar(10), bar(11), bar(10, 50)}},
      {"rsi ignores a first replacement", [] { return std::make_unique<RollingRsi>(2); },
       {tick(50), bar(10), bar(11), bar(12, 100)}},
      {"rsi flat", [] { return std::make_unique<RollingRsi>(3); }, {bar(5), bar(5), bar(5), bar(5, 100), bar(5, 100)}},
      {"rsi live", [] { return std::make_unique<RollingRsi>(2); },
       {bar(10), bar(11), bar(12, 100), tick(10, 50), tick(11, 100), bar(10, 100.0 / 3)}},
      {"rsi skips a non-finite close", [] { return std::make_unique<RollingRsi>(2); },
       {bar(10), bar(11), bar(kRangeStatisticsNan), bar(10, 50)}},
      {"stdev", [] { return std::make_unique<RollingStDev>(3); },
       {bar(1, 0), bar(2, 0.5), bar(3, std::sqrt(2.0 / 3)), bar(3, std::sqrt(2.0 / 9)), tick(6, std::sqrt(78.0 / 27))}},
      {"roc", [] { return std::make_unique<RollingROC>(2); }, {bar(10), bar(11), bar(12, 20), tick(5, -50)}},
      {"roc of a zero base", [] { return std::make_unique<RollingROC>(2); }, {bar(0), bar(1), bar(5, 0)}},
      {"highest high", [] { return std::make_unique<RollingHighestHigh>(3); },
       {bar(5), bar(7), bar(6, 7), tick(9, 9), bar(1, 9), bar(2, 9), bar(0, 2)}},
      {"lowest low", [] { return std::make_unique<RollingLowestLow>(3); },
       {bar(5), bar(3), bar(4, 3), tick(1, 1), bar(9, 1), bar(8, 1), bar(7, 7)}},
      {"percentile rank", [] { return std::make_unique<RollingPercentileRank>(4); },
       {bar(1, 0), bar(2, 50), bar(3, 200.0 / 3), bar(4, 75), bar(0, 0), tick(9, 75)}},
  };
  for (const auto& c : cases) {
    auto calc = c.make();
    expectSteps(*calc, c.steps, c.name);
  }
}

TEST(RangeStatistics, ExtremesKeepTheirValueWhileAResizedWindowFills) {
  RollingHighestHigh highest(3);
  expectSteps(highest, {bar(5), bar(7), bar(6, 7)}, "before");
  EXPECT_TRUE(highest.isInitialized());
  // The value stays 7 through the bars of 1, 2 and 0, although the new bars alone reach only 2.
  highest.reconfigure(LengthConfig{5});
  EXPECT_EQ(highest.currentValue(), 7.0);
  expectSteps(highest, {bar(1, 7), bar(2, 7), bar(0, 7)}, "after");

  RollingROC roc(1);
  expectSteps(roc, {bar(10), bar(11, 10)}, "roc");
  // The old closes are kept. At 12 there is no close three bars back yet, so the earlier 10
  // percent stands; at 20 the base is the first close, and (20 - 10) / 10 gives 100.
  roc.reconfigure(LengthConfig{3});
  expectSteps(roc, {bar(12, 10), bar(20, 100)}, "roc resized");
}

TEST(RollingPercentileNearestRank, RanksAFullWindow) {
  struct Case {
    double percentage;
    // The expected result once the fifth value has filled the window.
    double fifth;
  };
  // Over the sorted values 1 to 5 the result equals its rank: 90 percent of 5 is 4.5, rounded up
  // to 5, and 50 percent is 2.5, rounded up to 3. Ranks are held within the window, so 0 gives 1
  // and 250 gives 5, and a NaN percentage takes the lowest rank.
  for (const auto& c : {Case{90, 5}, Case{10, 1}, Case{50, 3}, Case{0, 1}, Case{100, 5}, Case{250, 5}, Case{kRangeStatisticsNan, 1}}) {
    RollingPercentileNearestRank rank(5, c.percentage);
    // Four of five values do not make a full window, so there is no partial percentile.
    for (double x : {5.0, 1.0, 4.0, 2.0}) {
      EXPECT_TRUE(std::isnan(rank.add(ValueInput{true, x})));
      EXPECT_FALSE(rank.isInitialized());
    }
    EXPECT_EQ(rank.add(ValueInput{true, 3}), c.fifth) << c.percentage;
    EXPECT_TRUE(rank.isInitialized());
  }
}

// The rank as a scan of the window gives it: the share of the committed finite values before the
// newest bar (the newest length - 1 of them) strictly below it, over their count plus one.
struct ScannedRank {
  std::size_t length;
  // Finite values of closed bars, oldest first. It is never trimmed; add looks only at its tail.
  std::vector<double> committed;
  // The newest bar's value, kept out of committed because a tick may still replace it. Empty when
  // that bar is not finite.
  std::optional<double> held;
  bool open = false;

  std::optional<double> add(bool isNewCandle, double x) {
    // A replacement that arrives before any bar counts as opening one. Otherwise only a new bar
    // commits the held value, so the values a tick replaces never reach the window.
    if (isNewCandle || !open) {
      if (held) committed.push_back(*held);
      held.reset();
      open = true;
    }
    // Dropping the held value means a gap takes no place in the window: the next bar still
    // compares with the newest finite values before it.
    if (!std::isfinite(x)) {
      held.reset();
      return std::nullopt;
    }
    held = x;
    // k counts the ranked values, with the newest included, and stops at length. It is at most
    // committed.size() + 1, so the unsigned start of the loop below cannot wrap. With length 4 and
    // 1, 2, 3, 4 committed, k is 4 and only 2, 3, 4 are compared.
    const std::size_t k = std::min(std::min(committed.size(), length) + 1, length);
    std::size_t below = 0;
    for (std::size_t j = committed.size() - (k - 1); j < committed.size(); ++j) below += committed[j] < x ? 1 : 0;
    // The tests compare this figure for exact equality, so the order of dividing and then
    // multiplying matters; another order could change the last bits.
    return static_cast<double>(below) / static_cast<double>(k) * 100;
  }
};

TEST(RollingPercentileRank, MatchesAScanOfTheWindowThroughTiesGapsAndTicks) {
  struct Case {
    const char* name;
    int length;
    int distinct;    // values drawn from this many levels: ties are common
    double gapShare;  // share of bars that are not finite
    double tickShare;  // share of adds that replace the newest bar
  };
  const Case cases[] = {
      {"one value", 1, 3, 0.0, 0.3},
      {"two, ties", 2, 2, 0.1, 0.3},
      {"short, gaps", 5, 4, 0.2, 0.2},
      // Windows whose scans end past the wide steps by a few values.
      {"below one wide step", 7, 5, 0.05, 0.2},
      {"one wide step and three", 19, 7, 0.05, 0.2},
      {"two wide steps and a quad", 37, 11, 0.05, 0.2},
      {"long, ties", 100, 6, 0.0, 0.1},
      {"long, gaps and ticks", 100, 1000, 0.05, 0.4},
      // Both ends of the scanned windows, and one kept sorted.
      {"longest scanned, ties", RollingPercentileRank::kScanUpTo, 9, 0.02, 0.2},
      {"sorted window, gaps and ticks", RollingPercentileRank::kScanUpTo + 1, 40, 0.05, 0.3},
      {"long sorted window", 400, 1000, 0.01, 0.2},
  };
  for (const Case& c : cases) {
    // The seed depends only on the row, so a failure repeats on the same library. The standard
    // does not fix how uniform_real_distribution draws, so the expected values come from the scan
    // and not from stored numbers.
    std::mt19937_64 rng(static_cast<std::uint64_t>(c.length) * 31 + static_cast<std::uint64_t>(c.distinct));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    RollingPercentileRank rank(c.length);
    ScannedRank scan{static_cast<std::size_t>(c.length), {}, std::nullopt};
    for (int i = 0; i < 3000; ++i) {
      // The first add always opens a bar; after that, tickShare of the adds replace the newest
      // one.
      const bool isNew = i == 0 || unit(rng) >= c.tickShare;
      // The levels lie around zero and are exact in a double: 4 levels give -2, -1, 0 and 1, and 3
      // levels give -1.5, -0.5 and 0.5. Ties are therefore true equalities.
      const double x = unit(rng) < c.gapShare ? kRangeStatisticsNan
                                              : std::floor(unit(rng) * c.distinct) - (c.distinct / 2.0);
      rank.add(ValueInput{isNew, x});
      const std::optional<double> want = scan.add(isNew, x);
      // Compares optionals, so a gap must leave the calculator without a value and not with the
      // one before it.
      ASSERT_EQ(rank.currentValue(), want) << c.name << " at " << i;
    }
  }
}

TEST(RollingPercentileRank, RunsOfNewBarsMatchAScanOfTheWindow) {
  struct Case {
    const char* name;
    int length;
    int distinct;
    double gapShare;
  };
  const Case cases[] = {
      {"one value", 1, 3, 0.0},
      {"two, gaps", 2, 3, 0.1},
      {"short, gaps", 5, 4, 0.2},
      // Windows of each length % 4 past the wide steps and the quads.
      {"below a quad", 4, 3, 0.1},
      {"a quad and one", 6, 5, 0.05},
      {"one wide step", 17, 7, 0.05},
      {"one wide step and three", 19, 7, 0.05},
      {"a wide step, a quad and one", 22, 7, 0.05},
      {"long, ties", 100, 6, 0.0},
      {"long, rare gaps", 100, 1000, 0.01},
      {"longest scanned", RollingPercentileRank::kScanUpTo, 9, 0.02},
      {"sorted window", RollingPercentileRank::kScanUpTo + 1, 40, 0.05},
  };
  for (const Case& c : cases) {
    std::mt19937_64 rng(static_cast<std::uint64_t>(c.length) * 17 + static_cast<std::uint64_t>(c.distinct));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // The short-circuit matters little to the values, but each call must be made once per bar: the
    // same number goes to both the calculator and the scan.
    const auto draw = [&] {
      return unit(rng) < c.gapShare ? kRangeStatisticsNan : std::floor(unit(rng) * c.distinct) - (c.distinct / 2.0);
    };
    RollingPercentileRank rank(c.length);
    ScannedRank scan{static_cast<std::size_t>(c.length), {}, std::nullopt};
    std::vector<double> xs;
    std::vector<rolling_detail::Maybe> out;
    // The counter moves by whole runs, so the last run may go past 3000.
    for (int bar = 0; bar < 3000;) {
      // A run of new bars of any length (up to past a window), then a tick or two of its newest.
      const auto n = static_cast<std::size_t>(1 + unit(rng) * 300);
      xs.resize(n);
      // Ranks lie between 0 and 100, so a slot that the run did not write cannot match while it
      // still holds -1.
      out.assign(n, rolling_detail::Maybe(-1.0));
      for (double& x : xs) x = draw();
      rank.addNewBars(n, xs.data(), out.data());
      for (std::size_t i = 0; i < n; ++i) {
        const std::optional<double> want = scan.add(true, xs[i]);
        ASSERT_EQ(out[i].get(), want) << c.name << " at " << bar + static_cast<int>(i);
      }
      // The run must also leave its last result as the current value, as a single add would.
      ASSERT_EQ(rank.currentValue(), out[n - 1].get()) << c.name << " after the run at " << bar;
      bar += static_cast<int>(n);
      // About half of the runs are followed by one replacement. It works only if the run left its
      // newest value open, apart from the values already committed.
      if (unit(rng) < 0.5) {
        const double x = draw();
        rank.add(ValueInput{false, x});
        // scan.add changes the scan's state and must run exactly once here; ASSERT_EQ evaluates
        // each argument a single time.
        ASSERT_EQ(rank.currentValue(), scan.add(false, x)) << c.name << " tick at " << bar;
      }
    }
  }
}

// The deviation of the newest `length` values of a series by two passes over the window, oldest
// first: the figures this calculator gave before it kept running sums.
std::vector<double> twoPassDeviations(const std::vector<double>& xs, std::size_t length) {
  std::vector<double> out;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    // The test on i + 1 keeps the unsigned subtraction from wrapping while the window fills. For
    // length 3, bar 1 starts at 0 with k = 2, and bar 4 starts at 2 with k = 3.
    const std::size_t first = i + 1 >= length ? i + 1 - length : 0;
    const double k = static_cast<double>(i + 1 - first);
    double sum = 0.0;
    for (std::size_t j = first; j <= i; ++j) sum += xs[j];
    const double mean = sum / k;
    double squares = 0.0;
    // Taking the mean off before squaring keeps the digits of small deviations around large
    // values. The sum is divided by k, not k - 1, so a single value gives 0.
    for (std::size_t j = first; j <= i; ++j) squares += (xs[j] - mean) * (xs[j] - mean);
    out.push_back(std::sqrt(squares / k));
  }
  return out;
}

TEST(RollingStDev, RunningSumsKeepTheTwoPassFiguresOnHardSeries) {
  std::mt19937_64 rng(7);
  // Keeps the top 53 of 64 random bits, scales them to [0, 1) and shifts them to [-0.5, 0.5).
  // Every step is exact or fixed by the standard generator, so the series is the same wherever
  // doubles are IEEE.
  auto unit = [&rng] { return static_cast<double>(rng() >> 11) * 0x1.0p-53 - 0.5; };
  std::vector<double> walk;
  double price = 100;
  for (int i = 0; i < 60'000; ++i) walk.push_back(price += unit());
  std::vector<double> offset;  // naive sums of squares of these keep about four digits
  for (int i = 0; i < 20'000; ++i) offset.push_back(1e6 + unit());
  std::vector<double> trending;
  for (int i = 0; i < 5'000; ++i) trending.push_back(1e6 + 0.37 * i + unit() * 0.01);
  std::vector<double> spikes;  // a huge value leaves the window, the small ones must come back exact
  // Spikes fall on bars 250, 750, 1250 and 1750, far enough apart that even a window of 200 is rid
  // of one long before the next.
  for (int i = 0; i < 2'000; ++i) spikes.push_back(i % 500 == 250 ? 1e12 : 1 + unit() * 1e-3);
  std::vector<double> flat(300, 1e6 + 0.1);  // the two passes give rounding noise here
  // Runs of 25 equal values alternate with 15 noisy ones, so windows of 20 become fully flat and
  // then leave that state. The step down from about 1e6 also passes through the window.
  for (int i = 0; i < 300; ++i) flat.push_back(i % 40 < 25 ? 3.3 : 3.3 + unit());

  const std::vector<std::pair<const char*, const std::vector<double>*>> series{
      {"random walk", &walk}, {"1e6 + noise", &offset}, {"trend at 1e6", &trending},
      {"spikes", &spikes},    {"flat runs", &flat}};
  for (const auto& [name, xs] : series) {
    for (std::size_t length : {1u, 2u, 20u, 200u}) {
      const std::vector<double> expected = twoPassDeviations(*xs, length);
      RollingStDev calc(static_cast<int>(length));
      // Only the largest miss of a series is reported, with its bar, in place of a message for
      // each bar.
      double worst = 0.0;
      std::size_t at = 0;
      for (std::size_t i = 0; i < xs->size(); ++i) {
        calc.add(ValueInput{true, (*xs)[i]});
        ASSERT_TRUE(calc.currentValue()) << name << " " << length << " bar " << i;
        // Absolute below 1, relative above: a deviation of 1e11 has no digits left at 1e-12.
        const double error = std::abs(*calc.currentValue() - expected[i]) / std::max(1.0, expected[i]);
        if (error > worst) {
          worst = error;
          at = i;
        }
      }
      EXPECT_LE(worst, 1e-12) << name << ", length " << length << ", worst at bar " << at;
    }
  }

  // Not vacuous: one pass of plain sums loses the offset series' figures.
  double sum = 0.0;
  double squares = 0.0;
  double naiveWorst = 0.0;
  const std::vector<double> expected = twoPassDeviations(offset, 20);
  // Keeps plain running sums over 20 values. The sum of squares is near 2e13, where neighbouring
  // doubles are about 0.004 apart, against a variance of only about 0.08.
  for (std::size_t i = 0; i < offset.size(); ++i) {
    sum += offset[i];
    squares += offset[i] * offset[i];
    if (i >= 20) {
      sum -= offset[i - 20];
      squares -= offset[i - 20] * offset[i - 20];
    }
    // Bar 19 is the first with 20 values; earlier ones would divide a partial sum by 20.
    if (i < 19) continue;
    // Rounding can push the difference below zero, and its square root would then be NaN.
    const double variance = std::max(0.0, squares / 20 - (sum / 20) * (sum / 20));
    naiveWorst = std::max(naiveWorst, std::abs(std::sqrt(variance) - expected[i]));
  }
  EXPECT_GT(naiveWorst, 1e-3);
}

// Equality here is exact. A replaced value may leave no rounding residue in the running sums,
// which adding x + 1e9 and subtracting it again would do.
TEST(RollingStDev, LiveTicksAndALengthChangeLeaveTheFiguresOfAFreshPass) {
  std::mt19937_64 rng(11);
  auto unit = [&rng] { return static_cast<double>(rng() >> 11) * 0x1.0p-53 - 0.5; };
  std::vector<double> xs;
  for (int i = 0; i < 3'000; ++i) xs.push_back(5e4 + 10 * unit());
  RollingStDev live(20);
  RollingStDev history(20);
  for (double x : xs) {
    live.add(ValueInput{true, x + 1e9});  // a tick far away that is replaced at once
    live.add(ValueInput{false, x - 3});
    live.add(ValueInput{false, x});
    history.add(ValueInput{true, x});
    ASSERT_EQ(live.currentValue(), history.currentValue());
  }
  live.reconfigure(LengthConfig{7});
  live.add(ValueInput{true, xs[0]});
  // The values from before the length change stay in use: the new window of 7 is the last six of
  // the old series plus the bar just added.
  std::vector<double> tail(xs.end() - 6, xs.end());
  tail.push_back(xs[0]);
  EXPECT_NEAR(*live.currentValue(), twoPassDeviations(tail, 7).back(), 1e-12);
}

TEST(RollingPercentileNearestRank, ALiveAddReplacesTheNewestValue) {
  // In a window of 5, 10 percent gives rank 1, the smallest value, and 90 percent gives rank 5,
  // the largest.
  RollingPercentileNearestRank low(5, 10);
  RollingPercentileNearestRank high(5, 90);
  for (double x : {5.0, 1.0, 4.0, 2.0, 3.0}) {
    low.add(ValueInput{true, x});
    high.add(ValueInput{true, x});
  }
  EXPECT_EQ(low.add(ValueInput{false, 0}), 0);
  EXPECT_EQ(high.add(ValueInput{false, 9}), 9);
  // Going back to 3 must bring back 5 as the largest, so the replaced 9 may not remain in the
  // sorted copy.
  EXPECT_EQ(high.add(ValueInput{false, 3}), 5);
  // The oldest value (5) leaves: 1, 4, 2, 3, 6.
  EXPECT_EQ(high.add(ValueInput{true, 6}), 6);
  EXPECT_EQ(low.add(ValueInput{true, 6}), 0);
  // A non-finite value neither ranks nor stays in the window.
  EXPECT_TRUE(std::isnan(high.add(ValueInput{true, kRangeStatisticsNan})));
  // Counts where the 6 stands. The gap took no place, so 6 is the oldest of the five after 0.0625
  // and leaves with the next bar; had the NaN used a slot, 6 would be gone one bar earlier.
  EXPECT_EQ(high.add(ValueInput{true, 0.5}), 6);
  EXPECT_EQ(high.add(ValueInput{true, 0.25}), 6);
  EXPECT_EQ(high.add(ValueInput{true, 0.125}), 6);
  EXPECT_EQ(high.add(ValueInput{true, 0.0625}), 6);
  EXPECT_EQ(high.add(ValueInput{true, 0.03125}), 0.5);
  high.clear();
  EXPECT_TRUE(std::isnan(high.add(ValueInput{true, 1})));
}

// The ordinal rank ceil(P / 100 x n) of the nearest-rank method, as R's quantile type 1 gives it:
// over 1..10, quantile(x, 0.05, type = 1) = 1, 0.10 -> 1, 0.15 -> 2, 0.50 -> 5, 0.90 -> 9, 0.95 -> 10.
TEST(RollingPercentileNearestRank, TakesTheOrdinalRankOfTheNearestRankMethod) {
  struct Case {
    double percentage;
    double expected;
  };
  for (const auto& c : {Case{5, 1}, Case{10, 1}, Case{15, 2}, Case{50, 5}, Case{90, 9}, Case{95, 10}}) {
    RollingPercentileNearestRank rank(10, c.percentage);
    double last = kRangeStatisticsNan;
    // Only the tenth add fills the window, so last ends as the first real percentile. When 7 then
    // leaves and 11 arrives, each rank from 7 up moves to the next number: 90 percent goes from 9
    // to 10, while 50 percent stays at 5.
    for (double x : {7.0, 3.0, 10.0, 1.0, 9.0, 5.0, 2.0, 8.0, 6.0, 4.0}) last = rank.add(ValueInput{true, x});
    EXPECT_EQ(last, c.expected) << c.percentage;
    // The window slides: 7 leaves, 11 arrives.
    EXPECT_EQ(rank.add(ValueInput{true, 11.0}), c.percentage == 95 ? 11.0 : c.expected + (c.expected >= 7 ? 1 : 0))
        << c.percentage;
  }
}

// The nearest-rank percentile by sorting a copy of the window, as the definition reads.
std::optional<double> scannedPercentile(const std::vector<ScriptBar>& script, std::size_t i, int length, double p) {
  // A bar whose final value is not finite has no percentile, even when the window behind it is
  // full.
  if (!std::isfinite(script[i].final())) return std::nullopt;
  std::vector<double> window = finiteTail(script, i, static_cast<std::size_t>(length));
  if (window.size() < static_cast<std::size_t>(length)) return std::nullopt;
  std::sort(window.begin(), window.end());
  double rank = std::ceil(p * length / 100);
  // NaN is replaced first because std::clamp would let it through, and casting it to an index is
  // undefined. For length 21 at 50 percent, 10.5 rounds up to rank 11, which is index 10.
  rank = std::clamp(std::isnan(rank) ? 1.0 : rank, 1.0, static_cast<double>(length));
  return window[static_cast<std::size_t>(rank) - 1];
}

TEST(RollingPercentileNearestRank, LiveTicksAndPairsGiveTheSortedWindowsRank) {
  struct Case {
    int length;
    double lower;
    double upper;
  };
  LiveScriptShape shape;
  shape.repeatShare = 0.2;  // ties at the ranks
  const std::vector<ScriptBar> script = liveScript(11, 3000, shape);
  for (const Case& c : {Case{1, 10, 90}, Case{2, 0, 100}, Case{5, 10, 90}, Case{21, 50, 50}, Case{360, 5, 95},
                        Case{360, 10, 90}}) {
    // Two single percentiles and one pair of bands take the same input, so each band is checked
    // both against the sort and, through it, against its single counterpart.
    struct Ranks {
      RollingPercentileNearestRank low;
      RollingPercentileNearestRank high;
      RollingPercentileBands bands;
    } ranks{{c.length, c.lower}, {c.length, c.upper}, {c.length, c.lower, c.upper}};
    const auto got = runLive(
        ranks, script,
        [](Ranks& r, double v, bool isNew) {
          r.low.add(ValueInput{isNew, v});
          r.high.add(ValueInput{isNew, v});
          r.bands.add(ValueInput{isNew, v});
        },
        [](const Ranks& r) {
          // Read per bar, so got[i] is compared with the script's final value of bar i, after its
          // replacements.
          return std::tuple{r.low.currentValue(), r.high.currentValue(), r.bands.lower(), r.bands.upper()};
        });
    std::size_t ranked = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
      const auto [l, h, bl, bu] = got[i];
      const auto el = scannedPercentile(script, i, c.length, c.lower);
      const auto eu = scannedPercentile(script, i, c.length, c.upper);
      ASSERT_EQ(l, el) << c.length << " bar " << i;
      ASSERT_EQ(h, eu) << c.length << " bar " << i;
      ASSERT_EQ(bl, el) << c.length << " bar " << i;
      ASSERT_EQ(bu, eu) << c.length << " bar " << i;
      // Counts bars with a percentile. An empty result equals an empty expectation, so without
      // this a calculator that never ranks would pass wherever the reference is empty too.
      ranked += el ? 1 : 0;
    }
    EXPECT_GT(ranked, script.size() / 2) << c.length;
    // A copy continues as the original.
    RollingPercentileBands copy = ranks.bands;
    // The added value goes to both, so the copy must have carried over the window as well as the
    // two bands.
    copy.add(ValueInput{true, 100.0});
    ranks.bands.add(ValueInput{true, 100.0});
    EXPECT_EQ(copy.lower(), ranks.bands.lower());
    EXPECT_EQ(copy.upper(), ranks.bands.upper());
  }
}

// Slow walks with many ties, large jumps and spikes far off the walk, over windows of odd and even
// sizes: the arriving and the leaving value land close together or far apart in the sorted copy,
// and every band must still be the rank a sort of the window gives.
TEST(RollingPercentileNearestRank, WalksAndJumpsGiveTheScansRankAtEveryWindowSize) {
  struct Shape {
    const char* what;
    double step;
    double spikeShare;
    double repeatShare;
  };
  for (const Shape& shape : {Shape{"walk", 0.002, 0.0, 0.3}, Shape{"jumps", 0.8, 0.0, 0.05},
                             Shape{"spikes", 0.01, 0.05, 0.1}}) {
    LiveScriptShape script;
    script.step = shape.step;
    script.spikeShare = shape.spikeShare;
    script.repeatShare = shape.repeatShare;
    const std::vector<ScriptBar> bars = liveScript(23, 1200, script);
    // The middle rank differs between even and odd sizes: 64 gives 32, while 65 gives 32.5 rounded
    // up to 33.
    for (int length : {63, 64, 65, 66, 129, 400}) {
      RollingPercentileBands bands(length, 5, 95);
      RollingPercentileNearestRank middle(length, 50);
      // Holds references so that one script run feeds both calculators the same values.
      struct Pair {
        RollingPercentileBands& bands;
        RollingPercentileNearestRank& middle;
      } pair{bands, middle};
      const auto got = runLive(
          pair, bars,
          [](Pair& p, double v, bool isNew) {
            p.bands.add(ValueInput{isNew, v});
            p.middle.add(ValueInput{isNew, v});
          },
          [](const Pair& p) { return std::tuple{p.bands.lower(), p.bands.upper(), p.middle.currentValue()}; });
      std::size_t ranked = 0;
      for (std::size_t i = 0; i < bars.size(); ++i) {
        const auto [lower, upper, median] = got[i];
        ASSERT_EQ(lower, scannedPercentile(bars, i, length, 5)) << shape.what << " " << length << " bar " << i;
        ASSERT_EQ(upper, scannedPercentile(bars, i, length, 95)) << shape.what << " " << length << " bar " << i;
        ASSERT_EQ(median, scannedPercentile(bars, i, length, 50)) << shape.what << " " << length << " bar " << i;
        ranked += median ? 1 : 0;
      }
      EXPECT_GT(ranked, bars.size() / 2) << shape.what << " " << length;
    }
  }
}

// Signed zeros, ones and halves only: long runs of ties, and -0 and +0 side by side in the window.
std::vector<ScriptBar> zerosScript(std::uint64_t seed, std::size_t count) {
  std::mt19937_64 rng(seed);
  const double values[]{-0.0, 0.0, 0.5, -0.5, 1.0, kRangeStatisticsNan};
  std::vector<ScriptBar> out;
  for (std::size_t i = 0; i < count; ++i) {
    ScriptBar bar;
    const std::size_t ticks = 1 + rng() % 3;
    // NaN sits last in the table, so drawing from the first five keeps it out of a bar's final
    // tick, while earlier ticks may be NaN and must be replaceable.
    for (std::size_t t = 0; t < ticks; ++t) bar.ticks.push_back(values[rng() % (t + 1 == ticks ? 5 : 6)]);
    // About one bar in 25 ends as a gap, whatever its earlier ticks were.
    if (rng() % 25 == 0) bar.ticks.back() = kRangeStatisticsNan;
    out.push_back(std::move(bar));
  }
  return out;
}

// Two windows fed side by side: each gets the bands a sort of its own window gives, as when fed
// alone, while the two windows hold as many values (their searches run together) and while gaps on
// different bars leave them apart.
TEST(RollingPercentileBands, APairFedSideBySideGivesEachWindowsSortedRanks) {
  struct Series {
    const char* what;
    std::vector<ScriptBar> a;
    std::vector<ScriptBar> b;
  };
  LiveScriptShape walk;
  walk.step = 0.002;
  walk.repeatShare = 0.3;
  LiveScriptShape jumps;
  jumps.step = 0.8;
  LiveScriptShape spikes;
  spikes.spikeShare = 0.05;
  LiveScriptShape noGaps;
  noGaps.gapShare = 0.0;
  // Feeding one series to both windows makes them hold the same values throughout, even though
  // their percentages may differ.
  const std::vector<ScriptBar> same = liveScript(41, 1500, jumps);
  const std::vector<Series> all{
      {"walk and jumps", liveScript(31, 1500, walk), liveScript(32, 1500, jumps)},
      {"spikes and a gapless walk", liveScript(33, 1500, spikes), liveScript(34, 1500, noGaps)},
      {"signed zeros", zerosScript(35, 1500), zerosScript(36, 1500)},
      {"one series twice", same, same},
  };
  struct Case {
    int length;
    double lowerA;
    double upperA;
    double lowerB;
    double upperB;
  };
  for (const Series& series : all) {
    ASSERT_EQ(series.a.size(), series.b.size());
    for (const Case& c : {Case{1, 10, 90, 5, 95}, Case{2, 0, 100, 50, 50}, Case{5, 10, 90, 5, 95},
                          Case{64, 10, 90, 5, 95}, Case{65, 50, 50, 0, 100}, Case{360, 10, 90, 5, 95}}) {
      RollingPercentileBands a(c.length, c.lowerA, c.upperA);
      RollingPercentileBands b(c.length, c.lowerB, c.upperB);
      std::size_t ranked = 0;
      for (std::size_t i = 0; i < series.a.size(); ++i) {
        const std::vector<double>& ta = series.a[i].ticks;
        const std::vector<double>& tb = series.b[i].ticks;
        // The shorter bar repeats its final value as further replacements.
        for (std::size_t t = 0; t < std::max(ta.size(), tb.size()); ++t) {
          // Both calculators open a bar on the same call. Repeating a final value must change
          // nothing, so the expected bands can still be taken from each script alone.
          RollingPercentileBands::addPair(a, ValueInput{t == 0, ta[std::min(t, ta.size() - 1)]}, b,
                                          ValueInput{t == 0, tb[std::min(t, tb.size() - 1)]});
        }
        const std::string at = std::string(series.what) + ", length " + std::to_string(c.length) + ", bar " +
                               std::to_string(i);
        ASSERT_EQ(a.lower(), scannedPercentile(series.a, i, c.length, c.lowerA)) << at;
        ASSERT_EQ(a.upper(), scannedPercentile(series.a, i, c.length, c.upperA)) << at;
        ASSERT_EQ(b.lower(), scannedPercentile(series.b, i, c.length, c.lowerB)) << at;
        ASSERT_EQ(b.upper(), scannedPercentile(series.b, i, c.length, c.upperB)) << at;
        // Tests whether the bands are present, not their value, so a band of 0.0 counts as ranked.
        ranked += a.lower() && b.lower() ? 1 : 0;
      }
      EXPECT_GT(ranked, series.a.size() / 2) << series.what << ", length " << c.length;
    }
  }
}

// The bands against two single nearest-rank percentiles of the same window, bit for bit: which of
// -0 and +0 a band gives follows the order the sorted copy keeps among equal values, and a band
// must give the single percentile's zero on every bar and tick, through gaps, at many window sizes.
TEST(RollingPercentileBands, SignedZerosGiveTheSinglePercentilesBits) {
  // The usual comparison treats -0 and +0 as equal, so the bytes are compared instead. Two empty
  // bands match, but an empty one never matches a number.
  const auto sameBits = [](const std::optional<double>& a, const std::optional<double>& b) {
    return a.has_value() == b.has_value() && (!a || std::memcmp(&*a, &*b, sizeof(double)) == 0);
  };
  for (int length : {1, 2, 7, 64, 360}) {
    // Bands that are zeros of each sign, so that the bits are put to the test.
    std::array<std::size_t, 2> zeros{};
    for (const auto& [lowerP, upperP] : {std::pair{5.0, 95.0}, std::pair{10.0, 90.0}, std::pair{50.0, 50.0}}) {
      const std::vector<ScriptBar> bars = zerosScript(static_cast<std::uint64_t>(length) * 31 + 7, 3000);
      RollingPercentileBands bands(length, lowerP, upperP);
      RollingPercentileNearestRank lower(length, lowerP);
      RollingPercentileNearestRank upper(length, upperP);
      std::size_t ranked = 0;
      for (std::size_t i = 0; i < bars.size(); ++i) {
        // Compares after every tick and not just at the end of the bar, since replacing a value
        // can reorder equal zeros.
        for (std::size_t t = 0; t < bars[i].ticks.size(); ++t) {
          const ValueInput input{t == 0, bars[i].ticks[t]};
          bands.add(input);
          lower.add(input);
          upper.add(input);
          const std::string at = "length " + std::to_string(length) + ", " + std::to_string(lowerP) + ", bar " +
                                 std::to_string(i) + ", tick " + std::to_string(t);
          ASSERT_TRUE(sameBits(bands.lower(), lower.currentValue())) << at;
          ASSERT_TRUE(sameBits(bands.upper(), upper.currentValue())) << at;
        }
        ranked += bands.lower() ? 1 : 0;
        for (const std::optional<double>& band : {bands.lower(), bands.upper()}) {
          // The test against 0.0 accepts either sign and signbit then separates them: slot 0
          // counts +0 and slot 1 counts -0.
          if (band && *band == 0.0) ++zeros[std::signbit(*band) ? 1 : 0];
        }
      }
      EXPECT_GT(ranked, bars.size() / 2) << length;
    }
    // Both signs must turn up often, or the bitwise comparison would have shown nothing that a
    // plain one does not.
    EXPECT_GT(zeros[0], 100u) << length;
    EXPECT_GT(zeros[1], 100u) << length;
  }
}

// Runs of new bars against the same bars added one by one, bit for bit: through series without
// ties (where a run merges them), ties arriving later, signed zeros, gaps and spikes; runs shorter
// and longer than the window; live bars between runs; and copies taken between them, which must go
// on as the original would.
TEST(RollingPercentileBands, RunsOfNewBarsGiveTheBarByBarBands) {
  // Bulk output is plain doubles, so NaN stands for the empty optional that a single add leaves.
  const auto same = [](double run, const std::optional<double>& bar) {
    if (!bar) return std::isnan(run);
    return std::memcmp(&run, &*bar, sizeof(double)) == 0;
  };
  LiveScriptShape plain;
  plain.gapShare = 0.0;
  plain.repeatShare = 0.0;
  plain.step = 0.02;
  LiveScriptShape walk;
  walk.step = 0.002;
  walk.repeatShare = 0.3;
  LiveScriptShape spikes;
  spikes.spikeShare = 0.05;
  std::vector<ScriptBar> bars;
  // Tie-free stretches stand before, between and after the others, so runs must cope with ties
  // entering the window and with ties having left it again.
  for (std::vector<ScriptBar> part : {liveScript(51, 1200, plain), liveScript(52, 900, walk), zerosScript(53, 200),
                                      liveScript(54, 1200, plain), liveScript(55, 900, spikes),
                                      liveScript(56, 1500, plain)}) {
    bars.insert(bars.end(), part.begin(), part.end());
  }
  for (int length : {5, 31, 32, 33, 64, 360, 700}) {
    for (const auto& [lowerP, upperP] : {std::pair{10.0, 90.0}, std::pair{5.0, 95.0}, std::pair{0.0, 100.0}}) {
      RollingPercentileBands runs(length, lowerP, upperP);
      RollingPercentileBands reference(length, lowerP, upperP);
      std::mt19937_64 rng(static_cast<std::uint64_t>(length) * 7 + static_cast<std::uint64_t>(lowerP));
      std::vector<double> values;
      std::vector<double> lowerOut;
      std::vector<double> upperOut;
      std::size_t ranked = 0;
      // Has no step of its own: each branch moves i by the number of bars it fed.
      for (std::size_t i = 0; i < bars.size();) {
        const std::string at = "length " + std::to_string(length) + ", " + std::to_string(lowerP) + ", bar " +
                               std::to_string(i);
        // About one turn in four feeds a single bar tick by tick, so runs start from a state left
        // by replacements and the other way round.
        if (rng() % 4 == 0) {
          for (std::size_t t = 0; t < bars[i].ticks.size(); ++t) {
            const ValueInput input{t == 0, bars[i].ticks[t]};
            runs.add(input);
            reference.add(input);
            ASSERT_EQ(runs.lower(), reference.lower()) << at;
            ASSERT_EQ(runs.upper(), reference.upper()) << at;
          }
          ++i;
          continue;
        }
        // Half of the runs are 1 to 8 bars and half are up to 800, longer than the largest window
        // of 700. The cap keeps the last run inside the series.
        const std::size_t n = std::min<std::size_t>(rng() % 2 == 0 ? 1 + rng() % 8 : 1 + rng() % 800, bars.size() - i);
        values.clear();
        // Only each bar's final value enters a run, as its earlier ticks would have been replaced
        // anyway.
        for (std::size_t j = 0; j < n; ++j) values.push_back(bars[i + j].ticks.back());
        // Filled with a number and not NaN, because NaN would pass as "no band" in slots the run
        // had left unwritten.
        lowerOut.assign(n, 1.0);
        upperOut.assign(n, 1.0);
        runs.addNewBars(values.data(), n, lowerOut.data(), upperOut.data());
        for (std::size_t j = 0; j < n; ++j) {
          reference.add(ValueInput{true, values[j]});
          ASSERT_TRUE(same(lowerOut[j], reference.lower())) << at << " + " << j;
          ASSERT_TRUE(same(upperOut[j], reference.upper())) << at << " + " << j;
          ranked += reference.lower() ? 1 : 0;
        }
        // The arrays may be right while the stored bands are not, so the state after the run is
        // checked as well.
        ASSERT_EQ(runs.lower(), reference.lower()) << at;
        ASSERT_EQ(runs.upper(), reference.upper()) << at;
        // Now and then the calculator is copied and the copy assigned back. Later bars then run on
        // copied state, and anything lost by the constructor or the assignment shows up against
        // the reference.
        if (rng() % 6 == 0) {
          const RollingPercentileBands copy(runs);
          runs = copy;
        }
        i += n;
      }
      EXPECT_GT(ranked, bars.size() / 2) << length;
    }
  }
}

}  // namespace
}  // namespace zedevid::testing
