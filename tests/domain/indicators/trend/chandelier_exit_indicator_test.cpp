// The Chandelier Exit kind (its shared harness runs are in indicator_factory_test.cpp): the stops
// and directions against the published formula computed here over whole arrays, ties and ratchets
// on a small hand-made series, and the stop, last-switch and duration queries.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>

#include "../kind_test_support.h"
#include "domain/indicators/trend/chandelier_exit_indicator.h"
#include "support/indicator_harness.h"

namespace zedevid::testing {
namespace {

std::vector<InputIndicator> settingsOf(std::int64_t length, double multiplier) {
  return {saved("length", length), saved("multiplier", multiplier)};
}

// The published Chandelier Exit over whole arrays: Wilder's ATR of n true ranges (high - low on the
// first bar), long stop = highest close of n - m x ATR and short stop = lowest close of n + m x ATR,
// each kept at its previous value while the previous close stays on its side, and a direction
// that turns long above the previous short stop and short below the previous long stop. On the
// first bar with an ATR the previous stops do not exist yet and the direction is long.
struct ChandelierExitIndicatorReference {
  std::vector<double> longStop;
  std::vector<double> shortStop;
  std::vector<int> direction;
};

ChandelierExitIndicatorReference publishedChandelier(const std::vector<Candle>& c, int n, double m) {
  const std::size_t count = c.size();
  std::vector<double> tr(count);
  for (std::size_t i = 0; i < count; ++i) {
    tr[i] = i == 0 ? c[0].high() - c[0].low()
                   : std::max({c[i].high() - c[i].low(), std::abs(c[i].high() - c[i - 1].close()),
                               std::abs(c[i].low() - c[i - 1].close())});
  }
  const auto first = static_cast<std::size_t>(n - 1);
  std::vector<double> atr(count);
  double sum = 0;
  for (std::size_t i = 0; i <= first; ++i) sum += tr[i];
  atr[first] = sum / n;
  for (std::size_t i = first + 1; i < count; ++i) atr[i] = (1.0 / n) * tr[i] + (1.0 - 1.0 / n) * atr[i - 1];

  ChandelierExitIndicatorReference r{std::vector<double>(count), std::vector<double>(count), std::vector<int>(count, 1)};
  for (std::size_t i = first; i < count; ++i) {
    double highest = c[i].close();
    double lowest = c[i].close();
    for (std::size_t k = i + 1 - static_cast<std::size_t>(n); k <= i; ++k) {
      highest = std::max(highest, c[k].close());
      lowest = std::min(lowest, c[k].close());
    }
    const double rawLong = highest - m * atr[i];
    const double rawShort = lowest + m * atr[i];
    if (i == first) {
      r.longStop[i] = rawLong;
      r.shortStop[i] = rawShort;
      continue;
    }
    const double prevLong = r.longStop[i - 1];
    const double prevShort = r.shortStop[i - 1];
    const double prevClose = c[i - 1].close();
    r.longStop[i] = prevClose > prevLong ? std::max(rawLong, prevLong) : rawLong;
    r.shortStop[i] = prevClose < prevShort ? std::min(rawShort, prevShort) : rawShort;
    r.direction[i] = c[i].close() > prevShort ? 1 : c[i].close() < prevLong ? -1 : r.direction[i - 1];
  }
  return r;
}

std::unique_ptr<ChandelierExitIndicator> chandelierExitIndicatorComputed(const std::vector<InputIndicator>& inputs, const CandlesFeed& feed) {
  std::unique_ptr<Indicator> ce = engineBuild(IndicatorName::chandelierExit, inputs);
  ce->initCurvesData(feed);
  return std::unique_ptr<ChandelierExitIndicator>(static_cast<ChandelierExitIndicator*>(ce.release()));
}

std::optional<std::int64_t> directionOf(const Indicator& ce, std::int64_t index) {
  const Plot* p = ce.findPlot("Chandelier Exit Signal", index);
  if (p == nullptr || p->data() == nullptr || p->data()->asMap() == nullptr) return std::nullopt;
  return p->data()->asMap()->find("dir")->asInt();
}

TEST(ChandelierExitIndicator, AgreesWithThePublishedFormula) {
  auto feed = feedOf(dailyComposite());
  struct Row {
    int length;
    double multiplier;
  };
  for (const Row& row : {Row{22, 3.0}, Row{10, 2.0}}) {
    auto ce = chandelierExitIndicatorComputed(settingsOf(row.length, row.multiplier), *feed);
    const ChandelierExitIndicatorReference ref = publishedChandelier(dailyComposite(), row.length, row.multiplier);
    const auto n = static_cast<std::int64_t>(dailyComposite().size());
    int switches = 0;
    for (std::int64_t bar = row.length - 1; bar < n; ++bar) {
      const std::int64_t index = n - 1 - bar;
      const auto b = static_cast<std::size_t>(bar);
      const int dir = ref.direction[b];
      ASSERT_EQ(directionOf(*ce, index), dir) << "bar " << bar;
      ASSERT_EQ(ce->getValue(index, "Chandelier Exit Signal"), static_cast<double>(dir));
      const std::optional<double> longStop = ce->getValue(index, "Long Stop");
      const std::optional<double> shortStop = ce->getValue(index, "Short Stop");
      ASSERT_EQ(longStop.has_value(), dir == 1) << "bar " << bar;
      ASSERT_EQ(shortStop.has_value(), dir == -1) << "bar " << bar;
      const double expected = dir == 1 ? ref.longStop[b] : ref.shortStop[b];
      ASSERT_NEAR(dir == 1 ? *longStop : *shortStop, expected, 1e-9 * std::abs(expected)) << "bar " << bar;
      const bool turned = bar > row.length - 1 && ref.direction[b - 1] != dir;
      if (turned) ++switches;
      EXPECT_EQ(ce->findPlot(dir == 1 ? "Buy Label" : "Sell Label", index) != nullptr, turned) << "bar " << bar;
      EXPECT_EQ(ce->findPlot(dir == 1 ? "Long Stop Start" : "Short Stop Start", index) != nullptr, turned);
      const PlotLine signal = *ce->getPlotByName<PlotLine>("Chandelier Exit Signal", index);
      EXPECT_EQ(signal.color, turned && dir == 1 ? colors::green : colors::red);
      EXPECT_TRUE(signal.data.asMap()->find("atr")->asNumber());
    }
    EXPECT_GT(switches, 40);
  }
}

TEST(ChandelierExitIndicator, WarmUpHasNoStopsAndStaysLong) {
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 30));
  auto ce = chandelierExitIndicatorComputed({}, *feed);
  for (std::int64_t bar = 0; bar < 21; ++bar) {
    const std::int64_t index = 29 - bar;
    EXPECT_FALSE(ce->getValue(index, "Long Stop")) << bar;
    EXPECT_FALSE(ce->getValue(index, "Short Stop")) << bar;
    EXPECT_EQ(directionOf(*ce, index), 1) << bar;
    EXPECT_TRUE(ce->getPlotByName<PlotLine>("Chandelier Exit Signal", index)->data.asMap()->find("atr")->isNone());
  }
  EXPECT_TRUE(ce->getValue(29 - 21, "Long Stop"));
}

