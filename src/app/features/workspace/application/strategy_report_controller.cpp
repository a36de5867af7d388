/*
 * Holds what the report panel shows and announces changes to it through update. An export runs to
 * its end inside the call, between two updates; the Monte Carlo run goes to the worker and posts
 * its result back to the loop. Either may outlast the controller, so both hold a weak pointer to
 * alive_ and test it before changing state. A Monte Carlo result must also match generation_,
 * which counts the reports set.
 */
#include "app/features/workspace/application/strategy_report_controller.h"

#include <exception>

#include "domain/logging/app_log.h"
#include "app/features/backtester/domain/backtester_state.h"
#include "domain/core/enum_traits.h"
#include "domain/engine/trade_controller.h"
#include "domain/report/backtest_export_service.h"

namespace zedevid {

namespace {

constexpr const char* kTag = "StrategyReportController";
constexpr const char* kUnknown = "unknown";

// Turns a caught exception of whatever type into text by throwing it again, so that a catch (...)
// block can also report one that does not derive from std::exception.
std::string textOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return kUnknown;
  }
}

}  // namespace

// Fills the texts with "unknown" first and replaces only what the engine can name, so a null
// engine still gives a usable record. Costs and pyramiding stay at the record's defaults when the
// engine has no properties.
BacktestAuditMetadata workspaceAuditProvenance(const TradeController* engine) {
  BacktestAuditMetadata meta;
  meta.strategyId = kUnknown;
  meta.strategyName = kUnknown;
  meta.epic = kUnknown;
  meta.resolution = kUnknown;
  meta.broker = kUnknown;
  meta.intraBarCollisionPolicy = kUnknown;
  if (engine == nullptr) return meta;
  if (!engine->byMarketId().empty()) meta.strategyId = engine->byMarketId();
  if (const StrategyByMarket* strategy = engine->strategy(); strategy != nullptr && !strategy->name().empty()) {
    meta.strategyName = strategy->name();
  }
  if (!engine->epic().empty()) meta.epic = std::string(engine->epic());
  meta.resolution = std::string(enumName(engine->mainResolution()));
  if (engine->broker()) meta.broker = std::string(enumName(*engine->broker()));
  meta.intraBarCollisionPolicy = std::string(enumName(engine->intraBarCollisionPolicy()));
  if (const StrategyProperties* p = engine->properties()) {
    meta.slippagePips = p->slippage();
    meta.commissionPerTrade = p->commission();
    // Pyramiding below 1 is recorded as 1: 0 gives 1, 3 stays 3.
    meta.pyramiding = p->pyramiding() >= 1 ? p->pyramiding() : 1;
  }
  return meta;
}

std::string workspaceJournalFileName(DateTime localTime) { return "strategy_trade_journal_" + exportTimeStamp(localTime) + ".csv"; }

std::string workspaceAuditFileName(DateTime localTime) { return "strategy_audit_bundle_" + exportTimeStamp(localTime) + ".json"; }

StrategyReportController::StrategyReportController(StrategyReportPorts ports) : ports_(std::move(ports)) {}

StrategyReportController::~StrategyReportController() {
  alive_.reset();
  changed_.close();
}

void StrategyReportController::update(const std::function<void(StrategyReportState&)>& change) {
  change(state_);
  changed_.emit(state_);
}

// Reports are compared by pointer, so an equal report in another object counts as new. The
// generation goes up even when there is no Monte Carlo state to clear, but listeners are told only
// when there is. Lowering the running flag lets a run for the new report start while the old one
// is still computing.
void StrategyReportController::setReport(std::shared_ptr<const BacktestReport> report) {
  if (report == report_) return;
  report_ = std::move(report);
  ++generation_;
  if (!state_.monteCarloResult && !state_.isRunningMonteCarlo) return;
  update([](StrategyReportState& s) {
    s.monteCarloResult.reset();
    s.isRunningMonteCarlo = false;
  });
}

bool StrategyReportController::exportTradeJournalCsv() {
  if (!report_ || report_->trades().empty() || !ports_.saveFile || ports_.loop == nullptr) return false;
  // The copy keeps the report alive while the save is going on, even if setReport replaces it
  // meanwhile.
  const std::shared_ptr<const BacktestReport> report = report_;
  return runExport("Trade journal successfully exported", "Failed to export trade journal: ", [&] {
    return ports_.saveFile(BacktestExportService::generateTradeJournalCsv(*report),
                           workspaceJournalFileName(ports_.loop->now().toLocal()), "text/csv");
  });
}

