// Donchian and turtle channels on random bars with gaps and replacing ticks: each channel edge
// against a plain scan of the window, and every turtle output after live ticks against one pass
// over the final bars, for lengths from 1.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "../rolling/window_scans.h"
#include "domain/indicators/rolling/rolling_window.h"
#include "domain/indicators/volatility/rolling_channels.h"

namespace zedevid::testing {
namespace {

struct RollingChannelsScanBar {
  bool isNew;
  double high;
  double low;
};

// Highs and lows around a random walk, a tick in twelve a gap in either (or both), ties frequent.
std::vector<RollingChannelsScanBar> randomBars(std::uint32_t seed, int bars) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> step(0.0, 1.0);
  std::uniform_real_distribution<double> wick(0.0, 2.0);
  std::uniform_int_distribution<int> ticks(0, 2);
  std::uniform_int_distribution<int> gap(0, 23);
  std::vector<RollingChannelsScanBar> out;
  double price = 100;
  for (int b = 0; b < bars; ++b) {
    const int n = ticks(rng);
    for (int t = 0; t <= n; ++t) {
      const double mid = price + step(rng);
      double high = std::round((mid + wick(rng)) * 4) / 4;
      double low = std::round((mid - wick(rng)) * 4) / 4;
      if (gap(rng) == 0) high = std::nan("");
      if (gap(rng) == 0) low = std::nan("");
      out.push_back({t == 0, high, low});
    }
    price += step(rng);
  }
  return out;
}

Candle candleOf(std::size_t bar, const RollingChannelsScanBar& b) {
  const DateTime t = DateTime::utc(2024, 3, 4).add(minutes(static_cast<std::int64_t>(bar)));
  return Candle(t, t.add(minutes(1)), b.low, b.high, b.low, b.low, 1.0);
}

TEST(DonchianChannels, AgreeWithAScanThroughGapsAndReplacements) {
  for (const int length : {1, 2, 3, 5, 20}) {
    RollingDonchianChannels calc(length);
    ExtremeByScan<rolling_detail::Greater> highs(length);
    ExtremeByScan<rolling_detail::Less> lows(length);
    const std::vector<RollingChannelsScanBar> bars = randomBars(static_cast<std::uint32_t>(length) + 3, 500);
    std::size_t withValue = 0;
    for (std::size_t i = 0; i < bars.size(); ++i) {
      calc.add(HighLowInput{bars[i].high, bars[i].isNew, bars[i].low});
      const std::optional<double> high = highs.add(bars[i].isNew, bars[i].high);
      const std::optional<double> low = lows.add(bars[i].isNew, bars[i].low);
      const BandsResult& r = calc.result();
      if (!high || !low) {
        ASSERT_FALSE(r.upper || r.lower || r.basis) << "length " << length << " add " << i;
        continue;
      }
      ++withValue;
      ASSERT_EQ(r.upper, high) << "length " << length << " add " << i;
      ASSERT_EQ(r.lower, low) << "length " << length << " add " << i;
      ASSERT_EQ(r.basis, (*high + *low) / 2) << "length " << length << " add " << i;
    }
    EXPECT_GT(withValue, bars.size() / 2) << length;
  }
}

struct TurtleOutputs {
  std::optional<double> upper, lower, exitUpper, exitLower, k1, k2;
  bool longEntry, shortEntry, longExit, shortExit;
  std::optional<std::int64_t> sinceLongEntry, sinceShortEntry, sinceLongExit, sinceShortExit;
  bool operator==(const TurtleOutputs&) const = default;
};

TurtleOutputs outputsOf(const RollingTurtleTradeChannels& c) {
  return {c.upper(),       c.lower(),      c.exitUpper(),  c.exitLower(),          c.k1(),
          c.k2(),          c.longEntry(),  c.shortEntry(), c.longExit(),           c.shortExit(),
          c.barsSinceLongEntry(), c.barsSinceShortEntry(), c.barsSinceLongExit(), c.barsSinceShortExit()};
}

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
      ASSERT_TRUE(outputsOf(once) == liveFinals[b]) << entry << "/" << exit << " bar " << b;
      if (once.longEntry() || once.shortEntry()) ++entries;
    }
    EXPECT_GT(entries, 5u) << entry << "/" << exit;  // the signals were exercised
  }
}

}  // namespace
}  // namespace zedevid::testing
