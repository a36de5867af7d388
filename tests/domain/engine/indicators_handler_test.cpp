#include "domain/engine/indicators_handler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "controller_test_support.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/indicators/indicator_factory.h"
#include "domain/models/stream/candle_response.h"
#include "support/candle_fixtures.h"

namespace zedevid {
namespace {

IndicatorSettings emaSettings(std::int64_t id, int length, std::optional<Resolution> timeframe = std::nullopt) {
  std::string json = R"({"id":)" + std::to_string(id) +
                     R"(,"indicatorName":"exponentialMovingAverage","isVisible":true,"timeframe":null,)"
                     R"("inputIndicators":{"length":{"title":"length","type":"integer","value":)" +
                     std::to_string(length) + "}}}";
  IndicatorSettings s = IndicatorSettings::fromMap(decodeJson(json));
  s.timeframe = timeframe;
  return s;
}

IndicatorSettings defaultSettings(std::int64_t id, IndicatorName name) {
  return IndicatorSettings::createDefault(id, name, IndicatorSettings::getIndicatorSettingsByIndicatorName(name));
}

// The value of `title` at `index` of a fresh history pass of `settings` over `feed`.
std::optional<double> freshValue(const IndicatorSettings& settings, const CandlesFeed& feed, std::int64_t index,
                                 const char* title) {
  auto indicator = createIndicator(settings)->copyWith();
  indicator->initCurvesData(feed);
  return indicator->getValue(index, title);
}

TEST(IndicatorsHandler, BuildsFromSettingsAndComputesTheHistory) {
  const std::vector<Candle> candles = testing::loadDailyComposite();
  CandlesFeed feed;
  feed.addAll(candles);
  const std::vector<IndicatorSettings> settings{emaSettings(1, 9), defaultSettings(3, IndicatorName::relativeStrengthIndex),
                                                emaSettings(2, 21)};
  IndicatorsHandler handler;
  handler.init(feed, settings);
  ASSERT_EQ(handler.indicatorCount(), 3u);
  EXPECT_TRUE(handler.isInitialized());
  for (const auto& s : settings) {
    const Indicator* i = handler.getIndicatorById(s.id);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->feed(), &feed);
    EXPECT_EQ(i->baseFeed(), &feed);
  }
  const char* titles[] = {"EMA", "RSI", "EMA"};
  for (std::size_t k = 0; k < settings.size(); ++k) {
    for (std::int64_t index : {0, 1, 50, 3000}) {
      EXPECT_EQ(handler.getIndicatorById(settings[k].id)->getValue(index, titles[k]),
                freshValue(settings[k], feed, index, titles[k]))
          << settings[k].id << " @" << index;
    }
  }
  // First of its kind in settings order; placement by kind.
  EXPECT_EQ(handler.getIndicatorByName(IndicatorName::exponentialMovingAverage)->id(), 1);
  EXPECT_EQ(handler.oscillators().size(), 1u);
  EXPECT_EQ(handler.overlays().size(), 2u);
  EXPECT_EQ(handler.oscillators().front()->id(), 3);
}

TEST(IndicatorsHandler, EveryKindBuildsFromItsDefaultSettings) {
  CandlesFeed feed;
  feed.addAll(testing::flatBars(40, DateTime::utc(2024, 1, 1)));
  std::vector<IndicatorSettings> settings;
  std::int64_t id = 0;
  for (std::string_view n : EnumTraits<IndicatorName>::names) {
    settings.push_back(defaultSettings(++id, *enumFromName<IndicatorName>(std::string(n))));
  }
  IndicatorsHandler handler;
  handler.init(feed, settings);
  EXPECT_EQ(handler.indicatorCount(), settings.size());
  for (const IndicatorSettings& s : settings) EXPECT_NE(handler.getIndicatorById(s.id), nullptr) << enumName(s.indicatorName);
  EXPECT_EQ(handler.indicatorSettings().size(), settings.size());
}

// Every indicator has absorbed a change before it is re-announced, and a live replacement of the
// forming bar leaves the values a history pass over the final bars gives.
TEST(IndicatorsHandler, LiveChangesReachTheIndicatorsBeforeTheyAreReannounced) {
  const std::vector<Candle> all = testing::loadDailyComposite();
  std::vector<Candle> history(all.begin(), all.begin() + 300);
  CandlesFeed feed;
  feed.addAll(history);
  IndicatorsHandler handler;
  const IndicatorSettings ema = emaSettings(1, 9);
  handler.init(feed, {ema, defaultSettings(2, IndicatorName::relativeStrengthIndex)});

  std::vector<std::pair<FeedChangeType, double>> seen;
  handler.onFeedUpdatedWithIndicators().subscribe([&](const FeedChangeType& c) {
    seen.emplace_back(c, handler.getIndicatorById(1)->getValue(0, "EMA").value_or(NAN));
  });

  // Three ticks of a new minute bar (a tick replaces the whole bar at MINUTE), then the next bar.
  const Candle& last = history.back();
  const DateTime open = last.closeTime();
  const DateTime close = open.add(days(1));
  const double closes[] = {last.close() * 1.01, last.close() * 0.97, last.close() * 1.02};
  for (double c : closes) {
    feed.onNewCandle(Candle(open, close, last.close(), std::max(c, last.close()), std::min(c, last.close()), c, 10),
                     Resolution::MINUTE);
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].first, FeedChangeType::appendedOne);
  EXPECT_EQ(seen[1].first, FeedChangeType::onlyLastReplaced);
  for (std::size_t k = 0; k < seen.size(); ++k) {
    // What the listener saw is the value for the bar as it stood then.
    std::vector<Candle> cut = history;
    cut.emplace_back(open, close, last.close(), std::max(closes[k], last.close()), std::min(closes[k], last.close()),
                     closes[k], 10);
    CandlesFeed reference;
    reference.addAll(cut);
    EXPECT_EQ(seen[k].second, *freshValue(ema, reference, 0, "EMA")) << "tick " << k;
  }
  EXPECT_EQ(handler.getIndicatorById(2)->getValue(1, "RSI"),
            freshValue(defaultSettings(2, IndicatorName::relativeStrengthIndex), feed, 1, "RSI"));
}

