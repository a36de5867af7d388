// The report's risk-adjusted, benchmark-relative and distribution statistics. Returns are per trade,
// not per period; the annualisation factor turns them into yearly figures from the number of trades
// per year of the tested range. No risk-free rate is subtracted.

#include <algorithm>
#include <cmath>

#include "domain/core/number_text.h"
#include "domain/models/record_text.h"
#include "domain/report/backtest_report.h"
#include "domain/utils/statistical_distributions.h"

namespace zedevid {
namespace {

constexpr double kTiny = 1e-9;

double clamp10(double x) { return std::clamp(x, -10.0, 10.0); }

// Index of the 5 % tail in an ascending list of n values.
std::size_t tailIndex(std::size_t n) {
  const auto k = static_cast<std::size_t>(std::floor(0.05 * static_cast<double>(n)));
  return std::min(k, n - 1);
}

std::string fixed(double value, int decimals) { return toStringAsFixed(value, decimals); }

std::string percent(double value, int decimals) {
  std::string text = toStringAsFixed(value, decimals);
  text += '%';
  return text;
}

}  // namespace

std::vector<double> BacktestReport::tradeReturnsPercent() const {
  std::vector<double> out;
  if (!(initialCapital_ > 0.0)) return out;
  out.reserve(trades_->size());
  for (const auto& t : *trades_) out.push_back(t.netProfit() / initialCapital_ * 100.0);
  return out;
}

BacktestReport::Moments BacktestReport::returnMoments() const {
  const std::vector<double> r = tradeReturnsPercent();
  Moments m;
  m.n = r.size();
  if (r.empty()) return m;
  const double n = static_cast<double>(r.size());
  double sum = 0.0;
  for (double x : r) sum += x;
  m.mean = sum / n;
  double s2 = 0.0, s3 = 0.0, s4 = 0.0;
  for (double x : r) {
    const double d = x - m.mean;
    s2 += d * d;
    s3 += d * d * d;
    s4 += d * d * d * d;
  }
  m.sampleStdDev = r.size() > 1 ? std::sqrt(s2 / (n - 1.0)) : 0.0;
  m.m2 = s2 / n;
  m.m3 = s3 / n;
  m.m4 = s4 / n;
  return m;
}

double BacktestReport::annualisationFactorFor(std::size_t tradeCount, double years) {
  if (years > 0.01) return std::sqrt(static_cast<double>(tradeCount) / years);
  return std::sqrt(252.0);
}

double BacktestReport::annualisationFactor() const {
  return annualisationFactorFor(trades_->size(), testDurationYears());
}

double BacktestReport::sharpeRatio() const {
  const Moments m = returnMoments();
  if (m.n < 2) return 0.0;
  if (m.sampleStdDev <= kTiny) return m.mean > 0.0 ? 10.0 : 0.0;
  return clamp10(m.mean / m.sampleStdDev * annualisationFactor());
}

double BacktestReport::sortinoRatio() const {
  const std::vector<double> r = tradeReturnsPercent();
  if (r.size() < 2) return 0.0;
  double sum = 0.0;
  double downside = 0.0;
  bool anyNegative = false;
  for (double x : r) {
    sum += x;
    if (x < 0.0) {
      anyNegative = true;
      downside += x * x;
    }
  }
  const double n = static_cast<double>(r.size());
  const double mean = sum / n;
  if (!anyNegative || downside <= kTiny) return mean > 0.0 ? 10.0 : 0.0;
  // The downside deviation divides by every return, not only the negative ones.
  return clamp10(mean / std::sqrt(downside / n) * annualisationFactor());
}

double BacktestReport::calmarRatio() const {
  const double drawdown = maxEquityDrawdownPercent();
  const double growth = cagrPercent();
  if (drawdown > 0.01) return clamp10(growth / drawdown);
  return growth > 0.0 ? 10.0 : 0.0;
}

double BacktestReport::gainToPainRatio() const {
  const double loss = grossLoss();
  const double net = netPnl();
  if (loss > 0.0) return clamp10(net / loss);
  return net > 0.0 ? 10.0 : 0.0;
}

double BacktestReport::valueAtRisk95Percent() const {
  std::vector<double> r = tradeReturnsPercent();
  if (r.empty()) return 0.0;
  std::sort(r.begin(), r.end());
  const double v = r[tailIndex(r.size())];
  return v < 0.0 ? -v : 0.0;
}

double BacktestReport::conditionalValueAtRisk95Percent() const {
  std::vector<double> r = tradeReturnsPercent();
  if (r.empty()) return 0.0;
  std::sort(r.begin(), r.end());
  const std::size_t k = tailIndex(r.size()) + 1;
  double loss = 0.0;
  for (std::size_t i = 0; i < k; ++i) loss += r[i] < 0.0 ? -r[i] : 0.0;
  return loss / static_cast<double>(k);
}

double BacktestReport::ulcerIndex() const {
  const std::vector<double> curve = equityCurve();
  if (curve.size() < 2) return 0.0;
  double peak = curve.front();
  double sum = 0.0;
  for (double point : curve) {
    peak = std::max(peak, point);
    if (peak > 0.0) {
      const double drawdown = (point - peak) / peak * 100.0;
      sum += drawdown * drawdown;
    }
  }
  return std::sqrt(sum / static_cast<double>(curve.size()));
}

double BacktestReport::martinRatio() const {
  const double ulcer = ulcerIndex();
  const double growth = cagrPercent();
  if (ulcer > 0.001) return clamp10(growth / ulcer);
  return growth > 0.0 ? 10.0 : 0.0;
}

double BacktestReport::omegaRatio() const {
  const std::vector<double> r = tradeReturnsPercent();
  if (r.empty()) return 0.0;
  double gains = 0.0;
  double losses = 0.0;
  for (double x : r) {
    if (x > 0.0) gains += x;
    if (x < 0.0) losses -= x;
  }
  if (losses > kTiny) return std::clamp(gains / losses, 0.0, 10.0);
  return gains > 0.0 ? 10.0 : 0.0;
}

double BacktestReport::tailRatio() const {
  std::vector<double> r = tradeReturnsPercent();
  if (r.empty()) return 0.0;
  std::sort(r.begin(), r.end());
  const double p95 = StatisticalDistributions::samplePercentile(r, 0.95);
  const double p5 = StatisticalDistributions::samplePercentile(r, 0.05);
  if (std::abs(p5) > kTiny) return clamp10(p95 / std::abs(p5));
  return p95 > 0.0 ? 10.0 : 0.0;
}

double BacktestReport::skewness() const {
  const Moments m = returnMoments();
  if (m.n < 3 || m.m2 <= kTiny) return 0.0;
  return clamp10(m.m3 / std::pow(m.m2, 1.5));
}

double BacktestReport::kurtosis() const {
  const Moments m = returnMoments();
  if (m.n < 4 || m.m2 <= kTiny) return 3.0;
  return std::clamp(m.m4 / (m.m2 * m.m2), 1.0, 50.0);
}

double BacktestReport::excessKurtosis() const { return kurtosis() - 3.0; }

double BacktestReport::probabilisticSharpeRatio(double benchmarkSharpe) const {
  const Moments m = returnMoments();
  if (m.n < 2) return 0.0;
  if (m.sampleStdDev <= kTiny) return m.mean > benchmarkSharpe ? 1.0 : 0.0;
  const double a = annualisationFactor();
  const double sr = m.mean / m.sampleStdDev;
  const double annualised = clamp10(sr * a);
  double v = 1.0 - skewness() * sr + (kurtosis() - 1.0) / 4.0 * sr * sr;
  if (!(v > kTiny)) v = kTiny;
  const double sigma = std::clamp(a * std::sqrt(v / static_cast<double>(m.n - 1)), 0.000001, 100.0);
  return StatisticalDistributions::normalCdf((annualised - benchmarkSharpe) / sigma);
}

double BacktestReport::deflatedSharpeRatio() const {
  if (trades_->size() < 2) return 0.0;
  return probabilisticSharpeRatio(StatisticalDistributions::expectedMaxSharpe());
}

double BacktestReport::beta() const {
  const std::vector<double> r = tradeReturnsPercent();
  if (r.size() < 2) return 1.0;
  const std::vector<double> b = benchmarkReturnsPercent();
  const double n = static_cast<double>(r.size());
  double meanR = 0.0, meanB = 0.0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    meanR += r[i];
    meanB += b[i];
  }
  meanR /= n;
  meanB /= n;
  double cov = 0.0, var = 0.0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    cov += (r[i] - meanR) * (b[i] - meanB);
    var += (b[i] - meanB) * (b[i] - meanB);
  }
  if (var <= kTiny) return 0.0;
  return clamp10(cov / var);
}

