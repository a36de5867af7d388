#include "domain/analysis/walk_forward_analyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis_fixtures.h"
#include "domain/analysis/analysis_concurrency.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"

namespace zedevid {
namespace {

using testing::parameter;

// Position of a candle in the history it was cut from (the fixture's candles are an hour apart).
std::size_t indexOf(const Candle& c) {
  // Both operands are in microseconds: a candle opening at 2024-01-02 00:00 UTC gives
  // 86'400'000'000 / 3'600'000'000 = 24. One from before 1 January 2024 would give a negative
  // number that wraps in the cast.
  return static_cast<std::size_t>((c.openTime().microsecondsSinceEpoch() -
                                   DateTime::utc(2024, 1, 1).microsecondsSinceEpoch()) /
                                  hours(1).count());
}

// The rows fit a window length L of n / 2.2, rounded, since four steps of 0.3 L follow the first
// window. For 50 candles L = round(22.7) = 23 and the step is floor(27 / 4) = 6, so the last
// window starts at 24 and takes the remaining 26. The in-sample part is 0.7 of the length,
// rounded: 16.1 gives 16 and 18.2 gives 18.
TEST(WalkForwardAnalyzer, PartitionTables) {
  struct Case {
    std::size_t candles;
    std::vector<std::size_t> starts;
    // Both parts together; the out-of-sample part is what inSample leaves, 23 - 16 = 7 in the
    // first row.
    std::vector<std::size_t> lengths;
    std::vector<std::size_t> inSample;
  } cases[] = {
      {50, {0, 6, 12, 18, 24}, {23, 23, 23, 23, 26}, {16, 16, 16, 16, 18}},
      // 0.7 × 45 is 31.499999999999996 in binary floating point: 31 in sample.
      {100, {0, 13, 26, 39, 52}, {45, 45, 45, 45, 48}, {31, 31, 31, 31, 34}},
      // 1000: L = round(454.5) = 455, S = floor(545 / 4) = 136; the last window takes 456.
      {1000, {0, 136, 272, 408, 544}, {455, 455, 455, 455, 456}, {319, 319, 319, 319, 319}},
  };
  for (const auto& c : cases) {
    const std::vector<Candle> candles = testing::waveCandles(c.candles);
    const auto windows = WalkForwardAnalyzer::partitionCandles(candles);
    ASSERT_EQ(windows.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
      const auto& w = windows[i];
      // windowIndex counts from one, unlike the position in the vector.
      EXPECT_EQ(w.windowIndex, static_cast<int>(i + 1));
      EXPECT_EQ(indexOf(w.inSampleCandles.front()), c.starts[i]) << c.candles << " window " << i + 1;
      EXPECT_EQ(w.inSampleCandles.size(), c.inSample[i]) << c.candles << " window " << i + 1;
      EXPECT_EQ(w.inSampleCandles.size() + w.outOfSampleCandles.size(), c.lengths[i]) << c.candles << " window " << i + 1;
    }
    // The last window absorbs the remainder of the step division, so no candle at the end of the
    // series is dropped.
    EXPECT_EQ(indexOf(windows.back().outOfSampleCandles.back()), c.candles - 1);
  }
}

TEST(WalkForwardAnalyzer, TooFewCandlesFailBeforeAnyEvaluation) {
  // 49 is one below the smallest series that the partition table above accepts; 0 covers an empty
  // one.
  for (const std::size_t n : {0u, 1u, 49u}) {
    const std::vector<Candle> candles = testing::waveCandles(n);
    int calls = 0;
    try {
      (void)WalkForwardAnalyzer::analyze(
          candles,
          [&](const ParameterMap& p, std::span<const Candle> s) {
            ++calls;
            return testing::standInReplay(p, s);
          },
          {{{"hold", 1}}});
      FAIL() << n;
    } catch (const ArgumentError& e) {
      EXPECT_EQ(std::string(e.what()), "Insufficient candles (" + std::to_string(n) + ") for 5 walk-forward windows");
    }
    // The length is checked before any replay is paid for.
    EXPECT_EQ(calls, 0);
  }
}

// Every window's out-of-sample part follows its in-sample part without a shared candle, and the
// evaluations of a window see only their own part.
TEST(WalkForwardAnalyzer, OutOfSampleNeverSeesInSampleCandles) {
  // 51 different lengths, so the boundary between the parts is tried under many roundings of
  // length, step and in-sample share.
  for (std::size_t n = 50; n <= 400; n += 7) {
    const std::vector<Candle> candles = testing::waveCandles(n);
    for (const auto& w : WalkForwardAnalyzer::partitionCandles(candles)) {
      // Both parts must hold candles before front() and back() may be called on them.
      ASSERT_FALSE(w.inSampleCandles.empty());
      ASSERT_FALSE(w.outOfSampleCandles.empty()) << n;
      EXPECT_EQ(indexOf(w.outOfSampleCandles.front()), indexOf(w.inSampleCandles.back()) + 1) << n;
      // Adjacent positions alone would not rule out an overlap in time; the first unseen candle
      // must also open no earlier than the last seen one closes.
      EXPECT_FALSE(w.outOfSampleCandles.front().openTime().isBefore(w.inSampleCandles.back().closeTime())) << n;
      for (std::size_t i = 1; i < w.outOfSampleCandles.size(); ++i) {
        EXPECT_EQ(indexOf(w.outOfSampleCandles[i]), indexOf(w.outOfSampleCandles[i - 1]) + 1);
      }
    }
  }

  const std::vector<Candle> candles = testing::waveCandles(240);
  const auto windows = WalkForwardAnalyzer::partitionCandles(candles);
  // The evaluator runs on several threads at once, so the shared vector needs a lock. The replay
  // itself stays outside the locked block and can still run in parallel.
  std::mutex lock;
  // Every slice the evaluator was given, as [first, last] candle positions.
  std::vector<std::pair<std::size_t, std::size_t>> slices;
  const auto recording = [&](const ParameterMap& p, std::span<const Candle> s) {
    {
      std::lock_guard guard(lock);
      slices.emplace_back(indexOf(s.front()), indexOf(s.back()));
    }
    return testing::standInReplay(p, s);
  };
  WalkForwardOptions options;
  options.maxConcurrency = kAllCores;
  const auto grid = ParameterGrid::generate({NumericParameterRange("hold", 1, 4)});
  const WalkForwardAnalysisResult result = WalkForwardAnalyzer::analyze(candles, recording, grid, options);
  // Each window replays the whole grid in sample and then its winner once out of sample.
  ASSERT_EQ(slices.size(), 5 * (grid.size() + 1));
  for (const auto& w : windows) {
    const std::pair<std::size_t, std::size_t> in{indexOf(w.inSampleCandles.front()), indexOf(w.inSampleCandles.back())};
    const std::pair<std::size_t, std::size_t> out{indexOf(w.outOfSampleCandles.front()),
                                                  indexOf(w.outOfSampleCandles.back())};
    // First and last position identify a part although windows overlap. With 240 candles the first
    // two in-sample parts are [0, 75] and [32, 107] and their out-of-sample parts [76, 108] and
    // [108, 140], so no count mixes two parts.
    EXPECT_EQ(std::count(slices.begin(), slices.end(), in), static_cast<std::ptrdiff_t>(grid.size()));
    EXPECT_EQ(std::count(slices.begin(), slices.end(), out), 1);
  }
  // Each window's out-of-sample trades open inside its out-of-sample part.
  for (std::size_t i = 0; i < 5; ++i) {
    for (const auto& t : result.windows[i].outOfSampleReport.trades()) {
      EXPECT_FALSE(t.openTime.isBefore(windows[i].outOfSampleCandles.front().openTime()));
    }
  }
}

// Reports scripted per window: the evaluator tells in-sample from out-of-sample by the slice's
// length and the window by its first candle. Every trade lasts under a minute, so both sides are
// annualised over a tenth of a year.
struct WindowScript {
  // One profit per window, the first entry for window 1. Zero stands for a window without a trade,
  // not for a trade that breaks even.
  std::vector<double> inSample;
  std::vector<double> outOfSample;

