// The report's risk statistics against reference values computed once by NumPy and SciPy
// (tests/fixtures/report/generate_statistics.py, which cites the definition of each figure).
// Conventions of the report that the references follow too: returns per trade on the initial
// capital, annualised by the square root of the trades per year; no risk-free rate; value at risk
// at the (floor(0.05 n) + 1)-th worst return; ratios clamped to ±10.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "domain/core/json.h"
#include "domain/report/backtest_report.h"
#include "report_fixtures.h"
#include "support/fixtures.h"

namespace zedevid {
namespace {

using testing::closedTrade;

constexpr double kCapital = 10'000;

double clamp10(double x) { return std::clamp(x, -10.0, 10.0); }

const Json& references() {
  static const Json fixture =
      decodeJson(testing::readTextFile(testing::fixturePath("report/statistics_forty_trades.json")));
  return fixture;
}

std::vector<double> numbers(const Json& list) {
  std::vector<double> out;
  for (const Json& v : list) out.push_back(v.get<double>());
  return out;
}

// Forty trades over 2024, nine days apart, each held 30 hours; profits, costs and exit prices come
// from the fixture.
std::vector<Trade> fortyTrades(const Json& fixture) {
  std::vector<Trade> trades;
  int i = 0;
  for (const Json& t : fixture["trades"]) {
    const DateTime open = DateTime::utc(2024, 1, 2).add(days(9 * i));
    trades.push_back(closedTrade({i % 3 ? DealDirection::BUY : DealDirection::SELL, open, open.add(hours(30)), 1.1,
                                  t["close"].get<double>(), t["profit"].get<double>(), t["commission"].get<double>(),
                                  t["swap"].get<double>()},
                                 i + 1));
    ++i;
  }
  return trades;
}

TEST(BacktestReportStatistics, MatchTheReferenceValues) {
  const Json& fixture = references();
  const Json& e = fixture["expected"];
  const auto ref = [&](const char* key) { return e[key].get<double>(); };
  ASSERT_EQ(fixture["capital"].get<double>(), kCapital);
  BacktestRange range;
  range.start = DateTime::utc(2024, 1, 1);
  range.end = DateTime::utc(2025, 1, 1);
  range.startPrice = fixture["startPrice"].get<double>();
  range.endPrice = fixture["endPrice"].get<double>();
  const std::vector<Trade> trades = fortyTrades(fixture);
  ASSERT_EQ(trades.size(), 40u);
  const BacktestReport r(kCapital, trades, range);

  const auto x = numbers(e["returns"]);
  const auto returns = r.tradeReturnsPercent();
  ASSERT_EQ(returns.size(), x.size());
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(returns[i], x[i], 1e-12) << i;

  EXPECT_NEAR(r.sharpeRatio(), clamp10(ref("sharpe")), 1e-9);
  EXPECT_LT(std::abs(ref("sharpe")), 10);  // not clamped, so the formula itself is checked
  EXPECT_NEAR(r.sortinoRatio(), clamp10(ref("sortino")), 1e-9);

  EXPECT_NEAR(r.skewness(), ref("skewness"), 1e-9);
  EXPECT_NEAR(r.kurtosis(), ref("kurtosis"), 1e-9);
  EXPECT_NEAR(r.excessKurtosis(), ref("kurtosis") - 3, 1e-9);
  EXPECT_GT(std::abs(ref("skewness")), 0.3);  // the series is far from symmetric, so the moments matter below

  // Historical value at risk: the third-worst of forty returns; its tail mean averages the three worst.
  EXPECT_NEAR(r.valueAtRisk95Percent(), ref("valueAtRisk95"), 1e-12);
  EXPECT_NEAR(r.conditionalValueAtRisk95Percent(), ref("conditionalValueAtRisk95"), 1e-12);

  // The report's normal distribution functions are close approximations, hence the looser bound.
  EXPECT_NEAR(r.probabilisticSharpeRatio(), ref("probabilisticSharpe"), 2e-7);
  EXPECT_NEAR(r.probabilisticSharpeRatio(0.5), ref("probabilisticSharpeOverHalf"), 2e-7);
  EXPECT_GT(r.deflatedSharpeRatio(), 0.05);
  EXPECT_LT(r.deflatedSharpeRatio(), 0.95);
  EXPECT_NEAR(r.deflatedSharpeRatio(), ref("deflatedSharpe"), 2e-7);

  EXPECT_NEAR(r.maxEquityDrawdownPercent(), ref("maxDrawdownPercent"), 1e-9);
  EXPECT_NEAR(r.cagrPercent(), ref("cagrPercent"), 1e-9);
  EXPECT_NEAR(r.calmarRatio(), clamp10(ref("calmar")), 1e-9);
  EXPECT_NEAR(r.ulcerIndex(), ref("ulcerIndex"), 1e-9);
  EXPECT_NEAR(r.martinRatio(), clamp10(ref("martin")), 1e-9);
  EXPECT_NEAR(r.omegaRatio(), std::clamp(ref("omega"), 0.0, 10.0), 1e-9);
  EXPECT_NEAR(r.gainToPainRatio(), clamp10(ref("gainToPain")), 1e-9);
  EXPECT_NEAR(r.tailRatio(), clamp10(ref("tailRatio")), 1e-9);

  // Against buy-and-hold from the range's first open.
  const auto bench = r.benchmarkReturnsPercent();
  const auto expectedBench = numbers(e["benchmarkReturns"]);
  ASSERT_EQ(bench.size(), expectedBench.size());
  for (std::size_t i = 0; i < bench.size(); ++i) EXPECT_NEAR(bench[i], expectedBench[i], 1e-9) << i;
  EXPECT_NEAR(r.beta(), clamp10(ref("beta")), 1e-9);
  EXPECT_NEAR(r.correlationWithBenchmark(), ref("correlation"), 1e-9);
  EXPECT_NEAR(r.benchmarkCagrPercent(), ref("benchmarkCagrPercent"), 1e-9);
  EXPECT_NEAR(r.alpha(), ref("cagrPercent") - clamp10(ref("beta")) * ref("benchmarkCagrPercent"), 1e-9);
  EXPECT_NEAR(r.alpha(), ref("alpha"), 1e-9);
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
  // Two trades in 20 days, a year being 365.25 days (525 960 minutes): the annualisation factor is
  // the square root of the trades per year, and two equal losses have a mean-to-downside ratio of −1.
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
  const Json& shortRun = references()["shortRun"];
  const BacktestReport r(kCapital, tradesWithProfits(numbers(shortRun["profits"]), hours(12)));
  EXPECT_NEAR(r.sharpeRatio(), clamp10(shortRun["sharpe"].get<double>()), 1e-9);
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
