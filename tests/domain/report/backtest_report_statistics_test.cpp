// The report's risk statistics against the textbook formulas, worked out here from the raw per-trade
// returns with nothing shared with the report's own code.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "domain/report/backtest_report.h"
#include "report_fixtures.h"

namespace zedevid {
namespace {

using testing::closedTrade;

constexpr double kCapital = 10'000;

double exactNormalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double clamp10(double x) { return std::clamp(x, -10.0, 10.0); }

struct Series {
  std::vector<Trade> trades;
  std::vector<double> returns;    // net result / capital × 100
  std::vector<double> benchmark;  // move of the instrument from the previous exit
  BacktestRange range;
};

// Forty trades over 2024 with uneven, skewed profits, a commission each and the instrument drifting.
Series fortyTrades() {
  Series s;
  s.range.start = DateTime::utc(2024, 1, 1);
  s.range.end = DateTime::utc(2025, 1, 1);
  s.range.startPrice = 1.1000;
  s.range.endPrice = 1.1200;
  double reference = 1.1000;
  for (int i = 0; i < 40; ++i) {
    const double profit = 40 * std::sin(1.3 * i) + 15 * std::cos(0.7 * i * i) + (i % 9 == 0 ? 120 : 0) + 3;
    const double close = 1.1 + 0.01 * std::sin(0.4 * i) + 0.0005 * i;
    const DateTime open = DateTime::utc(2024, 1, 2).add(days(9 * i));
    s.trades.push_back(
        closedTrade({i % 3 ? DealDirection::BUY : DealDirection::SELL, open, open.add(hours(30)), 1.1, close, profit,
                     1.5, 0.25 * (i % 4)},
                    i + 1));
    s.returns.push_back((profit - 1.5 - 0.25 * (i % 4)) / kCapital * 100);
    s.benchmark.push_back((close - reference) / reference * 100);
    reference = close;
  }
  return s;
}

double mean(const std::vector<double>& x) { return std::accumulate(x.begin(), x.end(), 0.0) / x.size(); }

double centralMoment(const std::vector<double>& x, int k) {
  const double m = mean(x);
  double sum = 0;
  for (double v : x) sum += std::pow(v - m, k);
  return sum / x.size();
}

double sampleStd(const std::vector<double>& x) {
  return std::sqrt(centralMoment(x, 2) * x.size() / (x.size() - 1));
}

double covariance(const std::vector<double>& a, const std::vector<double>& b) {
  const double ma = mean(a), mb = mean(b);
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += (a[i] - ma) * (b[i] - mb);
  return sum;
}

TEST(BacktestReportStatistics, MatchTheTextbookFormulas) {
  const Series s = fortyTrades();
  const BacktestReport r(kCapital, s.trades, s.range);
  const auto& x = s.returns;
  const double n = x.size();

  const auto returns = r.tradeReturnsPercent();
  ASSERT_EQ(returns.size(), x.size());
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(returns[i], x[i], 1e-12) << i;

  const double years = 366.0 * 1440 / 525'960;
  const double a = std::sqrt(n / years);
  const double sd = sampleStd(x);
  const double sharpe = mean(x) / sd * a;
  EXPECT_NEAR(r.sharpeRatio(), clamp10(sharpe), 1e-9);
  EXPECT_LT(std::abs(sharpe), 10);  // not clamped, so the formula itself is checked

  double downside = 0;
  for (double v : x) downside += v < 0 ? v * v : 0;
  EXPECT_NEAR(r.sortinoRatio(), clamp10(mean(x) / std::sqrt(downside / n) * a), 1e-9);

  const double skew = centralMoment(x, 3) / std::pow(centralMoment(x, 2), 1.5);
  const double kurt = centralMoment(x, 4) / std::pow(centralMoment(x, 2), 2);
  EXPECT_NEAR(r.skewness(), skew, 1e-9);
  EXPECT_NEAR(r.kurtosis(), kurt, 1e-9);
  EXPECT_NEAR(r.excessKurtosis(), kurt - 3, 1e-9);
  EXPECT_GT(std::abs(skew), 0.3);  // the series is far from symmetric, so the moments matter below

  // Historical value at risk: the third-worst of forty returns; its tail mean averages the three worst.
  std::vector<double> sorted = x;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_NEAR(r.valueAtRisk95Percent(), std::max(0.0, -sorted[2]), 1e-12);
  EXPECT_NEAR(r.conditionalValueAtRisk95Percent(),
              (std::max(0.0, -sorted[0]) + std::max(0.0, -sorted[1]) + std::max(0.0, -sorted[2])) / 3, 1e-12);

  // Probabilistic Sharpe ratio: Φ((SR̂ − SR*) / σ̂(SR̂)), σ̂² = (1 − γ₃·SR + (γ₄ − 1)/4·SR²) / (n − 1), on the
  // per-trade ratio and scaled to a year.
  const double perTrade = mean(x) / sd;
  const double sigma = a * std::sqrt((1 - skew * perTrade + (kurt - 1) / 4 * perTrade * perTrade) / (n - 1));
  EXPECT_NEAR(r.probabilisticSharpeRatio(), exactNormalCdf(clamp10(sharpe) / sigma), 2e-7);
  EXPECT_NEAR(r.probabilisticSharpeRatio(0.5), exactNormalCdf((clamp10(sharpe) - 0.5) / sigma), 2e-7);
  EXPECT_GT(r.deflatedSharpeRatio(), 0.05);
  EXPECT_LT(r.deflatedSharpeRatio(), 0.95);
  EXPECT_NEAR(r.deflatedSharpeRatio(), exactNormalCdf((clamp10(sharpe) - 1.5745983018549996) / sigma), 2e-7);

  // Equity, drawdown, growth and the ratios built on them.
  std::vector<double> equity{kCapital};
  for (double v : x) equity.push_back(equity.back() + v / 100 * kCapital);
  double peak = kCapital, worstPercent = 0, ulcerSum = 0;
  for (double e : equity) {
    peak = std::max(peak, e);
    worstPercent = std::max(worstPercent, (peak - e) / peak * 100);
    ulcerSum += std::pow((e - peak) / peak * 100, 2);
  }
  const double cagrPercent = (std::pow(equity.back() / kCapital, 1 / years) - 1) * 100;
  const double ulcer = std::sqrt(ulcerSum / equity.size());
  EXPECT_NEAR(r.maxEquityDrawdownPercent(), worstPercent, 1e-9);
  EXPECT_NEAR(r.cagrPercent(), cagrPercent, 1e-9);
  EXPECT_NEAR(r.calmarRatio(), clamp10(cagrPercent / worstPercent), 1e-9);
  EXPECT_NEAR(r.ulcerIndex(), ulcer, 1e-9);
  EXPECT_NEAR(r.martinRatio(), clamp10(cagrPercent / ulcer), 1e-9);

  double gains = 0, losses = 0, grossLoss = 0, net = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    (x[i] > 0 ? gains : losses) += std::abs(x[i]);
    grossLoss += std::max(0.0, -*s.trades[i].profit);
    net += x[i] / 100 * kCapital;
  }
  EXPECT_NEAR(r.omegaRatio(), std::clamp(gains / losses, 0.0, 10.0), 1e-9);
  EXPECT_NEAR(r.gainToPainRatio(), clamp10(net / grossLoss), 1e-9);

