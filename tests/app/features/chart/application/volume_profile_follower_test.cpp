// The volume profile follows its feed: one calculation at the start, the changes made while one runs
// coalesced into one more, a replaced history starting again at once with the overtaken result
// dropped, and an empty feed clearing what was shown.

#include "app/features/chart/application/volume_profile_follower.h"

#include <gtest/gtest.h>

#include <deque>

#include "app/features/chart/chart_fakes.h"

namespace zedevid {
namespace {

using namespace chart_testing;

struct FollowerFixture {
  FollowerFixture() {
    // The hundredth bar opens exactly at kTen, so a candle at kTen plus one minute is appended
    // rather than merged into the last one.
    const auto history = bars(kTen.subtract(minutes(99)), 100);
    feed.addAll(history);
  }
  // Each calculation waits for `finish`; the result names the candles it saw.
  VolumeProfileFollower::Calculate calculate() {
    // The lambda keeps a pointer to the fixture, so the fixture must be declared before the
    // follower and outlive it.
    return [this](std::vector<Candle> candles, std::function<void(VolumeProfileData)> done) {
      seen.push_back(candles.size());
      waiting.push_back([candles = std::move(candles), done = std::move(done)] {
        VolumeProfileData data;
        // The candle count travels as the bucket's volume, so a result shows which snapshot it
        // came from: 100 at the start, 40 after the history is replaced.
        data.buckets.push_back({candles.back().close(), static_cast<double>(candles.size()), 0, true});
        data.pocPrice = candles.back().close();
        done(data);
      });
    };
  }
  void finish() {
    // The job leaves the queue before it runs, because its result can make the follower start the
    // next calculation, which pushes onto the same queue.
    auto next = std::move(waiting.front());
    waiting.pop_front();
    next();
  }
  CandlesFeed feed{1000};
  std::vector<std::size_t> seen;
  std::deque<std::function<void()>> waiting;
};

TEST(VolumeProfileFollower, ChangesDuringARunCoalesceIntoOneMore) {
  FollowerFixture f;
  VolumeProfileFollower follower(f.feed, f.calculate());
  EXPECT_EQ(f.seen, std::vector<std::size_t>{100});
  EXPECT_FALSE(follower.profile().isNotEmpty()) << "nothing before the first result";
  for (int i = 0; i < 3; ++i) {
    // The closes are 120, 121 and 122, so a point of control at 122 proves that the second run
    // read the feed after the last append.
    f.feed.onNewCandle(bar(kTen.add(minutes(1 + i)), 120 + i), Resolution::MINUTE);
    follower.feedChanged();
  }
  EXPECT_EQ(f.seen.size(), 1u) << "one at a time";
  f.finish();
  EXPECT_DOUBLE_EQ(follower.profile().buckets.front().totalVolume, 100);
  ASSERT_EQ(f.seen, (std::vector<std::size_t>{100, 103})) << "three appended candles, one more calculation";
  f.finish();
  EXPECT_DOUBLE_EQ(follower.profile().pocPrice, 122) << "the newest candle is in";
  EXPECT_FALSE(follower.running());
  follower.feedChanged();
  EXPECT_EQ(f.seen.size(), 3u) << "idle, a change starts one at once";
  f.finish();
}

TEST(VolumeProfileFollower, AReplacedHistoryDropsTheOvertakenResultAndAnEmptyFeedClears) {
  FollowerFixture f;
  VolumeProfileFollower follower(f.feed, f.calculate());
  int changes = 0;
  Subscription s = follower.onChanged().listen([&](const bool&) { ++changes; });
  f.feed.clear();
  f.feed.addAll(bars(kTen, 40, Resolution::MINUTE, 500));
  follower.restart();
  // The constructor's run over 100 candles is still waiting in front of the restart's run over 40,
  // so the first finish delivers the outdated result.
  ASSERT_EQ(f.waiting.size(), 2u);
  f.finish();
  EXPECT_FALSE(follower.profile().isNotEmpty()) << "the first history's result came late: dropped";
  EXPECT_EQ(changes, 0);
  f.finish();
  EXPECT_DOUBLE_EQ(follower.profile().buckets.front().totalVolume, 40);
  EXPECT_EQ(changes, 1);
  f.feed.clear();
  // With no candles there is nothing to wait for: the profile is emptied and the change announced
  // within this call.
  follower.restart();
  EXPECT_FALSE(follower.profile().isNotEmpty());
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(f.seen.size(), 2u) << "an empty feed calculates nothing";
}

}  // namespace
}  // namespace zedevid
