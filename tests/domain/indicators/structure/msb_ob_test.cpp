// The market-structure-break calculator on a hand-traced series (two-candle zigzag window), box
// upkeep and limits, and its drawings over a full feed that drops its oldest candle.

#include "domain/indicators/structure/msb_ob_indicator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "../kind_test_support.h"

namespace zedevid::testing {
namespace {

// o, h, l, c; traced by hand with a zigzag window of two candles.
const std::vector<Candle>& traced() {
  static const std::vector<Candle> candles{
      minuteCandle(0, 9.5, 10, 9, 9.2),   // first candle: swing high 10 at 0, trend down
      minuteCandle(1, 9, 9, 7, 7.5),      // down
      minuteCandle(2, 8.5, 12, 8, 11.5),  // up; trend up: swing low 7 at 1
      minuteCandle(3, 11, 11, 6, 6.5),    // trend down: swing high 12 at 2
      minuteCandle(4, 6.5, 10, 5, 5.5),   // lower low, no turn
      minuteCandle(5, 9.5, 13, 9, 11),    // trend up: swing low 5 at 4 breaks 7 by more than a third of 12-7
  };
  return candles;
}

struct SegmentRow {
  std::int64_t start;
  double startPrice;
  std::int64_t end;
  double endPrice;
  double width;
  const char* text;
  bool labelAbove;
};

TEST(MsbOb, TracedSeriesTurnsBearishWithItsBlocks) {
  auto feed = feedOf(traced());
  RollingMsbOb msb(MsbObConfig{0.33, true, 2});
  for (std::int64_t i = 5; i >= 1; --i) msb.calculate(i, *feed, true);
  EXPECT_EQ(msb.market(), 1);  // 5 is not yet a confirmed swing
  EXPECT_TRUE(msb.boxes().empty());
  msb.calculate(0, *feed, true);
  EXPECT_EQ(msb.market(), -1);

  const SegmentRow expected[] = {
      {0, 0.0, 0, 10, 1, "", true},    // the first leg starts from the missing swing (0 at 0)
      {0, 10, 1, 7, 1, "", true},
      {1, 7, 2, 12, 1, "", true},
      {2, 12, 4, 5, 1, "", true},
      {1, 7, 4, 7, 2, "MSB", true},    // bearish break: under the line
  };
  ASSERT_EQ(msb.segments().size(), std::size(expected));
  for (std::size_t k = 0; k < std::size(expected); ++k) {
    const PlotSegment& s = msb.segments()[k];
    const SegmentRow& e = expected[k];
    EXPECT_EQ(s.startIndex, e.start) << k;
    EXPECT_EQ(s.startPrice, e.startPrice) << k;
    EXPECT_EQ(s.endIndex, e.end) << k;
    EXPECT_EQ(s.endPrice, e.endPrice) << k;
    EXPECT_EQ(s.width, e.width) << k;
    EXPECT_EQ(s.text ? s.text->str() : std::string(), e.text) << k;
    EXPECT_EQ(s.labelAbove, e.labelAbove) << k;
  }
  // The bearish order block is the last rising candle between the swing low 7 and the high 12; the
  // breaker (candle 1, top 9) is closed through by this very candle and is gone at once.
  ASSERT_EQ(msb.boxes().size(), 1u);
  const PlotBox& ob = msb.boxes()[0];
  EXPECT_EQ(ob.kind, -1);
  EXPECT_EQ(ob.text->str(), "Be-OB");
  EXPECT_EQ(ob.top, 12);
  EXPECT_EQ(ob.bottom, 8);
  EXPECT_EQ(ob.startIndex, 2);
  EXPECT_EQ(ob.endIndex, 15);
}

TEST(MsbOb, LiveUpdatesAndOutOfFeedCallsChangeNothing) {
  auto feed = feedOf(traced());
  RollingMsbOb msb(MsbObConfig{0.33, false, 2});
  for (std::int64_t i = 5; i >= 0; --i) msb.calculate(i, *feed, true);
  const auto boxes = msb.boxes();
  const auto segments = msb.segments();
  msb.calculate(0, *feed, false);
  msb.calculate(6, *feed, true);
  EXPECT_EQ(msb.boxes(), boxes);
  EXPECT_EQ(msb.segments(), segments);
  // Without the zigzag only the break line is drawn.
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].text->str(), "MSB");
}

