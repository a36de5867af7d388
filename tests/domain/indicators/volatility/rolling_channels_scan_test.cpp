// Donchian and turtle channels on random bars with gaps and replacing ticks: each channel edge
// against a plain scan of the window, and every turtle output after live ticks against one pass
// over the final bars, for lengths from 1. Bollinger bands against a scan of the window on seeded
// live runs, and Keltner channels of every style ending their live ticks where one pass ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "../rolling/window_scans.h"
#include "domain/candles/candles_feed.h"
#include "domain/indicators/rolling/rolling_window.h"
#include "domain/indicators/volatility/rolling_channels.h"
#include "support/live_script.h"

namespace zedevid::testing {
namespace {

// One tick of a bar. isNew opens a bar; otherwise the tick replaces the previous version of the
// same bar. A NaN high or low marks that side as missing.
struct RollingChannelsScanBar {
  bool isNew;
  double high;
  double low;
};

// Highs and lows half a unit either side of a seeded live run, on a grid of quarters so that ties
// are frequent; besides the run's own gaps, one tick in twelve loses its high and another its low.
std::vector<RollingChannelsScanBar> randomBars(std::uint32_t seed, int bars) {
  const std::vector<ScriptBar> script = liveScript(seed, static_cast<std::size_t>(bars));
  std::vector<RollingChannelsScanBar> out;
  // Counts ticks across the whole run, not per bar, so the gaps can fall on opening ticks as well
  // as on replacing ones.
  std::size_t k = 0;
  for (const ScriptBar& bar : script) {
    for (std::size_t t = 0; t < bar.ticks.size(); ++t, ++k) {
      const double v = bar.ticks[t];
      // For 100.3 the high is 100.8 rounded to 100.75 and the low is 99.8 rounded to 99.75. A NaN
      // of the run stays NaN through the rounding, so both sides are then missing.
      double high = std::round((v + 0.5) * 4) / 4;
      double low = std::round((v - 0.5) * 4) / 4;
      if (k % 12 == 5) high = std::nan("");
      if (k % 12 == 11) low = std::nan("");
      out.push_back({t == 0, high, low});
    }
  }
  return out;
}

// Ticks of one bar share its index and so its start time. Open and close are set to the low, so a
// missing low makes them NaN too; the scans here look at the high and the low.
Candle candleOf(std::size_t bar, const RollingChannelsScanBar& b) {
  const DateTime t = DateTime::utc(2024, 3, 4).add(minutes(static_cast<std::int64_t>(bar)));
  return Candle(t, t.add(minutes(1)), b.low, b.high, b.low, b.low, 1.0);
}

// Compares after each tick, replacements included, not just at the end of a bar.
TEST(DonchianChannels, AgreeWithAScanThroughGapsAndReplacements) {
  for (const int length : {1, 2, 3, 5, 20}) {
    RollingDonchianChannels calc(length);
    // Highs and lows are scanned apart because a tick can lack one and still have the other.
    ExtremeByScan<rolling_detail::Greater> highs(length);
    ExtremeByScan<rolling_detail::Less> lows(length);
    const std::vector<RollingChannelsScanBar> bars = randomBars(static_cast<std::uint32_t>(length) + 3, 500);
    std::size_t withValue = 0;
    for (std::size_t i = 0; i < bars.size(); ++i) {
      calc.add(HighLowInput{bars[i].high, bars[i].isNew, bars[i].low});
      const std::optional<double> high = highs.add(bars[i].isNew, bars[i].high);
      const std::optional<double> low = lows.add(bars[i].isNew, bars[i].low);
      const BandsResult& r = calc.result();
      // One missing side empties the whole result: an upper edge without a lower one must not be
      // shown, and there is no middle to compute.
      if (!high || !low) {
        ASSERT_FALSE(r.upper || r.lower || r.basis) << "length " << length << " add " << i;
        continue;
      }
      ++withValue;
      // No tolerance is needed: the edges are input values, and the half-sum of quarters of this
      // size is exact in a double.
      ASSERT_EQ(r.upper, high) << "length " << length << " add " << i;
      ASSERT_EQ(r.lower, low) << "length " << length << " add " << i;
      ASSERT_EQ(r.basis, (*high + *low) / 2) << "length " << length << " add " << i;
    }
    // Keeps the test from passing on gaps alone.
    EXPECT_GT(withValue, bars.size() / 2) << length;
  }
}

// All outputs of the calculator after one tick. The defaulted comparison covers each field, so an
// optional that is empty on one side only counts as a difference.
struct TurtleOutputs {
  std::optional<double> upper, lower, exitUpper, exitLower, k1, k2;
  bool longEntry, shortEntry, longExit, shortExit;
  std::optional<std::int64_t> sinceLongEntry, sinceShortEntry, sinceLongExit, sinceShortExit;
  bool operator==(const TurtleOutputs&) const = default;
};

// The values are matched to the fields by position, so this list must keep the order of the
// declaration above.
TurtleOutputs outputsOf(const RollingTurtleTradeChannels& c) {
  return {c.upper(),       c.lower(),      c.exitUpper(),  c.exitLower(),          c.k1(),
          c.k2(),          c.longEntry(),  c.shortEntry(), c.longExit(),           c.shortExit(),
          c.barsSinceLongEntry(), c.barsSinceShortEntry(), c.barsSinceLongExit(), c.barsSinceShortExit()};
}

// Two checks in one run: each channel edge against a scan after every tick, and the complete
// outputs at the end of each bar against a second calculator that sees final bars only.
TEST(TurtleTradeChannels, ChannelsAgreeWithAScanAndLiveTicksEndAsOnePass) {
  for (const auto& [entry, exit] : std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {5, 3}, {20, 10}}) {
    RollingTurtleTradeChannels live;
    live.reconfigure(TurtleConfig{entry, exit});
    ExtremeByScan<rolling_detail::Greater> entryHighs(entry), exitHighs(exit);
    ExtremeByScan<rolling_detail::Less> entryLows(entry), exitLows(exit);
    const std::vector<RollingChannelsScanBar> bars = randomBars(static_cast<std::uint32_t>(entry * 7 + exit), 500);
    std::vector<Candle> finals;
    std::vector<TurtleOutputs> liveFinals;
    std::size_t bar = 0;
    for (std::size_t i = 0; i < bars.size(); ++i) {
      // The first tick opens bar 0, so it must not advance the index.
      if (bars[i].isNew && i > 0) ++bar;
      const Candle candle = candleOf(bar, bars[i]);
      live.add(TurtleInput{candle, bars[i].isNew});
      ASSERT_EQ(live.upper(), entryHighs.add(bars[i].isNew, bars[i].high)) << entry << "/" << exit << " add " << i;
      ASSERT_EQ(live.lower(), entryLows.add(bars[i].isNew, bars[i].low)) << entry << "/" << exit << " add " << i;
      ASSERT_EQ(live.exitUpper(), exitHighs.add(bars[i].isNew, bars[i].high)) << entry << "/" << exit << " add " << i;
      ASSERT_EQ(live.exitLower(), exitLows.add(bars[i].isNew, bars[i].low)) << entry << "/" << exit << " add " << i;
      // The bar's last tick is its final version.
      if (i + 1 == bars.size() || bars[i + 1].isNew) {
        finals.push_back(candle);
        liveFinals.push_back(outputsOf(live));
      }
    }
    RollingTurtleTradeChannels once;
    once.reconfigure(TurtleConfig{entry, exit});
    std::size_t entries = 0;
    for (std::size_t b = 0; b < finals.size(); ++b) {
      once.add(TurtleInput{finals[b], true});
      // Signals and bar counts depend on earlier signals, so a breakout left over from a replaced
      // tick would show up here, or on a later bar.
      ASSERT_TRUE(outputsOf(once) == liveFinals[b]) << entry << "/" << exit << " bar " << b;
      if (once.longEntry() || once.shortEntry()) ++entries;
    }
    EXPECT_GT(entries, 5u) << entry << "/" << exit;  // the signals were exercised
  }
}

TEST(BollingerBands, LiveTicksGiveTheBandsOfTheScannedWindow) {
  for (const int length : {1, 2, 20, 50}) {
    LiveScriptShape shape;
    // Occasional spikes put a strain on running sums: a huge value enters the window and has to
    // leave it again without spoiling the small ones.
    shape.spikeShare = 0.005;
    const std::vector<ScriptBar> script = liveScript(static_cast<std::uint64_t>(length) + 90, 3000, shape);
    RollingBollingerBands calc(length, 2.5);
    // One result per bar of the script, so got[i] belongs to script[i].
    const auto got = runLive(
        calc, script, [](RollingBollingerBands& c, double v, bool isNew) { c.add(ValueInput{isNew, v}); },
        [](const RollingBollingerBands& c) { return c.result(); });
    std::size_t banded = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
      const BandsResult& r = got[i];
      // The window holds finite final values up to bar i, so a gap does not use up one of its
      // places.
      const std::vector<double> window = finiteTail(script, i, static_cast<std::size_t>(length));
      // A bar that ends as a gap shows no bands, even when enough earlier values exist.
      if (!std::isfinite(script[i].final()) || window.size() < static_cast<std::size_t>(length)) {
        ASSERT_FALSE(r.basis || r.upper || r.lower) << length << " bar " << i;
        continue;
      }
      double mean = 0.0;
      for (const double v : window) mean += v;
      mean /= length;
      // Deviations are summed in a second pass around the finished mean, which avoids the rounding
      // of running sums. The division is by the length, so for length 1 sigma is 0 and the bands
      // meet.
      double squares = 0.0;
      for (const double v : window) squares += (v - mean) * (v - mean);
      const double sigma = std::sqrt(squares / length);
      ASSERT_TRUE(r.basis && r.upper && r.lower) << length << " bar " << i;
      // Beside a spike the bands are wide, and the running sum keeps a spike's rounding until its
      // next exact re-add (at most 1024 bars on): the tolerance follows both.
      double recent = 0.0;
      // Testing j before the decrement lets the unsigned index reach 0 without wrapping. The extra
      // `length` covers spikes that were still inside the window at the last exact re-add.
      for (std::size_t j = i + 1; j-- > 0 && i - j <= 1024 + static_cast<std::size_t>(length);) {
        if (std::isfinite(script[j].final())) recent = std::max(recent, std::abs(script[j].final()));
      }
      // A recent value of 1e6 raises the scale to at least 1000, while on quiet stretches the
      // price level and the deviation set it.
      const double scale = std::max(std::abs(mean) + sigma, recent * 1e-3);
      ASSERT_TRUE(closeTo(*r.basis, mean, 1e-12, scale)) << length << " bar " << i;
      // The edges get a wider tolerance than the basis, because a square root enlarges small
      // rounding errors when the variance is close to zero.
      ASSERT_TRUE(closeTo(*r.upper, mean + 2.5 * sigma, 1e-9, scale)) << length << " bar " << i;
      ASSERT_TRUE(closeTo(*r.lower, mean - 2.5 * sigma, 1e-9, scale)) << length << " bar " << i;
      ++banded;
    }
    EXPECT_GT(banded, script.size() / 2) << length;
  }
}

