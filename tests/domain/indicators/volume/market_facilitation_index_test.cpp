// The market facilitation index: its classes over a table of hand-made candle pairs, zero volumes,
// live updates against the same previous candle, the trend queries, classes that a saved colour
// cannot change, and reads outside the plot history. The shared checks run from the factory's list
// (indicator_factory_test.cpp).

#include <gtest/gtest.h>

#include "../kind_test_support.h"
#include "domain/indicators/volume/market_facilitation_index.h"

namespace zedevid::testing {
namespace {

// The index is the range divided by the volume: {12, 10, 4} gives (12 - 10) / 4 = 0.5. The high
// comes first in the braces.
struct MarketFacilitationIndexBar {
  double high, low, volume;
};

// Makes one candle per minute that opens at its low and closes at its high.
std::vector<Candle> bars(const std::vector<MarketFacilitationIndexBar>& bs) {
  std::vector<Candle> out;
  for (std::size_t i = 0; i < bs.size(); ++i) {
    out.push_back(minuteCandle(static_cast<int>(i), bs[i].low, bs[i].high, bs[i].low, bs[i].high, bs[i].volume));
  }
  return out;
}

std::unique_ptr<MarketFacilitationIndex> marketFacilitationIndexComputed(const std::vector<MarketFacilitationIndexBar>& bs,
                                                  const std::vector<InputIndicator>& inputs = {}) {
  static std::vector<std::unique_ptr<CandlesFeed>> feeds;  // outlive the indicators of one test
  // The feeds sit behind pointers, so the reference given to the indicator stays valid when the
  // vector grows on a later call.
  feeds.push_back(feedOf(bars(bs)));
  std::unique_ptr<Indicator> k = engineBuild(IndicatorName::marketFacilitationIndex, inputs);
  k->initCurvesData(*feeds.back());
  return std::unique_ptr<MarketFacilitationIndex>(static_cast<MarketFacilitationIndex*>(k.release()));
}

TEST(MarketFacilitationIndex, ClassesOfHandMadePairs) {
  using C = BarColorMFI;
  struct Case {
    const char* name;
    std::vector<MarketFacilitationIndexBar> bars;
    C expected;
    double mfi;
  };
  // The class comes from the direction of both index and volume against the previous candle; if
  // either is unchanged there is none. For the fake bar the index goes from 2 / 4 = 0.5 to 3 / 2 =
  // 1.5 while the volume falls from 4 to 2. A zero volume gives an index of 0 instead of a
  // division by zero, so it still compares as a fall after 0.5.
  const std::vector<Case> cases{
      {"first candle", {{12, 10, 4}}, C::none, 0.5},
      {"index and volume up", {{12, 10, 4}, {16, 10, 8}}, C::greenBar, 0.75},
      {"both down", {{16, 10, 8}, {12, 10, 4}}, C::fadeBar, 0.5},
      {"index up, volume down", {{12, 10, 4}, {13, 10, 2}}, C::fakeBar, 1.5},
      {"index down, volume up", {{13, 10, 2}, {12, 10, 4}}, C::squatBar, 0.5},
      {"equal index, volume up", {{12, 10, 4}, {14, 10, 8}}, C::none, 0.5},
      {"equal volume, index up", {{12, 10, 4}, {14, 10, 4}}, C::none, 1.0},
      {"zero volume after a positive one", {{12, 10, 4}, {12, 10, 0}}, C::fadeBar, 0.0},
      {"zero volume after zero volume", {{12, 10, 0}, {13, 10, 0}}, C::none, 0.0},
  };
  for (const Case& c : cases) {
    auto k = marketFacilitationIndexComputed(c.bars);
    EXPECT_EQ(k->barColorAt(0), c.expected) << c.name;
    // Exact comparison works because quotients such as 6 / 8 = 0.75 have exact binary values.
    EXPECT_EQ(k->getValue(0, "Market Facilitation Index"), std::optional<double>(c.mfi)) << c.name;
    // The order follows the numbers of BarColorMFI, as does the colour list below, because both
    // are matched by the class number. Exactly one of the five answers may be true.
    const bool answers[] = {k->mfiIsGreenBar(0), k->mfiIsFadeBar(0), k->mfiIsFakeBar(0), k->mfiIsSquatBar(0),
                            k->mfiIsNone(0)};
    for (std::size_t q = 0; q < 5; ++q) EXPECT_EQ(answers[q], q == static_cast<std::size_t>(c.expected)) << c.name;
    const std::uint32_t colours[] = {0xFF008000, 0xFF800000, 0xFF0000FF, 0xFFFF00FF, 0x00000000};
    EXPECT_EQ(k->getPlotByName<PlotLine>("Market Facilitation Index", 0)->color,
              SharedColor(colours[static_cast<std::size_t>(c.expected)]))
        << c.name;
  }
  // Outside the plot history every query answers false.
  auto k = marketFacilitationIndexComputed({{12, 10, 4}, {16, 10, 8}});
  // A candle that is missing is not the same as a candle without a class, so even mfiIsNone
  // answers false here.
  EXPECT_FALSE(k->mfiIsNone(5));
  EXPECT_FALSE(k->mfiIsGreenBar(-1));
  EXPECT_FALSE(k->mfiIsEvolving(1, 5));
}

TEST(MarketFacilitationIndex, TrendQueriesNeedEveryCandleClassed) {
  // Index values 0.5, 1, 2, 4 with volumes rising: green from the second candle on.
  const std::vector<MarketFacilitationIndexBar> rising{{11, 10, 2}, {13, 10, 3}, {18, 10, 4}, {30, 10, 5}};
  auto k = marketFacilitationIndexComputed(rising);
  // The first argument is the older end of the span and the second the newer. Indexes 2 to 0 hold
  // 1, 2 and 4, all classed green.
  EXPECT_TRUE(k->mfiIsIncreasing(2, 0));
  EXPECT_FALSE(k->mfiIsIncreasing(3, 0)) << "the oldest candle has no class";
  EXPECT_TRUE(k->mfiIsEvolving(2, 0));
  EXPECT_FALSE(k->mfiIsDecreasing(1, 0));
  // A span of one classed candle has no pair to compare, so it counts as both rising and falling.
  EXPECT_TRUE(k->mfiIsIncreasing(0, 0));
  EXPECT_TRUE(k->mfiIsDecreasing(0, 0));
  // Falling values with falling volumes are fade bars.
  auto f = marketFacilitationIndexComputed({{30, 10, 5}, {18, 10, 4}, {13, 10, 3}, {11, 10, 2}, {10.4, 10, 1}});
  EXPECT_TRUE(f->mfiIsDecreasing(3, 0));
  EXPECT_FALSE(f->mfiIsIncreasing(1, 0));
}

TEST(MarketFacilitationIndex, LiveUpdatesCompareWithTheSamePreviousCandle) {
  CandlesFeed feed(8);
  const std::vector<Candle> first = bars({{12, 10, 4}});
  feed.addAll(first);
  auto k = engineBuild(IndicatorName::marketFacilitationIndex);
  k->initCurvesData(feed);
  feed.onInfoChanged().subscribe([&](const FeedChangeType& change) { k->replaceOrUpdateLastCandle(feed, change); });
  auto& mfi = static_cast<MarketFacilitationIndex&>(*k);
  const auto tick = [&](double high, double volume) {
    // The minute stays 1, so the first tick adds a candle and the later ones replace it. The
    // candle before it keeps an index of 0.5 and a volume of 4.
    feed.onNewCandle(minuteCandle(1, 10, high, 10, high, volume), Resolution::MINUTE);
  };
  tick(16, 8);
  EXPECT_TRUE(mfi.mfiIsGreenBar(0));
  tick(13, 2);
  EXPECT_TRUE(mfi.mfiIsFakeBar(0));
  // The index is now 0.5 / 2 = 0.25, and both it and the volume are below the previous candle's.
  // Against the tick before, the volume would be unchanged at 2 and the class none, so this step
  // shows which of the two is compared.
  tick(10.5, 2);
  EXPECT_TRUE(mfi.mfiIsFadeBar(0));
}

TEST(MarketFacilitationIndex, ASavedColourChangesNeitherTheClassesNorTheirColours) {
  auto probe = engineBuild(IndicatorName::marketFacilitationIndex);
  for (const InputIndicator& in : probe->inputs()) EXPECT_NE(in.type(), InputType::color) << in.title();
  // From oldest to newest these give none, green, fade, fake and squat, so the loop below meets
  // all five classes and their colours.
  const std::vector<MarketFacilitationIndexBar> sequence{{12, 10, 4}, {16, 10, 8}, {12, 10, 4}, {13, 10, 2}, {12, 10, 4}};
  auto plain = marketFacilitationIndexComputed(sequence);
  auto styled = marketFacilitationIndexComputed(sequence, {saved("marketFacilitationIndexColor", SharedColor(0xFF010203))});
  for (std::int64_t i = 0; i < 5; ++i) {
    EXPECT_EQ(styled->barColorAt(i), plain->barColorAt(i)) << i;
    EXPECT_EQ(styled->getPlotByName<PlotLine>("Market Facilitation Index", i)->color,
              plain->getPlotByName<PlotLine>("Market Facilitation Index", i)->color)
        << i;
  }
  EXPECT_TRUE(styled->mfiIsSquatBar(0));
  EXPECT_TRUE(styled->mfiIsFakeBar(1));
  // Checks against a fixed colour, because the loop above only shows that both indicators agree
  // with each other.
  EXPECT_EQ(styled->getPlotByName<PlotLine>("Market Facilitation Index", 0)->color, SharedColor(0xFFFF00FF));
}

}  // namespace
}  // namespace zedevid::testing
