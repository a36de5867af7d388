// Order blocks on hand-made runs, the rebound queries at their strict bounds, and the recorded
// blocks: what a query answered live at a candle is what it answers over the whole history, also
// past fifty blocks and on a full feed that drops its oldest candle.

#include "domain/indicators/structure/order_block_finder.h"

#include <gtest/gtest.h>

#include "../kind_test_support.h"

namespace zedevid::testing {
namespace {

struct OrderBlockFinderOhlc {
  double o, h, l, c;
};

std::vector<Candle> orderBlockFinderMinutes(const std::vector<OrderBlockFinderOhlc>& bars, int from = 0) {
  std::vector<Candle> out;
  for (std::size_t k = 0; k < bars.size(); ++k) {
    out.push_back(minuteCandle(from + static_cast<int>(k), bars[k].o, bars[k].h, bars[k].l, bars[k].c));
  }
  return out;
}

std::unique_ptr<OrderBlockFinder> finder(std::vector<InputIndicator> inputs) {
  return OrderBlockFinder::make(1, inputs);
}

std::optional<double> valueAt(const Indicator& k, const char* title, std::int64_t index) { return k.getValue(index, title); }

TEST(OrderBlockFinder, ConfirmsBlocksAfterARunOfTheOtherColour) {
  const OrderBlockFinderOhlc down{10, 11, 8, 9}, up{9, 10, 8.5, 9.8}, doji{9.5, 10, 9, 9.5};
  const OrderBlockFinderOhlc rise{9, 11, 8.8, 10.5}, fall{10.5, 11, 9, 9.5};
  struct Case {
    const char* label;
    std::vector<OrderBlockFinderOhlc> bars;  // the last bar confirms (or not) the block three bars back
    std::vector<InputIndicator> inputs;
    std::optional<double> bullHigh, bullLow, bearHigh, bearLow;
  } cases[] = {
      {"falling candle then two rising: bullish, wick to wick", {down, up, up, up}, {}, 11, 8, {}, {}},
      {"without wicks the bullish block runs from the open", {down, up, up, up}, {saved("useWicks", false)}, 10, 8, {}, {}},
      {"a doji in the run prevents it", {down, up, doji, up}, {}, {}, {}, {}, {}},
      {"rising candle then two falling: bearish", {rise, fall, fall, fall}, {}, {}, {}, 11, 8.8},
      {"without wicks the bearish block runs up from the open", {rise, fall, fall, fall}, {saved("useWicks", false)}, {}, {}, 11, 9},
      // |9 - 9.8| / 9 = 8.9 %: a 9 % threshold refuses the move, 8.8 % accepts it.
      {"a move below the threshold", {down, up, up, up}, {saved("threshold", 9.0)}, {}, {}, {}, {}},
      {"a move at least the threshold", {down, up, up, up}, {saved("threshold", 8.8)}, 11, 8, {}, {}},
  };
  for (const auto& c : cases) {
    std::vector<InputIndicator> inputs = c.inputs;
    inputs.push_back(saved("periods", std::int64_t{2}));
    auto k = finder(inputs);
    auto feed = feedOf(orderBlockFinderMinutes(c.bars));
    k->initCurvesData(*feed);
    EXPECT_EQ(valueAt(*k, "bullishOBHigh", 0), c.bullHigh) << c.label;
    EXPECT_EQ(valueAt(*k, "bullishOBLow", 0), c.bullLow) << c.label;
    EXPECT_EQ(valueAt(*k, "bearishOBHigh", 0), c.bearHigh) << c.label;
    EXPECT_EQ(valueAt(*k, "bearishOBLow", 0), c.bearLow) << c.label;
    const std::optional<double> mid = c.bullHigh ? std::optional<double>((*c.bullHigh + *c.bullLow) / 2) : std::nullopt;
    EXPECT_EQ(valueAt(*k, "bullishOBTriangle", 0), mid) << c.label;
    // The warm-up candles carry nothing.
    EXPECT_FALSE(valueAt(*k, "bullishOBHigh", 1).has_value()) << c.label;
  }
}

// A bullish block with top 11 (bars 0-3), then the bars the rebound is asked about.
TEST(OrderBlockFinder, BullishReboundIsStrictOnBothLows) {
  const std::vector<OrderBlockFinderOhlc> block{{10, 11, 8, 9}, {9, 10, 8.5, 9.8}, {9, 10, 8.5, 9.8}, {9.8, 10.5, 9.6, 10}};
  struct Case {
    const char* label;
    OrderBlockFinderOhlc previous, current;
    bool met;
  } cases[] = {
      {"both lows above the top: no return to the block", {11.2, 11.5, 11.05, 11.3}, {11.3, 12.5, 11.1, 12}, false},
      {"dips below then leaves upwards", {10.6, 11.5, 10.8, 11.3}, {11.3, 12.5, 11.2, 12}, true},
      {"the low equal to the top is no rebound", {10.6, 11.5, 10.8, 11.3}, {11.3, 12.5, 11, 12}, false},
      {"the previous low equal to the top is no rebound", {10.6, 11.5, 11, 11.3}, {11.3, 12.5, 11.2, 12}, false},
  };
  for (const auto& c : cases) {
    std::vector<OrderBlockFinderOhlc> bars = block;
    bars.push_back(c.previous);
    bars.push_back(c.current);
    auto k = finder({saved("periods", std::int64_t{2})});
    auto feed = feedOf(orderBlockFinderMinutes(bars));
    k->initCurvesData(*feed);
    EXPECT_EQ(k->priceReboundsFromLastBullishOrderBlock(*feed, 0), c.met) << c.label;
    EXPECT_FALSE(k->priceReboundsFromLastBearishOrderBlock(*feed, 0)) << c.label;
  }
}

TEST(OrderBlockFinder, LookupsSkipBlocksAboveThePriceAndBlocksConfirmedLater) {
  // Block A (top 11) confirmed at bar 3; block B (top 20) at bar 7; then a close of 15.
  const std::vector<OrderBlockFinderOhlc> bars{{10, 11, 8, 9},     {9, 10, 8.5, 9.8},  {9, 10, 8.5, 9.8},  {9.8, 10.5, 9.6, 10},
                               {19, 20, 17, 18},   {18, 19, 17.5, 18.8}, {18, 19, 17.5, 18.8}, {18, 18.5, 14, 15}};
  auto k = finder({saved("periods", std::int64_t{2})});
  auto feed = feedOf(orderBlockFinderMinutes(bars));
  k->initCurvesData(*feed);
  const PlotDataMap* newest = k->getLastBullishOrderBlockBelowCurrentIndex(*feed, 0);
  ASSERT_NE(newest, nullptr);
  EXPECT_EQ(newest->find("OB_bull_high")->asNumber(), 11.0);  // B lies above the close of 15
  // At bar 6 (index 1) B was not confirmed yet: A, whose top is below that close too.
  const PlotDataMap* before = k->getLastBullishOrderBlockBelowCurrentIndex(*feed, 1);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->find("OB_bull_high")->asNumber(), 11.0);
  // At bar 2 nothing was confirmed.
  EXPECT_EQ(k->getLastBullishOrderBlockBelowCurrentIndex(*feed, 5), nullptr);
  EXPECT_EQ(k->getLastBearishOrderBlockAboveCurrentIndex(*feed, 0), nullptr);
}

// A series with a block every few bars: far more than fifty of each side.
std::vector<Candle> blockyCandles(std::size_t count) {
  std::vector<Candle> out;
  double p = 100;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t phase = i % 7;
    const bool up = phase == 1 || phase == 2 || phase == 5;
    const double drift = (i / 60) % 2 == 0 ? 0.4 : -0.45;
    const double o = p;
    const double c = up ? p + 1.2 + drift : p - 1.0 + drift;
    out.push_back(minuteCandle(static_cast<int>(i), o, std::max(o, c) + 0.5, std::min(o, c) - 0.5, c));
    p = c;
  }
  return out;
}

