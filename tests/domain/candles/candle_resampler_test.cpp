/*
 * Checks the merging of candles into bars of another resolution. Each candle is assigned to a bar
 * by its open time; a bar takes its open from the earliest candle, its close, ask and bid from the
 * latest, the extremes of the highs and lows, and the sum of the volumes. The expected bars are
 * written out by hand for intraday, monthly and forex-day targets, while weekly bars are
 * recomputed from a long daily series.
 */
#include "domain/candles/candle_resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "support/candle_fixtures.h"

namespace zedevid {
namespace {

DateTime at(int hour, int minute) { return DateTime::utc(2024, 7, 10, hour, minute); }

// Takes prices in the order open, high, low, close. The 10:45 bar passes minute 60 for its close
// and counts on DateTime::utc carrying it over to 11:00.
Candle quarter(int hour, int minute, double o, double h, double l, double c, double v,
               std::optional<double> ask = std::nullopt, std::optional<double> bid = std::nullopt) {
  return Candle(at(hour, minute), at(hour, minute + 15), o, h, l, c, v, ask, bid);
}

// Five quarter-hour bars from 10:00 to 11:00.
std::vector<Candle> quarters() {
  // Just the 10:00 and 10:45 bars have ask and bid, which makes it visible which candle a merged
  // bar takes them from.
  return {
      quarter(10, 0, 1.0, 1.5, 0.9, 1.2, 10, 1.21, 1.19),
      quarter(10, 15, 1.2, 1.3, 0.8, 1.1, 20),
      quarter(10, 30, 1.1, 1.7, 1.0, 1.6, 30),
      quarter(10, 45, 1.6, 1.65, 1.4, 1.45, 40, 1.46, 1.44),
      quarter(11, 0, 1.45, 1.5, 1.3, 1.35, 5),
  };
}

TEST(CandleResampler, QuarterHoursToHoursAndHalfHours) {
  // For the 10:00 bar the high 1.7 comes from 10:30, the low 0.8 from 10:15, the close from 10:45,
  // and the volume is 10 + 20 + 30 + 40 = 100. The 11:00 bar has one quarter in it yet closes at
  // 12:00: a bar spans its full resolution however little fills it.
  const auto hoursOut = CandleResampler::resample(quarters(), Resolution::HOUR);
  EXPECT_EQ(hoursOut, (std::vector<Candle>{
                          Candle(at(10, 0), at(11, 0), 1.0, 1.7, 0.8, 1.45, 100, 1.46, 1.44),
                          Candle(at(11, 0), at(12, 0), 1.45, 1.5, 1.3, 1.35, 5),
                      }));
  // The shape is worked out from the merged prices. calculateType takes open, close, high, low,
  // unlike the constructor.
  EXPECT_EQ(hoursOut[0].type(), Candle::calculateType(1.0, 1.45, 1.7, 0.8));

  // Ask and bid come from the last candle of the bar, even when it has none.
  const auto halves = CandleResampler::resample(quarters(), Resolution::MINUTE_30);
  EXPECT_EQ(halves, (std::vector<Candle>{
                        Candle(at(10, 0), at(10, 30), 1.0, 1.5, 0.8, 1.1, 30),
                        Candle(at(10, 30), at(11, 0), 1.1, 1.7, 1.0, 1.45, 70, 1.46, 1.44),
                        Candle(at(11, 0), at(11, 30), 1.45, 1.5, 1.3, 1.35, 5),
                    }));
}

TEST(CandleResampler, InputOrderDoesNotMatter) {
  auto shuffled = quarters();
  // A fixed seed repeats the same orders on each run, so a failure can be reproduced.
  std::mt19937 rng(7);
  const auto expected = CandleResampler::resample(quarters(), Resolution::HOUR);
  for (int i = 0; i < 10; ++i) {
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    EXPECT_EQ(CandleResampler::resample(shuffled, Resolution::HOUR), expected);
  }
}

TEST(CandleResampler, FinerTargetsReanchorEachCandle) {
  // A candle is not split into finer ones: 10:15 to 10:30 becomes a single 10:15 to 10:20 bar with
  // its prices and volume unchanged, and the ten minutes after it stay empty.
  const auto out = CandleResampler::resample(quarters(), Resolution::MINUTE_5);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[1], Candle(at(10, 15), at(10, 20), 1.2, 1.3, 0.8, 1.1, 20));
  EXPECT_TRUE(CandleResampler::resample(std::vector<Candle>{}, Resolution::HOUR).empty());
}

TEST(CandleResampler, MonthlyBarsCloseThirtyDaysAfterTheyOpen) {
  const Candle day(DateTime::utc(2024, 2, 14), DateTime::utc(2024, 2, 15), 1, 2, 0.5, 1.5, 3);
  const auto out = CandleResampler::resample(std::vector<Candle>{day}, Resolution::MONTH);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].openTime(), DateTime::utc(2024, 2, 1));
  // 1 February plus 30 days; with 29 days in February 2024 that is 2 March, not the start of the
  // next month.
  EXPECT_EQ(out[0].closeTime(), DateTime::utc(2024, 3, 2));
}