bool StrategyReportController::exportAuditBundleJson(BacktestAuditMetadata provenance) {
  if (!report_ || !ports_.saveFile || ports_.loop == nullptr) return false;
  const std::shared_ptr<const BacktestReport> report = report_;
  return runExport("Institutional audit bundle successfully exported", "Failed to export audit bundle: ", [&] {
    const DateTime now = ports_.loop->now();
    const std::vector<Trade>& trades = report->trades();
    provenance.startDate = trades.empty() ? now : trades.front().openTime;
    // A last trade without a close time ends the period at the moment of export, as does a report
    // without trades.
    provenance.endDate = !trades.empty() && trades.back().closeTime ? *trades.back().closeTime : now;
    // Only a result of this report is here: a newer report dropped the older one's.
    if (const auto& mc = state_.monteCarloResult) {
      provenance.monteCarloSimulations = mc->simulations;
      provenance.monteCarloDrawdown95 = mc->drawdown95Percent;
      // The result holds a fraction and the record takes percent: 0.62 becomes 62.
      provenance.monteCarloProfitProbability = mc->profitProbability * 100.0;
    }
    return ports_.saveFile(BacktestExportService::generateAuditBundleJson(*report, provenance),
                           workspaceAuditFileName(now.toLocal()), "application/json");
  });
}

bool StrategyReportController::runExport(const char* success, const char* failure,
                                         const std::function<std::optional<std::string>()>& write) {
  update([](StrategyReportState& s) {
    s.isExporting = true;
    s.successMessage.reset();
    s.errorMessage.reset();
  });
  std::weak_ptr<int> alive = alive_;
  try {
    const auto path = write();
    // The controller may have been destroyed while write ran; the answer is then passed on without
    // touching state_. A cancelled dialog gives no path and leaves both messages empty.
    if (alive.expired()) return path.has_value();
    update([&](StrategyReportState& s) {
      s.isExporting = false;
      if (path) s.successMessage = success;
    });
    return path.has_value();
  } catch (...) {
    const std::string error = textOf(std::current_exception());
    AppLog::e(failure + error, kTag);
    if (alive.expired()) return false;
    update([&](StrategyReportState& s) {
      s.isExporting = false;
      s.errorMessage = failure + error;
    });
    return false;
  }
}

bool StrategyReportController::runMonteCarlo() {
  if (!report_ || report_->trades().empty() || state_.isRunningMonteCarlo || ports_.loop == nullptr ||
      ports_.worker == nullptr) {
    return false;
  }
  const std::uint64_t generation = generation_;
  // Capital and results are copied out here, so the worker never reads report_, which may be
  // replaced during the run.
  const double capital = report_->initialCapital();
  std::vector<double> pnls = MonteCarloSimulation::netResultsOf(report_->trades());
  update([](StrategyReportState& s) { s.isRunningMonteCarlo = true; });
  std::weak_ptr<int> alive = alive_;
  EventLoop* loop = ports_.loop;
  ports_.worker->run([this, alive, loop, generation, capital, pnls = std::move(pnls)] {
    std::shared_ptr<const MonteCarloResult> result;
    std::string error;
    try {
      result = std::make_shared<const MonteCarloResult>(MonteCarloSimulation::runWithPnls(MonteCarloConfig{}, pnls, capital));
    } catch (...) {
      error = textOf(std::current_exception());
    }
    // Back on the loop, where the state may be changed. The weak pointer is tested first because
    // generation_ is itself a member. If a run starts at generation 3 and setReport makes it 4,
    // the result is dropped and the running flag, already lowered by setReport, is left alone.
    loop->post([this, alive, generation, result, error] {
      // Gone, or a newer report came meanwhile: the result belongs to nothing on screen.
      if (alive.expired() || generation != generation_) return;
      if (!result) AppLog::e("Failed to run Monte Carlo simulation: " + error, kTag);
      update([&](StrategyReportState& s) {
        s.isRunningMonteCarlo = false;
        if (result) s.monteCarloResult = result;
      });
    });
  });
  return true;
}

}  // namespace zedevid