double BacktestReport::alpha() const { return cagrPercent() - beta() * benchmarkCagrPercent(); }

double BacktestReport::correlationWithBenchmark() const {
  const std::vector<double> r = tradeReturnsPercent();
  if (r.size() < 2) return 0.0;
  const std::vector<double> b = benchmarkReturnsPercent();
  const double n = static_cast<double>(r.size());
  double meanR = 0.0, meanB = 0.0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    meanR += r[i];
    meanB += b[i];
  }
  meanR /= n;
  meanB /= n;
  double cov = 0.0, varR = 0.0, varB = 0.0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    cov += (r[i] - meanR) * (b[i] - meanB);
    varR += (r[i] - meanR) * (r[i] - meanR);
    varB += (b[i] - meanB) * (b[i] - meanB);
  }
  const double denominator = std::sqrt(varR * varB);
  if (denominator <= kTiny) return 0.0;
  return std::clamp(cov / denominator, -1.0, 1.0);
}

std::string BacktestReport::formattedSharpeRatio() const { return fixed(sharpeRatio(), 2); }
std::string BacktestReport::formattedSortinoRatio() const { return fixed(sortinoRatio(), 2); }
std::string BacktestReport::formattedCalmarRatio() const { return fixed(calmarRatio(), 2); }
std::string BacktestReport::formattedGainToPain() const { return fixed(gainToPainRatio(), 2); }
std::string BacktestReport::formattedMartinRatio() const { return fixed(martinRatio(), 2); }
std::string BacktestReport::formattedOmegaRatio() const { return fixed(omegaRatio(), 2); }
std::string BacktestReport::formattedTailRatio() const { return fixed(tailRatio(), 2); }
std::string BacktestReport::formattedSkewness() const { return fixed(skewness(), 2); }
std::string BacktestReport::formattedExcessKurtosis() const { return fixed(kurtosis() - 3.0, 2); }
std::string BacktestReport::formattedBeta() const { return fixed(beta(), 2); }
std::string BacktestReport::formattedCorrelation() const { return fixed(correlationWithBenchmark(), 2); }
std::string BacktestReport::formattedVaR95() const { return percent(valueAtRisk95Percent(), 2); }
std::string BacktestReport::formattedCVaR95() const { return percent(conditionalValueAtRisk95Percent(), 2); }
std::string BacktestReport::formattedUlcerIndex() const { return percent(ulcerIndex(), 2); }
std::string BacktestReport::formattedPsr() const { return percent(probabilisticSharpeRatio() * 100.0, 1); }
std::string BacktestReport::formattedDsr() const { return percent(deflatedSharpeRatio() * 100.0, 1); }
std::string BacktestReport::formattedAlpha() const {
  std::string text = withSign(alpha(), toStringAsFixed(alpha(), 2));
  text += '%';
  return text;
}

}  // namespace zedevid