TEST(CandleResampler, ForexDaysStartAtFivePmNewYork) {
  auto day = [](DateTime open, double price, double volume) {
    return Candle(open, open.add(days(1)), price, price + 1, price - 1, price, volume);
  };
  const std::vector<Candle> daily{
      day(DateTime::utc(2024, 1, 10), 10, 1), day(DateTime::utc(2024, 1, 11), 11, 2),
      day(DateTime::utc(2024, 7, 10), 20, 3), day(DateTime::utc(2024, 7, 10, 21, 30), 21, 4),
      day(DateTime::utc(2024, 7, 11), 22, 5),
  };
  const auto out = CandleResampler::resample(daily, Resolution::DAY, true);
  ASSERT_EQ(out.size(), 4u);
  // 17:00 in New York is 22:00 UTC in winter and 21:00 UTC in summer, so midnight of 10 January
  // belongs to the day that opened on the 9th at 22:00, and midnight of 10 July to the one opened
  // on the 9th at 21:00.
  EXPECT_EQ(out[0].openTime(), DateTime::utc(2024, 1, 9, 22));
  EXPECT_EQ(out[1].openTime(), DateTime::utc(2024, 1, 10, 22));
  EXPECT_EQ(out[2].openTime(), DateTime::utc(2024, 7, 9, 21));
  EXPECT_EQ(out[2].closeTime(), DateTime::utc(2024, 7, 10, 21));
  // 21:30 UTC on 10 July opens the next New York day, together with midnight of 11 July.
  EXPECT_EQ(out[3], Candle(DateTime::utc(2024, 7, 10, 21), DateTime::utc(2024, 7, 11, 21), 21, 23, 20, 22, 9));

  const auto plain = CandleResampler::resample(daily, Resolution::DAY);
  // Also four bars, but grouped by UTC date: the two candles of 10 July now share a bar, 3 + 4 =
  // 7.
  EXPECT_EQ(plain.size(), 4u);
  EXPECT_EQ(plain[2].openTime(), DateTime::utc(2024, 7, 10));
  EXPECT_EQ(plain[2].volume(), 7);
}

// At the spring clock change the forex rule steps the bar key back an hour; the result stays
// oldest first and loses no candle.
TEST(CandleResampler, ForexBarsStayOrderedAcrossTheSpringClockChange) {
  std::vector<Candle> hourlyBars;
  // Fourteen hourly bars, from 21:00 UTC on 9 March to the one opening at 10:00 on the 10th. New
  // York changes its clocks at 07:00 UTC.
  for (int h = 0; h < 14; ++h) {
    const DateTime t = DateTime::utc(2024, 3, 9, 21).add(hours(h));
    hourlyBars.emplace_back(t, t.add(hours(1)), 1, 2, 0.5, 1.5, 1);
  }
  const auto out = CandleResampler::resample(hourlyBars, Resolution::DAY, true);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].openTime(), DateTime::utc(2024, 3, 8, 22));
  EXPECT_EQ(out[0].volume(), 1);
  // These four candles come last in the input but get an earlier key than the nine before them,
  // 21:00 against 22:00. Output in order of arrival would swap this bar with the next. The volumes
  // 1 + 4 + 9 account for all 14 candles.
  EXPECT_EQ(out[1].openTime(), DateTime::utc(2024, 3, 9, 21));
  EXPECT_EQ(out[1].volume(), 4);  // 07:00 to 10:00 UTC on 10 March
  EXPECT_EQ(out[2].openTime(), DateTime::utc(2024, 3, 9, 22));
  EXPECT_EQ(out[2].volume(), 9);
}

// Each weekly bar of the daily series against the days that fall into it.
TEST(CandleResampler, DailyCompositeToWeeksMatchesADirectScan) {
  const auto daily = testing::loadDailyComposite();
  ASSERT_FALSE(daily.empty());
  const auto weeks = CandleResampler::resample(daily, Resolution::WEEK);
  // Runs through the daily series once across all weeks, so each day is counted in one week at
  // most.
  std::size_t next = 0;
  for (const Candle& w : weeks) {
    ASSERT_EQ(w.openTime().weekday(), 1);
    ASSERT_EQ(w.closeTime(), w.openTime().add(days(7)));
    double high = -1e300, low = 1e300, volume = 0;
    const std::size_t first = next;
    while (next < daily.size() && daily[next].openTime().isBefore(w.closeTime())) {
      // A day older than the bar's open would be one that no earlier week had taken in.
      ASSERT_FALSE(daily[next].openTime().isBefore(w.openTime()));
      high = std::max(high, daily[next].high());
      low = std::min(low, daily[next].low());
      volume += daily[next].volume();
      ++next;
    }
    // Weeks without any day must not produce a bar; this also keeps the two index accesses below
    // in range.
    ASSERT_GT(next, first) << w.toString();
    EXPECT_EQ(w.open(), daily[first].open());
    EXPECT_EQ(w.close(), daily[next - 1].close());
    EXPECT_EQ(w.high(), high);
    EXPECT_EQ(w.low(), low);
    EXPECT_EQ(w.volume(), volume);
  }
  // Catches days left over after the last weekly bar.
  EXPECT_EQ(next, daily.size());
}

}  // namespace
}  // namespace zedevid
