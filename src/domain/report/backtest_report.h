#pragma once

// The result of one simulation: the capital it started with, the trades it closed and the range of
// history it was run over. Every figure is derived from those on demand; nothing is cached, so a
// report is an immutable value that any thread may read and copy cheaply.
//
// Terms: a trade's net result is its profit − commission − financing; it is profitable when its
// profit (before commission and financing) is above 0 and losing when below. The equity curve is the
// initial capital followed by the capital after each trade's net result, in closing order.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/core/date_time.h"
#include "domain/models/engine/trade.h"
#include "domain/report/session_execution_breakdown.h"

namespace zedevid {

// The history a run was tested over: growth rates, annualisation and the buy-and-hold benchmark span
// it, not just the time from the first entry to the last exit.
struct BacktestRange {
  DateTime start;
  DateTime end;
  // Open of the first bar and close of the last one; the benchmark falls back to the trades' own
  // prices without them.
  std::optional<double> startPrice;
  std::optional<double> endPrice;

  // From the open of the oldest candle to the close of the newest; absent for no candles.
  static std::optional<BacktestRange> ofCandles(std::span<const Candle> oldestFirst);
};

// One bar of the profit histogram as the result screens draw it.
struct MonteCarloPnlDistributionItem {
  std::string label;
  std::int64_t count = 0;
  // count / the largest count (taken as at least 1).
  double relativeHeight = 0.0;
  // The label holds a minus sign.
  bool isNegative = false;
};

class BacktestReport {
 public:
  // Without a range the test is taken to run from the first trade's entry to the last trade's exit.
  BacktestReport(double initialCapital, std::vector<Trade> trades, std::optional<BacktestRange> range = std::nullopt);
  // The same over trades it shares with their owner, who never changes them again.
  static BacktestReport sharing(double initialCapital, std::shared_ptr<const std::vector<Trade>> trades,
                                std::optional<BacktestRange> range = std::nullopt);

  double initialCapital() const { return initialCapital_; }
  const std::vector<Trade>& trades() const { return *trades_; }
  // The same trades as shared, for a list that keeps them without a copy of its own.
  const std::shared_ptr<const std::vector<Trade>>& sharedTrades() const { return trades_; }
  const std::optional<BacktestRange>& range() const { return range_; }
  // When sizing on equity found the account at or below zero and the run stopped opening positions.
  const std::optional<DateTime>& accountExhaustedAt() const { return accountExhaustedAt_; }
  void setAccountExhaustedAt(std::optional<DateTime> at) { accountExhaustedAt_ = at; }

  // Totals and costs.
  std::int64_t totalTrades() const;
  double totalPnl() const;
  double totalCommission() const;
  double totalSwapCost() const;
  // Spread paid by final and partial closes, in money and in pips.
  double totalSpreadCost() const;
  double totalSpreadCostPips() const;
  double totalSlippagePips() const;
  double netPnl() const;
  // Profit before the modelled spread.
  double totalGrossPnl() const;
  double totalTransactionCost() const;
  double transactionCostDragPercent() const;

  // Counts, win rate and profit factor, all on profit before commission and financing.
  std::int64_t profitableTradesCount() const;
  // Every trade that is not profitable, break-even ones included.
  std::int64_t losingTradesCount() const;
  std::int64_t longTradesCount() const;
  std::int64_t shortTradesCount() const;
  // A fraction between 0 and 1.
  double winRate() const;
  double winRatePercent() const;
  double grossProfit() const;
  // A positive number.
  double grossLoss() const;
  // +∞ without a loss but with a gain.
  double profitFactor() const;
  // Net results (after every cost) of the long and of the short trades; together they make `netPnl`.
  double netPnlLong() const;
  double netPnlShort() const;

  // Equity and drawdown.
  std::vector<double> equityCurve() const;
  double maxEquityDrawdown() const;
  // Of the peak; an account at or below zero has lost all of it, so at most 100.
  double maxEquityDrawdownPercent() const;
  // The longest time the equity spent below a previous peak; a drawdown still open at the end of the
  // test lasts until the end of the range.
  Duration maxDrawdownDuration() const;
  // +∞ without a drawdown but with a net gain.
  double recoveryFactor() const;

  // Duration and growth over the tested range.
  Duration testDuration() const;
  double testDurationYears() const;
  // A fraction; a simple return for a run shorter than 0.01 years.
  double cagr() const;
  double cagrPercent() const;

  // Buy-and-hold of the traded instrument over the tested range.
  double benchmarkReturnPercent() const;
  double benchmarkCagrPercent() const;
  std::vector<double> benchmarkEquityCurve() const;
  // One value per trade: the instrument's move from the previous trade's exit (the range start for
  // the first) to this one's.
  std::vector<double> benchmarkReturnsPercent() const;

