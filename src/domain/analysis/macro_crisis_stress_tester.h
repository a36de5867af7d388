#pragma once

// Replays a backtest's closed trades under a market crisis: spreads and slippage multiplied, one
// price gap at the middle trade of the run and a raised margin requirement, and grades how much
// capital the account keeps. Deterministic and synchronous.
//
// The gap and the margin are taken on the trade's notional value (its stake per pip over the pip
// size, at the entry price), and the gap hurts only a position it moves against: the presets'
// falling prices hit longs and leave shorts alone. Stressed figures start from the trades' net
// results, as the report's own drawdown and Sharpe ratio do.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "domain/core/json_fwd.h"
#include "domain/models/engine/trade.h"
#include "domain/report/backtest_report.h"

namespace zedevid {

struct MacroCrisisScenario {
  std::string id;
  std::string name;
  std::string description;
  std::string historicalDate;
  // Size and direction of the gap in percent; negative for a fall.
  double priceShockPercent = 0.0;
  double spreadMultiplier = 1.0;
  double slippageMultiplier = 1.0;
  double marginRequirementMultiplier = 1.0;

  // The four built-in crises in the order the screens offer them; the first is the default.
  static const std::vector<MacroCrisisScenario>& presets();
  static const MacroCrisisScenario& flashCrash2010();
  static const MacroCrisisScenario& chfDepeg2015();
  static const MacroCrisisScenario& covidCrash2020();
  static const MacroCrisisScenario& rateDecisionShock();
};

struct MacroCrisisReport {
  MacroCrisisScenario scenario;
  double initialCapital = 0.0;
  // Sum of the trades' net results.
  double originalNetPnl = 0.0;
  // Stressed final equity − initial capital.
  double stressedNetPnl = 0.0;
  double originalMaxDrawdownPercent = 0.0;
  double stressedMaxDrawdownPercent = 0.0;
  double originalSharpeRatio = 0.0;
  double stressedSharpeRatio = 0.0;
  // 0 to 100.
  double marginCallProbabilityPercent = 0.0;
  // The deepest negative equity as a positive amount; 0 when the equity stayed at or above zero.
  double liquidityShortfallCash = 0.0;
  // 0 to 100.
  double capitalPreservationScore = 100.0;
  // The longest run of trades without a new equity high.
  std::int64_t recoveryDurationTrades = 0;
  bool didSurviveShock = true;
  std::string riskRating;

  // Keys in the order of the fields; "scenario" holds the scenario's name.
  Json toJson() const;
};

// What the tester may know about the run beyond its trades.
struct CrisisRunContext {
  // Pip size of the instrument; without it each trade's is inferred from its symbol.
  std::optional<double> pipSize;
  // The tested range, which annualises the stressed Sharpe ratio as in the report; without it the
  // trades' own span does.
  std::optional<BacktestRange> range;
};

class MacroCrisisStressTester {
 public:
  static MacroCrisisReport evaluateCrisis(const MacroCrisisScenario& scenario, std::span<const Trade> trades,
                                          double initialCapital, double originalMaxDrawdownPercent,
                                          double originalSharpeRatio, const CrisisRunContext& context = {});
  // The report's trades, capital, range, drawdown and Sharpe ratio.
  static MacroCrisisReport evaluateCrisis(const MacroCrisisScenario& scenario, const BacktestReport& report,
                                          std::optional<double> pipSize = std::nullopt);
};

}  // namespace zedevid
