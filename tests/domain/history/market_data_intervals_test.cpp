// The shared interval table: for each resolution and source, the interval asked for and whether its
// bars are combined; every served bar length divides the resolution.

#include "domain/history/market_data_intervals.h"

#include <gtest/gtest.h>

#include "domain/core/enum_traits.h"

namespace zedevid {
namespace {

TEST(MarketDataIntervals, EveryResolutionOfEverySource) {
  // One row per resolution, with each interval spelled the way that source expects it. An empty
  // name means the same in every column: only binance has an entry for SECOND.
  struct Row {
    Resolution resolution;
    const char* binance;
    const char* bybit;
    const char* finance;
    const char* tbank;  // "" = the source cannot serve it
  };
  const Row rows[] = {
      {Resolution::DAY, "1d", "D", "1d", "CANDLE_INTERVAL_DAY"},
      {Resolution::HOUR, "1h", "60", "60m", "CANDLE_INTERVAL_HOUR"},
      {Resolution::HOUR_2, "2h", "120", "60m", "CANDLE_INTERVAL_2_HOUR"},
      {Resolution::HOUR_3, "1h", "60", "60m", "CANDLE_INTERVAL_HOUR"},
      {Resolution::HOUR_4, "4h", "240", "60m", "CANDLE_INTERVAL_4_HOUR"},
      {Resolution::MINUTE, "1m", "1", "1m", "CANDLE_INTERVAL_1_MIN"},
      {Resolution::MINUTE_10, "5m", "5", "5m", "CANDLE_INTERVAL_10_MIN"},
      {Resolution::MINUTE_15, "15m", "15", "15m", "CANDLE_INTERVAL_15_MIN"},
      {Resolution::MINUTE_2, "1m", "1", "2m", "CANDLE_INTERVAL_2_MIN"},
      {Resolution::MINUTE_3, "3m", "3", "1m", "CANDLE_INTERVAL_3_MIN"},
      {Resolution::MINUTE_30, "30m", "30", "30m", "CANDLE_INTERVAL_30_MIN"},
      {Resolution::MINUTE_5, "5m", "5", "5m", "CANDLE_INTERVAL_5_MIN"},
      {Resolution::MONTH, "1M", "M", "1mo", "CANDLE_INTERVAL_MONTH"},
      {Resolution::SECOND, "1s", "", "", ""},
      {Resolution::WEEK, "1w", "W", "1wk", "CANDLE_INTERVAL_WEEK"},
  };
  // Ties the table to the enum: a resolution added there fails here until it gets a row.
  ASSERT_EQ(std::size(rows), EnumTraits<Resolution>::names.size());
  for (const Row& row : rows) {
    const std::pair<MarketDataSource, const char*> cells[] = {{MarketDataSource::binance, row.binance},
                                                               {MarketDataSource::bybit, row.bybit},
                                                               {MarketDataSource::financeChart, row.finance},
                                                               {MarketDataSource::tbank, row.tbank}};
    for (const auto& [source, name] : cells) {
      const auto interval = sourceInterval(source, row.resolution);
      const std::string where = std::string(enumName(row.resolution)) + " / source " + std::to_string(static_cast<int>(source));
      // An empty name expects no interval at all, so there is nothing further to compare for this
      // source.
      if (std::string(name).empty()) {
        EXPECT_FALSE(interval.has_value()) << where;
        continue;
      }
      // Must stop the test, since the lines below read the optional.
      ASSERT_TRUE(interval.has_value()) << where;
      EXPECT_EQ(interval->name, name) << where;
      const Duration length = resolutionDuration(row.resolution);
      // Bars are combined exactly when the served bar is not as long as the resolution. MINUTE_10
      // from bybit asks for "5", so it is combined; MINUTE_5 asks for the same "5" and is not.
      EXPECT_EQ(interval->combined, interval->length != length) << where;
      // Whole bars have to fill the resolution: three 60-minute bars make HOUR_3 with nothing left
      // over. A remainder would leave a bar lying across two candles.
      EXPECT_EQ(length.count() % interval->length.count(), 0) << where;
    }
  }
}

}  // namespace
}  // namespace zedevid