// A candle around a script value: a range of 0.4 % that moves with the tick, NaN prices for a gap.
Candle scriptCandle(std::size_t bar, double v) {
  const DateTime t = DateTime::utc(2024, 3, 4).add(minutes(static_cast<std::int64_t>(bar)));
  // For 100 this gives open 99.9, high 100.2, low 99.8 and close 100.
  return Candle(t, t.add(minutes(1)), v * 0.999, v * 1.002, v * 0.998, v, 10.0);
}

TEST(KeltnerChannels, LiveTicksOfEveryStyleEndWhereOnePassEnds) {
  struct Case {
    const char* style;
    bool useEma;
    int length;
    int atrLength;
  };
  const std::vector<ScriptBar> script = liveScript(23, 1500);
  // The lengths of 1 reach the shortest warm-up, and both settings of useEma appear, so each kind
  // of average has to undo a replaced tick.
  for (const Case& c : {Case{"Average True Range", true, 20, 10}, Case{"Average True Range", false, 1, 1},
                        Case{"True Range", true, 5, 10}, Case{"Range", false, 20, 10}, Case{"Range", true, 1, 3}}) {
    RollingKeltnerChannels live(c.atrLength, c.style, CandleSource::close, c.length, c.useEma, 1.5);
    RollingKeltnerChannels once(c.atrLength, c.style, CandleSource::close, c.length, c.useEma, 1.5);
    // Room for more than the 1500 bars of the script, so no candle drops out of either feed during
    // the run.
    CandlesFeed liveFeed(4096);
    CandlesFeed onceFeed(4096);
    std::size_t banded = 0;
    for (std::size_t b = 0; b < script.size(); ++b) {
      for (std::size_t t = 0; t < script[b].ticks.size(); ++t) {
        // The feed takes the tick first, because the calculator reads the candle at index 0. Only
        // the first tick of a bar is passed as new; the later ones replace it.
        liveFeed.onNewCandle(scriptCandle(b, script[b].ticks[t]), Resolution::MINUTE);
        live.add(FeedIndexInput{liveFeed, 0, t == 0});
      }
      onceFeed.onNewCandle(scriptCandle(b, script[b].final()), Resolution::MINUTE);
      once.add(FeedIndexInput{onceFeed, 0, true});
      // Exact equality: the live calculator must return to the state before the bar on each
      // replacement, not just come close to it, or small errors would build up over the run.
      ASSERT_EQ(live.result().basis, once.result().basis) << c.style << " bar " << b;
      ASSERT_EQ(live.result().upper, once.result().upper) << c.style << " bar " << b;
      ASSERT_EQ(live.result().lower, once.result().lower) << c.style << " bar " << b;
      if (once.result().upper) ++banded;
    }
    EXPECT_GT(banded, script.size() / 2) << c.style;
  }
}

}  // namespace
}  // namespace zedevid::testing