  // Tail ratio on linearly interpolated percentiles: positions 37.05 and 1.95 of 0 … 39.
  const double p95 = sorted[37] + 0.05 * (sorted[38] - sorted[37]);
  const double p5 = sorted[1] + 0.95 * (sorted[2] - sorted[1]);
  EXPECT_NEAR(r.tailRatio(), clamp10(p95 / std::abs(p5)), 1e-9);

  // Against buy-and-hold from the range's first open.
  const auto bench = r.benchmarkReturnsPercent();
  ASSERT_EQ(bench.size(), s.benchmark.size());
  for (std::size_t i = 0; i < bench.size(); ++i) EXPECT_NEAR(bench[i], s.benchmark[i], 1e-9) << i;
  const double beta = covariance(x, s.benchmark) / covariance(s.benchmark, s.benchmark);
  EXPECT_NEAR(r.beta(), clamp10(beta), 1e-9);
  EXPECT_NEAR(r.correlationWithBenchmark(),
              covariance(x, s.benchmark) / std::sqrt(covariance(x, x) * covariance(s.benchmark, s.benchmark)), 1e-9);
  const double benchmarkCagr = (std::pow(1.1200 / 1.1000, 1 / years) - 1) * 100;
  EXPECT_NEAR(r.benchmarkCagrPercent(), benchmarkCagr, 1e-9);
  EXPECT_NEAR(r.alpha(), cagrPercent - clamp10(beta) * benchmarkCagr, 1e-9);
}

std::vector<Trade> tradesWithProfits(const std::vector<double>& profits, Duration spacing = days(10),
                                     std::vector<double> closes = {}) {
  std::vector<Trade> trades;
  const DateTime t0 = DateTime::utc(2024, 1, 1);
  for (std::size_t i = 0; i < profits.size(); ++i) {
    const DateTime open = t0.add(Duration(spacing.count() * static_cast<std::int64_t>(i)));
    const double close = closes.empty() ? 1.1 : closes[i];
    trades.push_back(closedTrade({DealDirection::BUY, open, open.add(spacing), 1.1, close, profits[i]},
                                 static_cast<int>(i) + 1));
  }
  return trades;
}

TEST(BacktestReportStatistics, DegenerateSeriesGiveFixedValues) {
  constexpr double kAny = std::numeric_limits<double>::quiet_NaN();  // not fixed for this series
  const double twentyDaysFactor = std::sqrt(2 / (20.0 * 1440 / 525'960));
  struct Case {
    const char* name;
    std::vector<double> profits;
    double sharpe, sortino, omega, gainToPain, psr, skew, kurt;
  } cases[] = {
      {"two equal gains", {50, 50}, 10, 10, 10, 10, 1, 0, 3},
      {"two equal losses", {-50, -50}, 0, -twentyDaysFactor, 0, -1, 0, 0, 3},
      {"three gains, no loss", {10, 20, 40}, kAny, 10, 10, 10, kAny, kAny, 3},
      {"one trade", {100}, 0, 0, 10, 10, 0, 0, 3},
      {"nothing", {}, 0, 0, 0, 0, 0, 0, 3},
  };
  for (const auto& c : cases) {
    const BacktestReport r(kCapital, tradesWithProfits(c.profits));
    if (!std::isnan(c.sharpe)) {
      EXPECT_EQ(r.sharpeRatio(), c.sharpe) << c.name;
    }
    EXPECT_NEAR(r.sortinoRatio(), c.sortino, 1e-12) << c.name;
    EXPECT_EQ(r.omegaRatio(), c.omega) << c.name;
    EXPECT_EQ(r.gainToPainRatio(), c.gainToPain) << c.name;
    if (!std::isnan(c.psr)) {
      EXPECT_EQ(r.probabilisticSharpeRatio(), c.psr) << c.name;
    }
    if (!std::isnan(c.skew)) {
      EXPECT_EQ(r.skewness(), c.skew) << c.name;
    }
    EXPECT_EQ(r.kurtosis(), c.kurt) << c.name;
  }
  EXPECT_EQ(BacktestReport(kCapital, {}).deflatedSharpeRatio(), 0);
  EXPECT_EQ(BacktestReport(kCapital, {}).beta(), 1);
  EXPECT_EQ(BacktestReport(kCapital, {}).valueAtRisk95Percent(), 0);
  // Without a positive capital there are no returns and the figures stay neutral.
  const BacktestReport broke(0, tradesWithProfits({10, -20, 30, -5}));
  EXPECT_TRUE(broke.tradeReturnsPercent().empty());
  EXPECT_EQ(broke.sharpeRatio(), 0);
  EXPECT_EQ(broke.kurtosis(), 3);
  EXPECT_EQ(broke.valueAtRisk95Percent(), 0);
}

TEST(BacktestReportStatistics, ValueAtRiskPicksItsTailByCount) {
  // With 19 trades the tail is the single worst return; the worst being a gain gives 0.
  std::vector<double> nineteen(19, 20.0);
  nineteen[7] = -150;
  nineteen[11] = -90;
  const BacktestReport r19(kCapital, tradesWithProfits(nineteen));
  EXPECT_NEAR(r19.valueAtRisk95Percent(), 1.5, 1e-12);
  EXPECT_NEAR(r19.conditionalValueAtRisk95Percent(), 1.5, 1e-12);
  const BacktestReport allGains(kCapital, tradesWithProfits({5, 10, 15}));
  EXPECT_EQ(allGains.valueAtRisk95Percent(), 0);
  EXPECT_EQ(allGains.conditionalValueAtRisk95Percent(), 0);
}

TEST(BacktestReportStatistics, ShortRunsAnnualiseByTheSquareRootOf252) {
  // Two days of trades: shorter than 0.01 years.
  const std::vector<double> profits{30, -10, 25, -5};
  const BacktestReport r(kCapital, tradesWithProfits(profits, hours(12)));
  std::vector<double> x;
  for (double p : profits) x.push_back(p / kCapital * 100);
  EXPECT_NEAR(r.sharpeRatio(), clamp10(mean(x) / sampleStd(x) * 15.874507866387544), 1e-9);
}

TEST(BacktestReportStatistics, ConstantBenchmarkHasNoBetaOrCorrelation) {
  const BacktestReport flat(kCapital, tradesWithProfits({10, -20, 30}));
  EXPECT_EQ(flat.beta(), 0);
  EXPECT_EQ(flat.correlationWithBenchmark(), 0);
  EXPECT_EQ(flat.alpha(), flat.cagrPercent());
  // A strategy that moves with the instrument.
  const BacktestReport tracking(kCapital, tradesWithProfits({100, -50, 200}, days(10), {1.2, 1.15, 1.35}));
  EXPECT_NEAR(tracking.correlationWithBenchmark(), 1.0, 0.05);
  EXPECT_GT(tracking.beta(), 0);
}

TEST(BacktestReportStatistics, FormattedTexts) {
  const BacktestReport r(kCapital, tradesWithProfits({50, 50}));
  EXPECT_EQ(r.formattedSharpeRatio(), "10.00");
  EXPECT_EQ(r.formattedPsr(), "100.0%");
  EXPECT_EQ(r.formattedExcessKurtosis(), "0.00");
  EXPECT_EQ(r.formattedVaR95(), "0.00%");
  const BacktestReport loss(kCapital, tradesWithProfits({-50, -50}, hours(12)));
  EXPECT_EQ(loss.formattedAlpha(), "-1.00%");  // a simple return over a short test, sign of its own
  EXPECT_EQ(BacktestReport(kCapital, {}).formattedAlpha(), "+0.00%");
}

}  // namespace
}  // namespace zedevid