TEST(OrderBlockFinder, AHistoryAnswersWhatLiveAnsweredAtEachCandle) {
  const std::vector<Candle> candles = blockyCandles(900);
  constexpr std::size_t kCapacity = 200;
  const std::vector<InputIndicator> inputs{saved("periods", std::int64_t{1})};

  // Live on a full feed: the answers at the newest candle, bar by bar.
  CandlesFeed feed(kCapacity);
  feed.addAll(std::span(candles).first(10));
  auto live = finder(inputs);
  live->initCurvesData(feed);
  std::vector<bool> liveBull, liveBear;
  std::vector<std::size_t> recorded;
  for (std::size_t bar = 10; bar < candles.size(); ++bar) {
    feed.onNewCandle(candles[bar], Resolution::MINUTE);
    live->replaceOrUpdateLastCandle(feed, FeedChangeType::appendedOne);
    liveBull.push_back(live->priceReboundsFromLastBullishOrderBlock(feed, 0));
    liveBear.push_back(live->priceReboundsFromLastBearishOrderBlock(feed, 0));
    recorded.push_back(live->calculator().recordedBullish());
  }
  // The full feed keeps recording new blocks.
  EXPECT_GT(recorded.back(), recorded[kCapacity]);

  auto replay = finder(inputs);
  auto whole = feedOf(candles);
  replay->initCurvesData(*whole);
  ASSERT_GT(replay->calculator().recordedBullish(), 100u);
  ASSERT_GT(replay->calculator().recordedBearish(), 100u);
  int met = 0;
  for (std::size_t bar = 10; bar < candles.size(); ++bar) {
    const auto index = static_cast<std::int64_t>(candles.size() - 1 - bar);
    EXPECT_EQ(replay->priceReboundsFromLastBullishOrderBlock(*whole, index), liveBull[bar - 10]) << bar;
    EXPECT_EQ(replay->priceReboundsFromLastBearishOrderBlock(*whole, index), liveBear[bar - 10]) << bar;
    met += liveBull[bar - 10] ? 1 : 0;
    met += liveBear[bar - 10] ? 1 : 0;
  }
  EXPECT_GT(met, 10);

  // Asked newest first, then in jumps: each lookup starts away from where the last one ended, and
  // the levels are those of the blocks' maps.
  std::vector<std::size_t> order;
  for (std::size_t bar = candles.size(); bar-- > 10;) order.push_back(bar);
  for (std::size_t k = 0; k < 400; ++k) order.push_back(10 + (k * 617) % (candles.size() - 10));
  for (const std::size_t bar : order) {
    const auto index = static_cast<std::int64_t>(candles.size() - 1 - bar);
    EXPECT_EQ(replay->priceReboundsFromLastBullishOrderBlock(*whole, index), liveBull[bar - 10]) << bar;
    EXPECT_EQ(replay->priceReboundsFromLastBearishOrderBlock(*whole, index), liveBear[bar - 10]) << bar;
    const Candle& c = (*whole)[index];
    const std::int64_t key = c.openTime().millisecondsSinceEpoch();
    const PlotDataMap* bull = replay->getLastBullishOrderBlockBelowCurrentIndex(*whole, index);
    const PlotDataMap* bear = replay->getLastBearishOrderBlockAboveCurrentIndex(*whole, index);
    EXPECT_EQ(replay->calculator().lastBullishTopBelow(key, c.close()),
              bull ? bull->find("OB_bull_high")->asNumber() : std::nullopt) << bar;
    EXPECT_EQ(replay->calculator().lastBearishBottomAbove(key, c.close()),
              bear ? bear->find("OB_bear_low")->asNumber() : std::nullopt) << bar;
  }
}