// Length 1 and multiplier 1: both stops start from the close, one true range away.
struct Step {
  double high;
  double low;
  double close;
  int direction;
  double stop;  // the shown stop: long while long, short while short
};

// Two switches (short at candle 1, long at candle 3, on ties that do not switch at candle 2) and
// then a run of five long candles.
const std::vector<Step> kSteps{
    {10.5, 9.5, 10, 1, 9.0},           // long stop 10 - 1
    {10, 8.5, 8.75, -1, 10.25},        // below the previous long stop 9: short, stop 8.75 + 1.5
    {10.25, 10.25, 10.25, -1, 10.25},  // exactly on the previous short stop: still short
    {10.75, 10.25, 10.5, 1, 10.0},     // above it: long
    {11, 10.5, 11, 1, 10.5},           // on the previous short stop 11: no change
    {11.5, 11, 11.5, 1, 11.0},
    {12, 11.5, 12, 1, 11.5},
    {12.5, 12, 12.5, 1, 12.0},
};

std::unique_ptr<CandlesFeed> stepFeed(const std::vector<Step>& steps) {
  std::vector<Candle> candles;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    candles.push_back(minuteCandle(static_cast<int>(i), s.close, s.high, s.low, s.close));
  }
  return feedOf(candles);
}

TEST(ChandelierExitIndicator, TiesAndRatchetsOnAHandMadeSeries) {
  auto feed = stepFeed(kSteps);
  auto ce = chandelierExitIndicatorComputed(settingsOf(1, 1.0), *feed);
  const auto n = static_cast<std::int64_t>(kSteps.size());
  for (std::int64_t bar = 0; bar < n; ++bar) {
    const Step& s = kSteps[static_cast<std::size_t>(bar)];
    const std::int64_t index = n - 1 - bar;
    EXPECT_EQ(directionOf(*ce, index), s.direction) << "candle " << bar;
    EXPECT_EQ(ce->getValue(index, s.direction == 1 ? "Long Stop" : "Short Stop"), s.stop) << "candle " << bar;
  }
  // The long stop holds while the previous close stays above it (candle 1: raw 7.25 kept at 9) and
  // drops to its raw value once the previous close is at or below it (candle 2: 8.75).
  EXPECT_EQ(ce->calculator().longStop(), 12.0);
  EXPECT_EQ(ce->ceLongStopValue(n - 1), 9.0);
  EXPECT_EQ(ce->ceShortStopValue(n - 1), 0.0) << "no short stop shown while long";
}

