// The pivot members at ultra-high volume answer from an index that follows the two histories. Its
// answers must be those of the plain scan (below: every pivot time of the side, kept when it is an
// ultra-high open time, its pivot's middle against the candle), whatever order the candles are
// asked in, through live ticks and after a history pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "domain/conditions/atomic_condition_factory.h"
#include "domain/conditions/pivot_volume_index.h"
#include "domain/indicators/structure/pivot_point_high_low_indicator.h"
#include "domain/indicators/volume/wyckoff_volume_indicator.h"
#include "fake_condition_engine.h"

namespace zedevid::testing {
namespace {

constexpr std::int64_t kWyckoffId = 6;
constexpr std::int64_t kPivotVolumeIndexPivotId = 7;

// The per-candle scan the index replaces.
bool scan(const FakeConditionEngine& engine, bool highs, std::int64_t a) {
  const auto* pivots = dynamic_cast<const PivotPointHighLowIndicator*>(engine.getIndicatorById(kPivotVolumeIndexPivotId));
  const auto* w = dynamic_cast<const WyckoffVolumeIndicator*>(engine.getIndicatorById(kWyckoffId));
  const OpenTimeSet* ultra = w->openTimesOfUltraHighVolumesAt(a);
  const PivotPointList* list = pivots->pivotsAt(a);
  if (ultra == nullptr || list == nullptr) return false;
  const PivotOpenTimes times = highs ? pivots->getOpenTimeOfPivotHighs(a) : pivots->getOpenTimeOfPivotLows(a);
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (!std::binary_search(ultra->begin(), ultra->end(), times[i])) continue;
    const PivotPoint* p = list->atOpenTime(times[i]);
    if (p != nullptr && p->reachedMiddleOfCandle(engine.candlesFeed()[a])) return true;
  }
  return false;
}

// A wandering series whose volume spikes on about one candle in eight, so that many pivots stand
// on an ultra-high volume and later candles come back over them.
std::vector<Candle> generated(std::size_t count, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> step(-1.0, 1.0);
  std::uniform_real_distribution<double> wick(0.0, 0.8);
  std::uniform_int_distribution<int> spike(0, 7);
  std::vector<Ohlc> bars;
  double price = 100;
  for (std::size_t i = 0; i < count; ++i) {
    const double open = price;
    price += step(rng);
    bars.push_back({open, std::max(open, price) + wick(rng), std::min(open, price) - wick(rng), price});
  }
  std::vector<Candle> candles = hourlyCandles(bars);
  for (Candle& c : candles) {
    const double volume = spike(rng) == 0 ? 1000.0 : 80.0 + 40.0 * wick(rng);
    c = Candle(c.openTime(), c.closeTime(), c.open(), c.high(), c.low(), c.close(), volume);
  }
  return candles;
}

IndicatorSettings indicatorWith(std::int64_t id, IndicatorName kind,
                                std::initializer_list<std::pair<const char*, std::int64_t>> numbers) {
  auto inputs = IndicatorSettings::getIndicatorSettingsByIndicatorName(kind);
  for (InputIndicator& in : inputs) {
    for (const auto& [title, value] : numbers) {
      if (in.title() == title) in.updateValue(value);
    }
  }
  return IndicatorSettings::createDefault(id, kind, std::move(inputs));
}

std::vector<IndicatorSettings> indicators(std::int64_t left, std::int64_t right, std::int64_t averageLength) {
  return {indicatorWith(kWyckoffId, IndicatorName::wyckoffVolumeIndicator, {{"lengthVolumeMA", averageLength}}),
          indicatorWith(kPivotVolumeIndexPivotId, IndicatorName::pivotPointHighLow,
                        {{"leftBarsHigh", left}, {"leftBarsLow", left}, {"rightBarsHigh", right}, {"rightBarsLow", right}})};
}

std::unique_ptr<AtomicCondition> conditionOn(FakeConditionEngine& engine, bool highs) {
  std::vector<ConditionLoadWarning> warnings;
  auto c = AtomicConditionFactory::getAtomicCondition(
      atomicRow(highs ? "ReachedAnyPivotHighWithUltraHighVolume" : "ReachedAnyPivotLowWithUltraHighVolume",
                {{"pivotIndicatorId", std::to_string(kPivotVolumeIndexPivotId)}, {"wyckoffIndicatorId", std::to_string(kWyckoffId)}}),
      engine, &warnings);
  EXPECT_TRUE(warnings.empty());
  return c;
}

TEST(PivotVolumeIndex, AnswersAsTheScanInEveryOrder) {
  FakeConditionEngine engine(generated(3000, 11));
  engine.setIndicators(indicators(2, 2, 5));
  const auto n = static_cast<std::int64_t>(engine.candlesFeed().length());
  std::vector<std::int64_t> replay(static_cast<std::size_t>(n));
  std::iota(replay.rbegin(), replay.rend(), 0);  // oldest first, as a replay asks
  std::vector<std::int64_t> newestFirst(replay.rbegin(), replay.rend());
  std::vector<std::int64_t> shuffled = replay;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
  // Windows look back a few candles from each candle of a replay.
  std::vector<std::int64_t> windows;
  for (std::int64_t a = n - 1; a >= 0; --a) {
    for (std::int64_t k = 0; k < 4 && a + k < n; ++k) windows.push_back(a + k);
  }
  const struct {
    const char* name;
    const std::vector<std::int64_t>& order;
  } orders[] = {{"replay", replay}, {"newest first", newestFirst}, {"shuffled", shuffled}, {"windows", windows}};

  for (const bool highs : {true, false}) {
    for (const auto& order : orders) {
      const auto c = conditionOn(engine, highs);
      engine.memo().clear();
      int met = 0;
      for (const std::int64_t a : order.order) {
        engine.memo().clear();
        const bool expected = scan(engine, highs, a);
        ASSERT_EQ(c->checkAt(a), expected) << order.name << (highs ? " highs" : " lows") << " at " << a;
        met += expected ? 1 : 0;
      }
      // The series must give the index something to find.
      EXPECT_GT(met, 100) << order.name;
    }
  }
}

// A history pass over candles whose older highs rose a little keeps the volumes and the lows, so the
// ultra-high times and the pivot lows stay and only their middles move: the new history objects
// are what tells the index to start over.
TEST(PivotVolumeIndex, StartsOverOnAHistoryPass) {
  std::vector<Candle> candles = generated(2000, 19);
  std::vector<Candle> moved = candles;
  for (std::size_t i = 100; i < 1000; ++i) {
    const Candle& c = candles[i];
    moved[i] = Candle(c.openTime(), c.closeTime(), c.open(), c.high() + 0.3, c.low(), c.close(), c.volume());
  }
  FakeConditionEngine engine(candles);
  engine.setIndicators(indicators(2, 2, 5));
  const auto pivots = [&] { return dynamic_cast<const PivotPointHighLowIndicator*>(engine.getIndicatorById(kPivotVolumeIndexPivotId)); };
  const auto wyckoff = [&] { return dynamic_cast<const WyckoffVolumeIndicator*>(engine.getIndicatorById(kWyckoffId)); };
  PivotVolumeIndex index;
  index.reached(*pivots(), *wyckoff(), false, 0, engine.candlesFeed()[0]);
  const std::uint64_t before = index.restarts();
  const std::size_t ultra = index.ultraCount();
  const std::size_t lows = index.pivotCount();
  ASSERT_GT(ultra, 100u);

  engine.setCandles(moved);
  ASSERT_EQ(wyckoff()->openTimesOfUltraHighVolumesAt(0)->size(), ultra);
  ASSERT_EQ(pivots()->pivotsAt(0)->lows().size(), lows);
  index.reached(*pivots(), *wyckoff(), false, 0, engine.candlesFeed()[0]);
  EXPECT_EQ(index.restarts(), before + 1);
  // And the condition follows the new histories at every candle.
  const auto c = conditionOn(engine, false);
  for (std::int64_t a = 0; a < static_cast<std::int64_t>(moved.size()); ++a) {
    engine.memo().clear();
    ASSERT_EQ(c->checkAt(a), scan(engine, false, a)) << a;
  }
}

// Ticks that raise the newest candle to an ultra-high volume and take it back, and candles that
// confirm pivots: after every change the answers at the newest candles are the scan's. With no
// right bars the newest candle is itself a pivot whose middle moves with each tick.
class PivotVolumeIndexLive : public ::testing::TestWithParam<std::int64_t> {};

TEST_P(PivotVolumeIndexLive, FollowsLiveTicksAndAHistoryPass) {
  const std::vector<Candle> candles = generated(900, 5);
  FakeConditionEngine engine(std::vector<Candle>(candles.begin(), candles.begin() + 200));
  engine.setIndicators(indicators(2, GetParam(), 4));
  auto highs = conditionOn(engine, true);
  auto lows = conditionOn(engine, false);
  // Live asks only the newest candle between ticks; the older ones once the candle is whole.
  auto update = [&](const Candle& tick, std::int64_t asked) {
    const std::int64_t version = engine.feed().version();
    const std::size_t before = engine.feed().length();
    engine.feed().onNewCandle(tick, Resolution::MINUTE);  // replaces the newest outright
    ASSERT_NE(engine.feed().version(), version);
    const FeedChangeType change =
        engine.feed().length() > before ? FeedChangeType::appendedOne : FeedChangeType::onlyLastReplaced;
    for (const std::int64_t id : {kWyckoffId, kPivotVolumeIndexPivotId}) {
      const_cast<Indicator*>(engine.getIndicatorById(id))->replaceOrUpdateLastCandle(engine.feed(), change);
    }
    engine.memo().clear();
    for (std::int64_t a = 0; a < asked; ++a) {
      ASSERT_EQ(highs->checkAt(a), scan(engine, true, a)) << "highs at " << a << " of " << engine.feed().length();
      ASSERT_EQ(lows->checkAt(a), scan(engine, false, a)) << "lows at " << a << " of " << engine.feed().length();
    }
  };
  int withdrawn = 0;
  for (std::size_t i = 200; i < candles.size(); ++i) {
    const Candle& c = candles[i];
    // The open only; then a high 2 above the candle's, with a spike of volume on every third
    // candle; then the candle itself.
    update(Candle(c.openTime(), c.closeTime(), c.open(), c.open(), c.open(), c.open(), 10.0), 1);
    update(Candle(c.openTime(), c.closeTime(), c.open(), c.high() + 2, c.low(), c.close(), i % 3 == 0 ? 5000.0 : 10.0), 1);
    update(c, 3);
    withdrawn += i % 3 == 0 && c.volume() < 1000.0 ? 1 : 0;
  }
  EXPECT_GT(withdrawn, 50);

  // A history pass with other settings: the index starts over on the new histories.
  engine.setIndicators(indicators(3, 3, 6));
  for (std::int64_t a = static_cast<std::int64_t>(engine.feed().length()) - 1; a >= 0; --a) {
    engine.memo().clear();
    ASSERT_EQ(highs->checkAt(a), scan(engine, true, a)) << "highs after the pass at " << a;
    ASSERT_EQ(lows->checkAt(a), scan(engine, false, a)) << "lows after the pass at " << a;
  }
}

INSTANTIATE_TEST_SUITE_P(RightBars, PivotVolumeIndexLive, ::testing::Values(0, 1));

}  // namespace
}  // namespace zedevid::testing