TEST(OrderBlockFinder, LiveUpdatesRecordNothingNewAndPeriodsClear) {
  const std::vector<Candle> candles = orderBlockFinderMinutes({{10, 11, 8, 9}, {9, 10, 8.5, 9.8}, {9, 10, 8.5, 9.8}, {9.8, 10.5, 9.6, 10}});
  auto feed = feedOf(candles);
  auto k = finder({saved("periods", std::int64_t{2})});
  k->initCurvesData(*feed);
  EXPECT_EQ(k->calculator().recordedBullish(), 1u);
  feed->onNewCandle(minuteCandle(3, 9.8, 10.7, 9.5, 10.3), Resolution::MINUTE);
  k->replaceOrUpdateLastCandle(*feed, FeedChangeType::onlyLastReplaced);
  EXPECT_EQ(k->calculator().recordedBullish(), 1u);
  EXPECT_EQ(valueAt(*k, "bullishOBHigh", 0), 11.0);
  k->findInput("periods")->updateValue(std::int64_t{3});
  EXPECT_EQ(k->calculator().recordedBullish(), 0u);
  // Colours reach the fills at once, with their alpha at 0x33.
  k->findInput("bullColor")->updateValue(SharedColor(0xFF123456));
  EXPECT_EQ(k->fills()[0].color, SharedColor(0x33123456));
}

}  // namespace
}  // namespace zedevid::testing