TEST(MsbOb, IndicatorColoursByKindAndShiftsAfterAPrepend) {
  auto feed = feedOf(traced());
  auto msb = engineBuild(IndicatorName::msbOb, {saved("ZigZag Length", std::int64_t{2})});
  msb->initCurvesData(*feed);
  EXPECT_TRUE(msb->availableCurveNames().empty());
  const auto boxes = msb->customBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].bgColor, SharedColor(0x33F44336));
  EXPECT_EQ(boxes[0].borderColor, SharedColor(0xFFFF0000));
  const auto shown = msb->customSegments();
  const std::vector<PlotSegment> segments(shown.begin(), shown.end());
  ASSERT_EQ(segments.size(), 5u);
  EXPECT_EQ(segments[0].color, SharedColor(0xFF9E9E9E));
  EXPECT_FALSE(segments[0].textColor.has_value());
  EXPECT_EQ(segments[4].color, SharedColor(0xFFFF0000));  // a bearish break
  EXPECT_EQ(segments[4].textColor, SharedColor(0xFFFF0000));
  msb->shiftDrawings(3);
  EXPECT_EQ(msb->customBoxes()[0].startIndex, boxes[0].startIndex + 3);
  EXPECT_EQ(msb->customBoxes()[0].endIndex, boxes[0].endIndex + 3);
  EXPECT_EQ(msb->customSegments()[4].startIndex, segments[4].startIndex + 3);
  EXPECT_EQ(msb->customSegments()[4].startPrice, segments[4].startPrice);
}

TEST(MsbOb, AtMostFiveBoxesOfAKind) {
  // A long zigzag of widening swings flips the market many times over.
  std::vector<Candle> candles;
  double base = 100;
  for (int i = 0; i < 400; ++i) {
    const double swing = 5 + (i / 8) % 7;
    const double mid = base + ((i / 4) % 2 == 0 ? swing : -swing);
    const bool up = i % 2 == 0;
    candles.push_back(minuteCandle(i, up ? mid - 1 : mid + 1, mid + 2, mid - 2, up ? mid + 1 : mid - 1));
    base += (i % 37 < 18 ? 0.3 : -0.3);
  }
  auto feed = feedOf(candles);
  RollingMsbOb msb(MsbObConfig{0.0, false, 2});
  std::size_t mostOfAKind = 0;
  std::size_t breaks = 0;
  for (auto i = static_cast<std::int64_t>(candles.size()) - 1; i >= 0; --i) {
    msb.calculate(i, *feed, true);
    for (std::int64_t kind : {1, 2, -1, -2}) {
      mostOfAKind = std::max<std::size_t>(
          mostOfAKind, std::count_if(msb.boxes().begin(), msb.boxes().end(), [kind](const PlotBox& b) { return b.kind == kind; }));
    }
    breaks = msb.segments().size();
  }
  EXPECT_GT(breaks, 10u);
  EXPECT_LE(mostOfAKind, 5u);
  // The scans' candle store stays within the swings in use, not the whole series.
  EXPECT_LT(msb.keptCandles(), 100u);
}

// Whenever the boxes are read, none is one the closes went through since it was drawn, and each
// reaches ten candles past the newest, however many candles went by unread.
TEST(MsbOb, BoxesReadAtAnyCandleHoldOnlyUnbrokenOnesReachingPastTheNewest) {
  const std::vector<Candle>& all = dailyComposite();
  const std::vector<Candle> series(all.begin(), all.begin() + 500);
  auto feed = feedOf(series);
  for (std::int64_t readEvery : {1, 3, 7}) {
    RollingMsbOb msb(MsbObConfig{0.0, false, 2});
    std::vector<double> closes;
    std::size_t seen = 0;
    for (auto i = static_cast<std::int64_t>(series.size()) - 1; i >= 0; --i) {
      msb.calculate(i, *feed, true);
      closes.push_back((*feed)[i].close());
      const auto serial = static_cast<std::int64_t>(closes.size()) - 1;
      if (serial % readEvery != 0) continue;
      for (const PlotBox& b : msb.boxes()) {
        ++seen;
        EXPECT_EQ(b.endIndex, serial + 10) << readEvery << " " << serial;
        const double close = closes.back();
        if (b.kind > 0) {
          EXPECT_FALSE(close < b.bottom) << readEvery << " " << serial;
        } else {
          EXPECT_FALSE(close > b.top) << readEvery << " " << serial;
        }
      }
    }
    EXPECT_GT(seen, 50u) << readEvery;
  }
}

