#include "domain/analysis/macro_crisis_stress_tester.h"

#include <algorithm>
#include <cmath>

#include "domain/core/json.h"
#include "domain/engine/costs/notional.h"
#include "domain/models/broker/currency_inference.h"

namespace zedevid {
namespace {

// Share of the notional value held as margin before the crisis raises it.
constexpr double kBaseMarginRate = 0.0333;

MacroCrisisScenario scenario(std::string id, std::string name, std::string description, std::string date,
                             double shock, double spread, double slippage, double margin) {
  return {std::move(id), std::move(name), std::move(description), std::move(date), shock, spread, slippage, margin};
}

// Money per pip of a trade: what its spread figures say, else its stake per pip; a trade without a
// stake counts a standard lot's 10 per pip.
double cashPerPip(const Trade& t) {
  if (t.spreadCostCash > 0.0 && t.spreadCostPips > 0.0) return t.spreadCostCash / t.spreadCostPips;
  return t.quantity > 0.0 ? t.quantity : 10.0;
}

bool gapMovesAgainst(const Trade& t, double shockPercent) {
  if (t.direction == DealDirection::BUY) return shockPercent < 0.0;
  if (t.direction == DealDirection::SELL) return shockPercent > 0.0;
  return false;
}

const DateTime& endTimeOf(const Trade& t) { return t.closeTime ? *t.closeTime : t.openTime; }

double yearsOf(std::span<const Trade> trades, const std::optional<BacktestRange>& range) {
  if (range) return BacktestReport::yearsOf(range->end.difference(range->start));
  if (trades.empty()) return 0.0;
  return BacktestReport::yearsOf(endTimeOf(trades.back()).difference(trades.front().openTime));
}

std::string ratingOf(double score) {
  if (score >= 80.0) return "Tier-1 Institutional (Robust)";
  if (score >= 60.0) return "Tier-2 Resilient (Moderate Vulnerability)";
  if (score >= 40.0) return "High Risk (Severe Drawdown Vulnerability)";
  return "Critical (Account Liquidation Hazard)";
}

}  // namespace

const std::vector<MacroCrisisScenario>& MacroCrisisScenario::presets() {
  static const std::vector<MacroCrisisScenario> all{
      scenario("flash_crash_2010", "2010 Flash Crash",
               "Intraday 9% liquidity vacuum and rapid order-book collapse across equity and currency markets.",
               "May 6, 2010", -9, 8, 6, 2.5),
      scenario("chf_depeg_2015", "2015 CHF De-peg (Black Swan)",
               "SNB abruptly abandons the 1.20 EUR/CHF peg, causing unhedgeable gaps, negative balance events, and "
               "broker insolvencies.",
               "January 15, 2015", -18, 25, 12, 4),
      scenario("covid_crash_2020", "2020 COVID-19 Liquidity Shock",
               "VIX surges above 80 with multi-week liquidity dry-up and severe cross-asset rollover strain.",
               "March 16, 2020", -12, 5, 4, 2),
      scenario("rate_decision_shock", "Central Bank Emergency Rate Shock",
               "Unscheduled central bank emergency rate hike or currency intervention triggering immediate "
               "multi-hundred pip whipsaws.",
               "Hypothetical Regime", -6, 6, 5, 2),
  };
  return all;
}

const MacroCrisisScenario& MacroCrisisScenario::flashCrash2010() { return presets()[0]; }
const MacroCrisisScenario& MacroCrisisScenario::chfDepeg2015() { return presets()[1]; }
const MacroCrisisScenario& MacroCrisisScenario::covidCrash2020() { return presets()[2]; }
const MacroCrisisScenario& MacroCrisisScenario::rateDecisionShock() { return presets()[3]; }

Json MacroCrisisReport::toJson() const {
  Json j = Json::object();
  j["scenario"] = scenario.name;
  j["initialCapital"] = initialCapital;
  j["originalNetPnl"] = originalNetPnl;
  j["stressedNetPnl"] = stressedNetPnl;
  j["originalMaxDrawdownPercent"] = originalMaxDrawdownPercent;
  j["stressedMaxDrawdownPercent"] = stressedMaxDrawdownPercent;
  j["originalSharpeRatio"] = originalSharpeRatio;
  j["stressedSharpeRatio"] = stressedSharpeRatio;
  j["marginCallProbabilityPercent"] = marginCallProbabilityPercent;
  j["liquidityShortfallCash"] = liquidityShortfallCash;
  j["capitalPreservationScore"] = capitalPreservationScore;
  j["recoveryDurationTrades"] = recoveryDurationTrades;
  j["didSurviveShock"] = didSurviveShock;
  j["riskRating"] = riskRating;
  return j;
}

MacroCrisisReport MacroCrisisStressTester::evaluateCrisis(const MacroCrisisScenario& scenario, const BacktestReport& report,
                                                          std::optional<double> pipSize) {
  return evaluateCrisis(scenario, report.trades(), report.initialCapital(), report.maxEquityDrawdownPercent(),
                        report.sharpeRatio(), {pipSize, report.range()});
}

MacroCrisisReport MacroCrisisStressTester::evaluateCrisis(const MacroCrisisScenario& scenario,
                                                          std::span<const Trade> trades, double initialCapital,
                                                          double originalMaxDrawdownPercent,
                                                          double originalSharpeRatio,
                                                          const CrisisRunContext& context) {
  MacroCrisisReport out;
  out.scenario = scenario;
  out.initialCapital = initialCapital;
  out.originalMaxDrawdownPercent = originalMaxDrawdownPercent;
  out.originalSharpeRatio = originalSharpeRatio;
  if (trades.empty() || !(initialCapital > 0.0)) {
    out.riskRating = "AAA (Pristine)";
    return out;
  }

  const std::size_t n = trades.size();
  const double shock = std::abs(scenario.priceShockPercent) / 100.0;
  double equity = initialCapital;
  double peak = initialCapital;
  std::int64_t run = 0;
  std::int64_t longestRun = 0;
  double maxDrawdown = 0.0;
  double lowest = 0.0;
  bool marginCall = false;
  double originalNet = 0.0;
  std::vector<double> returns;
  returns.reserve(n);

  for (std::size_t i = 0; i < n; ++i) {
    const Trade& t = trades[i];
    originalNet += t.netProfit();
    const double pipSize = context.pipSize ? *context.pipSize : CurrencyInference::inferPipSize(t.epic);
    const double notional = notionalValue(t.quantity, t.entryPrice, pipSize);
    double stressed = t.netProfit() - t.spreadCostCash * (scenario.spreadMultiplier - 1.0) -
                      t.slippagePips * cashPerPip(t) * (scenario.slippageMultiplier - 1.0);
    if (i == n / 2 && gapMovesAgainst(t, scenario.priceShockPercent)) stressed -= std::abs(notional) * shock;

    const double next = equity + stressed;
    if (equity > 0.0) returns.push_back((next - equity) / equity);
    if (next > peak) {
      peak = next;
      run = 0;
    } else {
      ++run;
      longestRun = std::max(longestRun, run);
    }
    maxDrawdown = std::max(maxDrawdown, peak > 0.0 ? (peak - next) / peak * 100.0 : 100.0);
    if (next < 0.0 && next < lowest) lowest = next;
    const double margin = std::abs(notional) * scenario.marginRequirementMultiplier * kBaseMarginRate;
    if (next < margin) marginCall = true;
    equity = next;
  }

  if (returns.size() >= 2) {
    double mean = 0.0;
    for (double r : returns) mean += r;
    mean /= static_cast<double>(returns.size());
    double ss = 0.0;
    for (double r : returns) ss += (r - mean) * (r - mean);
    const double sd = std::sqrt(ss / static_cast<double>(returns.size() - 1));
    if (sd > 0.0) {
      const double factor = BacktestReport::annualisationFactorFor(n, yearsOf(trades, context.range));
      out.stressedSharpeRatio = std::clamp(mean / sd * factor, -10.0, 10.0);
    }
  }

  out.originalNetPnl = originalNet;
  out.stressedNetPnl = equity - initialCapital;
  out.stressedMaxDrawdownPercent = maxDrawdown;
  out.recoveryDurationTrades = longestRun;
  out.liquidityShortfallCash = std::abs(lowest);
  out.didSurviveShock = equity > 0.0 && maxDrawdown < 90.0;
  out.marginCallProbabilityPercent = marginCall ? std::clamp(std::min(1.25 * maxDrawdown, 100.0), 10.0, 100.0)
                                                : std::clamp(0.35 * maxDrawdown, 0.0, 40.0);
  out.capitalPreservationScore =
      std::clamp(100.0 - std::clamp(maxDrawdown, 0.0, 100.0) - 0.5 * out.marginCallProbabilityPercent, 0.0, 100.0);
  out.riskRating = ratingOf(out.capitalPreservationScore);
  return out;
}

}  // namespace zedevid
