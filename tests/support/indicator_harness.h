#pragma once

// The property checks every indicator kind must pass, on a realistic candle series with intra-bar
// live ticks fed through `CandlesFeed::onNewCandle`:
//   1. causality: the plots of candle i computed on a feed cut at i equal those of the full feed;
//   2. live replacement: any number of live replacements followed by the final bar give the plots
//      of one history pass over the final bars;
//   3. recompute: a reset and recompute equals a fresh build, and a deep clone computes
//      independently of its original.
// Plot values compare exactly (NaN equal to NaN), with each plot's title, kind, visibility and colour;
// a failure names the first differing candle (counted from the oldest) and plot title.
//
// The live run starts from an empty feed, as a chart does before its first candle, so its history
// holds the newest `Indicator::kHistoryHeadroom` candles: it is compared over the first that many
// bars (the warm-up) and again over the newest ones at the end (after every bar went live).
//
// Use: IndicatorHarness harness([] { return makeMyKind(); }, loadDailyComposite());
//      EXPECT_TRUE(harness.checkCausality()); ... checkLiveReplacement(); ... checkRecompute();

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/resolution.h"
#include "domain/indicators/indicator.h"

namespace zedevid::testing {

using IndicatorFactory = std::function<std::unique_ptr<Indicator>()>;

struct IndicatorHarnessOptions {
  std::size_t ticksPerBar = 12;
  // Feeds cut at this many points, spread over the series (plus the first candles).
  std::size_t causalityCuts = 24;
  // Bars driven live on a clone and its original in the recompute check.
  std::size_t cloneLiveBars = 40;
  std::uint64_t seed = 0x5eed;
  Resolution resolution = Resolution::DAY;
  // Titles a kind writes into older candles later on purpose (they are left out of the causality
  // comparison; the kind's own tests cover them).
  std::set<std::string> retroactiveTitles;
};

// What the checks compare of one plot.
struct PlotSnapshot {
  std::string title;
  std::string kind;
  std::optional<double> value;
  bool isVisible = true;
  std::optional<std::uint32_t> color;
};
using CandleSnapshot = std::vector<PlotSnapshot>;
// Oldest candle first.
using HistorySnapshot = std::vector<CandleSnapshot>;

HistorySnapshot snapshotHistory(const Indicator& indicator);

// Both histories cover the same candles, the first being candle `firstCandle` of the series.
::testing::AssertionResult sameHistories(std::span<const CandleSnapshot> expected, std::span<const CandleSnapshot> actual,
                                         std::size_t firstCandle, const std::set<std::string>& ignoredTitles = {});

// Intra-bar ticks of one bar: each opens at the bar's open and time, high and low move out towards
// the bar's own, the close wanders between them, volume accumulates; the last tick is the bar.
std::vector<Candle> synthesiseTicks(const Candle& bar, std::size_t count, std::uint64_t seed);

// A feed holding `candles` (oldest first), loaded as one bulk append.
std::unique_ptr<CandlesFeed> makeFeed(const std::vector<Candle>& candles);

class IndicatorHarness {
 public:
  IndicatorHarness(IndicatorFactory factory, std::vector<Candle> candles, IndicatorHarnessOptions options = {});

  ::testing::AssertionResult checkCausality() const;
  ::testing::AssertionResult checkLiveReplacement() const;
  ::testing::AssertionResult checkRecompute() const;

 private:
  // A history pass of a fresh indicator over `candles`.
  HistorySnapshot freshPass(const std::vector<Candle>& candles) const;
  // Feeds the ticks of `candles[from, to)` into `feed`, which forwards each change to `indicator`.
  void driveLive(Indicator& indicator, CandlesFeed& feed, std::size_t from, std::size_t to) const;

  IndicatorFactory factory_;
  std::vector<Candle> candles_;
  IndicatorHarnessOptions options_;
};

}  // namespace zedevid::testing
