#pragma once

// The equity curve of one currency's accounts, made of time buckets rather than one deal per point:
// the point at the end of each bucket is the synced equity with the realised results of the deals
// that closed after that moment taken back out (and those closed after the sync, before that
// moment, added). Plain values, no I/O.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/features/runner/domain/account_ledger.h"
#include "domain/core/date_time.h"

namespace zedevid {

// 24 hours, 7 days, 30 days, 30 steps of 3 days, and 30 equal steps from 1 January (UTC).
enum class CurveTimeframe { day, week, month, all, yearToDate };

// "24H" and "1D", "7D" and "1W", "1M", "ALL", "YTD"; none for any other text.
std::optional<CurveTimeframe> curveTimeframeFromText(std::string_view text);
std::string_view curveTimeframeText(CurveTimeframe timeframe);

// The end of each bucket, oldest first; the last is `now`.
std::vector<DateTime> curveBucketEnds(CurveTimeframe timeframe, DateTime now);

struct EquityCurve {
  // False when the figures or the deals could not be read: the card reads "unavailable".
  bool available = false;
  std::string currency;
  std::vector<DateTime> at;
  std::vector<double> points;
  double minY = 0;
  double maxY = 1;
  double changePercent = 0;
  bool isPositive = true;
};

// The curve of `total`'s currency over the deals of that currency (the others are ignored);
// `syncedAt` is when the runner wrote the equity.
EquityCurve equityCurve(const CurrencyTotal& total, DateTime syncedAt, const std::vector<AccountDeal>& deals,
                        CurveTimeframe timeframe, DateTime now);

// The curve that says the read failed.
EquityCurve unavailableCurve(const std::string& currency);

}  // namespace zedevid
