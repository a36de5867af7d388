/*
 * Chooses the interval to request from a market-data source for a given chart resolution. Each
 * source has a constant table of names and lengths, and sourceInterval walks the table picked by
 * `offered`, returning an exact length at once or else the last shorter one that divides the
 * resolution. The tables must stay sorted from short to long, since "last" stands for "longest"
 * here.
 */
#include "domain/history/market_data_intervals.h"

#include <span>

namespace zedevid {

namespace {

// The name is returned exactly as written, and case counts: "1m" is a minute and "1M" a month.
struct Offered {
  const char* name;
  Duration length;
};

// A nominal length: a month entry is an exact match when resolutionDuration gives the same 30
// days.
constexpr Duration kMonth = days(30);

// Shortest first, as the services document them.
constexpr Offered kBinance[] = {{"1s", seconds(1)},   {"1m", minutes(1)},  {"3m", minutes(3)},  {"5m", minutes(5)},
                                {"15m", minutes(15)}, {"30m", minutes(30)}, {"1h", hours(1)},    {"2h", hours(2)},
                                {"4h", hours(4)},     {"6h", hours(6)},     {"8h", hours(8)},    {"12h", hours(12)},
                                {"1d", days(1)},      {"3d", days(3)},      {"1w", days(7)},     {"1M", kMonth}};
constexpr Offered kBybit[] = {{"1", minutes(1)},    {"3", minutes(3)},   {"5", minutes(5)},   {"15", minutes(15)},
                              {"30", minutes(30)},  {"60", hours(1)},    {"120", hours(2)},   {"240", hours(4)},
                              {"360", hours(6)},    {"720", hours(12)},  {"D", days(1)},      {"W", days(7)},
                              {"M", kMonth}};
// Nothing lies between an hour and a day, so a four-hour resolution is served by "60m", four bars
// to one.
constexpr Offered kFinance[] = {{"1m", minutes(1)},  {"2m", minutes(2)}, {"5m", minutes(5)}, {"15m", minutes(15)},
                                {"30m", minutes(30)}, {"60m", hours(1)},  {"1d", days(1)},    {"1wk", days(7)},
                                {"1mo", kMonth}};
constexpr Offered kTbank[] = {{"CANDLE_INTERVAL_1_MIN", minutes(1)},   {"CANDLE_INTERVAL_2_MIN", minutes(2)},
                              {"CANDLE_INTERVAL_3_MIN", minutes(3)},   {"CANDLE_INTERVAL_5_MIN", minutes(5)},
                              {"CANDLE_INTERVAL_10_MIN", minutes(10)}, {"CANDLE_INTERVAL_15_MIN", minutes(15)},
                              {"CANDLE_INTERVAL_30_MIN", minutes(30)}, {"CANDLE_INTERVAL_HOUR", hours(1)},
                              {"CANDLE_INTERVAL_2_HOUR", hours(2)},    {"CANDLE_INTERVAL_4_HOUR", hours(4)},
                              {"CANDLE_INTERVAL_DAY", days(1)},        {"CANDLE_INTERVAL_WEEK", days(7)},
                              {"CANDLE_INTERVAL_MONTH", kMonth}};

std::span<const Offered> offered(MarketDataSource source) {
  switch (source) {
    case MarketDataSource::binance: return kBinance;
    case MarketDataSource::bybit: return kBybit;
    case MarketDataSource::financeChart: return kFinance;
    case MarketDataSource::tbank: return kTbank;
  }
  // Reached for a value outside the enum; the empty table makes sourceInterval return nullopt.
  return {};
}

}  // namespace

std::optional<SourceInterval> sourceInterval(MarketDataSource source, Resolution resolution) {
  const Duration wanted = resolutionDuration(resolution);
  const Offered* best = nullptr;
  for (const Offered& o : offered(source)) {
    if (o.length == wanted) return SourceInterval{o.name, o.length, false};
    // A month is a calendar month: only a month (or a day, which every month holds whole) serves it.
    if (resolution == Resolution::MONTH && o.length != days(1)) continue;
    // For 10 minutes on Binance, 1s, 1m and 5m qualify in turn while 3m leaves a remainder, so 5m
    // remains and its bars are combined in pairs. Table lengths must be above zero, as they are
    // divisors here.
    if (o.length < wanted && wanted.count() % o.length.count() == 0) best = &o;
  }
  if (best == nullptr) return std::nullopt;
  return SourceInterval{best->name, best->length, true};
}

}  // namespace zedevid