TEST(ChandelierExitIndicator, PriceLevelOfLastSwitch) {
  auto feed = stepFeed(kSteps);
  auto ce = chandelierExitIndicatorComputed(settingsOf(1, 1.0), *feed);
  const auto n = static_cast<std::int64_t>(kSteps.size());
  struct Row {
    std::int64_t candle;
    std::optional<double> level;
  };
  const Row rows[] = {
      {0, std::nullopt},  // no older candle
      {1, 9.0},           // the switch to short at candle 1: the long stop of candle 0
      {2, 9.0},
      {3, 10.25},         // the switch to long at candle 3: the short stop of candle 2
      {7, 10.25},
  };
  for (const Row& r : rows) {
    const std::int64_t index = n - 1 - r.candle;
    EXPECT_EQ(ce->priceLevelOfLastSwitch(index), r.level) << "candle " << r.candle;
    const double close = kSteps[static_cast<std::size_t>(r.candle)].close;
    EXPECT_EQ(ce->ceCloseIsAbovePriceLevelOfLastSwitch(*feed, index), r.level && close > *r.level);
    EXPECT_EQ(ce->ceCloseIsBelowPriceLevelOfLastSwitch(*feed, index), r.level && close < *r.level);
  }
  // Without any switch in the history there is no level and both comparisons are false.
  auto flatFeed = feedOf(flatCandles(30, 5.0));
  auto flat = chandelierExitIndicatorComputed({}, *flatFeed);
  EXPECT_FALSE(flat->priceLevelOfLastSwitch(0));
  EXPECT_FALSE(flat->ceCloseIsAbovePriceLevelOfLastSwitch(*flatFeed, 0));
  EXPECT_FALSE(flat->ceCloseIsBelowPriceLevelOfLastSwitch(*flatFeed, 0));
}