  // Ten equal-width buckets of trade profit, ascending, labelled "low to high".
  std::vector<std::pair<std::string, std::int64_t>> pnlDistribution() const;
  std::vector<MonteCarloPnlDistributionItem> pnlDistributionItems() const;
  // The six sessions in order, each with the trades opened in it.
  std::vector<SessionExecutionBreakdown> sessionTcaBreakdown() const;
  // "A" to "D", "F", or "N/A" without trades.
  std::string performanceGrade() const;

  // Formatted texts; money carries " USD" whatever the account currency.
  std::string formattedNetPnl() const;
  std::string formattedTotalGrossPnl() const;
  std::string formattedTotalTransactionCost() const;
  std::string formattedTotalCommission() const;
  std::string formattedTotalSwapCost() const;
  std::string formattedTotalSpreadCost() const;
  std::string formattedTotalSpreadCostPips() const;
  std::string formattedTotalSlippagePips() const;
  std::string formattedCostDragPercent() const;
  std::string formattedNetPnlLong() const;
  std::string formattedNetPnlShort() const;
  std::string formattedMaxEquityDrawdownPercent() const;
  std::string formattedCagr() const;
  // "2d 5h", "3h 20m", "12m" or "40s".
  std::string formattedMaxDrawdownDuration() const;

  // Risk-adjusted and distribution statistics over the per-trade returns (net result / initial
  // capital × 100). Ratios are clamped to ±10 and degenerate cases give fixed values. Without a
  // positive initial capital the return series is empty and the figures are neutral.
  std::vector<double> tradeReturnsPercent() const;
  double sharpeRatio() const;
  double sortinoRatio() const;
  double calmarRatio() const;
  double gainToPainRatio() const;
  // Historical 95 % value at risk and its tail mean, as positive percentages of the initial capital.
  double valueAtRisk95Percent() const;
  double conditionalValueAtRisk95Percent() const;
  double ulcerIndex() const;
  double martinRatio() const;
  double omegaRatio() const;
  double tailRatio() const;
  double skewness() const;
  // Plain kurtosis: 3 for a normal distribution.
  double kurtosis() const;
  double excessKurtosis() const;
  // Probability that the true annualised Sharpe ratio exceeds `benchmarkSharpe`.
  double probabilisticSharpeRatio(double benchmarkSharpe = 0.0) const;
  // Against the best Sharpe ratio that ten unskilled trials would be expected to show.
  double deflatedSharpeRatio() const;
  double beta() const;
  // Percentage points per year.
  double alpha() const;
  double correlationWithBenchmark() const;

  std::string formattedSharpeRatio() const;
  std::string formattedSortinoRatio() const;
  std::string formattedCalmarRatio() const;
  std::string formattedGainToPain() const;
  std::string formattedMartinRatio() const;
  std::string formattedOmegaRatio() const;
  std::string formattedTailRatio() const;
  std::string formattedSkewness() const;
  std::string formattedExcessKurtosis() const;
  std::string formattedBeta() const;
  std::string formattedCorrelation() const;
  std::string formattedVaR95() const;
  std::string formattedCVaR95() const;
  std::string formattedUlcerIndex() const;
  std::string formattedPsr() const;
  std::string formattedDsr() const;
  std::string formattedAlpha() const;

  // Years of a test lasting `duration`: whole minutes over 365.25 days; 0 below one minute.
  static double yearsOf(Duration duration);
  // The factor that turns per-trade ratios into yearly ones: the square root of the trades per
  // year, or √252 when the test spans 0.01 years or less. The analyses that combine or stress
  // reports annualise by the same rule.
  static double annualisationFactorFor(std::size_t tradeCount, double years);

 private:
  struct Moments {
    std::size_t n = 0;
    double mean = 0.0;
    double sampleStdDev = 0.0;
    double m2 = 0.0;
    double m3 = 0.0;
    double m4 = 0.0;
  };
  Moments returnMoments() const;
  double annualisationFactor() const;
  // Start and end of the test.
  std::optional<std::pair<DateTime, DateTime>> testSpan() const;
  // Buy-and-hold start and end prices.
  std::optional<double> benchmarkStartPrice() const;
  std::optional<double> benchmarkEndPrice() const;

  struct Shared {};
  BacktestReport(Shared, double initialCapital, std::shared_ptr<const std::vector<Trade>> trades,
                 std::optional<BacktestRange> range);

  double initialCapital_;
  std::shared_ptr<const std::vector<Trade>> trades_;
  std::optional<BacktestRange> range_;
  std::optional<DateTime> accountExhaustedAt_;
};

}  // namespace zedevid
