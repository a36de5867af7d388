// The market header's texts: which candle it shows for a hover index, the reference its change is
// measured against, the decimals a price's size gives, the signs and the up/down flag, and the
// period's short labels.

#include "app/features/chart/domain/market_hloc_row.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/features/chart/domain/chart_formats.h"

namespace zedevid::chart {
namespace {

// A fixed UTC start keeps the candles independent of the clock and of the local zone.
const DateTime kMhStart = DateTime::utc(2024, 3, 4, 10, 0, 0);

// Oldest first: (open, high, low, close) per minute.
struct MhOhlc {
  double open, high, low, close;
};

// Row i opens i minutes after the start and closes when the next row opens, so the candles follow
// each other without gaps: row 2 runs from 10:02 to 10:03.
std::vector<Candle> mhCandles(const std::vector<MhOhlc>& rows) {
  std::vector<Candle> out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const DateTime open = kMhStart.add(minutes(static_cast<std::int64_t>(i)));
    out.emplace_back(open, open.add(minutes(1)), rows[i].open, rows[i].high, rows[i].low, rows[i].close, 5);
  }
  return out;
}

// The arguments only point at the local feed, so the state has to be computed before this function
// returns. The candles last one minute although the resolution says four hours; the tests that use
// this helper do not read the period label.
MarketAndHlocRowState mhCompute(const std::vector<MhOhlc>& rows, std::int64_t hover, const std::string& name = "BTCUSDT") {
  CandlesFeed feed;
  feed.addAll(mhCandles(rows));
  MarketAndHlocRowArgs args;
  args.feed = &feed;
  args.hoverIndex = hover;
  args.instrumentName = name;
  args.resolution = Resolution::HOUR_4;
  return MarketAndHlocRowState::compute(args);
}

TEST(MarketAndHlocRow, TheHoveredCandleAgainstTheOneBeforeItOrItsOwnOpen) {
  // The rows run oldest first, but the hover index counts back from the newest: 0 is the row
  // closing at 494, 1 the one closing at 520, and 2 the one closing at 510.
  const std::vector<MhOhlc> three{{500, 520, 490, 510}, {510, 530, 505, 520}, {520, 525, 480, 494}};
  struct Case {
    const char* what;
    std::vector<MhOhlc> rows;
    std::int64_t hover;
    const char *open, *high, *low, *close, *change, *percent;
    bool up;
  };
  // The newest case gives 494 - 520 = -26, and -26 / 520 is -5.00 %. The middle one gives 520 -
  // 510 = +10, which is 1.96 % of 510. The oldest has no candle before it, so its open of 500 is
  // the reference and +10 is 2.00 %. An index outside the rows, -1 or 7, falls back to the newest.
  // With a reference of 0 the percentage is set to 0 instead of being divided, while the change
  // stays +250.00.
  const std::vector<Case> cases{
      {"newest against the one before", three, 0, "520.00", "525.00", "480.00", "494.00", "-26.00", "-5.00%", false},
      {"middle against the oldest", three, 1, "510.00", "530.00", "505.00", "520.00", "+10.00", "+1.96%", true},
      {"oldest: its own open", three, 2, "500.00", "520.00", "490.00", "510.00", "+10.00", "+2.00%", true},
      {"one candle: close against open", {{500, 510, 495, 505}}, 0, "500.00", "510.00", "495.00", "505.00", "+5.00", "+1.00%", true},
      {"negative: the newest against the one before", three, -1, "520.00", "525.00", "480.00", "494.00", "-26.00", "-5.00%", false},
      {"past the oldest: the newest", three, 7, "520.00", "525.00", "480.00", "494.00", "-26.00", "-5.00%", false},
      {"a close equal to the reference is up", {{500, 510, 495, 505}, {505, 506, 500, 505}}, 0, "505.00", "506.00", "500.00", "505.00", "+0.00", "+0.00%", true},
      {"a previous close of 0 gives 0 %", {{0, 0, 0, 0}, {0, 300, 0, 250}}, 0, "0.00", "300.00", "0.00", "250.00", "+250.00", "+0.00%", true},
  };
  for (const Case& c : cases) {
    const auto s = mhCompute(c.rows, c.hover);
    EXPECT_TRUE(s.hasCandle) << c.what;
    EXPECT_EQ(s.openText, c.open) << c.what;
    EXPECT_EQ(s.highText, c.high) << c.what;
    EXPECT_EQ(s.lowText, c.low) << c.what;
    EXPECT_EQ(s.closeText, c.close) << c.what;
    EXPECT_EQ(s.changeText, c.change) << c.what;
    EXPECT_EQ(s.changePercentText, c.percent) << c.what;
    EXPECT_EQ(s.isUp, c.up) << c.what;
  }
}

TEST(MarketAndHlocRow, DecimalsFollowTheSizeOfTheClose) {
  // One price for each step of size, from eight decimals down to two. The exact prices at which
  // the count changes are not pinned here.
  const std::vector<std::pair<double, const char*>> cases{{0.00005, "0.00005000"}, {0.005, "0.005000"}, {0.5, "0.50000"},
                                                          {5, "5.0000"},           {50, "50.000"},      {500, "500.00"}};
  for (const auto& [price, text] : cases) {
    // A flat candle, so the close that decides the decimals is the price under test.
    const auto s = mhCompute({{price, price, price, price}}, 0, "EURUSD");
    EXPECT_EQ(s.closeText, text) << price;
  }
}

TEST(MarketAndHlocRow, AnEmptyFeedGivesTheMarketAlone) {
  CandlesFeed feed;
  MarketAndHlocRowArgs args;
  args.feed = &feed;
  args.instrumentName = "Bitcoin";
  args.resolution = Resolution::MONTH;
  args.isDemo = false;
  // Without candles the name, the period label and the demo flag still come through. The price
  // texts stay empty rather than showing zeros, and the direction defaults to up.
  const auto s = MarketAndHlocRowState::compute(args);
  EXPECT_FALSE(s.hasCandle);
  EXPECT_EQ(s.instrumentName, "Bitcoin");
  EXPECT_EQ(s.resolutionLabel, "1M");
  EXPECT_FALSE(s.isDemo);
  EXPECT_TRUE(s.isUp);
  EXPECT_TRUE(s.closeText.empty() && s.changeText.empty() && s.changePercentText.empty());
  EXPECT_FALSE(args.previousCandle().has_value());
}

TEST(MarketAndHlocRow, PeriodLabelsAndAccountBadges) {
  EXPECT_EQ(formatResolutionLabel(Resolution::MINUTE), "1m");
  // Minute and month differ only in the case of the letter, so a label must not be lowercased or
  // compared without regard to case.
  EXPECT_EQ(formatResolutionLabel(Resolution::MONTH), "1M");
  // A resolution that has no short label falls back to its own name.
  EXPECT_EQ(formatResolutionLabel(Resolution::SECOND), "second");
  // The badge is a C string, so its characters are compared, not its address.
  EXPECT_STREQ(environmentBadgeText(true), "PAPER");
  EXPECT_STREQ(environmentBadgeText(false), "REAL");
}

}  // namespace
}  // namespace zedevid::chart
