/*
 * Turns a starting capital, a shared list of trades and an optional tested range into cost totals,
 * equity and drawdown figures, growth rates, a buy-and-hold benchmark, a profit histogram and
 * display texts. Totals are sums over the trades in which their order plays no part, while the
 * equity, drawdown and benchmark walks rely on the list being in closing order. Growth figures
 * take their time span from one private helper that prefers the range and falls back to the
 * trades; benchmark prices are chosen the same way. Counts, win rate and profit factor use the
 * profit before commission and financing, whereas equity and drawdown use each trade's net result.
 * The trade pointer is never null once a report is constructed through the public ways, so the
 * methods dereference it unchecked.
 */
#include "domain/report/backtest_report.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "domain/core/number_text.h"
#include "domain/models/record_text.h"

namespace zedevid {
namespace {

constexpr double kBacktestReportInfinity = std::numeric_limits<double>::infinity();
constexpr double kMinutesPerYear = 525'960.0;  // 365.25 days

// A trade without a recorded profit counts as 0: it adds nothing to gross profit or loss, yet it
// still falls among the trades that are not profitable.
double profitOf(const Trade& t) { return t.profit.value_or(0.0); }
// Without a close price the entry price stands in, so the trade ends where it began as far as the
// benchmark is concerned.
double endPriceOf(const Trade& t) { return t.closePrice.value_or(t.entryPrice); }
// Returns a reference into the trade itself, so the trade must outlive the result.
const DateTime& backtestReportEndTimeOf(const Trade& t) { return t.closeTime ? *t.closeTime : t.openTime; }

template <typename F>
double sumOf(const std::vector<Trade>& trades, F f) {
  double sum = 0.0;
  for (const auto& t : trades) sum += f(t);
  return sum;
}

std::string money(double value, bool sign) {
  std::string text = toStringAsFixed(value, 2);
  if (sign) text = withSign(value, std::move(text));
  text += " USD";
  return text;
}

std::string fixedWithSuffix(double value, int decimals, std::string_view suffix) {
  std::string text = toStringAsFixed(value, decimals);
  text += suffix;
  return text;
}

}  // namespace

// Reads only the first and last candle, so the caller must pass them oldest first; the order is
// not checked.
std::optional<BacktestRange> BacktestRange::ofCandles(std::span<const Candle> oldestFirst) {
  if (oldestFirst.empty()) return std::nullopt;
  BacktestRange range;
  range.start = oldestFirst.front().openTime();
  range.end = oldestFirst.back().closeTime();
  range.startPrice = oldestFirst.front().open();
  range.endPrice = oldestFirst.back().close();
  return range;
}

// Takes the vector over into shared, constant storage; copies of the report then share that one
// list instead of duplicating it.
BacktestReport::BacktestReport(double initialCapital, std::vector<Trade> trades, std::optional<BacktestRange> range)
    : initialCapital_(initialCapital),
      trades_(std::make_shared<const std::vector<Trade>>(std::move(trades))),
      range_(std::move(range)) {}

// The empty tag type keeps this overload private to `sharing`, which guarantees a non-null pointer
// before calling it.
BacktestReport::BacktestReport(Shared, double initialCapital, std::shared_ptr<const std::vector<Trade>> trades,
                               std::optional<BacktestRange> range)
    : initialCapital_(initialCapital), trades_(std::move(trades)), range_(std::move(range)) {}

BacktestReport BacktestReport::sharing(double initialCapital, std::shared_ptr<const std::vector<Trade>> trades,
                                       std::optional<BacktestRange> range) {
  // A null list becomes an empty one, since every figure dereferences the pointer without a test.
  if (!trades) trades = std::make_shared<const std::vector<Trade>>();
  return BacktestReport(Shared{}, initialCapital, std::move(trades), std::move(range));
}

std::int64_t BacktestReport::totalTrades() const { return static_cast<std::int64_t>(trades_->size()); }

double BacktestReport::totalPnl() const { return sumOf(*trades_, profitOf); }

double BacktestReport::totalCommission() const {
  return sumOf(*trades_, [](const Trade& t) { return t.commissionPaid; });
}

double BacktestReport::totalSwapCost() const {
  return sumOf(*trades_, [](const Trade& t) { return t.swapCostCash; });
}

double BacktestReport::totalSpreadCost() const {
  return sumOf(*trades_, [](const Trade& t) { return t.spreadCostCash + t.partialSpreadCostCash; });
}

double BacktestReport::totalSpreadCostPips() const {
  return sumOf(*trades_, [](const Trade& t) { return t.spreadCostPips + t.partialSpreadCostPips; });
}

double BacktestReport::totalSlippagePips() const {
  return sumOf(*trades_, [](const Trade& t) { return t.slippagePips; });
}

// Spread is not subtracted here because the profit already contains it; `totalGrossPnl` adds it
// back to get the result before spread.
double BacktestReport::netPnl() const { return totalPnl() - totalCommission() - totalSwapCost(); }

double BacktestReport::totalGrossPnl() const { return totalPnl() + totalSpreadCost(); }

double BacktestReport::totalTransactionCost() const { return totalCommission() + totalSpreadCost() + totalSwapCost(); }

// Costs as a share of the profit before spread. With a profit of 80, spread of 20 and commission
// of 5, the base is 100, the costs are 25 and the drag is 25 %.
double BacktestReport::transactionCostDragPercent() const {
  const double gross = totalPnl() + totalSpreadCost();
  // A run that lost money before spread has no positive base, so the sum of its winning trades is
  // used instead; without a winner the result is 0.
  const double base = gross > 0.0 ? gross : grossProfit();
  if (!(base > 0.0)) return 0.0;
  return totalTransactionCost() / base * 100.0;
}

std::int64_t BacktestReport::profitableTradesCount() const {
  return std::count_if(trades_->begin(), trades_->end(), [](const Trade& t) { return profitOf(t) > 0.0; });
}

std::int64_t BacktestReport::losingTradesCount() const { return totalTrades() - profitableTradesCount(); }

std::int64_t BacktestReport::longTradesCount() const {
  return std::count_if(trades_->begin(), trades_->end(),
                       [](const Trade& t) { return t.direction == DealDirection::BUY; });
}

std::int64_t BacktestReport::shortTradesCount() const {
  return std::count_if(trades_->begin(), trades_->end(),
                       [](const Trade& t) { return t.direction == DealDirection::SELL; });
}

double BacktestReport::winRate() const {
  // Avoids dividing zero by zero when there are no trades.
  if (trades_->empty()) return 0.0;
  return static_cast<double>(profitableTradesCount()) / static_cast<double>(trades_->size());
}

double BacktestReport::winRatePercent() const { return winRate() * 100.0; }

double BacktestReport::grossProfit() const {
  return sumOf(*trades_, [](const Trade& t) { return profitOf(t) > 0.0 ? profitOf(t) : 0.0; });
}

double BacktestReport::grossLoss() const {
  return sumOf(*trades_, [](const Trade& t) { return profitOf(t) < 0.0 ? -profitOf(t) : 0.0; });
}

// Winners of 300 against losers of 150 give 2. With neither gains nor losses the result is 0, so
// only a run with gains and no loss yields infinity, which callers must be ready to show or store.
double BacktestReport::profitFactor() const {
  const double loss = grossLoss();
  const double profit = grossProfit();
  if (loss > 0.0) return profit / loss;
  return profit > 0.0 ? kBacktestReportInfinity : 0.0;
}

double BacktestReport::netPnlLong() const {
  return sumOf(*trades_, [](const Trade& t) { return t.direction == DealDirection::BUY ? t.netProfit() : 0.0; });
}

double BacktestReport::netPnlShort() const {
  return sumOf(*trades_, [](const Trade& t) { return t.direction == DealDirection::SELL ? t.netProfit() : 0.0; });
}

// Has one point more than there are trades, because the initial capital comes first: 1000 with net
// results of +200 and -300 gives 1000, 1200, 900.
std::vector<double> BacktestReport::equityCurve() const {
  std::vector<double> curve;
  curve.reserve(trades_->size() + 1);
  double equity = initialCapital_;
  curve.push_back(equity);
  for (const auto& t : *trades_) {
    equity += t.netProfit();
    curve.push_back(equity);
  }
  return curve;
}

double BacktestReport::maxEquityDrawdown() const {
  double equity = initialCapital_;
  // The peak starts at the initial capital, so a loss on the very first trade already counts as
  // drawdown.
  double peak = initialCapital_;
  double worst = 0.0;
  for (const auto& t : *trades_) {
    equity += t.netProfit();
    if (equity > peak) peak = equity;
    worst = std::max(worst, peak - equity);
  }
  return worst;
}

// Looks for the deepest fall relative to its own peak, which need not be the fall that is largest
// in money: 100 down to 50 is 50 %, and outweighs a later fall from 1000 to 900.
double BacktestReport::maxEquityDrawdownPercent() const {
  double equity = initialCapital_;
  double peak = initialCapital_;
  double worst = 0.0;
  for (const auto& t : *trades_) {
    equity += t.netProfit();
    if (equity > peak) peak = equity;
    // The test on the peak avoids dividing by zero when the initial capital is not positive and
    // equity has not yet risen above zero.
    if (peak > 0.0) worst = std::max(worst, (peak - equity) / peak);
  }
  return std::min(worst, 1.0) * 100.0;
}

// A drawdown starts at the end time of the trade that first took equity below the peak, not at the
// time of the peak itself, and lasts until the trade that brings it back.
Duration BacktestReport::maxDrawdownDuration() const {
  if (trades_->empty()) return Duration(0);
  double equity = initialCapital_;
  double peak = initialCapital_;
  std::optional<DateTime> underwaterSince;
  Duration longest(0);
  for (const auto& t : *trades_) {
    equity += t.netProfit();
    const DateTime& time = backtestReportEndTimeOf(t);
    // Reaching the old peak exactly counts as recovery, so a break-even trade at the peak does not
    // open a drawdown.
    if (equity >= peak) {
      if (underwaterSince) longest = std::max(longest, time.difference(*underwaterSince));
      underwaterSince.reset();
      peak = equity;
    } else if (!underwaterSince) {
      underwaterSince = time;
    }
  }
  if (underwaterSince) {
    // Still below the peak when the test ended.
    const auto span = testSpan();
    const DateTime end = span ? span->second : backtestReportEndTimeOf(trades_->back());
    longest = std::max(longest, end.difference(*underwaterSince));
  }
  // Keeps the result from going negative if the recorded times run backwards.
  return std::max(longest, Duration(0));
}

// Net result divided by the largest fall in money: 600 earned with a drawdown of 300 gives 2. With
// no drawdown and no gain it is 0.
double BacktestReport::recoveryFactor() const {
  const double drawdown = maxEquityDrawdown();
  const double net = netPnl();
  if (drawdown > 0.0) return net / drawdown;
  return net > 0.0 ? kBacktestReportInfinity : 0.0;
}

// The explicit range wins over the trades; only a report with neither has no span.
std::optional<std::pair<DateTime, DateTime>> BacktestReport::testSpan() const {
  if (range_) return std::make_pair(range_->start, range_->end);
  if (trades_->empty()) return std::nullopt;
  return std::make_pair(trades_->front().openTime, backtestReportEndTimeOf(trades_->back()));
}

Duration BacktestReport::testDuration() const {
  const auto span = testSpan();
  if (!span) return Duration(0);
  const Duration d = span->second.difference(span->first);
  return d.count() < 0 ? Duration(0) : d;
}

double BacktestReport::yearsOf(Duration duration) {
  const auto wholeMinutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
  // Seconds are cut off before this test, so 59 seconds give 0 and 90 seconds count as one minute.
  if (wholeMinutes < 1) return 0.0;
  return static_cast<double>(wholeMinutes) / kMinutesPerYear;
}

double BacktestReport::testDurationYears() const { return yearsOf(testDuration()); }

// Compound growth per year: 10,000 growing by 2,100 over two years is a factor of 1.21, whose
// square root gives 0.10.
double BacktestReport::cagr() const {
  const double years = testDurationYears();
  // 0.01 years is about 3.65 days, so at least 5,260 whole minutes are needed. Raising a shorter
  // run to the power 1 / years would blow a small gain up into a meaningless rate.
  if (years >= 0.01 && initialCapital_ > 0.0) {
    const double finalEquity = initialCapital_ + netPnl();
    // An account at or below zero is reported as a total loss; a negative base with a fractional
    // exponent would give NaN.
    if (!(finalEquity > 0.0)) return -1.0;
    return std::pow(finalEquity / initialCapital_, 1.0 / years) - 1.0;
  }
  if (trades_->size() < 2) return 0.0;
  return netPnl() / initialCapital_;
}

double BacktestReport::cagrPercent() const { return cagr() * 100.0; }

// A range without a start price still falls through to the first trade's entry, so start and end
// price may come from different sources.
std::optional<double> BacktestReport::benchmarkStartPrice() const {
  if (range_ && range_->startPrice) return range_->startPrice;
  if (trades_->empty()) return std::nullopt;
  return trades_->front().entryPrice;
}

std::optional<double> BacktestReport::benchmarkEndPrice() const {
  if (range_ && range_->endPrice) return range_->endPrice;
  if (trades_->empty()) return std::nullopt;
  return endPriceOf(trades_->back());
}

double BacktestReport::benchmarkReturnPercent() const {
  const auto start = benchmarkStartPrice();
  const auto end = benchmarkEndPrice();
  if (!start || !end || !(*start > 0.0)) return 0.0;
  return (*end - *start) / *start * 100.0;
}

double BacktestReport::benchmarkCagrPercent() const {
  const double years = testDurationYears();
  // Uses the same threshold as `cagr`, so strategy and benchmark switch to a simple return
  // together.
  if (years < 0.01) return benchmarkReturnPercent();
  const auto start = benchmarkStartPrice();
  const auto end = benchmarkEndPrice();
  if (!start || !end || !(*start > 0.0) || !(*end > 0.0)) return 0.0;
  return (std::pow(*end / *start, 1.0 / years) - 1.0) * 100.0;
}

// With trades it has as many points as `equityCurve`, so the two can be drawn against each other.
// The last point is priced at the last trade's exit, not at the end of the range, and may
// therefore differ from `benchmarkReturnPercent`.
std::vector<double> BacktestReport::benchmarkEquityCurve() const {
  const auto start = benchmarkStartPrice();
  if (trades_->empty()) {
    const auto end = benchmarkEndPrice();
    if (start && end && *start > 0.0) return {initialCapital_, initialCapital_ * *end / *start};
    // Without trades or usable prices the curve is a flat line of two points.
    return {initialCapital_, initialCapital_};
  }
  if (!(start && *start > 0.0)) return std::vector<double>(trades_->size() + 1, initialCapital_);
  std::vector<double> curve;
  curve.reserve(trades_->size() + 1);
  curve.push_back(initialCapital_);
  for (const auto& t : *trades_) curve.push_back(initialCapital_ * endPriceOf(t) / *start);
  return curve;
}

std::vector<double> BacktestReport::benchmarkReturnsPercent() const {
  if (trades_->empty()) return {};
  const auto start = benchmarkStartPrice();
  if (!(start && *start > 0.0)) return std::vector<double>(trades_->size(), 0.0);
  std::vector<double> out;
  out.reserve(trades_->size());
  double reference = *start;
  for (const auto& t : *trades_) {
    const double price = endPriceOf(t);
    out.push_back(reference > 0.0 ? (price - reference) / reference * 100.0 : 0.0);
    // Each move starts from the previous exit: a start of 100 with exits at 110 and 99 gives +10 %
    // and then -10 %.
    reference = price;
  }
  return out;
}

std::vector<std::pair<std::string, std::int64_t>> BacktestReport::pnlDistribution() const {
  std::vector<std::pair<std::string, std::int64_t>> buckets;
  if (trades_->empty()) return buckets;
  double smallest = profitOf(trades_->front());
  double largest = smallest;
  for (const auto& t : *trades_) {
    smallest = std::min(smallest, profitOf(t));
    largest = std::max(largest, profitOf(t));
  }
  // When all profits are equal the width would be 0 and the division below would fail; a width of
  // 1 puts every trade in the first bucket.
  const double width = largest == smallest ? 1.0 : (largest - smallest) / 10.0;
  buckets.reserve(10);
  for (int i = 0; i < 10; ++i) {
    std::string label = toStringAsFixed(smallest + i * width, 1);
    label += " to ";
    label += toStringAsFixed(smallest + (i + 1) * width, 1);
    buckets.emplace_back(std::move(label), 0);
  }
  for (const auto& t : *trades_) {
    const double slot = std::floor((profitOf(t) - smallest) / width);
    // A bucket includes its lower edge. The largest profit lands on slot 10 and is pulled back
    // into the last bucket: with profits from -50 to 150 the width is 20, so 150 gives 10 and is
    // stored at 9, while 10 gives 3.
    const std::size_t index = slot >= 9.0 ? 9 : (slot > 0.0 ? static_cast<std::size_t>(slot) : 0);
    ++buckets[index].second;
  }
  return buckets;
}

std::vector<MonteCarloPnlDistributionItem> BacktestReport::pnlDistributionItems() const {
  const auto buckets = pnlDistribution();
  // Starting at 1 keeps the division below defined.
  std::int64_t largest = 1;
  for (const auto& [label, count] : buckets) largest = std::max(largest, count);
  std::vector<MonteCarloPnlDistributionItem> items;
  items.reserve(buckets.size());
  for (const auto& [label, count] : buckets) {
    MonteCarloPnlDistributionItem item;
    item.label = label;
    item.count = count;
    item.relativeHeight = static_cast<double>(count) / static_cast<double>(largest);
    // Looks at the rounded label rather than the value, so a bucket that straddles zero, such as
    // "-10.0 to 10.0", is marked negative too.
    item.isNegative = label.find('-') != std::string::npos;
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<SessionExecutionBreakdown> BacktestReport::sessionTcaBreakdown() const {
  std::vector<SessionExecutionBreakdown> sessions;
  // One entry is made per session before any trade is looked at, so sessions without trades still
  // appear. The enum value is used as an index below, which requires the listed values to run from
  // 0 without gaps.
  for (const MarketSession s : enumValues<MarketSession>()) sessions.emplace_back(s);
  for (const auto& t : *trades_) {
    auto& slot = sessions[static_cast<std::size_t>(detectMarketSession(t.openTime))];
    // `addTrade` returns the updated breakdown, so the result has to be stored back.
    slot = slot.addTrade(t);
  }
  return sessions;
}

std::string BacktestReport::performanceGrade() const {
  if (trades_->empty()) return "N/A";
  const double pf = profitFactor();
  const double wr = winRate();
  // A run without a positive total never gets above "D", whatever its win rate. If every trade
  // breaks even the profit factor is 0, which means "F".
  if (!(totalPnl() > 0.0)) return pf >= 0.9 ? "D" : "F";
  // Both limits must hold at each step: a profit factor of 2.5 with a win rate of 0.45 misses "A"
  // and "B" and ends at "C".
  if (pf >= 2.0 && wr >= 0.6) return "A";
  if (pf >= 1.5 && wr >= 0.5) return "B";
  if (pf >= 1.1 && wr >= 0.4) return "C";
  return "D";
}

std::string BacktestReport::formattedNetPnl() const { return money(netPnl(), true); }
std::string BacktestReport::formattedTotalGrossPnl() const { return money(totalGrossPnl(), true); }
std::string BacktestReport::formattedTotalTransactionCost() const { return money(totalTransactionCost(), false); }
std::string BacktestReport::formattedTotalCommission() const { return money(totalCommission(), false); }
std::string BacktestReport::formattedTotalSwapCost() const { return money(totalSwapCost(), false); }
std::string BacktestReport::formattedTotalSpreadCost() const { return money(totalSpreadCost(), false); }
std::string BacktestReport::formattedTotalSpreadCostPips() const {
  return fixedWithSuffix(totalSpreadCostPips(), 1, " pips");
}
std::string BacktestReport::formattedTotalSlippagePips() const {
  return fixedWithSuffix(totalSlippagePips(), 1, " pips");
}
std::string BacktestReport::formattedCostDragPercent() const {
  return fixedWithSuffix(transactionCostDragPercent(), 2, "%");
}
std::string BacktestReport::formattedNetPnlLong() const { return money(netPnlLong(), false); }
std::string BacktestReport::formattedNetPnlShort() const { return money(netPnlShort(), false); }
std::string BacktestReport::formattedMaxEquityDrawdownPercent() const {
  return fixedWithSuffix(maxEquityDrawdownPercent(), 2, "%");
}
std::string BacktestReport::formattedCagr() const {
  std::string text = withSign(cagrPercent(), toStringAsFixed(cagrPercent(), 2));
  text += '%';
  return text;
}

// Shows the two largest units only and drops the rest without rounding. 53 hours and 50 minutes
// give d = 2 and h = 53, so the text is "2d 5h".
std::string BacktestReport::formattedMaxDrawdownDuration() const {
  const auto total = maxDrawdownDuration();
  const auto d = std::chrono::duration_cast<std::chrono::hours>(total).count() / 24;
  const auto h = std::chrono::duration_cast<std::chrono::hours>(total).count();
  const auto m = std::chrono::duration_cast<std::chrono::minutes>(total).count();
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(total).count();
  std::string out;
  if (d >= 1) {
    out = std::to_string(d) + "d ";
    out += std::to_string(h - d * 24);
    out += 'h';
  } else if (h >= 1) {
    out = std::to_string(h) + "h ";
    out += std::to_string(m - h * 60);
    out += 'm';
  } else if (m >= 1) {
    out = std::to_string(m);
    out += 'm';
  } else {
    out = std::to_string(s);
    out += 's';
  }
  return out;
}

}  // namespace zedevid
