#pragma once

// The backtester tab's one state record and the pure rules around it: the record of a run frozen
// when it starts (what the header, the file names and the exports read, never the tab's later
// edits), the export file names, and the display values of the key figures grid. No Qt.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/files/export_file_names.h"
#include "domain/candles/candle.h"
#include "domain/candles/resolution.h"
#include "domain/core/date_time.h"
#include "domain/analysis/macro_crisis_stress_tester.h"
#include "domain/analysis/monte_carlo_simulation.h"
#include "domain/analysis/parameter_grid.h"
#include "domain/analysis/portfolio_backtester.h"
#include "domain/analysis/strategy_optimizer.h"
#include "domain/analysis/walk_forward_analyzer.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/engine/trade_enums.h"
#include "domain/models/strategy/strategy_by_market.h"
#include "domain/report/backtest_audit_metadata.h"
#include "domain/report/backtest_report.h"

namespace zedevid {

class BacktestRun;

enum class BacktestDataSourceMode { liveMarket, csvImport };
enum class BacktesterResultsTab { overview, chart, monteCarlo, trades, robustness, optimization };
// Where the candles of one series of a run came from.
enum class BacktestSeriesSource { exchange, csvFile, bundle };

// The three steps of the setup wizard.
enum class BacktesterStep { strategy, data, properties };

struct BacktestSeriesProvenance {
  std::string series;  // "BTCUSDT HOUR"
  BacktestSeriesSource source = BacktestSeriesSource::exchange;
  // The provider that served it ("binance", a file name, a bundle's label).
  std::string provider;
  bool operator==(const BacktestSeriesProvenance&) const = default;
};

// One asset of a basket; its epic is unique within the basket.
struct PortfolioAssetConfig {
  std::string epic;
  double targetWeight = 1.0;
  std::string displayName;
  bool operator==(const PortfolioAssetConfig&) const = default;
};

// The assets of a preset basket (every weight 1), none for an unknown id.
std::optional<std::vector<PortfolioAssetConfig>> presetBasket(std::string_view presetId);

// Every input of a run, frozen at its start.
struct BacktestRunRecord {
  std::uint64_t generation = 0;
  std::string strategyId;
  std::string strategyName;
  std::string epic;
  Resolution resolution = Resolution::HOUR;
  SupportedBroker broker = SupportedBroker::binance;
  std::string distributorId;
  DateTime startDate;
  DateTime endDate;
  BacktestDataSourceMode mode = BacktestDataSourceMode::liveMarket;
  std::string datasetName;
  double initialCapital = 10'000.0;
  std::int64_t slippagePips = 1;
  double commissionPerTrade = 0.0;
  std::int64_t pyramiding = 1;
  double orderSize = 1.0;
  double atrMultiplier = 1.5;
  IntraBarCollisionPolicy intraBarCollisionPolicy = IntraBarCollisionPolicy::conservative;
  std::string baseCurrency = "USD";
  std::vector<BacktestSeriesProvenance> sources;
  // The range actually tested, once the run is done; the notice shows when it is shorter than asked.
  std::optional<BacktestRange> testedRange;
  bool capped = false;

  // The audit bundle's metadata: the tested range when known, else the requested one.
  BacktestAuditMetadata auditMetadata() const;
};

struct BacktesterState {
  BacktesterStep step = BacktesterStep::strategy;
  // The user's strategies (as listed) and the selected one's full definition.
  std::vector<StrategyByMarket> strategies;
  bool isFetchingStrategies = false;
  std::optional<std::string> selectedStrategyId;
  std::optional<StrategyByMarket> strategyConfig;
  bool isFetchingConfig = false;

  std::string epic;
  SupportedBroker selectedBroker = SupportedBroker::binance;
  std::string distributorId = "binance";
  Resolution selectedResolution = Resolution::MINUTE_15;
  DateTime startDate;
  DateTime endDate;
  BacktestDataSourceMode dataSourceMode = BacktestDataSourceMode::liveMarket;

