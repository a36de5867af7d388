#include "domain/indicators/structure/rolling_pivot_point_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "support/indicator_harness.h"

namespace zedevid {
namespace {

constexpr double kRollingPivotPointValueNone = std::numeric_limits<double>::quiet_NaN();

// A feed of minute candles and a value series over it, oldest first (NaN = no value).
class Series {
 public:
  explicit Series(std::vector<double> values) : values_(std::move(values)) {
    std::vector<Candle> candles;
    for (std::size_t i = 0; i < values_.size(); ++i) {
      const DateTime open = DateTime::utc(2024, 5, 6).add(minutes(static_cast<std::int64_t>(i)));
      candles.emplace_back(open, open.add(minutes(1)), 1, 1, 1, 1, 1);
    }
    feed_ = testing::makeFeed(candles);
  }
  const CandlesFeed& feed() const { return *feed_; }
  std::int64_t n() const { return static_cast<std::int64_t>(values_.size()); }
  std::int64_t at(std::int64_t position) const { return n() - 1 - position; }
  std::int64_t openTime(std::int64_t index) const { return openTimeKey((*feed_)[index]); }
  // Newest-first reader; counts the indexes it is asked for.
  auto reader() const {
    return [this](std::int64_t i) -> std::optional<double> {
      asked.push_back(i);
      if (i < 0 || i >= n()) return std::nullopt;
      const double v = values_[static_cast<std::size_t>(n() - 1 - i)];
      return std::isnan(v) ? std::nullopt : std::optional<double>(v);
    };
  }
  mutable std::vector<std::int64_t> asked;

