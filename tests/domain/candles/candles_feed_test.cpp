/*
 * Feeds hand-built candles to a `CandlesFeed` and checks the stored bars, the change announced and
 * the bookkeeping left behind. A tick passes the hooks first, then is merged into the bar that
 * `toScaleBucket` picks for the resolution, and then the change subscribers are told. The fixture
 * records those announcements in `changes`, and a test drains them with `takeChanges` to look at
 * one operation at a time. Lists from `candles()` run oldest first, while indexes, `sublist` and
 * `insertOldest` count from the newest. The last tests check the bucket boundaries on their own.
 */
#include "domain/candles/candles_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/core/errors.h"
#include "support/scoped_time_zone.h"

namespace zedevid {
namespace {

DateTime candlesFeedAt(int hour, int minute, int second = 0) { return DateTime::utc(2024, 7, 10, hour, minute, second); }

// Builds a one-minute source candle. Leaving out `ask` and `bid` matters: a tick without a quote
// shows whether the bar keeps the one it already has.
Candle tick(DateTime open, double o, double h, double l, double c, double v, std::optional<double> ask = std::nullopt,
            std::optional<double> bid = std::nullopt) {
  return Candle(open, open.add(minutes(1)), o, h, l, c, v, ask, bid);
}

// Hourly candles opening at the given hours of 10 July 2024.
std::vector<Candle> hourly(std::initializer_list<int> hoursOfDay, double price = 100) {
  // Prices and volume follow the hour, so no two hours give equal candles: hour 3 gives open 103,
  // high 104, low 102, close 103, volume 3. The result keeps the order of the arguments, so
  // `hourly({9, 8, 7})` is a newest-first list.
  std::vector<Candle> out;
  for (int h : hoursOfDay) out.emplace_back(candlesFeedAt(h, 0), candlesFeedAt(h + 1, 0), price + h, price + h + 1, price + h - 1, price + h, h);
  return out;
}

std::vector<DateTime> openTimes(const std::vector<Candle>& candles) {
  std::vector<DateTime> out;
  for (const auto& c : candles) out.push_back(c.openTime());
  return out;
}

class FeedTest : public ::testing::Test {
 protected:
  // The subscription is made in the body, when both `feed` and `changes` exist. A derived fixture
  // passes a smaller capacity to make the ring overflow.
  explicit FeedTest(std::size_t capacity = CandlesFeed::kDefaultCapacity) : feed(capacity) {
    feed.onInfoChanged().subscribe([this](const FeedChangeType& c) { changes.push_back(c); });
  }
  // Leaves `changes` empty, so the next call returns just what was announced since this one.
  std::vector<FeedChangeType> takeChanges() { return std::exchange(changes, {}); }

