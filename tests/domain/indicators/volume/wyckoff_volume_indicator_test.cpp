// Wyckoff volume classes: the class queries over tables of small hand-made candle sequences, the
// warm-up, live updates of an ultra-high candle, the open times each candle knows, classes that a
// saved colour cannot change, and reads outside the plot history. The shared checks run from the
// factory's list (indicator_factory_test.cpp).

#include <gtest/gtest.h>

#include <cmath>

#include "../kind_test_support.h"
#include "domain/indicators/volume/wyckoff_volume_indicator.h"

namespace zedevid::testing {
namespace {

std::vector<Candle> volumes(const std::vector<double>& vs) {
  std::vector<Candle> out;
  for (std::size_t i = 0; i < vs.size(); ++i) out.push_back(minuteCandle(static_cast<int>(i), 10, 11, 9, 10, vs[i]));
  return out;
}

std::unique_ptr<WyckoffVolumeIndicator> wyckoffVolumeIndicatorComputed(const std::vector<InputIndicator>& inputs, const CandlesFeed& feed) {
  std::unique_ptr<Indicator> k = engineBuild(IndicatorName::wyckoffVolumeIndicator, inputs);
  k->initCurvesData(feed);
  return std::unique_ptr<WyckoffVolumeIndicator>(static_cast<WyckoffVolumeIndicator*>(k.release()));
}

// Ratios that are exact in binary, over an average of 4 volumes (the newest included).
const std::vector<InputIndicator>& exactRatios() {
  static const std::vector<InputIndicator> inputs{
      saved("lengthVolumeMA", std::int64_t{4}), saved("ratioUltraVolume", 2.5), saved("ratioVeryHighVolume", 2.0),
      saved("ratioHighVolume", 1.5),           saved("ratioNormalVolume", 1.0), saved("ratioLowVolume", 0.5)};
  return inputs;
}

TEST(WyckoffVolume, ClassesOfHandMadeSequences) {
  struct Case {
    const char* name;
    std::vector<double> volumes;  // the first leaves the window; the newest is classed
    WyckoffVolumeType type;
    bool above;
  };
  using T = WyckoffVolumeType;
  const std::vector<Case> cases{
      {"exactly 2.5 x the average", {100, 1, 1, 1, 5}, T::ultraHigh, true},
      {"just below 2.5 x", {100, 1, 1, 1, 4.9}, T::veryHigh, true},
      {"exactly 2 x", {100, 1, 1, 1, 3}, T::veryHigh, true},
      {"exactly 1.5 x", {100, 1, 2, 2, 3}, T::high, true},
      {"equal to the average", {100, 1, 1, 1, 1}, T::normal, false},
      {"exactly half", {100, 2, 2, 3, 1}, T::low, false},
      {"just below half", {100, 2, 2, 3, 0.99}, T::veryLow, false},
      {"no volume", {100, 3, 3, 3, 0}, T::veryLow, false},
  };
  for (const Case& c : cases) {
    auto feed = feedOf(volumes(c.volumes));
    auto w = wyckoffVolumeIndicatorComputed(exactRatios(), *feed);
    EXPECT_EQ(w->wyckoffVolumeTypeAt(0), c.type) << c.name;
    EXPECT_EQ(w->isAboveAverageHighVolume(0), c.above) << c.name;
    const bool queries[] = {w->isUltraHighVolume(0), w->isVeryHighVolume(0), w->isHighVolume(0),
                            w->isNormalVolume(0),    w->isLowVolume(0),      w->isVeryLowVolume(0)};
    for (std::size_t q = 0; q < 6; ++q) EXPECT_EQ(queries[q], q == static_cast<std::size_t>(c.type)) << c.name << q;
    EXPECT_EQ(w->isVeryHighVolumeOrAbove(0), c.type == T::ultraHigh || c.type == T::veryHigh) << c.name;
    EXPECT_EQ(w->isHighVolumeOrAbove(0), spreadRank(c.type) >= spreadRank(T::high)) << c.name;
    EXPECT_EQ(w->isLowVolumeOrBelow(0), c.type == T::low || c.type == T::veryLow) << c.name;
    // The colour is the class's.
    const std::uint32_t colours[] = {0xFF9C27B0, 0xFFFF0000, 0xFFFF9800, 0xFF4CAF50, 0xFF2196F3, 0xFF607D8B};
    EXPECT_EQ(w->getPlotByName<PlotLine>("wyckoffVolumeType", 0)->color,
              SharedColor(colours[static_cast<std::size_t>(c.type)]))
        << c.name;
  }
}

// Ratios out of order: the class is the first ratio met from ultra high down, not the number of
// ratios met; an average that is no number meets none.
TEST(WyckoffVolume, TheFirstRatioMetGivesTheClass) {
  using T = WyckoffVolumeType;
  const WyckoffVolumeRatios shuffled{/*ultra*/ 1.0, /*veryHigh*/ 3.5, /*high*/ 0.2, /*normal*/ 3.0, /*low*/ 2.5};
  struct Row {
    double volume;
    double average;
    T expected;
  };
  const Row rows[] = {
      {2.0, 1.0, T::ultraHigh}, {1.0, 1.0, T::ultraHigh}, {0.5, 1.0, T::high},
      {0.1, 1.0, T::veryLow},   {2.0, std::nan(""), T::veryLow},
  };
  for (const Row& r : rows) EXPECT_EQ(RollingWyckoffVolume::classify(r.volume, r.average, shuffled), r.expected) << r.volume;
}

TEST(WyckoffVolume, TheFirstClassComesAfterTheAverageFilled) {
  auto feed = feedOf(volumes(std::vector<double>(25, 7.0)));
  auto w = wyckoffVolumeIndicatorComputed({}, *feed);
  // Oldest first: candles 1 to 20 have no class, no value and false queries; candle 21 has one.
  for (std::int64_t index = 24; index >= 5; --index) {
    EXPECT_FALSE(w->wyckoffVolumeTypeAt(index)) << index;
    EXPECT_FALSE(w->getValue(index, "wyckoffVolumeType")) << index;
    EXPECT_FALSE(w->isNormalVolume(index)) << index;
  }
  EXPECT_TRUE(w->isNormalVolume(4));
  EXPECT_EQ(w->getValue(4, "wyckoffVolumeType"), std::optional<double>(7.0));
}

TEST(WyckoffVolume, ConsecutiveVolumes) {
  struct Case {
    std::vector<double> volumes;  // oldest first, all classed with length 1
    std::int64_t count;
    bool increasing, decreasing;
  };
  for (const Case& c : {Case{{9, 1, 2, 3}, 2, true, false}, Case{{9, 1, 2, 3}, 3, false, false},
                        Case{{9, 5, 4, 3}, 2, false, true}, Case{{9, 3, 3}, 1, false, false},
                        Case{{9, 1, 2}, 0, true, true}, Case{{9, 1, 2, 3}, 1, true, false}}) {
    auto feed = feedOf(volumes(c.volumes));
    auto w = wyckoffVolumeIndicatorComputed({saved("lengthVolumeMA", std::int64_t{1})}, *feed);
    EXPECT_EQ(w->consecutiveVolumesAreIncreasing(c.count, 0), c.increasing) << c.count << " of " << c.volumes.size();
    EXPECT_EQ(w->consecutiveVolumesAreDecreasing(c.count, 0), c.decreasing) << c.count << " of " << c.volumes.size();
  }
  // The oldest candle has no class and no value: a run reaching it is false.
  auto feed = feedOf(volumes({1, 2, 3}));
  auto w = wyckoffVolumeIndicatorComputed({saved("lengthVolumeMA", std::int64_t{1})}, *feed);
  EXPECT_FALSE(w->consecutiveVolumesAreIncreasing(2, 0));
}

TEST(WyckoffVolume, OpenTimesAreThoseKnownAtEachCandleAndLiveUpdatesWithdrawThem) {
  // Length 2: a volume of 10 after 1 is 10 / 5.5 of the average, ultra high with ratio 1.6.
  const std::vector<InputIndicator> inputs{saved("lengthVolumeMA", std::int64_t{2}), saved("ratioUltraVolume", 1.6)};
  std::vector<Candle> candles = volumes({1, 1, 1, 10, 1, 1, 10, 1});
  auto feed = feedOf(candles);
  auto w = wyckoffVolumeIndicatorComputed(inputs, *feed);
  const std::int64_t first = candles[3].openTime().millisecondsSinceEpoch();
  const std::int64_t second = candles[6].openTime().millisecondsSinceEpoch();
  EXPECT_EQ(*w->getOpenTimesOfUltraHighVolumes(0), (OpenTimeSet{first, second}));
  EXPECT_EQ(*w->getOpenTimesOfUltraHighVolumes(2), (OpenTimeSet{first}));  // never a newer candle's time
  EXPECT_EQ(*w->getOpenTimesOfUltraHighVolumes(6), OpenTimeSet{});
  // Outside the plot history: empty, never an error.
  EXPECT_TRUE(w->getOpenTimesOfUltraHighVolumes(1'000)->empty());
  EXPECT_TRUE(w->getOpenTimesOfUltraHighVolumes(-1)->empty());
  EXPECT_FALSE(w->isUltraHighVolume(1'000));

  // Live: the forming candle turns ultra high and back; its time is held once, then withdrawn.
  CandlesFeed live(32);
  live.addAll(std::span(candles).first(3));
  auto k = engineBuild(IndicatorName::wyckoffVolumeIndicator, inputs);
  k->initCurvesData(live);
  live.onInfoChanged().subscribe([&](const FeedChangeType& change) { k->replaceOrUpdateLastCandle(live, change); });
  auto& lw = static_cast<WyckoffVolumeIndicator&>(*k);
  const Candle& c = candles[3];
  const auto tick = [&](double volume) {
    live.onNewCandle(Candle(c.openTime(), c.closeTime(), 10, 11, 9, 10, volume), Resolution::MINUTE);
  };
  tick(10);
  tick(12);
  EXPECT_TRUE(lw.isUltraHighVolume(0));
  EXPECT_EQ(*lw.getOpenTimesOfUltraHighVolumes(0), (OpenTimeSet{first}));
  tick(1);
  EXPECT_TRUE(lw.isNormalVolume(0)) << "the class stays after the warm-up on a live update";
  EXPECT_TRUE(lw.getOpenTimesOfUltraHighVolumes(0)->empty());
}

// A kind fed live, as the engine feeds it: a history pass, then ticks through the feed's stream.
struct LiveWyckoff {
  CandlesFeed feed{64};
  std::unique_ptr<Indicator> kind;
  const WyckoffVolumeIndicator& w() const { return static_cast<const WyckoffVolumeIndicator&>(*kind); }
  void listen() {
    feed.onInfoChanged().subscribe([this](const FeedChangeType& change) { kind->replaceOrUpdateLastCandle(feed, change); });
  }
  // A candle at `minute` with `volume`: a new candle, or the forming one replaced when it opens at
  // the same minute.
  void tick(int minute, double volume) { feed.onNewCandle(minuteCandle(minute, 10, 11, 9, 10, volume), Resolution::MINUTE); }
};

// Minutes (candle numbers from the oldest) of the open times a view holds.
std::vector<int> minutesOf(const OpenTimeSet& set) {
  const std::int64_t start = minuteCandle(0, 1, 1, 1, 1).openTime().millisecondsSinceEpoch();
  std::vector<int> out;
  for (const std::int64_t t : set) out.push_back(static_cast<int>((t - start) / 60'000));
  return out;
}

// Each candle's view, oldest first; warm-up candles hold an empty one.
std::vector<std::vector<int>> viewsOf(const WyckoffVolumeIndicator& w) {
  std::vector<std::vector<int>> out;
  for (auto i = static_cast<std::int64_t>(w.curvesDataByIndex()->length()) - 1; i >= 0; --i) {
    const OpenTimeSet* view = w.openTimesOfUltraHighVolumesAt(i);
    out.push_back(view ? minutesOf(*view) : std::vector<int>{});
  }
  return out;
}

// With an average of 2 and a ratio of 1.6, a volume of 10 after 1 is ultra high (10 / 5.5), 1 and
// a second 10 are not. Each step is a tick at a minute with a volume and the newest candle's view
// after it; at the end every candle's view is checked, and so is a recompute on the final candles.
TEST(WyckoffVolume, EachCandlesViewHoldsTheTimesKnownThereThroughLiveTicks) {
  struct Step {
    int minute;
    double volume;
    std::vector<int> newest;
  };
  struct Case {
    const char* name;
    std::vector<double> history;
    std::vector<Step> steps;
    std::vector<std::vector<int>> views;  // per candle, oldest first
  };
  const std::vector<Case> cases{
      {"history only", {1, 1, 1, 10, 1, 1, 10, 1}, {}, {{}, {}, {}, {3}, {3}, {3}, {3, 6}, {3, 6}}},
      {"a tick makes the forming candle ultra high and unmakes it",
       {1, 1, 1},
       {{3, 10, {3}}, {3, 1, {}}, {3, 12, {3}}, {4, 1, {3}}, {4, 10, {3}}},
       {{}, {}, {}, {3}, {3}}},
      {"an ultra-high candle is unmade after a committed one",
       {1, 1, 1, 10, 1, 1},
       {{6, 10, {3, 6}}, {6, 1, {3}}, {7, 10, {3, 7}}, {8, 1, {3, 7}}},
       {{}, {}, {}, {3}, {3}, {3}, {3}, {3, 7}, {3, 7}}},
      {"a tick of the same volume again keeps the one time", {1, 1}, {{2, 10, {2}}, {2, 10, {2}}}, {{}, {}, {2}}},
  };
  const std::vector<InputIndicator> inputs{saved("lengthVolumeMA", std::int64_t{2}), saved("ratioUltraVolume", 1.6)};
  for (const Case& c : cases) {
    LiveWyckoff live;
    std::vector<Candle> candles = volumes(c.history);
    live.feed.addAll(candles);
    live.kind = engineBuild(IndicatorName::wyckoffVolumeIndicator, inputs);
    live.kind->initCurvesData(live.feed);
    live.listen();
    for (const Step& step : c.steps) {
      live.tick(step.minute, step.volume);
      const OpenTimeSet* newest = live.w().openTimesOfUltraHighVolumesAt(0);
      EXPECT_EQ(newest ? minutesOf(*newest) : std::vector<int>{}, step.newest) << c.name << ", minute " << step.minute;
    }
    EXPECT_EQ(viewsOf(live.w()), c.views) << c.name;

    std::vector<Candle> final;
    for (auto i = static_cast<std::int64_t>(live.feed.length()) - 1; i >= 0; --i) final.push_back(live.feed[i]);
    auto fresh = feedOf(final);
    EXPECT_EQ(viewsOf(*wyckoffVolumeIndicatorComputed(inputs, *fresh)), c.views) << c.name << ": live and recompute agree";
  }
}

// A deep clone taken while the forming candle holds its time goes on with a log of its own: the
// original commits its times and the clone unmakes that candle and adds another, and neither sees
// the other's times, in its own views or in the history it copied.
TEST(WyckoffVolume, ADeepCloneAppendsToALogOfItsOwn) {
  const std::vector<InputIndicator> inputs{saved("lengthVolumeMA", std::int64_t{2}), saved("ratioUltraVolume", 1.6)};
  LiveWyckoff original;
  original.feed.addAll(volumes({1, 1, 1, 10, 1, 1}));
  original.kind = engineBuild(IndicatorName::wyckoffVolumeIndicator, inputs);
  original.kind->initCurvesData(original.feed);
  original.listen();
  original.tick(6, 10);  // forming and ultra high; the log holds minute 3

  LiveWyckoff clone;
  std::vector<Candle> candles;
  for (auto i = static_cast<std::int64_t>(original.feed.length()) - 1; i >= 0; --i) candles.push_back(original.feed[i]);
  clone.feed.addAll(candles);
  clone.kind = original.kind->deepClone();
  clone.listen();
  const std::vector<std::vector<int>> atClone{{}, {}, {}, {3}, {3}, {3}, {3, 6}};
  EXPECT_EQ(viewsOf(clone.w()), atClone);

  for (const auto& [minute, volume] : std::vector<std::pair<int, double>>{{7, 1}, {8, 1}, {9, 10}}) {
    original.tick(minute, volume);
  }
  for (const auto& [minute, volume] : std::vector<std::pair<int, double>>{{6, 1}, {7, 10}, {8, 1}}) {
    clone.tick(minute, volume);
  }
  EXPECT_EQ(viewsOf(original.w()),
            (std::vector<std::vector<int>>{{}, {}, {}, {3}, {3}, {3}, {3, 6}, {3, 6}, {3, 6}, {3, 6, 9}}));
  EXPECT_EQ(viewsOf(clone.w()), (std::vector<std::vector<int>>{{}, {}, {}, {3}, {3}, {3}, {3}, {3, 7}, {3, 7}}));
}

// The uncopied view holds the same times as the copying query, and nothing where there is no data.
TEST(WyckoffVolume, TheOpenTimeViewMatchesTheCopy) {
  const std::vector<InputIndicator> inputs{saved("lengthVolumeMA", std::int64_t{2}), saved("ratioUltraVolume", 1.6)};
  auto feed = feedOf(volumes({1, 1, 1, 10, 1, 1, 10, 1}));
  auto w = wyckoffVolumeIndicatorComputed(inputs, *feed);
  for (std::int64_t i = 0; i < 8; ++i) {
    const OpenTimeSet* view = w->openTimesOfUltraHighVolumesAt(i);
    if (i <= 5) {
      ASSERT_NE(view, nullptr) << i;  // classed candles carry the set
    }
    EXPECT_EQ(view ? *view : OpenTimeSet{}, *w->getOpenTimesOfUltraHighVolumes(i)) << i;
  }
  EXPECT_EQ(w->openTimesOfUltraHighVolumesAt(0)->size(), 2u);
  EXPECT_EQ(w->openTimesOfUltraHighVolumesAt(8), nullptr);
  EXPECT_EQ(w->openTimesOfUltraHighVolumesAt(-1), nullptr);
}

TEST(WyckoffVolume, ASavedColourRestylesNothingAQueryReads) {
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 200));
  auto plain = wyckoffVolumeIndicatorComputed({}, *feed);
  auto styled = wyckoffVolumeIndicatorComputed({saved("wyckoffVolumeTypeColor", SharedColor(0xFF000001))}, *feed);
  for (std::int64_t i = 0; i < 150; ++i) {
    ASSERT_EQ(styled->wyckoffVolumeTypeAt(i), plain->wyckoffVolumeTypeAt(i)) << i;
    ASSERT_EQ(styled->getPlotByName<PlotLine>("wyckoffVolumeType", i)->color,
              plain->getPlotByName<PlotLine>("wyckoffVolumeType", i)->color)
        << i;
  }
  // Not vacuous: the composite series has every class.
  std::set<WyckoffVolumeType> seen;
  for (std::int64_t i = 0; i < 150; ++i) {
    if (auto t = plain->wyckoffVolumeTypeAt(i)) seen.insert(*t);
  }
  EXPECT_GE(seen.size(), 5u);
}

}  // namespace
}  // namespace zedevid::testing
