#pragma once

// A weighted basket of single-symbol backtests: their closed trades merged in time order and
// replayed against one capital, with the basket's drawdown, Sharpe and Sortino ratios,
// diversification and the correlation of the symbols' results per time bucket.
//
// Trades count with their net results (after commission and financing), like the reports they come
// from, and each trade is weighted by the symbol its report was given under: the same report may
// stand for several basket symbols.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "domain/core/json_fwd.h"
#include "domain/report/backtest_report.h"

namespace zedevid {

// Values keyed by symbol, in the order the symbols were given.
template <typename V>
using SymbolMap = std::vector<std::pair<std::string, V>>;

struct PortfolioBacktestReport {
  double initialCapital = 0.0;
  double finalEquity = 0.0;
  double netPnl = 0.0;
  double netReturnPercent = 0.0;
  double maxDrawdownPercent = 0.0;
  double sharpeRatio = 0.0;
  double sortinoRatio = 0.0;
  double diversificationRatio = 1.0;
  std::int64_t totalTrades = 0;
  SymbolMap<double> assetWeights;
  SymbolMap<SymbolMap<double>> correlationMatrix;

  // Keys in the order of the fields.
  Json toJson() const;
};

class PortfolioBacktester {
 public:
  // A symbol given twice keeps its first report; a weight missing for a symbol is 1 / the number of
  // reports.
  static PortfolioBacktestReport aggregate(const SymbolMap<BacktestReport>& reports, const SymbolMap<double>& weights,
                                           double initialCapital);

  // Pearson correlation of the symbols' summed net results per hour (trades spanning 48 hours or
  // less) or per UTC day; symmetric with 1 on the diagonal.
  static SymbolMap<SymbolMap<double>> calculateCorrelationMatrix(const SymbolMap<BacktestReport>& reports);

  // Over the first min(|x|, |y|) pairs; 0 for two pairs or fewer and for a flat series.
  static double pearsonCorrelation(const std::vector<double>& x, const std::vector<double>& y);
};

}  // namespace zedevid