TEST(IndicatorsHandler, WhichChangesAreReannounced) {
  CandlesFeed feed;
  CandlesFeed bare;  // a feed without indicators still has its changes announced
  IndicatorsHandler handler;
  handler.init(feed, {emaSettings(1, 3)});
  std::vector<FeedChangeType> seen;
  handler.onFeedUpdatedWithIndicators().subscribe([&](const FeedChangeType& c) { seen.push_back(c); });

  feed.onInfoChanged().emit(FeedChangeType::appendedOne);  // no candle: not re-announced
  feed.addAll(testing::flatBars(5, DateTime::utc(2024, 1, 1)));
  feed.onInfoChanged().emit(FeedChangeType::none);  // none: not re-announced
  EXPECT_EQ(seen, (std::vector<FeedChangeType>{FeedChangeType::appendedMany}));

  IndicatorsHandler empty;
  bare.addAll(testing::flatBars(2, DateTime::utc(2024, 1, 1)));
  empty.init(bare, {});
  int count = 0;
  empty.onFeedUpdatedWithIndicators().subscribe([&](const FeedChangeType&) { ++count; });
  bare.addAll(testing::flatBars(1, DateTime::utc(2024, 2, 1)));
  EXPECT_EQ(count, 1);
}

TEST(IndicatorsHandler, IndicatorsOfOtherTimeframesFollowTheirOwnFeed) {
  const DateTime start = DateTime::utc(2024, 1, 1);
  CandlesFeed main;
  CandlesFeed hourly;
  main.addAll(testing::flatBars(240, start, 1.0, 15));
  hourly.addAll(testing::flatBars(60, start, 2.0, 60));
  IndicatorsHandler handler;
  handler.init(main, {emaSettings(1, 5), emaSettings(2, 5, Resolution::HOUR), emaSettings(3, 5, Resolution::DAY)},
               {{Resolution::HOUR, &hourly}});
  const Indicator* onMain = handler.getIndicatorById(1);
  const Indicator* onHour = handler.getIndicatorById(2);
  const Indicator* noFeed = handler.getIndicatorById(3);
  EXPECT_EQ(onHour->feed(), &hourly);
  EXPECT_EQ(onHour->baseFeed(), &main);
  EXPECT_EQ(noFeed->feed(), &main);  // no DAY feed: computed over the main feed
  EXPECT_DOUBLE_EQ(*onHour->getValue(0, "EMA"), 2.0);
  EXPECT_DOUBLE_EQ(*onMain->getValue(0, "EMA"), 1.0);

  std::vector<FeedChangeType> seen;
  handler.onFeedUpdatedWithIndicators().subscribe([&](const FeedChangeType& c) { seen.push_back(c); });
  const DateTime nextHour = start.add(hours(60));
  hourly.onNewCandle(Candle(nextHour, nextHour.add(hours(1)), 8, 8, 8, 8, 1), Resolution::HOUR);
  EXPECT_EQ(seen, (std::vector<FeedChangeType>{FeedChangeType::appendedOne}));
  EXPECT_GT(*onHour->getValue(0, "EMA"), 2.0);
  EXPECT_DOUBLE_EQ(*onMain->getValue(0, "EMA"), 1.0);

  // Moved to the hourly feed, the first indicator follows it and no longer the main feed.
  handler.updateIndicator(emaSettings(1, 5, Resolution::HOUR));
  const Indicator* moved = handler.getIndicatorById(1);
  EXPECT_EQ(moved->feed(), &hourly);
  const DateTime later = nextHour.add(hours(1));
  hourly.onNewCandle(Candle(later, later.add(hours(1)), 20, 20, 20, 20, 1), Resolution::HOUR);
  EXPECT_EQ(*moved->getValue(0, "EMA"), *handler.getIndicatorById(2)->getValue(0, "EMA"));
  EXPECT_EQ(handler.indicatorsOfFeed(main).size(), 1u);
  EXPECT_EQ(handler.indicatorsOfFeed(hourly).size(), 2u);
  EXPECT_EQ(handler.indicatorSettings()[0].timeframe, Resolution::HOUR);
}