TEST(ChandelierExitIndicator, CurrentTrendDuration) {
  auto feed = stepFeed(kSteps);
  auto ce = chandelierExitIndicatorComputed(settingsOf(1, 1.0), *feed);
  const auto n = static_cast<std::int64_t>(kSteps.size());
  struct Row {
    std::int64_t candle;
    Duration expected;
  };
  const Row rows[] = {
      {7, minutes(5)},  // five long candles, back to the open of the last short one
      {4, minutes(2)},
      {3, minutes(1)},
      {2, minutes(2)},  // short since candle 1, back to the long candle 0
      {0, Duration::zero()},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ce->getCurrentTrendDuration(*feed, n - 1 - r.candle), r.expected) << "candle " << r.candle;
  }
  // A direction that never changed reaches back to the oldest candle.
  auto flatFeed = feedOf(flatCandles(30, 5.0));
  auto flat = chandelierExitIndicatorComputed({}, *flatFeed);
  EXPECT_EQ(flat->getCurrentTrendDuration(*flatFeed, 0), minutes(29));
  EXPECT_EQ(flat->getCurrentTrendDuration(*flatFeed, 40), Duration::zero());
}

TEST(ChandelierExitIndicator, SmoothTypeAndSourceAreStoredOnly) {
  auto feed = feedOf(dailyComposite());
  auto plain = chandelierExitIndicatorComputed({}, *feed);
  auto other = chandelierExitIndicatorComputed({saved("smoothType", SmoothType::ema), saved("candleSource", CandleSource::hl2)}, *feed);
  EXPECT_EQ(other->settings().smoothType, SmoothType::ema);
  EXPECT_EQ(other->settings().candleSource, CandleSource::hl2);
  EXPECT_TRUE(sameHistories(snapshotHistory(*plain), snapshotHistory(*other), 0));
}

// The history pass keeps each candle's "atr" and "dir" as the candles taken one by one, as live
// appends do, keep them: through the warm-up, past candles without prices and on a one-candle window.
TEST(ChandelierExitIndicator, ThePassKeepsEveryCandlesDataAsCandleByCandle) {
  std::vector<Candle> candles(dailyComposite().begin(), dailyComposite().begin() + 900);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t i : {std::size_t{300}, std::size_t{301}, std::size_t{644}}) {
    const Candle& c = candles[i];
    candles[i] = Candle(c.openTime(), c.closeTime(), nan, nan, nan, nan, c.volume());
  }
  const auto readsOf = [](const Indicator& ce, std::int64_t index) {
    const PlotLine signal = *ce.getPlotByName<PlotLine>("Chandelier Exit Signal", index);
    const PlotData* atr = signal.data.asMap()->find("atr");
    return std::pair(atr->asNumber(), signal.data.asMap()->find("dir")->asInt());
  };
  for (const auto& inputs : {std::vector<InputIndicator>{}, settingsOf(1, 1.0)}) {
    auto passFeed = feedOf(candles);
    auto pass = chandelierExitIndicatorComputed(inputs, *passFeed);
    CandlesFeed feed(candles.size());
    feed.addAll(std::span(candles).first(1));
    auto byCandle = chandelierExitIndicatorComputed(inputs, feed);
    const auto sub = feed.onInfoChanged().subscribe(
        [&](const FeedChangeType& change) { byCandle->replaceOrUpdateLastCandle(feed, change); });
    std::size_t withAtr = 0;
    for (std::size_t i = 1; i < candles.size(); ++i) {
      feed.onNewCandle(candles[i], Resolution::DAY);
      const auto index = static_cast<std::int64_t>(candles.size() - 1 - i);
      const auto [atr, dir] = readsOf(*pass, index);
      const auto [liveAtr, liveDir] = readsOf(*byCandle, 0);
      ASSERT_EQ(dir, liveDir) << "candle " << i;
      ASSERT_EQ(atr.has_value(), liveAtr.has_value()) << "candle " << i;
      if (atr) {
        ASSERT_EQ(std::bit_cast<std::uint64_t>(*atr), std::bit_cast<std::uint64_t>(*liveAtr)) << "candle " << i;
        ++withAtr;
      }
    }
    EXPECT_GT(withAtr, 800u);
    feed.onInfoChanged().cancel(sub);
  }
}

}  // namespace
}  // namespace zedevid::testing
