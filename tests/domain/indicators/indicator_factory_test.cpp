// The factory by kind, and every kind it builds on a feed at its capacity: when the feed drops its
// oldest candle for each new one, the live plots still equal those of one pass over the whole
// series.

#include <gtest/gtest.h>

#include "kind_test_support.h"
#include "support/indicator_harness.h"

namespace zedevid::testing {
namespace {

struct Built {
  IndicatorName name;
  IndicatorPosition position;
};

constexpr Built kBuilt[] = {
    {IndicatorName::simpleMovingAverage, IndicatorPosition::overlayOnTheChart},
    {IndicatorName::exponentialMovingAverage, IndicatorPosition::overlayOnTheChart},
    {IndicatorName::relativeStrengthIndex, IndicatorPosition::notOnTheChart},
    {IndicatorName::superTrend, IndicatorPosition::overlayOnTheChart},
    {IndicatorName::chandelierExit, IndicatorPosition::overlayOnTheChart},
    {IndicatorName::macd, IndicatorPosition::notOnTheChart},
    {IndicatorName::awesomeOscillator, IndicatorPosition::notOnTheChart},
    {IndicatorName::roc, IndicatorPosition::notOnTheChart},
    {IndicatorName::rex, IndicatorPosition::notOnTheChart},
    {IndicatorName::atr, IndicatorPosition::notOnTheChart},
    {IndicatorName::atrBands, IndicatorPosition::overlayOnTheChart},
    {IndicatorName::spreadAtrIndicator, IndicatorPosition::notOnTheChart},
    {IndicatorName::pivotPointHighLow, IndicatorPosition::overlayOnTheChart},
};

TEST(IndicatorFactory, BuildsEveryKindWithAClassFromItsSettings) {
  for (const Built& b : kBuilt) {
    ASSERT_TRUE(canCreateIndicator(b.name)) << enumName(b.name);
    IndicatorSettings settings = IndicatorSettings::createDefault(
        42, b.name, IndicatorSettings::getIndicatorSettingsByIndicatorName(b.name));
    settings.isVisible = false;
    settings.timeframe = Resolution::HOUR;
    auto indicator = createIndicator(settings);
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->name(), b.name);
    EXPECT_EQ(indicator->position(), b.position) << enumName(b.name);
    EXPECT_EQ(indicator->id(), 42);
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_EQ(indicator->timeframe(), Resolution::HOUR);
    // The kind's own table is the settings catalogue's list for it, in order.
    const auto defaults = IndicatorSettings::getIndicatorSettingsByIndicatorName(b.name);
    for (std::size_t i = 0; i < defaults.size(); ++i) {
      ASSERT_LT(i, indicator->inputs().size());
      EXPECT_EQ(indicator->inputs()[i].title(), defaults[i].title()) << enumName(b.name);
    }
  }
}

TEST(IndicatorFactory, RefusesKindsWithoutAClass) {
  EXPECT_FALSE(canCreateIndicator(IndicatorName::ichimoku));
  EXPECT_THROW(createRawIndicator(IndicatorName::ichimoku, 1, {}), UnsupportedError);
}

class AtCapacity : public ::testing::TestWithParam<Built> {};

TEST_P(AtCapacity, LivePlotsEqualAFullPassWhileTheFeedDropsItsOldestCandle) {
  const IndicatorName name = GetParam().name;
  const std::vector<Candle>& all = dailyComposite();
  constexpr std::size_t kCapacity = 300;
  constexpr std::size_t kLive = 400;
  const std::vector<Candle> series(all.begin(), all.begin() + kCapacity + kLive);

  auto reference = engineBuild(name);
  auto fullFeed = feedOf(series);
  reference->initCurvesData(*fullFeed);

  CandlesFeed feed(kCapacity);
  feed.addAll(std::span(series).first(kCapacity));
  auto live = engineBuild(name);
  live->initCurvesData(feed);
  feed.onInfoChanged().subscribe([&](const FeedChangeType& c) { live->replaceOrUpdateLastCandle(feed, c); });
  for (std::size_t bar = kCapacity; bar < series.size(); ++bar) {
    for (const Candle& tick : synthesiseTicks(series[bar], 6, bar)) feed.onNewCandle(tick, Resolution::DAY);
  }
  ASSERT_EQ(feed.length(), kCapacity);
  // The history keeps its headroom beyond the feed; compare what the feed still holds.
  const HistorySnapshot expected = snapshotHistory(*reference);
  const HistorySnapshot actual = snapshotHistory(*live);
  ASSERT_GE(actual.size(), kCapacity);
  EXPECT_TRUE(sameHistories(HistorySnapshot(expected.end() - kCapacity, expected.end()),
                            HistorySnapshot(actual.end() - kCapacity, actual.end()), series.size() - kCapacity));
}

INSTANTIATE_TEST_SUITE_P(Kinds, AtCapacity, ::testing::ValuesIn(kBuilt),
                         [](const auto& info) { return std::string(enumName(info.param.name)); });

}  // namespace
}  // namespace zedevid::testing