TEST(IndicatorsHandler, EditsRebuildLookupsAndNotify) {
  CandlesFeed feed;
  feed.addAll(testing::flatBars(30, DateTime::utc(2024, 1, 1)));
  IndicatorsHandler handler;
  int structural = 0;
  handler.onIndicatorsChanged().subscribe([&](const IndicatorsChanged&) { ++structural; });
  handler.init(feed, {emaSettings(1, 3), emaSettings(2, 8)});
  EXPECT_EQ(structural, 2);  // one per indicator
  EXPECT_EQ(handler.getIndicatorByName(IndicatorName::exponentialMovingAverage)->id(), 1);

  const auto before = handler.version();
  handler.updateIndicators({emaSettings(2, 8)});
  EXPECT_NE(handler.version(), before);
  EXPECT_EQ(handler.getIndicatorByName(IndicatorName::exponentialMovingAverage)->id(), 2);
  EXPECT_EQ(handler.getIndicatorById(1), nullptr);

  // Emptying the set leaves nothing to find, also through the kind lookup.
  handler.updateIndicators({});
  EXPECT_EQ(handler.getIndicatorByName(IndicatorName::exponentialMovingAverage), nullptr);

  handler.updateIndicators({emaSettings(5, 3)});
  const int beforeVisibility = structural;
  handler.setIndicatorVisibility(5, false);
  EXPECT_FALSE(handler.getIndicatorById(5)->isVisible());
  EXPECT_FALSE(handler.indicatorSettings()[0].isVisible);
  handler.setIndicatorVisibility(99, false);  // unknown id: nothing changes but listeners hear it
  EXPECT_EQ(structural, beforeVisibility + 2);
  handler.updateIndicator(emaSettings(99, 3));  // unknown id: nothing at all
  EXPECT_EQ(structural, beforeVisibility + 2);
}