 private:
  std::vector<double> values_;
  std::unique_ptr<CandlesFeed> feed_;
};

// A peak at every position p with p % 7 == 3 and a trough at p % 7 == 0 (values 0 .. 6 mixed so
// that a 5-and-5 window around them holds no equal value).
std::vector<double> sawtooth(std::size_t n) {
  static const double cycle[7] = {0.5, 2, 4, 9, 5, 3, 1.5};
  std::vector<double> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(cycle[i % 7] + static_cast<double>(i) * 1e-6);
  return out;
}

TEST(RollingPivotPointValue, EdgesOfTheFeedAreNeverPivotsAndLeaveNoAnswer) {
  // With 2-and-2 windows a peak sits at every position 3 mod 7, inside the edges or not.
  Series s(std::vector<double>{9, 1, 2, 8, 1, 2, 3, 1, 2, 3, 8, 1, 2, 9});
  RollingPivotPointValue pivots;  // 5 older, 5 newer
  const auto read = s.reader();
  for (std::int64_t index : {0, 1, 2, 3, 4}) EXPECT_FALSE(pivots.isPivotHigh(s.feed(), read, index)) << index;
  for (std::int64_t index = s.n() - 5; index < s.n(); ++index) {
    EXPECT_FALSE(pivots.isPivotHigh(s.feed(), read, index)) << index;
    EXPECT_FALSE(pivots.isPivotLow(s.feed(), read, index)) << index;
  }
  EXPECT_EQ(pivots.highCache().size(), 0u);
  EXPECT_EQ(pivots.lowCache().size(), 0u);
  EXPECT_TRUE(s.asked.empty());
}

TEST(RollingPivotPointValue, StrictComparisonsOnBothSides) {
  struct Case {
    const char* name;
    std::vector<double> values;  // oldest first; the candidate is the middle one
    bool high;
    bool low;
  };
  const Case cases[] = {
      {"peak", {1, 2, 5, 2, 1}, true, false},
      {"trough", {5, 4, 1, 4, 5}, false, true},
      {"equal older neighbour", {1, 5, 5, 2, 1}, false, false},
      {"equal newer neighbour", {5, 4, 1, 1, 5}, false, false},
      {"missing neighbour", {1, kRollingPivotPointValueNone, 5, 2, 1}, false, false},
      {"plateau", {3, 3, 3, 3, 3}, false, false},
  };
  for (const Case& c : cases) {
    Series s(c.values);
    RollingPivotPointValue pivots(PivotValueConfig{2, 2});
    EXPECT_EQ(pivots.isPivotHigh(s.feed(), s.reader(), 2), c.high) << c.name;
    EXPECT_EQ(pivots.isPivotLow(s.feed(), s.reader(), 2), c.low) << c.name;
    // Answered from the cache the second time, without reading the series.
    s.asked.clear();
    EXPECT_EQ(pivots.isPivotHigh(s.feed(), s.reader(), 2), c.high) << c.name;
    EXPECT_TRUE(s.asked.empty()) << c.name;
  }
}

TEST(RollingPivotPointValue, AMissingCandidateIsCachedAsNoPivotUntilForgotten) {
  Series s({1, 2, kRollingPivotPointValueNone, 2, 1});
  RollingPivotPointValue pivots(PivotValueConfig{2, 2});
  EXPECT_FALSE(pivots.isPivotHigh(s.feed(), s.reader(), 2));
  EXPECT_FALSE(pivots.isPivotLow(s.feed(), s.reader(), 2));
  for (const PivotAnswerCache* cache : {&pivots.highCache(), &pivots.lowCache()}) {
    const PivotPointValue* answer = cache->find(s.openTime(2));
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(std::isnan(answer->value));
    EXPECT_FALSE(answer->type.has_value());
  }
}

TEST(RollingPivotPointValue, APivotIsConfirmedOnlyOnceItsNewerSideExists) {
  Series s({1, 2, 5, 2, 1, 0});
  RollingPivotPointValue pivots(PivotValueConfig{2, 2});
  // The peak at position 2 (index 3) needs positions 3 and 4: asked as of position 3 it is not
  // a pivot yet, and that answer is not remembered.
  EXPECT_FALSE(pivots.isPivotHigh(s.feed(), s.reader(), s.at(2), s.at(3)));
  EXPECT_EQ(pivots.highCache().size(), 0u);
  for (std::int64_t i : s.asked) EXPECT_GE(i, s.at(3));
  EXPECT_TRUE(pivots.isPivotHigh(s.feed(), s.reader(), s.at(2), s.at(4)));
  EXPECT_TRUE(pivots.isPivotHigh(s.feed(), s.reader(), s.at(2)));
}

TEST(RollingPivotPointValue, PreviousPivotSearchCoversItsRangeNewestFirst) {
  // Peaks at positions 3, 10, 17, ... of 120 values, troughs at 0, 7, 14, ...
  Series s(sawtooth(120));
  RollingPivotPointValue pivots(PivotValueConfig{2, 2});
  const std::int64_t from = s.at(100);
  s.asked.clear();
  // Gaps 5 and 60: candidates at positions 94 down to 39; the newest peak there is 94.
  const auto high = pivots.findPreviousPivotHighIndex(s.feed(), s.reader(), from, 5, 60);
  ASSERT_TRUE(high.has_value());
  EXPECT_EQ(*high, s.at(94));
  EXPECT_EQ(s.asked.front(), from + 6);
  EXPECT_EQ(pivots.findPreviousPivotLowIndex(s.feed(), s.reader(), from, 5, 60), s.at(91));
  // Near the oldest candle the range stops at the feed; none there.
  EXPECT_FALSE(pivots.findPreviousPivotHighIndex(s.feed(), s.reader(), s.at(2), 0, 60).has_value());
  // A range without a pivot.
  EXPECT_FALSE(pivots.findPreviousPivotHighIndex(s.feed(), s.reader(), from, 0, 1).has_value());
}

TEST(RollingPivotPointValue, LiveUpdatesForgetTheAnswersTheLiveCandleReaches) {
  Series s(sawtooth(40));
  RollingPivotPointValue pivots(PivotValueConfig{2, 3});  // 2 older, 3 newer
  for (std::int64_t i = s.n() - 1; i >= 0; --i) pivots.add(true, s.openTime(i), 0);
  for (std::int64_t i = 0; i < s.n(); ++i) pivots.isPivotHigh(s.feed(), s.reader(), i);
  const std::size_t before = pivots.highCache().size();
  // Indexes 3 .. 37 were answered (3 newer and 2 older needed).
  EXPECT_EQ(before, 35u);
  pivots.add(false, s.openTime(0), 0);
  // The newest 4 candles (indexes 0 .. 3) reach the live candle; only index 3 had an answer.
  EXPECT_EQ(pivots.highCache().size(), before - 1);
  EXPECT_EQ(pivots.highCache().find(s.openTime(3)), nullptr);
  EXPECT_NE(pivots.highCache().find(s.openTime(4)), nullptr);

  // A live update with no recent candle records its time and forgets what lies at or after it.
  RollingPivotPointValue fresh(PivotValueConfig{2, 2});
  fresh.isPivotHigh(s.feed(), s.reader(), 10);
  fresh.isPivotHigh(s.feed(), s.reader(), 20);
  fresh.add(false, s.openTime(10), 0);
  EXPECT_EQ(fresh.highCache().find(s.openTime(10)), nullptr);
  EXPECT_NE(fresh.highCache().find(s.openTime(20)), nullptr);
}

TEST(RollingPivotPointValue, ANewCandleCutsALargeCacheToTheNewestThousand) {
  Series s(sawtooth(1600));
  RollingPivotPointValue pivots(PivotValueConfig{2, 2});
  for (std::int64_t i = 2; i < 2 + 1501; ++i) pivots.isPivotHigh(s.feed(), s.reader(), i);
  ASSERT_EQ(pivots.highCache().size(), 1501u);
  pivots.add(false, s.openTime(0) + 60'000, 0);  // a live update never prunes
  EXPECT_EQ(pivots.highCache().size(), 1501u);
  pivots.add(true, s.openTime(0) + 60'000, 0);
  EXPECT_EQ(pivots.highCache().size(), 1000u);
  // The newest open times are the smallest indexes.
  EXPECT_NE(pivots.highCache().find(s.openTime(2)), nullptr);
  EXPECT_NE(pivots.highCache().find(s.openTime(1001)), nullptr);
  EXPECT_EQ(pivots.highCache().find(s.openTime(1002)), nullptr);
  pivots.reconfigure(PivotValueConfig{2, 2});
  EXPECT_EQ(pivots.highCache().size(), 0u);
}

TEST(PivotAnswerCache, BehavesAsAnOrderedMapUnderRandomUse) {
  std::mt19937_64 rng(7);
  PivotAnswerCache cache;
  std::map<std::int64_t, double> model;
  for (int step = 0; step < 60'000; ++step) {
    const std::int64_t key = static_cast<std::int64_t>(rng() % 5000) * 60'000;
    switch (rng() % 8) {
      case 0:
      case 1:
      case 2: {
        const double v = static_cast<double>(rng() % 1000);
        cache.put(key, PivotPointValue{v, std::nullopt});
        model[key] = v;
        break;
      }
      case 3:
      case 4:
        cache.erase(key);
        model.erase(key);
        break;
      case 5:
        if (model.size() > 1500) {
          cache.keepNewest(1000);
          while (model.size() > 1000) model.erase(model.begin());
        }
        break;
      default: {
        const PivotPointValue* found = cache.find(key);
        const auto it = model.find(key);
        ASSERT_EQ(found != nullptr, it != model.end()) << step;
        if (found) {
          ASSERT_EQ(found->value, it->second) << step;
        }
      }
    }
    ASSERT_EQ(cache.size(), model.size()) << step;
  }
  for (const auto& [key, value] : model) {
    const PivotPointValue* found = cache.find(key);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->value, value);
  }
}

// As a pivot test uses it: answers mostly appended at the newest open time, searches that walk back
// from a recent candle key after key, the newest answers forgotten by live ticks, and cuts to the
// newest thousand; among them answers put again for older candles.
TEST(PivotAnswerCache, FollowsAStreamOfCandlesAsAnOrderedMap) {
  std::mt19937_64 rng(11);
  PivotAnswerCache cache;
  std::map<std::int64_t, double> model;
  const auto same = [&](std::int64_t key) {
    const PivotPointValue* found = cache.find(key);
    const auto it = model.find(key);
    if ((found != nullptr) != (it != model.end())) return false;
    return found == nullptr || found->value == it->second;
  };
  std::int64_t newest = 0;
  for (int candle = 0; candle < 8'000; ++candle) {
    newest += 60'000;
    const double v = static_cast<double>(rng() % 1000);
    cache.put(newest, PivotPointValue{v, std::nullopt});
    model[newest] = v;
    const std::int64_t walk = static_cast<std::int64_t>(rng() % 80);
    const std::int64_t from = newest - static_cast<std::int64_t>(rng() % 10) * 60'000;
    for (std::int64_t k = 0; k < walk; ++k) ASSERT_TRUE(same(from - k * 60'000)) << candle << " " << k;
    // A key between two candles, which no answer has.
    ASSERT_TRUE(same(from - 30'000)) << candle;
    switch (rng() % 6) {
      case 0: {
        const std::int64_t key = newest - static_cast<std::int64_t>(rng() % 3) * 60'000;
        cache.erase(key);
        model.erase(key);
        break;
      }
      case 1: {
        // An older candle asked again, or asked for the first time.
        const std::int64_t key = newest - static_cast<std::int64_t>(rng() % 1200) * 60'000;
        cache.put(key, PivotPointValue{-v, std::nullopt});
        model[key] = -v;
        break;
      }
      default:
        break;
    }
    if (model.size() > 1500) {
      cache.keepNewest(1000);
      while (model.size() > 1000) model.erase(model.begin());
    }
    ASSERT_EQ(cache.size(), model.size()) << candle;
  }
  for (const auto& [key, value] : model) ASSERT_TRUE(same(key));
}

}  // namespace
}  // namespace zedevid
