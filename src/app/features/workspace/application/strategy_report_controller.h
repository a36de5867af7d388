#pragma once

// The workspace report panel's operations on the report of the active chart's engine: the trade
// journal and audit bundle exports, and the Monte Carlo test on a worker. A Monte Carlo result
// belongs to the report it was run on: a newer report drops it, and a late result of an older one
// is dropped on arrival, so an audit bundle never carries another run's figures. The controller
// lives while the panel shows; whatever ends after it is gone changes nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/state/background_worker.h"
#include "domain/analysis/monte_carlo_simulation.h"
#include "domain/core/broadcast.h"
#include "domain/core/event_loop.h"
#include "domain/report/backtest_audit_metadata.h"
#include "domain/report/backtest_report.h"

namespace zedevid {

class TradeController;

struct StrategyReportState {
  std::shared_ptr<const MonteCarloResult> monteCarloResult;
  bool isRunningMonteCarlo = false;
  bool isExporting = false;
  std::optional<std::string> successMessage;
  std::optional<std::string> errorMessage;
};

// The provenance an engine knows of the run behind its report: strategy id and name, market,
// resolution, broker, and the costs, pyramiding and collision policy of its properties; "unknown"
// for a text it does not know. The dates and the Monte Carlo figures are the export's.
BacktestAuditMetadata workspaceAuditProvenance(const TradeController* engine);

// "strategy_trade_journal_<stamp>.csv" and "strategy_audit_bundle_<stamp>.json", the stamp the
// local time to the second with "-" for ":".
std::string workspaceJournalFileName(DateTime localTime);
std::string workspaceAuditFileName(DateTime localTime);

struct StrategyReportPorts {
  EventLoop* loop = nullptr;
  BackgroundWorker* worker = nullptr;
  // The save dialog: writes `bytes` where the user chooses, proposing `name`; the path, or nothing
  // when cancelled. Throws when the file cannot be written.
  std::function<std::optional<std::string>(const std::string& bytes, const std::string& name, const std::string& contentType)>
      saveFile;
};

class StrategyReportController {
 public:
  explicit StrategyReportController(StrategyReportPorts ports);
  ~StrategyReportController();
  StrategyReportController(const StrategyReportController&) = delete;
  StrategyReportController& operator=(const StrategyReportController&) = delete;

  const StrategyReportState& state() const { return state_; }
  Broadcast<StrategyReportState>& onChanged() { return changed_; }

  // The report on screen (none: no report). Another run's report drops the Monte Carlo result and
  // any run still going for the one before.
  void setReport(std::shared_ptr<const BacktestReport> report);
  const std::shared_ptr<const BacktestReport>& report() const { return report_; }
  std::uint64_t reportGeneration() const { return generation_; }

  // True when a file was written. A report without trades has no journal (false, nothing shown).
  bool exportTradeJournalCsv();
  // `provenance` from the engine (`workspaceAuditProvenance`); the dates are the report's trades',
  // the moment of export without trades; the Monte Carlo figures only of this report's own result.
  bool exportAuditBundleJson(BacktestAuditMetadata provenance);
  // Starts the bootstrap on the worker; false without trades or while one runs for this report.
  bool runMonteCarlo();

 private:
  void update(const std::function<void(StrategyReportState&)>& change);
  // Runs `write` (the save dialog's answer) with the exporting flag up, then its message: `success`
  // when a file was written, `failure` with the error's text when it threw.
  bool runExport(const char* success, const char* failure, const std::function<std::optional<std::string>()>& write);

  StrategyReportPorts ports_;
  StrategyReportState state_;
  std::shared_ptr<const BacktestReport> report_;
  std::uint64_t generation_ = 0;
  Broadcast<StrategyReportState> changed_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