TEST(IndicatorsHandler, AppliesValuesComputedElsewhere) {
  const DateTime start = DateTime::utc(2024, 1, 1);
  CandlesFeed feed;
  feed.addAll(testing::flatBars(10, start, 1.0, 60));
  IndicatorsHandler handler;
  handler.init(feed, {emaSettings(1, 3)});
  const Indicator* ema = handler.getIndicatorById(1);

  // By open time: only candles of the feed are touched; unparsable times are skipped.
  const std::string newestOpen = start.add(hours(9)).toIso8601String();
  const std::string thirdOpen = start.add(hours(7)).toIso8601String();
  handler.handleIndicatorHistoryUpdate(decodeJson(R"({"id":1,"history":[{"open_time":")" + newestOpen +
                                                  R"(","values":{"EMA":5.5}},{"open_time":")" + thirdOpen +
                                                  R"(","values":{"EMA":null}},{"open_time":"1999-01-01T00:00:00Z","values":{"EMA":9}},)"
                                                  R"({"open_time":"soon","values":{"EMA":9}}]})"));
  EXPECT_EQ(ema->getValue(0, "EMA"), 5.5);
  EXPECT_EQ(ema->getValue(1, "EMA"), 1.0);
  EXPECT_FALSE(ema->getValue(2, "EMA"));

  // Bare value maps, newest last, fill from index 0 upwards.
  handler.handleIndicatorHistoryUpdate(decodeJson(R"({"id":1,"history":[{"EMA":3},{"EMA":2},{"EMA":1}]})"));
  EXPECT_EQ(ema->getValue(0, "EMA"), 1.0);
  EXPECT_EQ(ema->getValue(1, "EMA"), 2.0);
  EXPECT_EQ(ema->getValue(2, "EMA"), 3.0);

  handler.handleIndicatorHistoryUpdate(decodeJson(R"({"id":42,"history":[{"EMA":3}]})"));  // unknown id
  EXPECT_THROW(handler.handleIndicatorHistoryUpdate(decodeJson(R"({"id":"1","history":[]})")), TypeError);
  EXPECT_THROW(handler.handleIndicatorHistoryUpdate(decodeJson(R"({"id":1,"history":{}})")), TypeError);

  CandleResponse response(CandleResponse::Fields{
      feed[0], {IndicatorData(1, "EMA", {{"EMA", 7.25}}), IndicatorData(42, "EMA", {{"EMA", 1.0}})}, {}, {}, {}});
  handler.handleBackendResponse(response);
  EXPECT_EQ(ema->getValue(0, "EMA"), 7.25);
  EXPECT_EQ(ema->getValue(1, "EMA"), 2.0);
}

TEST(IndicatorsHandler, DisposeClosesWhatTheHandlerOwns) {
  CandlesFeed main;
  CandlesFeed hourly;
  main.addAll(testing::flatBars(5, DateTime::utc(2024, 1, 1)));
  IndicatorsHandler handler;
  handler.init(main, {emaSettings(1, 3)}, {{Resolution::HOUR, &hourly}});
  int mainHeard = 0, hourlyHeard = 0;
  main.onInfoChanged().subscribe([&](const FeedChangeType&) { ++mainHeard; });
  hourly.onInfoChanged().subscribe([&](const FeedChangeType&) { ++hourlyHeard; });
  handler.dispose();
  EXPECT_EQ(handler.indicatorCount(), 0u);
  EXPECT_TRUE(handler.onFeedUpdatedWithIndicators().isClosed());
  EXPECT_TRUE(hourly.onInfoChanged().isClosed());
  EXPECT_FALSE(main.onInfoChanged().isClosed());
  main.addAll(testing::flatBars(1, DateTime::utc(2024, 2, 1)));
  EXPECT_EQ(mainHeard, 1);
  EXPECT_EQ(hourlyHeard, 0);
  handler.init(main, {emaSettings(1, 3)});  // ignored once disposed
  EXPECT_EQ(handler.indicatorCount(), 0u);
}

}  // namespace
}  // namespace zedevid
