/*
 * Drives the strategy report controller through its exports and Monte Carlo runs on a fixed clock,
 * with background jobs held in a queue and saved files held in a map. A test hands over a report,
 * starts an export or a run, then reads the outcome from the state, the saved bytes or the
 * messages gathered from change events. A Monte Carlo result arrives in two steps, first the
 * worker's queue and then the event loop. Tests use that gap to bring in a newer report or destroy
 * the controller before the result lands.
 */
#include "app/features/workspace/application/strategy_report_controller.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "domain/core/json.h"
#include "domain/engine/trade_controller.h"
#include "domain/report/report_fixtures.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

using zedevid::testing::closedTrade;

// Holds jobs until the test calls runAll, which then runs them on the test's own thread, so a test
// can look at the state while a run is still going.
class QueuedWorker final : public BackgroundWorker {
 public:
  void run(Job job) override { jobs.push_back(std::move(job)); }
  void runAll() {
    while (!jobs.empty()) {
      // The job leaves the queue before it runs, so a job that queues another one does not disturb
      // the loop, which then takes the new one too.
      Job job = std::move(jobs.front());
      jobs.pop_front();
      job();
    }
  }
  std::deque<Job> jobs;
};

// Trade i opens at 08:00 UTC, i days after 1 March 2024, and closes five hours later: i = 2 runs
// from 08:00 to 13:00 on 3 March. The closing price follows the profit, so 40 closes at 1.104.
Trade dayTrade(int i, double profit) {
  const DateTime open = DateTime::utc(2024, 3, 1).add(days(i)).add(hours(8));
  return closedTrade({DealDirection::BUY, open, open.add(hours(5)), 1.1, 1.1 + profit / 10'000, profit}, i + 1);
}

// Turns each profit into one trade on its own day, in the given order, so the report's first
// opening and last closing can be worked out from the list's length. An empty list gives a report
// without trades.
std::shared_ptr<const BacktestReport> reportOf(std::vector<double> profits) {
  std::vector<Trade> trades;
  for (std::size_t i = 0; i < profits.size(); ++i) trades.push_back(dayTrade(static_cast<int>(i), profits[i]));
  return std::make_shared<const BacktestReport>(10'000, std::move(trades));
}

// How the fake save ends: with the bytes stored, with no name as when the user cancels, or with an
// exception.
enum class Dialog { writes, cancels, fails };

// The member order matters: the controller gets raw pointers to the loop and the worker, so both
// come before it and outlive it, and the subscription comes last so that it ends first. The
// lambdas capture this, so a Fixture has to stay where it was built.
struct Fixture {
  // This time ends up in the export file names, with dashes in place of the colons:
  // 2025-03-07T14-05-09.
  ManualEventLoop loop{DateTime::utc(2025, 3, 7, 14, 5, 9)};
  QueuedWorker worker;
  Dialog dialog = Dialog::writes;
  std::map<std::string, std::string> files;
  int dialogs = 0;
  std::unique_ptr<StrategyReportController> controller;
  // Every message the panel would show: a new text, each after the export cleared the last.
  std::vector<std::string> shown;
  StrategyReportState last;
  Subscription changes;

  Fixture() {
    StrategyReportPorts ports;
    ports.loop = &loop;
    ports.worker = &worker;
    ports.saveFile = [this](const std::string& bytes, const std::string& name, const std::string&) -> std::optional<std::string> {
      // Counted before the outcome is chosen, so a cancelled or failed save still counts as a
      // dialog that was opened.
      ++dialogs;
      if (dialog == Dialog::fails) throw std::runtime_error("disk full");
      if (dialog == Dialog::cancels) return std::nullopt;
      files[name] = bytes;
      return name;
    };
    controller = std::make_unique<StrategyReportController>(std::move(ports));
    changes = controller->onChanged().listen([this](const StrategyReportState& s) {
      // A message is noted only when it differs from the one in the previous state. The same text
      // twice in a row is therefore noted twice only if a state without it came between.
      if (s.successMessage && s.successMessage != last.successMessage) shown.push_back(*s.successMessage);
      if (s.errorMessage && s.errorMessage != last.errorMessage) shown.push_back(*s.errorMessage);
      last = s;
    });
  }
};

Json provenanceOf(const std::string& bundle) { return decodeJson(bundle)["provenance"]; }

TEST(StrategyReportController, TwoJournalExportsInARowShowTheirMessageTwice) {
  Fixture f;
  f.controller->setReport(reportOf({40, -15}));
  EXPECT_TRUE(f.controller->exportTradeJournalCsv());
  EXPECT_TRUE(f.controller->exportTradeJournalCsv());
  EXPECT_EQ(f.shown, (std::vector<std::string>{"Trade journal successfully exported", "Trade journal successfully exported"}));
  // The clock does not move between the exports, so both have the same name and the second
  // replaces the first in the map.
  ASSERT_EQ(f.files.count("strategy_trade_journal_2025-03-07T14-05-09.csv"), 1u);
  EXPECT_FALSE(f.controller->state().isExporting);
}

TEST(StrategyReportController, EachExportOutcomeLeavesItsOneMessage) {
  struct Case {
    const char* name;
    bool audit;
    bool trades;
    Dialog dialog;
    bool written;
    std::vector<std::string> shown;
    int dialogs;
  };
  // A cancelled save returns false and says nothing, while a failed one returns false with the
  // exception's text in its message. Without trades the two exports part: the journal stops before
  // the dialog opens, but the bundle is still written.
  const Case cases[] = {
      {"journal written", false, true, Dialog::writes, true, {"Trade journal successfully exported"}, 1},
      {"journal cancelled", false, true, Dialog::cancels, false, {}, 1},
      {"journal failed", false, true, Dialog::fails, false, {"Failed to export trade journal: disk full"}, 1},
      {"journal of no trades", false, false, Dialog::writes, false, {}, 0},
      {"bundle written", true, true, Dialog::writes, true, {"Institutional audit bundle successfully exported"}, 1},
      {"bundle cancelled", true, true, Dialog::cancels, false, {}, 1},
      {"bundle failed", true, true, Dialog::fails, false, {"Failed to export audit bundle: disk full"}, 1},
      {"bundle of no trades", true, false, Dialog::writes, true, {"Institutional audit bundle successfully exported"}, 1},
  };
  for (const Case& c : cases) {
    // A new fixture for each row, so that messages and dialog counts start from nothing.
    Fixture f;
    f.dialog = c.dialog;
    f.controller->setReport(c.trades ? reportOf({25}) : reportOf({}));
    const bool written = c.audit ? f.controller->exportAuditBundleJson(workspaceAuditProvenance(nullptr))
                                 : f.controller->exportTradeJournalCsv();
    EXPECT_EQ(written, c.written) << c.name;
    EXPECT_EQ(f.shown, c.shown) << c.name;
    EXPECT_EQ(f.dialogs, c.dialogs) << c.name;
    EXPECT_FALSE(f.controller->state().isExporting) << c.name;
  }
}

// Reads the strategy from the source tree through ZEDEVID_SOURCE_DIR, which the build has to
// define. The name checked below comes from that example, so changing it there breaks the test.
StrategyByMarket exampleStrategy() {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  return StrategyByMarket::fromMap(decodeJson(text.str()));
}

TEST(StrategyReportController, TheBundleTellsWhatTheChartsEngineKnowsAndUnknownForTheRest) {
  const StrategyByMarket strategy = exampleStrategy();
  // The engine is given the strategy's address, so the strategy has to be declared first and
  // outlive it.
  TradeController engine(&strategy);
  engine.setEpic("BTCUSDT");
  engine.setResolution(Resolution::HOUR);
  engine.setBroker(SupportedBroker::binance);
  const BacktestAuditMetadata known = workspaceAuditProvenance(&engine);
  EXPECT_EQ(known.strategyId, strategy.id());
  EXPECT_EQ(known.strategyName, "EMA 9/21 cross");
  EXPECT_EQ(known.epic, "BTCUSDT");
  EXPECT_EQ(known.resolution, "HOUR");
  EXPECT_EQ(known.broker, "binance");
  // The test sets only the market, the resolution and the broker; this figure and the ones after
  // it come from the strategy or the engine's own settings.
  EXPECT_EQ(known.slippagePips, 1);
  EXPECT_DOUBLE_EQ(known.commissionPerTrade, 0.05);
  EXPECT_EQ(known.pyramiding, 1) << "a pyramiding of 0 trades once";
  EXPECT_EQ(known.intraBarCollisionPolicy, "conservative");

  // With no engine the text fields still hold a word, so a reader of the bundle can tell a missing
  // fact from an empty one.
  const BacktestAuditMetadata none = workspaceAuditProvenance(nullptr);
  for (const std::string* text : {&none.strategyId, &none.strategyName, &none.epic, &none.resolution, &none.broker,
                                  &none.intraBarCollisionPolicy}) {
    EXPECT_EQ(*text, "unknown");
  }

  // The dates are the trades': the first opening and the last closing.
  Fixture f;
  f.controller->setReport(reportOf({10, 20, -5}));
  ASSERT_TRUE(f.controller->exportAuditBundleJson(known));
  const Json p = provenanceOf(f.files.at("strategy_audit_bundle_2025-03-07T14-05-09.json"));
  EXPECT_EQ(p["strategyId"].get<std::string>(), strategy.id());
  EXPECT_EQ(p["broker"].get<std::string>(), "binance");
  // Three trades open on 1, 2 and 3 March, so the range runs from 08:00 on the first day to 13:00
  // on the third.
  EXPECT_EQ(p["startDate"].get<std::string>(), DateTime::utc(2024, 3, 1, 8).toIso8601String());
  EXPECT_EQ(p["endDate"].get<std::string>(), DateTime::utc(2024, 3, 3, 13).toIso8601String());
  // No simulation has been run for this report, so the key is left out altogether instead of being
  // written as 0.
  EXPECT_FALSE(p.contains("monteCarloSimulations"));
}

TEST(StrategyReportController, AMonteCarloResultBelongsToItsReport) {
  Fixture f;
  f.controller->setReport(reportOf({50, -20, 30, -10, 40}));
  // A run for the first report that ends after the second came is dropped.
  ASSERT_TRUE(f.controller->runMonteCarlo());
  EXPECT_FALSE(f.controller->runMonteCarlo()) << "one run at a time";
  EXPECT_TRUE(f.controller->state().isRunningMonteCarlo);
  f.controller->setReport(reportOf({60, -25, 35}));
  // The new report ends the running state at once, although the old job is still waiting in the
  // worker.
  EXPECT_FALSE(f.controller->state().isRunningMonteCarlo);
  // The old job does run and its answer gets its turn on the loop; only then does the null result
  // show that it was dropped.
  f.worker.runAll();
  f.loop.runPending();
  EXPECT_EQ(f.controller->state().monteCarloResult, nullptr);
  ASSERT_TRUE(f.controller->exportAuditBundleJson(workspaceAuditProvenance(nullptr)));
  EXPECT_FALSE(decodeJson(f.files.begin()->second).contains("monteCarloAnalysis"));

  // A run of the report on screen goes into its bundle.
  f.files.clear();
  ASSERT_TRUE(f.controller->runMonteCarlo());
  // Both steps are needed: the worker does the simulation and the loop then brings the result to
  // the controller.
  f.worker.runAll();
  f.loop.runPending();
  const auto result = f.controller->state().monteCarloResult;
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->simulations, 1000);
  ASSERT_TRUE(f.controller->exportAuditBundleJson(workspaceAuditProvenance(nullptr)));
  const Json bundle = decodeJson(f.files.begin()->second);
  EXPECT_EQ(bundle["provenance"]["monteCarloSimulations"].get<int>(), 1000);
  // The state keeps the probability as a fraction and the bundle writes a percentage: 0.8 becomes
  // 80.
  EXPECT_DOUBLE_EQ(bundle["provenance"]["monteCarloProfitProbability"].get<double>(), result->profitProbability * 100.0);

  // A newer report drops it.
  f.controller->setReport(reportOf({5, 5}));
  // Here the result had already arrived, so setReport must clear a finished result as well as
  // disown a running one.
  EXPECT_EQ(f.controller->state().monteCarloResult, nullptr);
}

TEST(StrategyReportController, AResultArrivingAfterThePanelClosedChangesNothing) {
  Fixture f;
  f.controller->setReport(reportOf({50, -20}));
  ASSERT_TRUE(f.controller->runMonteCarlo());
  // The listener goes first, then the controller, while the job is still queued in the worker.
  f.changes.close();
  f.controller.reset();
  f.worker.runAll();
  // The count of 1 shows that a callback did reach the loop after the controller was destroyed; it
  // has to find that out and leave the dead object alone.
  EXPECT_EQ(f.loop.runPending(), 1u);
}

}  // namespace
}  // namespace zedevid
