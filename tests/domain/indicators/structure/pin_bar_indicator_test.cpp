// Pin bars against the candle before, on hand-made pairs, and the live-update rule.

#include "domain/indicators/structure/pin_bar_indicator.h"

#include <gtest/gtest.h>

#include "support/indicator_harness.h"

namespace zedevid {
namespace {

Candle pinBarIndicatorBar(double o, double h, double l, double c) {
  const DateTime t = DateTime::utc(2024, 6, 3);
  return Candle(t, t.add(minutes(1)), o, h, l, c, 1);
}

TEST(PinBars, RulesAgainstThePreviousCandle) {
  const Candle rising = pinBarIndicatorBar(10, 16, 9, 15);   // body 5
  const Candle falling = pinBarIndicatorBar(15, 16, 9, 10);  // body 5
  const Candle flat = pinBarIndicatorBar(10, 12, 9, 10);
  struct Case {
    const char* label;
    Candle previous, current;
    std::optional<PinBarType> type;
  } cases[] = {
      {"long upper wick after a rise", rising, pinBarIndicatorBar(10, 14, 9.5, 11), PinBarType::bearish},
      {"doji with an upper wick only after a rise", rising, pinBarIndicatorBar(10, 12, 10, 10), PinBarType::bearish},
      {"long lower wick after a fall", falling, pinBarIndicatorBar(11, 11.5, 7, 10), PinBarType::bullish},
      {"body as large as the previous fails the size test", rising, pinBarIndicatorBar(10, 20, 9.9, 15), std::nullopt},
      {"previous candle without direction", flat, pinBarIndicatorBar(10, 14, 9.5, 11), std::nullopt},
      // A large body: rules 1 and 2 fail on size, the inverse rules test the body ratio.
      {"inverse bearish: small ratio, lower wick long", pinBarIndicatorBar(10, 11, 9.9, 10.05), pinBarIndicatorBar(20, 21, 10, 20.5),
       PinBarType::inverseBearish},
      {"inverse bullish: small ratio, upper wick long", pinBarIndicatorBar(10.05, 11, 9.9, 10), pinBarIndicatorBar(20.5, 30, 19, 20),
       PinBarType::inverseBullish},
      {"no range: no ratio, no inverse type", pinBarIndicatorBar(10.05, 11, 9.9, 10), pinBarIndicatorBar(20, 20, 20, 20), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(classifyPinBar(c.previous, c.current), c.type) << c.label;
}

TEST(PinBars, IndicatorRecordsTheTypeAndLiveUpdatesKeepThePreviousCandle) {
  std::vector<Candle> candles;
  const DateTime t0 = DateTime::utc(2024, 6, 3);
  const auto at = [&](int i, double o, double h, double l, double c) {
    const DateTime t = t0.add(minutes(i));
    return Candle(t, t.add(minutes(1)), o, h, l, c, 1);
  };
  candles.push_back(at(0, 10, 16, 9, 15));
  candles.push_back(at(1, 10, 14, 9.5, 11));  // bearish pin against candle 0
  auto feed = testing::makeFeed(candles);
  auto pins = PinBarIndicator::make(1);
  pins->initCurvesData(*feed);
  EXPECT_TRUE(pins->pinBarIsBearish(0));
  EXPECT_FALSE(pins->pinBarIsBullish(0));
  EXPECT_FALSE(pins->pinBarTypeAt(1).has_value());  // the first candle has nothing to compare with
  EXPECT_FALSE(pins->pinBarIsBearish(5));           // outside the history
  // The newest candle, replaced twice, is compared with candle 0 each time.
  for (const Candle& replacement : {at(1, 10, 10.5, 9.5, 10.4), at(1, 10, 14, 9.5, 11)}) {
    feed->onNewCandle(replacement, Resolution::MINUTE);
    pins->replaceOrUpdateLastCandle(*feed, FeedChangeType::onlyLastReplaced);
  }
  EXPECT_TRUE(pins->pinBarIsBearish(0));
  EXPECT_EQ(pins->name(), IndicatorName::pinBarIndicator);
}

}  // namespace
}  // namespace zedevid