  CandlesFeed feed;
  std::vector<FeedChangeType> changes;
};

// One row of a running scenario: `tick` goes in, and the other values describe the newest bar
// after it, not the tick itself.
struct TickStep {
  const char* what;
  Candle tick;
  FeedChangeType change;
  std::size_t length;
  DateTime newestOpen;
  double open, high, low, close, volume;
  std::optional<double> ask;
};

TEST_F(FeedTest, HourFeedMergesTicksIntoTheirBar) {
  using F = FeedChangeType;
  // The rows share one feed, so each builds on those before it and their order matters. Volume is
  // cumulative per source candle: 20, then 30 from the same candle adds 10 and gives 30; a new
  // candle adds its 5 for 35; a drop to 3 is counted whole for 38; 3 again adds 0. High and low
  // only widen within the bar, open stays, and ask stays until a tick brings another.
  const TickStep steps[] = {
      {"first tick opens the 10:00 bar", tick(candlesFeedAt(10, 17), 100, 101, 99, 100.5, 20, 100.6, 100.4), F::appendedOne, 1,
       candlesFeedAt(10, 0), 100, 101, 99, 100.5, 20, 100.6},
      {"same source candle, cumulative volume 30", tick(candlesFeedAt(10, 17), 100, 102, 99.5, 101, 30), F::onlyLastReplaced, 1,
       candlesFeedAt(10, 0), 100, 102, 99, 101, 30, 100.6},
      {"new source candle adds its whole volume", tick(candlesFeedAt(10, 18), 101, 101.5, 98, 100, 5, 100.1), F::onlyLastReplaced,
       1, candlesFeedAt(10, 0), 100, 102, 98, 100, 35, 100.1},
      {"volume went down: counted whole", tick(candlesFeedAt(10, 18), 100, 100.5, 99.9, 100.2, 3), F::onlyLastReplaced, 1,
       candlesFeedAt(10, 0), 100, 102, 98, 100.2, 38, 100.1},
      {"same source, unchanged volume adds nothing", tick(candlesFeedAt(10, 18), 100, 100.5, 99.9, 100.2, 3),
       F::onlyLastReplaced, 1, candlesFeedAt(10, 0), 100, 102, 98, 100.2, 38, 100.1},
      {"next hour", tick(candlesFeedAt(11, 2), 100.2, 100.4, 100.1, 100.3, 4), F::appendedOne, 2, candlesFeedAt(11, 0), 100.2, 100.4, 100.1,
       100.3, 4, std::nullopt},
      {"late tick is ignored", tick(candlesFeedAt(9, 59), 50, 50, 50, 50, 9), F::none, 2, candlesFeedAt(11, 0), 100.2, 100.4, 100.1, 100.3, 4,
       std::nullopt},
      // The late tick became the last source candle, so 11:02 counts as a new source again.
      {"11:02 after the late tick", tick(candlesFeedAt(11, 2), 100.2, 100.6, 100.1, 100.5, 10), F::onlyLastReplaced, 2, candlesFeedAt(11, 0),
       100.2, 100.6, 100.1, 100.5, 14, std::nullopt},
      {"missing hours are not filled", tick(candlesFeedAt(14, 5), 101, 101, 101, 101, 1), F::appendedOne, 3, candlesFeedAt(14, 0), 101, 101,
       101, 101, 1, std::nullopt},
  };
  // Goes up by one for each tick, including the late one that changes no bar.
  std::int64_t version = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    feed.onNewCandle(s.tick, Resolution::HOUR);
    ++version;
    EXPECT_EQ(takeChanges(), std::vector<FeedChangeType>{s.change});
    EXPECT_EQ(feed.version(), version);
    ASSERT_EQ(feed.length(), s.length);
    const Candle& newest = feed[0];
    EXPECT_EQ(newest.openTime(), s.newestOpen);
    EXPECT_EQ(newest.closeTime(), s.newestOpen.add(hours(1)));
    EXPECT_EQ(newest.open(), s.open);
    EXPECT_EQ(newest.high(), s.high);
    EXPECT_EQ(newest.low(), s.low);
    EXPECT_EQ(newest.close(), s.close);
    // Volume is a running sum and is compared with a rounding tolerance. The prices are taken over
    // from ticks unchanged, so they must match exactly.
    EXPECT_DOUBLE_EQ(newest.volume(), s.volume);
    EXPECT_EQ(newest.ask(), s.ask);
    // The type must fit the merged bar, not the last tick that went into it.
    EXPECT_EQ(newest.type(), Candle::calculateType(s.open, s.close, s.high, s.low));
    // These two hold the raw tick, such as 10:17 and not the 10:00 bucket, and even an ignored
    // late tick sets them. That is why 11:02 after 9:59 adds its full 10 to the 4 already there.
    EXPECT_EQ(feed.lastSourceOpenTime(), s.tick.openTime());
    EXPECT_EQ(feed.lastSourceVolume(), s.tick.volume());
  }
  // Hours 12 and 13 had no tick and get no bar.
  EXPECT_EQ(openTimes(feed.candles()), (std::vector<DateTime>{candlesFeedAt(10, 0), candlesFeedAt(11, 0), candlesFeedAt(14, 0)}));
}

TEST_F(FeedTest, MinuteFeedTakesTicksUnchanged) {
  // `again` has a narrower range than `first`, so a merge would show: it would keep the high of
  // 101 and the low of 99 instead of 100.8 and 99.5.
  const Candle first = tick(candlesFeedAt(10, 17), 100, 101, 99, 100.5, 20);
  const Candle again = tick(candlesFeedAt(10, 17), 100, 100.8, 99.5, 100.7, 30);
  const Candle next = tick(candlesFeedAt(10, 18), 100.7, 100.9, 100.6, 100.8, 2);
  feed.onNewCandle(first, Resolution::MINUTE);
  feed.onNewCandle(again, Resolution::MINUTE);
  EXPECT_EQ(feed.length(), 1u);
  EXPECT_EQ(feed[0], again);  // no widening, no volume summing
  feed.onNewCandle(next, Resolution::MINUTE);
  EXPECT_EQ(feed.candles(), (std::vector<Candle>{again, next}));
  using F = FeedChangeType;
  EXPECT_EQ(takeChanges(), (std::vector<F>{F::appendedOne, F::onlyLastReplaced, F::appendedOne}));
}

TEST_F(FeedTest, TickHooksRunFirstOnEveryTick) {
  std::vector<std::string> log;
  // The logged length and version show that a hook sees the feed as it was before the tick: 0 and
  // 0 on the first, 1 and 1 on the second.
  const SubscriptionId first = feed.addTickHook([&] {
    log.push_back("hook1 length " + std::to_string(feed.length()) + " version " + std::to_string(feed.version()));
  });
  feed.addTickHook([&] { log.push_back("hook2"); });
  // Logs into the same list as the hooks, which fixes the order: hooks as they were added, then
  // the change.
  feed.onInfoChanged().subscribe([&](const FeedChangeType& c) { log.push_back(std::string(enumName(c))); });

  feed.onNewCandle(tick(candlesFeedAt(10, 1), 1, 1, 1, 1, 1), Resolution::HOUR);
  feed.onNewCandle(tick(candlesFeedAt(9, 1), 1, 1, 1, 1, 1), Resolution::HOUR);  // late ticks run the hooks too
  feed.removeTickHook(first);
  feed.onNewCandle(tick(candlesFeedAt(10, 2), 1, 1, 1, 1, 1), Resolution::HOUR);
  feed.addAll(hourly({12}));  // bulk changes run no hook
  EXPECT_EQ(log, (std::vector<std::string>{"hook1 length 0 version 0", "hook2", "appendedOne",
                                           "hook1 length 1 version 1", "hook2", "none", "hook2", "onlyLastReplaced",
                                           "appendedMany"}));

  // A hook may remove itself (or another) while the hooks run.
  int runs = 0;
  // Declared before the lambda and captured by reference, because the id is known only once
  // `addTickHook` has returned. The hook reads it later, when a tick runs it.
  SubscriptionId self = 0;
  self = feed.addTickHook([&] {
    ++runs;
    feed.removeTickHook(self);
  });
  // The first tick runs the hook, which removes itself, so the second no longer reaches it and
  // `runs` stays at 1.
  feed.onNewCandle(tick(candlesFeedAt(12, 1), 1, 1, 1, 1, 1), Resolution::HOUR);
  feed.onNewCandle(tick(candlesFeedAt(12, 2), 1, 1, 1, 1, 1), Resolution::HOUR);
  EXPECT_EQ(runs, 1);

  // Adding a hook while hooks run is refused, unlike removing one. The check sits inside the hook
  // and is made only when the next tick arrives.
  feed.addTickHook([&] { EXPECT_THROW(feed.addTickHook([] {}), StateError); });
  feed.onNewCandle(tick(candlesFeedAt(12, 3), 1, 1, 1, 1, 1), Resolution::HOUR);
}

TEST_F(FeedTest, BulkAppendAnnouncesEvenWhenEmpty) {
  // An empty bulk append still announces `appendedMany`; a listener has to read `lastChangeCount`
  // to learn that nothing was added.
  feed.addAll({});
  EXPECT_EQ(takeChanges(), std::vector<FeedChangeType>{FeedChangeType::appendedMany});
  EXPECT_EQ(feed.lastChangeCount(), 0u);
  const auto candles = hourly({1, 2, 3});
  feed.addAll(candles);
  EXPECT_EQ(takeChanges(), std::vector<FeedChangeType>{FeedChangeType::appendedMany});
  EXPECT_EQ(feed.lastChangeCount(), 3u);
  EXPECT_EQ(feed.candles(), candles);
  // On the feed, `first` is the oldest candle and `last` the newest. On `CircularBuffer` the same
  // two names mean the opposite ends.
  EXPECT_EQ(feed.first(), candles.front());
  EXPECT_EQ(feed.last(), candles.back());
  // Index 0 is the newest, so 2 is the oldest of three. Out of range gives no value here, where
  // `operator[]` throws.
  EXPECT_EQ(feed.getCandleAt(2), candles.front());
  EXPECT_EQ(feed.getCandleAt(3), std::nullopt);
  EXPECT_EQ(feed.getCandleAt(-1), std::nullopt);
  // Neither bulk append counts as a tick, so the version has not moved.
  EXPECT_EQ(feed.version(), 0);
}

TEST_F(FeedTest, ReadsOnAnEmptyFeed) {
  EXPECT_FALSE(feed.isNotEmpty());
  EXPECT_EQ(feed.first(), std::nullopt);
  EXPECT_EQ(feed.last(), std::nullopt);
  EXPECT_EQ(feed.getCandleAt(0), std::nullopt);
  EXPECT_TRUE(feed.candles().empty());
  try {
    (void)feed[0];
    // Reached only if the read did not throw; without it a missing error would pass unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const IndexError& e) {
    EXPECT_STREQ(e.what(), "Reverse relative index out of bounds");
  }
}

TEST_F(FeedTest, SublistRangesAreNewestFirst) {
  const auto candles = hourly({1, 2, 3, 4, 5});
  feed.addAll(candles);
  // Start is included and end is not, counted from the newest: 1 to 3 skips hour 5 and returns
  // hours 4 and 3.
  EXPECT_EQ(feed.sublist(1, 3), (std::vector<Candle>{candles[3], candles[2]}));
  EXPECT_EQ(feed.sublist(0, 5).size(), 5u);
  // The four ways a range is refused: empty, reversed, ending past the length, and starting below
  // zero. An empty range is an error, not an empty list.
  const struct {
    std::int64_t start, end;
    const char* message;
  } bad[] = {
      {0, 0, "Invalid sublist range: 0 to 0 (length: 5)"},
      {3, 2, "Invalid sublist range: 3 to 2 (length: 5)"},
      {4, 6, "Invalid sublist range: 4 to 6 (length: 5)"},
      {-1, 2, "Invalid sublist range: -1 to 2 (length: 5)"},
  };
  for (const auto& b : bad) {
    try {
      (void)feed.sublist(b.start, b.end);
      ADD_FAILURE() << "no error for " << b.message;
    } catch (const RangeError& e) {
      EXPECT_STREQ(e.what(), b.message);
    }
  }
}

TEST_F(FeedTest, ViewFollowsLaterChanges) {
  // Taken while the feed is still empty. The reference must show later appends without being
  // fetched again.
  const CircularBuffer<Candle>& view = feed.view();
  feed.addAll(hourly({1}));
  feed.onNewCandle(tick(candlesFeedAt(2, 30), 1, 1, 1, 1, 1), Resolution::HOUR);
  ASSERT_EQ(view.length(), 2u);
  EXPECT_EQ(view[0].openTime(), candlesFeedAt(2, 0));
  EXPECT_EQ(view[1].openTime(), candlesFeedAt(1, 0));
}

TEST_F(FeedTest, InsertOldestPrependsOlderHistoryNewestFirst) {
  feed.addAll(hourly({10, 11}));
  takeChanges();
  // Must be given newest first, as the block continues backwards from the current oldest bar at
  // 10:00.
  const auto older = hourly({9, 8, 7});
  feed.insertOldest(older);
  EXPECT_EQ(takeChanges(), std::vector<FeedChangeType>{FeedChangeType::prependedMany});
  EXPECT_EQ(feed.lastChangeCount(), 3u);
  EXPECT_EQ(openTimes(feed.candles()), (std::vector<DateTime>{candlesFeedAt(7, 0), candlesFeedAt(8, 0), candlesFeedAt(9, 0), candlesFeedAt(10, 0), candlesFeedAt(11, 0)}));
  // Unlike `addAll`, an empty insert announces nothing, yet it still resets the count to 0.
  feed.insertOldest({});
  EXPECT_TRUE(takeChanges().empty());
  EXPECT_EQ(feed.lastChangeCount(), 0u);
}

TEST_F(FeedTest, MergeReplacesByOpenTimeAndAnnouncesNothing) {
  feed.addAll(hourly({10, 11, 12}));
  takeChanges();
  const Candle newer11(candlesFeedAt(11, 0), candlesFeedAt(12, 0), 5, 6, 4, 5.5, 99);
  const Candle first13(candlesFeedAt(13, 0), candlesFeedAt(14, 0), 1, 1, 1, 1, 1);
  const Candle second13(candlesFeedAt(13, 0), candlesFeedAt(14, 0), 2, 2, 2, 2, 2);
  // Out of order and with 13:00 twice on purpose: the merge has to sort by open time, put 9:00 in
  // front, and let the later of two equal open times win.
  const std::vector<Candle> incoming{newer11, first13, hourly({9})[0], second13};
  feed.mergeCandles(incoming);
  EXPECT_TRUE(takeChanges().empty());
  // The count is the length after the merge, not the four candles passed in: 10, 11 and 12 plus
  // the new 9 and 13.
  EXPECT_EQ(feed.lastChangeCount(), 5u);
  const auto merged = feed.candles();
  EXPECT_EQ(openTimes(merged), (std::vector<DateTime>{candlesFeedAt(9, 0), candlesFeedAt(10, 0), candlesFeedAt(11, 0), candlesFeedAt(12, 0), candlesFeedAt(13, 0)}));
  EXPECT_EQ(merged[2], newer11);
  EXPECT_EQ(merged[4], second13);

  // An empty merge leaves the count at 5, where an empty `insertOldest` would set it to 0.
  feed.mergeCandles({});
  EXPECT_EQ(feed.lastChangeCount(), 5u);
  EXPECT_EQ(feed.length(), 5u);
}

TEST_F(FeedTest, ClearAndDispose) {
  feed.addAll(hourly({1, 2}));
  feed.onNewCandle(tick(candlesFeedAt(3, 1), 1, 1, 1, 1, 1), Resolution::HOUR);
  takeChanges();
  // Clearing drops the bars and the change count, but the version and the last source candle stay.
  // It is announced as `none`, the same value as for an ignored tick.
  feed.clear();
  EXPECT_EQ(takeChanges(), std::vector<FeedChangeType>{FeedChangeType::none});
  EXPECT_EQ(feed.length(), 0u);
  EXPECT_EQ(feed.lastChangeCount(), 0u);
  EXPECT_EQ(feed.version(), 1);
  EXPECT_EQ(feed.lastSourceOpenTime(), candlesFeedAt(3, 1));

  // Disposing only silences the feed: it still stores the 4:00 candle and the 5:00 bar, but the
  // subscriber hears nothing.
  feed.dispose();
  feed.addAll(hourly({4}));
  feed.onNewCandle(tick(candlesFeedAt(5, 1), 1, 1, 1, 1, 1), Resolution::HOUR);
  EXPECT_TRUE(takeChanges().empty());
  EXPECT_EQ(feed.length(), 2u);
}

class SmallFeedTest : public FeedTest {
 protected:
  // Three slots are few enough for a handful of hourly candles to overflow the feed.
  SmallFeedTest() : FeedTest(3) {}
};

TEST_F(SmallFeedTest, FullFeedDropsTheOldest) {
  feed.addAll(hourly({1, 2, 3, 4, 5}));
  EXPECT_EQ(feed.lastChangeCount(), 5u);  // the list length, beyond the capacity
  EXPECT_EQ(openTimes(feed.candles()), (std::vector<DateTime>{candlesFeedAt(3, 0), candlesFeedAt(4, 0), candlesFeedAt(5, 0)}));

  // The feed is full, and older history never pushes out newer bars, so nothing goes in and the
  // count is 0.
  feed.insertOldest(hourly({2, 1}));
  EXPECT_EQ(feed.lastChangeCount(), 0u);
  takeChanges();

  // A new bar does push out the oldest: 6:00 comes in and 3:00 goes.
  feed.onNewCandle(tick(candlesFeedAt(6, 10), 1, 1, 1, 1, 1), Resolution::HOUR);
  EXPECT_EQ(takeChanges(), std::vector<FeedChangeType>{FeedChangeType::appendedOne});
  EXPECT_EQ(openTimes(feed.candles()), (std::vector<DateTime>{candlesFeedAt(4, 0), candlesFeedAt(5, 0), candlesFeedAt(6, 0)}));

  // The merge is cut to the newest three: 4, 5, 6 with 1, 2, 7 leaves 5, 6, 7. The count is the
  // length after that cut.
  feed.mergeCandles(hourly({1, 2, 7}));
  EXPECT_EQ(feed.lastChangeCount(), 3u);
  EXPECT_EQ(openTimes(feed.candles()), (std::vector<DateTime>{candlesFeedAt(5, 0), candlesFeedAt(6, 0), candlesFeedAt(7, 0)}));
  EXPECT_TRUE(takeChanges().empty());
}

// A feed that starts from a history holds and then behaves as one that appended it in bulk.
TEST(CandlesFeed, StartingFromAHistoryEqualsAppendingIt) {
  // Four candles into three slots, so each way of starting must also drop hour 1.
  CandlesFeed appended(3);
  appended.addAll(hourly({1, 2, 3, 4}));
  CandlesFeed started(hourly({1, 2, 3, 4}), 3);
  // One that reads the history where it lies, until a tick changes it (the history stays as it was).
  const std::vector<Candle> lying = hourly({1, 2, 3, 4});
  // `lying` has to outlive this feed for as long as the feed reads from it.
  CandlesFeed reading(std::span<const Candle>(lying), 3);
  EXPECT_EQ(started.length(), 3u);
  EXPECT_EQ(reading.length(), 3u);
  EXPECT_EQ(openTimes(started.candles()), openTimes(appended.candles()));
  EXPECT_EQ(reading.candles(), appended.candles());
  // Equal addresses, not just equal values, show that the candle was not copied.
  EXPECT_EQ(&reading[0], &lying.back());
  // The first tick appends the 5:00 bar and the second replaces it, so both kinds of write are
  // tried on a feed that began by reading foreign storage.
  for (CandlesFeed* feed : {&appended, &started, &reading}) {
    feed->onNewCandle(tick(candlesFeedAt(5, 10), 1, 2, 0.5, 1.5, 7), Resolution::HOUR);
    feed->onNewCandle(tick(candlesFeedAt(5, 20), 1, 3, 0.5, 2.5, 9), Resolution::HOUR);
  }
  EXPECT_EQ(started.candles(), appended.candles());
  EXPECT_EQ(reading.candles(), appended.candles());
  EXPECT_EQ(lying, hourly({1, 2, 3, 4}));
}

TEST_F(FeedTest, DefaultCapacityKeepsFiftyThousandCandles) {
  EXPECT_EQ(feed.capacity(), 50'000u);
  std::vector<Candle> history;
  const DateTime start = DateTime::utc(2020, 1, 1);
  // Exactly fills the feed, with the minute number as the volume.
  for (int i = 0; i < 50'000; ++i) {
    const DateTime t = start.add(minutes(i));
    history.emplace_back(t, t.add(minutes(1)), 1, 1, 1, 1, i);
  }
  feed.addAll(history);
  ASSERT_EQ(feed.length(), 50'000u);
  // One minute beyond the full history; appending it must drop the candle at `start`, so the
  // oldest becomes `start` plus one minute.
  const DateTime next = start.add(minutes(50'000));
  feed.onNewCandle(Candle(next, next.add(minutes(1)), 2, 2, 2, 2, 1), Resolution::MINUTE);
  EXPECT_EQ(feed.length(), 50'000u);
  EXPECT_EQ(feed.first()->openTime(), start.add(minutes(1)));
  EXPECT_EQ(feed.last()->openTime(), next);
}

struct BucketCase {
  const char* what;
  DateTime time;
  Resolution resolution;
  DateTime expected;
};

TEST(ScaleBucket, BucketsOfLiveTicks) {
  // Weeks start on Monday: Friday 1 March 2024 falls into the week of 26 February, and Sunday 10
  // March still belongs to 4 March. Minute 44 lies in the third quarter, from 30. The row before
  // 1970 needs rounding down: 23:30 is half an hour before the epoch, and rounding towards zero
  // would give midnight instead of 23:00.
  const BucketCase cases[] = {
      {"hour", DateTime::utc(2024, 7, 10, 10, 17, 30, 500), Resolution::HOUR, DateTime::utc(2024, 7, 10, 10)},
      {"quarter hour", DateTime::utc(2024, 7, 10, 10, 44, 59), Resolution::MINUTE_15, DateTime::utc(2024, 7, 10, 10, 30)},
      {"four hours by the epoch", DateTime::utc(2024, 7, 10, 0, 30), Resolution::HOUR_4, DateTime::utc(2024, 7, 10)},
      {"day", DateTime::utc(2024, 7, 10, 23, 59), Resolution::DAY, DateTime::utc(2024, 7, 10)},
      {"week rolls into the previous month", DateTime::utc(2024, 3, 1, 12), Resolution::WEEK,
       DateTime::utc(2024, 2, 26)},
      {"week on a Sunday", DateTime::utc(2024, 3, 10, 23), Resolution::WEEK, DateTime::utc(2024, 3, 4)},
      {"month", DateTime::utc(2024, 2, 29, 13), Resolution::MONTH, DateTime::utc(2024, 2, 1)},
      {"second", DateTime::utc(2024, 2, 29, 13, 0, 1, 999), Resolution::SECOND, DateTime::utc(2024, 2, 29, 13, 0, 1)},
      {"before the epoch", DateTime::utc(1969, 12, 31, 23, 30), Resolution::HOUR, DateTime::utc(1969, 12, 31, 23)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(toScaleBucket(c.time, c.resolution), c.expected);
  }
}

TEST(ScaleBucket, LocalTimesKeepTheirFlagOrUseTheirOwnCalendar) {
  // Fixes the zone, so `toLocal` gives the same wall clock on any machine.
  testing::ScopedTimeZone zone("Europe/Berlin");
  const DateTime local = DateTime::utc(2024, 3, 3, 23, 30).toLocal();  // Monday 00:30 in Berlin
  const DateTime hour = toScaleBucket(local, Resolution::HOUR);
  // An hour bucket stays a local time and marks the same moment as 23:00 UTC.
  EXPECT_FALSE(hour.isUtc());
  EXPECT_TRUE(hour.isAtSameMomentAs(DateTime::utc(2024, 3, 3, 23)));
  // Week and month use the local date but come back as a UTC midnight. In UTC it is still Sunday 3
  // March, whose week began on 26 February; in Berlin it is Monday 4 March. In the month case
  // summer time has just begun, so 22:30 UTC is 00:30 on 1 April.
  EXPECT_EQ(toScaleBucket(local, Resolution::WEEK), DateTime::utc(2024, 3, 4));
  EXPECT_EQ(toScaleBucket(DateTime::utc(2024, 3, 31, 22, 30).toLocal(), Resolution::MONTH), DateTime::utc(2024, 4, 1));
}

}  // namespace
}  // namespace zedevid
