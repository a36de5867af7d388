/*
 * Replays the trades of several reports as one account and measures the result. Repeated symbols
 * are dropped and weights normalised first, then the weighted trades are sorted by time and run
 * through a single equity figure, which yields the returns, the drawdown and the ratios.
 * Correlations are computed separately from unweighted results summed per time bucket. Reports are
 * held by pointer and weights matched to them by position, so the order set at the start must hold
 * throughout.
 */
#include "domain/analysis/portfolio_backtester.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "domain/core/json.h"

namespace zedevid {
namespace {

// The moment a trade's result counts: its close, or its open time when it has no close time.
// Sorting, spans and buckets all use it, so they agree on where a trade belongs.
const DateTime& timeOf(const Trade& t) { return t.closeTime ? *t.closeTime : t.openTime; }

// Linear search that returns a pointer into the map, or null when the symbol is missing. The
// pointer is invalid once the map grows.
template <typename V>
const V* find(const SymbolMap<V>& map, const std::string& symbol) {
  for (const auto& [key, value] : map) {
    if (key == symbol) return &value;
  }
  return nullptr;
}

// The reports with repeated symbols dropped, so that every later step sees one report per symbol.
SymbolMap<const BacktestReport*> distinct(const SymbolMap<BacktestReport>& reports) {
  // Holds pointers into the caller's reports, which must outlive the result.
  SymbolMap<const BacktestReport*> out;
  for (const auto& [symbol, report] : reports) {
    if (!find(out, symbol)) out.emplace_back(symbol, &report);
  }
  return out;
}

// The time a report's test covers: its range, else its trades.
std::optional<std::pair<DateTime, DateTime>> spanOf(const BacktestReport& report) {
  if (report.range()) return std::make_pair(report.range()->start, report.range()->end);
  const auto& trades = report.trades();
  if (trades.empty()) return std::nullopt;
  DateTime start = trades.front().openTime;
  DateTime end = timeOf(trades.front());
  for (const auto& t : trades) {
    if (t.openTime.isBefore(start)) start = t.openTime;
    if (timeOf(t).isAfter(end)) end = timeOf(t);
  }
  return std::make_pair(start, end);
}

// Divides by n - 1, hence 0 below two values. For 1 and 3 the mean is 2, the squares sum to 2 and
// the result is the root of 2 / 1, about 1.414.
double sampleStdDev(const std::vector<double>& values) {
  if (values.size() < 2) return 0.0;
  double mean = 0.0;
  for (double v : values) mean += v;
  mean /= static_cast<double>(values.size());
  double ss = 0.0;
  for (double v : values) ss += (v - mean) * (v - mean);
  return std::sqrt(ss / static_cast<double>(values.size() - 1));
}

// Zero-padded fields make the text order of four-digit years the time order as well. UTC puts
// trades of all symbols on the same bucket borders.
std::string bucketKey(const DateTime& time, bool hourly) {
  const CalendarFields f = time.toUtc().fields();
  if (hourly) return fmt::format("{}-{:02}-{:02} {:02}:00", f.year, f.month, f.day, f.hour);
  return fmt::format("{}-{:02}-{:02}", f.year, f.month, f.day);
}

Json symbolMapJson(const SymbolMap<double>& map) {
  Json out = Json::object();
  for (const auto& [key, value] : map) out[key] = value;
  return out;
}

}  // namespace

Json PortfolioBacktestReport::toJson() const {
  Json matrix = Json::object();
  for (const auto& [symbol, row] : correlationMatrix) matrix[symbol] = symbolMapJson(row);
  Json j = Json::object();
  j["initialCapital"] = initialCapital;
  j["finalEquity"] = finalEquity;
  j["netPnl"] = netPnl;
  j["netReturnPercent"] = netReturnPercent;
  j["maxDrawdownPercent"] = maxDrawdownPercent;
  j["sharpeRatio"] = sharpeRatio;
  j["sortinoRatio"] = sortinoRatio;
  j["diversificationRatio"] = diversificationRatio;
  j["totalTrades"] = totalTrades;
  j["assetWeights"] = symbolMapJson(assetWeights);
  j["correlationMatrix"] = std::move(matrix);
  return j;
}

PortfolioBacktestReport PortfolioBacktester::aggregate(const SymbolMap<BacktestReport>& given,
                                                       const SymbolMap<double>& weights, double initialCapital) {
  PortfolioBacktestReport out;
  out.initialCapital = initialCapital;
  out.finalEquity = initialCapital;
  // Written as a negation so that a NaN capital also ends here. The weights go back as given, not
  // normalised, and the ratios keep their defaults.
  if (given.empty() || !(initialCapital > 0.0)) {
    out.assetWeights = weights;
    return out;
  }
  const SymbolMap<const BacktestReport*> reports = distinct(given);
  const double n = static_cast<double>(reports.size());
  double total = 0.0;
  // Absolute values let a negative weight keep its sign without cancelling the sum: 3 and -1
  // become 0.75 and -0.25. When the sum is 0, each symbol gets an equal share.
  for (const auto& [symbol, w] : weights) total += std::abs(w);
  for (const auto& [symbol, report] : reports) {
    const double* w = find(weights, symbol);
    const double raw = w ? *w : 1.0 / n;
    out.assetWeights.emplace_back(symbol, total > 0.0 ? raw / total : 1.0 / n);
  }

  // Every trade with the weight of the symbol it came under; equal times keep the given order.
  struct Entry {
    const Trade* trade;
    double weight;
  };
  std::vector<Entry> merged;
  std::optional<std::pair<DateTime, DateTime>> span;
  // Index a addresses both the reports and the asset weights, which the loop above filled in the
  // same order.
  for (std::size_t a = 0; a < reports.size(); ++a) {
    const BacktestReport& report = *reports[a].second;
    for (const auto& t : report.trades()) merged.push_back({&t, out.assetWeights[a].second});
    if (const auto s = spanOf(report)) {
      if (!span) {
        span = s;
      } else {
        if (s->first.isBefore(span->first)) span->first = s->first;
        if (s->second.isAfter(span->second)) span->second = s->second;
      }
    }
  }
  // The equity below changes trade by trade, so the returns and the drawdown depend on this order.
  std::stable_sort(merged.begin(), merged.end(), [](const Entry& x, const Entry& y) {
    return timeOf(*x.trade).isBefore(timeOf(*y.trade));
  });

  double equity = initialCapital;
  double peak = initialCapital;
  double maxDrawdown = 0.0;
  std::vector<double> returns;
  returns.reserve(merged.size());
  for (const auto& e : merged) {
    const double next = equity + e.trade->netProfit() * e.weight;
    // Relative to the equity just before the trade: 10000 with a net 500 at weight 0.5 goes to
    // 10250, a return of 0.025. At zero or negative equity a ratio has no meaning, so the trade
    // moves the equity but adds no return.
    if (equity > 0.0) returns.push_back((next - equity) / equity);
    peak = std::max(peak, next);
    // The peak already includes this trade, so a new high gives 0. Equity below zero gives more
    // than 100 percent.
    const double drawdown = peak > 0.0 ? (peak - next) / peak * 100.0 : 0.0;
    maxDrawdown = std::max(maxDrawdown, drawdown);
    equity = next;
  }

  double sd = 0.0;
  if (returns.size() >= 2) {
    double mean = 0.0;
    for (double r : returns) mean += r;
    mean /= static_cast<double>(returns.size());
    sd = sampleStdDev(returns);
    const double years = span ? BacktestReport::yearsOf(span->second.difference(span->first)) : 0.0;
    const double factor = BacktestReport::annualisationFactorFor(merged.size(), years);
    out.sharpeRatio = sd > 0.0 ? mean / sd * factor : 0.0;
    double downsideSquares = 0.0;
    bool anyNegative = false;
    for (double r : returns) {
      if (r < 0.0) {
        anyNegative = true;
        downsideSquares += r * r;
      }
    }
    if (anyNegative) {
      // Divides by the count of all returns, not just the losing ones: 0.02 and -0.01 give the
      // root of 0.0001 / 2, about 0.0071. Without a loss this is skipped and the Sortino ratio
      // stays 0.
      const double downside = std::sqrt(downsideSquares / static_cast<double>(returns.size()));
      out.sortinoRatio = downside > 0.0 ? mean / downside * factor : 0.0;
    }
  }

  out.correlationMatrix = calculateCorrelationMatrix(given);

  double weightedSpread = 0.0;
  for (std::size_t a = 0; a < reports.size(); ++a) {
    std::vector<double> own;
    // Each symbol's results are taken against the initial capital and unweighted, since the weight
    // is applied to their spread on the next line.
    for (const auto& t : reports[a].second->trades()) own.push_back(t.netProfit() / initialCapital);
    weightedSpread += out.assetWeights[a].second * sampleStdDev(own);
  }
  // Above 1 when the weighted spreads of the symbols exceed the spread of the basket's returns; 1
  // when the basket has no spread to divide by.
  out.diversificationRatio = sd > 0.0 ? weightedSpread / sd : 1.0;

  out.finalEquity = equity;
  out.netPnl = equity - initialCapital;
  out.netReturnPercent = out.netPnl / initialCapital * 100.0;
  out.maxDrawdownPercent = maxDrawdown;
  out.totalTrades = static_cast<std::int64_t>(merged.size());
  return out;
}

SymbolMap<SymbolMap<double>> PortfolioBacktester::calculateCorrelationMatrix(const SymbolMap<BacktestReport>& given) {
  SymbolMap<SymbolMap<double>> matrix;
  if (given.empty()) return matrix;
  const SymbolMap<const BacktestReport*> reports = distinct(given);

  std::optional<DateTime> earliest;
  std::optional<DateTime> latest;
  for (const auto& [symbol, report] : reports) {
    for (const auto& t : report->trades()) {
      const DateTime& time = timeOf(t);
      if (!earliest || time.isBefore(*earliest)) earliest = time;
      if (!latest || time.isAfter(*latest)) latest = time;
    }
  }
  // The cast drops the fraction, so 48 hours and 59 minutes still count as 48. Without trades this
  // is false and no bucket is created.
  const bool hourly =
      earliest && latest &&
      std::chrono::duration_cast<std::chrono::hours>(latest->difference(*earliest)).count() <= 48;

  std::vector<std::map<std::string, double>> sums(reports.size());
  std::set<std::string> buckets;
  for (std::size_t a = 0; a < reports.size(); ++a) {
    for (const auto& t : reports[a].second->trades()) {
      std::string key = bucketKey(timeOf(t), hourly);
      sums[a][key] += t.netProfit();
      buckets.insert(std::move(key));
    }
  }
  // Walks the buckets of all symbols, with 0 where this one has no trade, so that every series has
  // the same length and position i means the same period in each.
  const auto series = [&](std::size_t a) {
    std::vector<double> values;
    values.reserve(buckets.size());
    for (const auto& key : buckets) {
      const auto it = sums[a].find(key);
      values.push_back(it == sums[a].end() ? 0.0 : it->second);
    }
    return values;
  };

  for (std::size_t a = 0; a < reports.size(); ++a) {
    SymbolMap<double> row;
    for (std::size_t b = 0; b < reports.size(); ++b) {
      double value;
      if (a == b) {
        value = 1.0;
      } else if (b < a) {
        // Row b is already complete because rows are appended in order; copying its value keeps
        // the matrix exactly symmetric and saves the second calculation.
        value = matrix[b].second[a].second;
      } else {
        value = pearsonCorrelation(series(a), series(b));
      }
      row.emplace_back(reports[b].first, value);
    }
    matrix.emplace_back(reports[a].first, std::move(row));
  }
  return matrix;
}

double PortfolioBacktester::pearsonCorrelation(const std::vector<double>& x, const std::vector<double>& y) {
  const std::size_t m = std::min(x.size(), y.size());
  // Two points always lie on a line and would correlate perfectly or not at all, so they say
  // nothing.
  if (m <= 2) return 0.0;
  double meanX = 0.0, meanY = 0.0;
  for (std::size_t i = 0; i < m; ++i) {
    meanX += x[i];
    meanY += y[i];
  }
  meanX /= static_cast<double>(m);
  meanY /= static_cast<double>(m);
  double sxx = 0.0, syy = 0.0, sxy = 0.0;
  for (std::size_t i = 0; i < m; ++i) {
    const double dx = x[i] - meanX;
    const double dy = y[i] - meanY;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  const double denominator = std::sqrt(sxx * syy);
  // A series without variation makes this 0, and the division would give NaN.
  if (denominator == 0.0) return 0.0;
  // Rounding can push the quotient slightly past 1 in size.
  return std::clamp(sxy / denominator, -1.0, 1.0);
}

}  // namespace zedevid