// A feed at its capacity drops its oldest candle for every new one: the drawings are those of a pass
// over the whole series, moved by the candles dropped.
TEST(MsbOb, FullFeedDrawsWhatAWholePassDraws) {
  const std::vector<Candle>& all = dailyComposite();
  constexpr std::size_t kCapacity = 120;
  const std::vector<Candle> series(all.begin(), all.begin() + 500);
  auto whole = engineBuild(IndicatorName::msbOb);
  auto wholeFeed = feedOf(series);
  whole->initCurvesData(*wholeFeed);

  CandlesFeed feed(kCapacity);
  feed.addAll(std::span(series).first(kCapacity));
  auto live = engineBuild(IndicatorName::msbOb);
  live->initCurvesData(feed);
  feed.onInfoChanged().subscribe([&](const FeedChangeType& c) { live->replaceOrUpdateLastCandle(feed, c); });
  for (std::size_t bar = kCapacity; bar < series.size(); ++bar) feed.onNewCandle(series[bar], Resolution::DAY);
  ASSERT_EQ(feed.length(), kCapacity);

  const auto dropped = static_cast<std::int64_t>(series.size() - kCapacity);
  const auto expectedBoxes = whole->customBoxes();
  const auto liveBoxes = live->customBoxes();
  ASSERT_FALSE(expectedBoxes.empty());
  ASSERT_EQ(liveBoxes.size(), expectedBoxes.size());
  for (std::size_t k = 0; k < liveBoxes.size(); ++k) {
    EXPECT_EQ(liveBoxes[k].copyWith(liveBoxes[k].startIndex + dropped, liveBoxes[k].endIndex + dropped), expectedBoxes[k]) << k;
  }
  const auto expectedSegments = whole->customSegments();
  const auto liveSegments = live->customSegments();
  ASSERT_EQ(liveSegments.size(), expectedSegments.size());
  for (std::size_t k = 0; k < liveSegments.size(); ++k) {
    EXPECT_EQ(liveSegments[k].copyWith(liveSegments[k].startIndex + dropped, liveSegments[k].endIndex + dropped),
              expectedSegments[k]) << k;
  }
}

// The whole-feed pass against the same candles appended one at a time, through candles without
// prices (which no window extreme may take for the oldest), for zigzag windows of one candle up.
struct PassCase {
  const char* name;
  std::int64_t zigzagLen;
  bool gaps;
};

class MsbObPass : public ::testing::TestWithParam<PassCase> {};

TEST_P(MsbObPass, DrawsWhatCandleByCandleAppendsDraw) {
  const PassCase& c = GetParam();
  std::vector<Candle> series(dailyComposite().begin(), dailyComposite().begin() + 700);
  if (c.gaps) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t i : {std::size_t{150}, std::size_t{151}, std::size_t{420}}) {
      const Candle& k = series[i];
      series[i] = Candle(k.openTime(), k.closeTime(), nan, nan, nan, nan, k.volume());
    }
  }
  const std::vector<InputIndicator> inputs{saved("ZigZag Length", c.zigzagLen)};
  auto pass = engineBuild(IndicatorName::msbOb, inputs);
  auto passFeed = feedOf(series);
  pass->initCurvesData(*passFeed);

  CandlesFeed feed(series.size());
  auto byCandle = engineBuild(IndicatorName::msbOb, inputs);
  byCandle->initCurvesData(feed);
  const auto sub = feed.onInfoChanged().subscribe([&](const FeedChangeType& k) { byCandle->replaceOrUpdateLastCandle(feed, k); });
  for (const Candle& candle : series) feed.addAll(std::span(&candle, 1));
  feed.onInfoChanged().cancel(sub);

  // A price that is no number never equals itself: both must be NaN where one is.
  const auto nanAt = [](double& x) {
    const bool nan = std::isnan(x);
    if (nan) x = 0.0;
    return nan;
  };
  const auto expectedBoxes = byCandle->customBoxes();
  const auto boxes = pass->customBoxes();
  ASSERT_FALSE(expectedBoxes.empty()) << c.name;
  ASSERT_EQ(boxes.size(), expectedBoxes.size()) << c.name;
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    PlotBox a = boxes[k];
    PlotBox e = expectedBoxes[k];
    EXPECT_EQ(nanAt(a.top), nanAt(e.top)) << c.name << ", box " << k;
    EXPECT_EQ(nanAt(a.bottom), nanAt(e.bottom)) << c.name << ", box " << k;
    EXPECT_EQ(a, e) << c.name << ", box " << k;
  }
  const auto expectedSegments = byCandle->customSegments();
  const auto segments = pass->customSegments();
  ASSERT_EQ(segments.size(), expectedSegments.size()) << c.name;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    PlotSegment a = segments[k];
    PlotSegment e = expectedSegments[k];
    EXPECT_EQ(nanAt(a.startPrice), nanAt(e.startPrice)) << c.name << ", segment " << k;
    EXPECT_EQ(nanAt(a.endPrice), nanAt(e.endPrice)) << c.name << ", segment " << k;
    EXPECT_EQ(a, e) << c.name << ", segment " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, MsbObPass,
                         ::testing::Values(PassCase{"Defaults", 9, false}, PassCase{"DefaultsWithGaps", 9, true},
                                           PassCase{"OneCandle", 1, true}, PassCase{"TwoCandles", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zedevid::testing
