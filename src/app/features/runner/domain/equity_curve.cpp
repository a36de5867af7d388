/*
 * Rebuilds past equity from one known figure, the equity at sync time, and the results of closed
 * deals. The timeframe gives the bucket ends, the deals are sorted and summed once, and each
 * bucket end then looks up its running total by binary search. The axis range, percentage and sign
 * are derived from the finished points.
 */
#include "app/features/runner/domain/equity_curve.h"

#include <algorithm>
#include <cmath>

namespace zedevid {

std::optional<CurveTimeframe> curveTimeframeFromText(std::string_view text) {
  if (text == "24H" || text == "1D") return CurveTimeframe::day;
  if (text == "7D" || text == "1W") return CurveTimeframe::week;
  if (text == "1M") return CurveTimeframe::month;
  if (text == "ALL") return CurveTimeframe::all;
  if (text == "YTD") return CurveTimeframe::yearToDate;
  return std::nullopt;
}

std::string_view curveTimeframeText(CurveTimeframe timeframe) {
  switch (timeframe) {
    case CurveTimeframe::day: return "24H";
    case CurveTimeframe::week: return "7D";
    case CurveTimeframe::month: return "1M";
    case CurveTimeframe::all: return "ALL";
    case CurveTimeframe::yearToDate: return "YTD";
  }
  return "7D";
}

std::vector<DateTime> curveBucketEnds(CurveTimeframe timeframe, DateTime now) {
  int count = 30;
  Duration step = days(1);
  switch (timeframe) {
    case CurveTimeframe::day: count = 24; step = hours(1); break;
    case CurveTimeframe::week: count = 7; step = days(1); break;
    case CurveTimeframe::month: count = 30; step = days(1); break;
    case CurveTimeframe::all: count = 30; step = days(3); break;
    case CurveTimeframe::yearToDate: {
      const DateTime start = DateTime::utc(now.toUtc().year(), 1, 1);
      const Duration span = now.difference(start);
      std::vector<DateTime> ends;
      ends.reserve(30);
      // Multiplying before dividing keeps the rounding of each step from adding up over the 30
      // steps.
      for (int i = 1; i <= 30; ++i) ends.push_back(start.add(Duration(span.count() * i / 30)));
      ends.back() = now;
      return ends;
    }
  }
  std::vector<DateTime> ends;
  ends.reserve(count);
  // Counts down so that the oldest end comes first and i = 0 gives now itself. For a week the ends
  // run from now minus 6 days to now.
  for (int i = count - 1; i >= 0; --i) ends.push_back(now.subtract(Duration(step.count() * i)));
  return ends;
}

EquityCurve unavailableCurve(const std::string& currency) {
  EquityCurve c;
  c.currency = currency;
  return c;
}

EquityCurve equityCurve(const CurrencyTotal& total, DateTime syncedAt, const std::vector<AccountDeal>& deals,
                        CurveTimeframe timeframe, DateTime now) {
  EquityCurve c;
  c.available = true;
  c.currency = total.currency;
  c.at = curveBucketEnds(timeframe, now);
  // The realised results of this currency, by closing time.
  std::vector<std::pair<std::int64_t, double>> closes;
  for (const auto& d : deals) {
    if (!d.closedAt || !d.profit || d.currency != total.currency) continue;
    closes.emplace_back(d.closedAt->microsecondsSinceEpoch(), *d.profit);
  }
  // Both the running sums and the binary search below depend on this order by closing time.
  std::sort(closes.begin(), closes.end());
  // Prefix sums: realised[k] is the result of the first k closes.
  std::vector<double> realised(closes.size() + 1, 0.0);
  for (std::size_t k = 0; k < closes.size(); ++k) realised[k + 1] = realised[k] + closes[k].second;
  const auto closedBy = [&](std::int64_t t) {
    // upper_bound finds the first close later than t, so a deal closed exactly at t is counted.
    // The index found equals the number of closes up to t, which is the index into realised.
    const auto it = std::upper_bound(closes.begin(), closes.end(), t,
                                     [](std::int64_t at, const std::pair<std::int64_t, double>& c) { return at < c.first; });
    return realised[static_cast<std::size_t>(it - closes.begin())];
  };
  const double atSync = closedBy(syncedAt.microsecondsSinceEpoch());
  c.points.reserve(c.at.size());
  // With equity 1000 at sync and one profit of 50 closed before it, a bucket end earlier than that
  // close gives 1000 + 0 - 50 = 950.
  for (const DateTime& t : c.at) c.points.push_back(total.equity + closedBy(t.microsecondsSinceEpoch()) - atSync);
  const auto [lo, hi] = std::minmax_element(c.points.begin(), c.points.end());
  c.minY = *lo;
  c.maxY = *hi;
  if (c.maxY - c.minY < 1e-9) {
    // A flat line gets a band around it.
    const double pad = std::abs(c.minY) * 0.1;
    // A flat 1000 is drawn from 900 to 1100; a flat 0 has no pad and gets 0 to 1, so the range
    // never has zero height.
    c.minY -= pad;
    c.maxY += pad > 0 ? pad : 1;
  }
  const double first = c.points.front();
  const double last = c.points.back();
  // Dividing by the absolute value keeps the sign right for a negative start: -100 to -50 is +50
  // percent. A start of 0 gives 0 instead of a division by zero.
  c.changePercent = first != 0 ? (last - first) / std::abs(first) * 100.0 : 0.0;
  c.isPositive = last >= first;
  return c;
}

}  // namespace zedevid