  // Ignores the parameters, so each candidate of a grid would score the same. It reads its vectors
  // without changing them, which lets calls overlap.
  BacktestReport operator()(const ParameterMap&, std::span<const Candle> s) const {
    const std::size_t first = indexOf(s.front());
    // 100 candles: in-sample parts of 31 (34 in the last window), out-of-sample parts of 14, windows
    // starting 13 apart.
    const bool isInSample = s.size() >= 31;
    // Window 3 starts at 26, and 26 / 13 = 2; its out-of-sample part starts at 57, and (57 - 31) /
    // 13 = 2. The last window's part starts at 86 because 34 candles precede it, and integer
    // division still gives (86 - 31) / 13 = 4.
    const std::size_t window = isInSample ? first / 13 : (first - 31) / 13;
    // at() throws for a window index beyond the script, so a series of another length shows up as
    // an exception instead of a stray read.
    const double pnl = isInSample ? inSample.at(window) : outOfSample.at(window);
    std::vector<Trade> trades;
    if (pnl != 0) {
      testing::TradeSpec shape;
      shape.openTime = s.front().openTime();
      shape.closeTime = shape.openTime.add(seconds(30));
      shape.profit = pnl;
      trades.push_back(testing::makeTrade(shape));
    }
    return BacktestReport(10'000, std::move(trades));
  }
};

TEST(WalkForwardAnalyzer, SummaryFigures) {
  struct Case {
    const char* name;
    std::vector<double> inSample;
    std::vector<double> outOfSample;
    // Mean out-of-sample return over mean in-sample return, held between -2 and 5. The first row
    // gives (3 × 1.0 - 2 × 0.25) / 5 = 0.5; "clamped above" would be 1.0 / 0.02 = 50 and "clamped
    // below" -0.2 / 0.02 = -10. When the in-sample mean is not positive, a gain out of sample
    // counts as 1.0 and no gain on either side as 0.
    double efficiency;
    // Percentage of windows with an out-of-sample profit above zero; a window that ends at zero
    // does not count, so {100, 0, 0, 0, 0} is 20.
    double consistency;
    // Needs both figures: 0.5 with 60 percent passes, while 0.4999 with 60 percent and 0.7 with 40
    // percent fail.
    bool robust;
  } cases[] = {
      // Annualised: 1000 of 10000 over 0.1 years is 1.0 per window.
      {"three of five at half", {1000, 1000, 1000, 1000, 1000}, {1000, 1000, 1000, -250, -250}, 0.5, 60, true},
      {"just under half", {1000, 1000, 1000, 1000, 1000}, {1000, 1000, 1000, -250, -300}, 0.49, 60, false},
      {"a hair under half", {1000, 1000, 1000, 1000, 1000}, {1000, 1000, 1000, -250, -250.5}, 0.4999, 60, false},
      {"two of five", {1000, 1000, 1000, 1000, 1000}, {2000, 2000, 0, -250, -250}, 0.7, 40, false},
      {"losing in-sample, winning out", {-500, -500, -500, -500, -500}, {100, 0, 0, 0, 0}, 1.0, 20, false},
      {"nothing anywhere", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0.0, 0, false},
      {"clamped above", {100, 0, 0, 0, 0}, {1000, 1000, 1000, 1000, 1000}, 5.0, 100, true},
      {"clamped below", {100, 0, 0, 0, 0}, {-1000, 0, 0, 0, 0}, -2.0, 0, false},
  };
  const std::vector<Candle> candles = testing::waveCandles(100);
  for (const auto& c : cases) {
    const WalkForwardAnalysisResult r =
        WalkForwardAnalyzer::analyze(candles, WindowScript{c.inSample, c.outOfSample}, {{{"x", 1}}});
    ASSERT_EQ(r.windows.size(), 5u) << c.name;
    // The tolerance is far below the 0.0001 that separates the "a hair under half" row from the
    // limit.
    EXPECT_NEAR(r.walkForwardEfficiencyRatio, c.efficiency, 1e-12) << c.name;
    EXPECT_NEAR(r.outOfSampleConsistencyPercent, c.consistency, 1e-12) << c.name;
    EXPECT_EQ(r.isRobust, c.robust) << c.name;
    for (std::size_t i = 0; i < 5; ++i) {
      // Profit / 10'000 of capital / 0.1 years is profit / 1'000.
      EXPECT_NEAR(r.windows[i].inSampleAnnualizedReturn, c.inSample[i] / 1000, 1e-12) << c.name;
      EXPECT_NEAR(r.windows[i].outOfSampleAnnualizedReturn, c.outOfSample[i] / 1000, 1e-12) << c.name;
      EXPECT_EQ(r.windows[i].isProfitableOos(), c.outOfSample[i] > 0) << c.name;
    }
  }
}

TEST(WalkForwardAnalyzer, WindowEfficiencyIsNotClamped) {
  const std::vector<Candle> candles = testing::waveCandles(100);
  const WalkForwardAnalysisResult r = WalkForwardAnalyzer::analyze(
      candles, WindowScript{{100, -100, 0, 100, 100}, {1000, 500, -10, 0, -50}}, {{{"x", 1}}});
  // In order: 1000 / 100 = 10, above the summary's upper limit of 5; a gain after a losing
  // in-sample part counts as 1; a zero in-sample return gives 0 instead of a division by zero; no
  // gain gives 0; and -50 / 100 = -0.5.
  const std::vector<double> expected{10.0, 1.0, 0.0, 0.0, -0.5};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(r.windows[i].windowEfficiencyRatio(), expected[i], 1e-12) << i;
  // A window without out-of-sample trades: nothing gained, not profitable.
  EXPECT_EQ(r.windows[3].outOfSampleReport.totalTrades(), 0);
  EXPECT_EQ(r.windows[3].outOfSampleAnnualizedReturn, 0.0);
  EXPECT_FALSE(r.windows[3].isProfitableOos());
}

TEST(WalkForwardAnalyzer, CombinedReportHoldsTheOutOfSampleTradesInWindowOrder) {
  const std::vector<Candle> candles = testing::waveCandles(600);
  const auto grid = ParameterGrid::generate({NumericParameterRange("period", 3, 6), NumericParameterRange("hold", 1, 5)});
  WalkForwardOptions one;
  one.maxConcurrency = 1;
  WalkForwardOptions all;
  all.maxConcurrency = kAllCores;
  const WalkForwardAnalysisResult a = WalkForwardAnalyzer::analyze(candles, testing::standInReplay, grid, one);
  const WalkForwardAnalysisResult b = WalkForwardAnalyzer::analyze(candles, testing::standInReplay, grid, all);

  std::vector<std::string> expectedTimes;
  for (const auto& w : a.windows) {
    for (const auto& t : w.outOfSampleReport.trades()) expectedTimes.push_back(t.openTime.toIso8601String());
    // The out-of-sample run uses the parameters ranked first in sample.
    const OptimizationResult again = StrategyOptimizer::optimize(
        WalkForwardAnalyzer::partitionCandles(candles)[static_cast<std::size_t>(w.windowIndex - 1)].inSampleCandles,
        testing::standInReplay, OptimizationObjective::sharpeRatio, grid);
    // The separate run ranks by Sharpe ratio, so agreement also fixes the objective used when the
    // options name none.
    EXPECT_EQ(w.bestCandidate.parameters, again.bestCandidate().parameters);
  }
  std::vector<std::string> combinedTimes;
  for (const auto& t : a.combinedOosReport.trades()) combinedTimes.push_back(t.openTime.toIso8601String());
  // The order is by window and is compared as a sequence. Neighbouring out-of-sample parts can
  // share a candle: with 600 candles the first ends on position 272 and the second starts there.
  EXPECT_EQ(combinedTimes, expectedTimes);
  // The combined report starts from one window's capital, not from the sum of the five.
  EXPECT_EQ(a.combinedOosReport.initialCapital(), a.windows.front().bestCandidate.report.initialCapital());

  // The same analysis on one thread and on every core.
  EXPECT_EQ(a.toJson().dump(), b.toJson().dump());
}

TEST(WalkForwardAnalyzer, FailuresEndTheAnalysis) {
  const std::vector<Candle> candles = testing::waveCandles(100);
  try {
    (void)WalkForwardAnalyzer::analyze(candles, testing::standInReplay, {});
    FAIL();
  } catch (const StateError& e) {
    // An empty grid is reported by the ranking step, and its error reaches the caller unchanged.
    EXPECT_STREQ(e.what(), "No candidates evaluated");
  }
  int calls = 0;
  EXPECT_THROW(WalkForwardAnalyzer::analyze(
                   candles,
                   [&](const ParameterMap& p, std::span<const Candle> s) {
                     // With one candidate a window needs two calls, so in window order the fourth
                     // is the out-of-sample replay of window 2.
                     if (++calls == 4) throw std::runtime_error("replay failed");
                     return testing::standInReplay(p, s);
                   },
                   {{{"hold", 1}}}),
               std::runtime_error);
  // Nothing is evaluated after the failure, and no partial result is returned.
  EXPECT_EQ(calls, 4);
}

TEST(WalkForwardAnalyzer, JsonAndTexts) {
  const std::vector<Candle> candles = testing::waveCandles(100);
  const WalkForwardAnalysisResult r = WalkForwardAnalyzer::analyze(
      candles, WindowScript{{1000, 1000, 1000, 1000, 1000}, {850, 850, 850, 850, 850}}, {{{"x", 1}}});
  // The ratio of 0.85 is written as a percentage with two decimals, the consistency below with
  // one.
  EXPECT_EQ(r.formattedWfe(), "85.00%");
  EXPECT_EQ(r.formattedConsistency(), "100.0%");
  const Json j = r.toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : j.items()) keys.push_back(key);
  // Compared as a sequence, so renaming, adding or moving a key fails the test.
  EXPECT_EQ(keys, (std::vector<std::string>{"windowsCount", "walkForwardEfficiencyRatio", "formattedWfe",
                                            "outOfSampleConsistencyPercent", "isRobust", "combinedOosNetPnl",
                                            "combinedOosSharpe", "combinedOosMaxDrawdownPercent", "windows"}));
  EXPECT_EQ(j["windowsCount"], 5);
  // The five windows' out-of-sample profits added up: 5 × 850.
  EXPECT_EQ(j["combinedOosNetPnl"], 4250.0);
  keys.clear();
  for (const auto& [key, value] : j["windows"][0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"windowIndex", "bestParameters", "inSampleScore", "inSampleNetPnl",
                                            "inSampleAnnualizedReturn", "outOfSampleNetPnl",
                                            "outOfSampleAnnualizedReturn", "outOfSampleTrades", "outOfSampleWinRate",
                                            "windowEfficiencyRatio", "isProfitableOos"}));
  EXPECT_EQ(j["windows"][0]["bestParameters"]["x"], 1.0);
  EXPECT_EQ(j["windows"][0]["outOfSampleWinRate"], 100.0);
}

}  // namespace
}  // namespace zedevid
