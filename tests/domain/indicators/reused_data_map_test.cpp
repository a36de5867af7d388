// The map a kind attaches to each candle: a map someone still holds never changes, a released one is
// filled again in place, equal entries give the map given last; and on a kind's live ticks the maps
// of older candles and the copies readers took stay as they were.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "domain/indicators/reused_data_map.h"
#include "domain/indicators/volatility/spread_atr_indicator.h"
#include "kind_test_support.h"
#include "support/indicator_harness.h"

namespace zedevid::testing {
namespace {

double numberAt(const PlotData& d, std::string_view key) { return d.asMap()->find(key)->asNumber().value(); }

TEST(ReusedDataMap, NeverChangesAHeldMapAndRefillsAReleasedOne) {
  ReusedDataMap maps;
  PlotData first = maps.make({{SharedText("a"), PlotData(1.0)}, {SharedText("b"), PlotData(2.0)}});
  // Equal entries: the map given last, even while held.
  const PlotData again = maps.make({{SharedText("a"), PlotData(1.0)}, {SharedText("b"), PlotData(2.0)}});
  EXPECT_TRUE(again.isSameAs(first));

  // Held by `first` and `again`: a new map.
  PlotData second = maps.make({{SharedText("a"), PlotData(3.0)}, {SharedText("b"), PlotData(4.0)}});
  EXPECT_FALSE(second.isSameAs(first));
  EXPECT_EQ(numberAt(first, "a"), 1.0);

  // Both held: a third map, and neither held one changes.
  const PlotData third = maps.make({{SharedText("a"), PlotData(5.0)}, {SharedText("b"), PlotData(6.0)}});
  EXPECT_EQ(numberAt(first, "a"), 1.0);
  EXPECT_EQ(numberAt(second, "b"), 4.0);
  EXPECT_EQ(numberAt(third, "b"), 6.0);

  // `second` is let go of by everyone but the maker: filled again in place, in the given order.
  const PlotDataMap* secondMap = second.asMap();
  second = PlotData();
  const PlotData fourth = maps.make({{SharedText("a"), PlotData(7.0)}, {SharedText("b"), PlotData()}});
  EXPECT_EQ(fourth.asMap(), secondMap);
  ASSERT_EQ(fourth.asMap()->size(), 2u);
  EXPECT_EQ(fourth.asMap()->entries()[0].first, "a");
  EXPECT_EQ(numberAt(fourth, "a"), 7.0);
  EXPECT_TRUE(fourth.asMap()->find("b")->isNone());

  // Other keys: a map of its own, not one refilled with stale keys.
  const PlotData other = maps.make({{SharedText("c"), PlotData(8.0)}});
  ASSERT_EQ(other.asMap()->size(), 1u);
  EXPECT_EQ(numberAt(other, "c"), 8.0);
  EXPECT_EQ(numberAt(third, "a"), 5.0);

  // A copy of the maker starts with maps of its own.
  ReusedDataMap copy = maps;
  const PlotData fromCopy = copy.make({{SharedText("c"), PlotData(8.0)}});
  EXPECT_FALSE(fromCopy.isSameAs(other));
}

// A history pass: one map per candle, all kept, over many blocks; they outlive their maker, read as
// made, and are let go of on another thread (the sanitizers see a block freed early or twice).
TEST(ReusedDataMap, MapsOfAPassOutliveTheirMakerAndAreReleasedAnywhere) {
  constexpr int kCandles = 5000;
  std::vector<PlotData> kept;
  {
    ReusedDataMap maps;
    for (int i = 0; i < kCandles; ++i) {
      kept.push_back(maps.make({{SharedText("a"), PlotData(static_cast<double>(i))}, {SharedText("b"), PlotData(i)}},
                               /*isNewCandle=*/true));
    }
    // A tick with more entries than the free map has room for: that map grows.
    kept.push_back(maps.make({{SharedText("a"), PlotData(-1.0)}, {SharedText("b"), PlotData(-1)},
                              {SharedText("c"), PlotData(-2.0)}, {SharedText("d"), PlotData(-3.0)}}));
  }
  for (int i = 0; i < kCandles; ++i) {
    ASSERT_EQ(kept[static_cast<std::size_t>(i)].asMap()->size(), 2u) << i;
    EXPECT_EQ(numberAt(kept[static_cast<std::size_t>(i)], "a"), static_cast<double>(i)) << i;
    EXPECT_EQ(kept[static_cast<std::size_t>(i)].asMap()->find("b")->asInt(), i) << i;
  }
  EXPECT_EQ(numberAt(kept.back(), "d"), -3.0);
  // A copy of a map keeps its own entries.
  const PlotDataMap copy = *kept.front().asMap();
  std::thread([moved = std::move(kept)]() mutable { moved.clear(); }).join();
  EXPECT_EQ(numberAt(PlotData(std::make_shared<const PlotDataMap>(copy)), "a"), 0.0);
}

// Live ticks on a kind whose line carries a map per candle: what a reader kept from an earlier tick,
// and every older candle's map, read as before.
TEST(ReusedDataMap, LiveTicksLeaveKeptAndOlderMapsAlone) {
  const std::vector<Candle>& all = dailyComposite();
  constexpr std::size_t kHistory = 300;
  CandlesFeed feed(kHistory + 50);
  feed.addAll(std::span(all).first(kHistory));
  auto kind = SpreadAtrIndicator::make(1);
  kind->initCurvesData(feed);
  feed.onInfoChanged().subscribe([&](const FeedChangeType& c) { kind->replaceOrUpdateLastCandle(feed, c); });
  const auto totalAt = [&](std::int64_t index) {
    return kind->findData("Spread", index)->asMap()->find("spreadTotal")->asNumber().value();
  };
  std::vector<double> older;
  for (std::int64_t i = 1; i < 20; ++i) older.push_back(totalAt(i));

  for (std::size_t bar = kHistory; bar < kHistory + 5; ++bar) {
    const std::vector<Candle> ticks = synthesiseTicks(all[bar], 6, bar);
    std::vector<std::pair<PlotData, double>> kept;
    for (std::size_t k = 0; k < ticks.size(); ++k) {
      feed.onNewCandle(ticks[k], Resolution::DAY);
      const PlotData* now = kind->findData("Spread", 0);
      ASSERT_NE(now, nullptr);
      // As a history pass over the feed as it stands.
      auto fresh = SpreadAtrIndicator::make(2);
      fresh->initCurvesData(feed);
      EXPECT_EQ(numberAt(*now, "spreadTotal"), numberAt(*fresh->findData("Spread", 0), "spreadTotal"));
      // Every other tick's map is let go of, and so filled again by a later tick.
      if (k % 2 == 0) kept.emplace_back(*now, totalAt(0));
    }
    for (const auto& [data, total] : kept) EXPECT_EQ(numberAt(data, "spreadTotal"), total) << "bar " << bar;
    for (std::size_t i = 0; i < older.size(); ++i) {
      EXPECT_EQ(totalAt(static_cast<std::int64_t>(i) + 2 + static_cast<std::int64_t>(bar - kHistory)), older[i]);
    }
  }
}

}  // namespace
}  // namespace zedevid::testing