  // The imported dataset: a CSV file, a downloaded bundle or a stored custom dataset.
  std::optional<std::string> csvFileName;
  std::shared_ptr<const std::vector<Candle>> csvCandles;
  std::shared_ptr<const std::map<Resolution, std::vector<Candle>>> customResolutionCandles;
  std::optional<DateTime> csvStartDate;
  std::optional<DateTime> csvEndDate;
  bool isParsingCsv = false;
  bool isDownloadingData = false;
  std::optional<std::string> csvError;

  // Execution settings of the properties step; absent overrides keep the strategy's values.
  double initialCapital = 10'000.0;
  std::int64_t slippagePips = 1;
  double commissionPerTrade = 0.0;
  std::int64_t pyramiding = 1;
  std::optional<double> orderSizeOverride;
  std::optional<double> atrMultiplierOverride;
  IntraBarCollisionPolicy intraBarCollisionPolicy = IntraBarCollisionPolicy::conservative;

  bool isLoading = false;
  // What the loading view says: the source being read.
  std::optional<std::string> loadingSource;
  std::shared_ptr<const BacktestReport> backtestReport;
  std::optional<BacktestRunRecord> runRecord;
  std::optional<std::string> errorMessage;
  std::optional<std::string> successMessage;
  // The tested range differs from the requested one (the candle cap).
  std::optional<std::string> rangeNotice;
  BacktesterResultsTab activeResultsTab = BacktesterResultsTab::overview;

  // Robustness analyses of the shown run: a new run clears them, and a result arriving for an
  // older run is dropped.
  bool isRunningMonteCarlo = false;
  int monteCarloDone = 0;
  std::shared_ptr<const MonteCarloResult> monteCarloResult;
  bool isRunningWalkForward = false;
  std::shared_ptr<const WalkForwardAnalysisResult> walkForwardResult;
  bool isRunningOptimization = false;
  double optimizationProgress = 0.0;
  std::optional<std::string> optimizationProgressMessage;
  std::shared_ptr<const OptimizationResult> optimizationResult;
  // The sweep has no stop or target to vary: it sweeps pyramiding alone.
  bool sweepsPyramidingOnly = false;
  bool isRunningCrisisTest = false;
  std::shared_ptr<const MacroCrisisReport> macroCrisisReport;
  MacroCrisisScenario selectedCrisisScenario = MacroCrisisScenario::flashCrash2010();
  bool isRunningPortfolio = false;
  std::shared_ptr<const PortfolioBacktestReport> portfolioReport;
  // The basket: in basket mode a live run replays each asset on its own market and candles, and
  // the basket result pools them.
  bool isMultiAssetMode = false;
  std::vector<PortfolioAssetConfig> basketAssets;
  double totalBasketWeight = 0.0;
  // A sweep candidate adopted for the next run's copy of the strategy (never saved to it).
  std::optional<ParameterMap> parameterOverrides;

  bool hasDataset() const { return csvCandles && !csvCandles->empty(); }
  bool isCsvMode() const { return dataSourceMode == BacktestDataSourceMode::csvImport; }
};

// Export file names (their common pieces are in export_file_names.h).
std::string backtestResolutionCode(Resolution resolution);
std::string tradeJournalFileName(std::string_view strategyName, Resolution resolution, DateTime localTime);
std::string auditBundleFileName(std::string_view strategyName, Resolution resolution, DateTime localTime);
std::string candleExportFileName(const std::optional<std::string>& datasetName, Resolution resolution);
// The candle CSV the history cache writes and reads.
std::string candlesToCsv(const std::vector<Candle>& candles);

// The key figures grid's display values of one report (none: as a report without trades on a
// capital of 50,000).
struct BacktesterKpiGridState {
  double netPnl = 0;
  double netPnlPercent = 0;
  double winRatePercent = 0;
  std::int64_t winningTrades = 0;
  std::int64_t losingTrades = 0;
  std::string profitFactorText;
  double maxDrawdownPercent = 0;
  std::int64_t totalTrades = 0;
  bool isProfitable = true;
  std::string sharpeText;
  std::string sortinoText;
  std::string calmarText;

  static BacktesterKpiGridState fromReport(const BacktestReport* report);
};
// Columns of the grid at an available width: 2 below 700, 3 below 1100, else 6.
int kpiGridColumns(int width);

}  // namespace zedevid
