#pragma once

// The backtester tab's controller: it owns the tab's state, fills it from the user's choices in the
// three setup steps, imports candles (a CSV file, a downloaded bundle, a stored custom dataset),
// starts runs through `BacktestService`, and saves the imported candles, the trade journal and the
// audit bundle through the platform's save dialog.
//
// Runs: one accepted start per second (on the steady clock of the ports); each start takes a generation, and a
// result arrives only when no later run has started. The finished run is shared: the controller
// lets go of the previous one when the next starts (after `isLoading` is set), and a card still
// reading it keeps it alive until it lets go too. CSV parses take generations the same way, so the
// newest file stays whichever parse ends last.
//
// The run's inputs are frozen in a `BacktestRunRecord` when it starts; the header, the file names
// and the exports read that, never the tab's later edits. Loop thread only.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/background_worker.h"
#include "app/features/backtester/application/backtest_service.h"
#include "app/features/backtester/domain/backtester_state.h"
#include "domain/core/event_loop.h"
#include "domain/core/exceptions/result.h"

namespace zedevid {

// The largest candle file the tab reads.
inline constexpr std::uintmax_t kMaxBacktestCsvBytes = 256ull * 1024 * 1024;

struct BacktesterPorts {
  template <typename T>
  using Answer = std::function<void(Result<T>)>;
  // The user's own strategies, and one strategy's full definition (none when it does not exist).
  std::function<void(Answer<std::vector<StrategyByMarket>>)> listStrategies;
  std::function<void(const std::string& id, Answer<std::optional<StrategyByMarket>>)> loadStrategy;
  // The open-file dialog for a "csv" file; nothing when the user chose nothing.
  std::function<std::optional<std::filesystem::path>()> pickCsvFile;
  // The save dialog: writes `bytes` where the user chooses, proposing `name`; the path, or nothing
  // when the user cancelled. Throws when the file cannot be written.
  std::function<std::optional<std::string>(const std::string& bytes, const std::string& name,
                                           const std::string& contentType)>
      saveFile;
  // A stored one-minute custom dataset ("CUSTOM.<NAME>"), none when there is none.
  std::function<std::optional<std::vector<Candle>>(const std::string& epic)> loadCustomDataset;
  // The clock the one-start-a-second gate measures on, one that never goes back; without it, the
  // loop's calendar.
  std::function<Duration()> steadyClock;
  // The sweep's candidates for a run's strategy; without it, `backtestSweepGrid`.
  std::function<std::vector<ParameterMap>(const StrategyByMarket& strategy)> sweepGrid;
};

class BacktesterController {
 public:
  using Listener = std::function<void(const BacktesterState&)>;

  BacktesterController(EventLoop& loop, BackgroundWorker& worker, std::shared_ptr<BacktestService> service,
                       BacktesterPorts ports);
  ~BacktesterController();
  BacktesterController(const BacktesterController&) = delete;
  BacktesterController& operator=(const BacktesterController&) = delete;

  const BacktesterState& state() const { return state_; }
  // Listeners hear every change; `removeListener` with the id `addListener` gave.
  std::uint64_t addListener(Listener listener);
  void removeListener(std::uint64_t id);
  // The last finished run (null before the first and while a run loads).
  std::shared_ptr<const BacktestRun> currentRun() const { return run_; }

  // ---- Setup ----
  void refreshStrategies();
  void selectStrategy(const std::string& id);
  void setStep(BacktesterStep step);
  void setEpic(std::string epic);
  void setBroker(SupportedBroker broker);
  void setDistributor(std::string id, std::optional<SupportedBroker> broker);
  void setResolution(Resolution resolution);
  // The whole days from `startDay` to `endDay`: the end is the last millisecond of its day.
  void setDateRange(DateTime startDay, DateTime endDay);
  void setDataSourceMode(BacktestDataSourceMode mode);
  void setInitialCapital(double capital);
  void setSlippagePips(std::int64_t pips);
  void setCommissionPerTrade(double commission);
  void setPyramiding(std::int64_t pyramiding);
  void setOrderSizeOverride(std::optional<double> size);
  void setAtrMultiplierOverride(std::optional<double> multiplier);
  void setIntraBarCollisionPolicy(IntraBarCollisionPolicy policy);

  // ---- Basket ----
  // Basket mode keeps the assets when it is switched off.
  void setMultiAssetMode(bool on);
  // Replaces the basket with a preset's three assets and switches basket mode on; an unknown id
  // changes nothing.
  void loadPresetBasket(const std::string& presetId);
  // An epic already in the basket changes nothing; otherwise the asset is appended (weight as
  // given) and basket mode goes on.
  void addBasketAsset(const std::string& epic, const std::string& displayName, double targetWeight = 1.0);
  // The weight is kept within 0.05 to 10.
  void updateBasketAssetWeight(const std::string& epic, double weight);
  void removeBasketAsset(const std::string& epic);

  // ---- Data ----
  void pickAndParseCsv();
  // Reads the file on the worker (at most `kMaxBacktestCsvBytes`); the newest call's file stays.
  void loadCsvFile(const std::filesystem::path& path);
  // `symbol` and `exchange`: the market the candles are of and the exchange that traded them; a run
  // on them trades that market at that exchange's costs.
  void injectDownloadedCandles(const std::string& sourceLabel, std::vector<Candle> primaryCandles,
                               std::map<Resolution, std::vector<Candle>> customResolutionCandles,
                               std::optional<Resolution> primaryResolution, std::string symbol = {},
                               std::optional<SupportedBroker> exchange = std::nullopt);
  // Loads the stored custom dataset "CUSTOM.<NAME>" (one-minute bars, resampled at the run).
  void loadCustomDataset(const std::string& name);
  void clearCsv();

  // ---- Run and results ----
  // Refusals answer at once without touching the state; an accepted start answers success, and the
  // outcome reaches the state.
  Result<Unit> runBacktest();
  // Stops waiting for the loading run: its result, when it comes, reaches nobody, and the setup shows
  // again. Nothing while no run loads.
  void cancelBacktest();
  // Paper trading and live deployment go through the runner; until its screens exist the tab says so.
  void requestDeployment(bool live);
  void resetReport();
  void setActiveResultsTab(BacktesterResultsTab tab);
  void dismissMessages();
  // The answers say whether a file was saved.
  bool exportCurrentCandlesToCsv();
  bool exportTradesJournalToCsv();
  bool exportBacktestAuditBundleJson();

  // ---- Robustness ----
  // Monte Carlo, walk-forward and the sweep run on the worker and post their progress and results
  // to the loop; the crisis test and the basket run in place. Each answers false when it refuses:
  // no report with trades, too few candles, or the same analysis already running. A failure ends in
  // `errorMessage`, and the previous result of that analysis stays.
  bool runMonteCarloStressTest();
  bool runWalkForwardAnalysis();
  bool runStrategyOptimization(OptimizationObjective objective = OptimizationObjective::sharpeRatio);
  // Keeps the candidate's parameters for the next run's copy of the strategy.
  void applyOptimizedParameters(const OptimizationCandidate& candidate);
  bool runCrisisStressTest(std::optional<MacroCrisisScenario> scenario = std::nullopt);
  void setSelectedCrisisScenario(const MacroCrisisScenario& scenario);
  // A live basket run replays every asset on its own market and candles (the shown run stands for
  // its own market) and pools their reports by weight; otherwise the shown run alone, weight 1.
  bool runPortfolioBacktest();
  // The tested candles of the last run, oldest first (the analyses' candles).
  std::vector<Candle> analysisCandles() const;
  // What the last run replayed; null before the first.
  std::shared_ptr<const BacktestRunInput> currentRunInput() const { return runInput_; }

 private:
  void update(const std::function<void(BacktesterState&)>& change);
  void applyStrategy(const StrategyByMarket& strategy);
  void setBasket(std::vector<PortfolioAssetConfig> assets, std::optional<bool> multiAssetMode);
  bool runBasket(std::uint64_t generation);
  // Pools the reports by weight into the portfolio report, or the error when they cannot be pooled.
  void publishPortfolio(const SymbolMap<BacktestReport>& reports, const SymbolMap<double>& weights);
  void takeDataset(std::string name, std::vector<Candle> candles, std::optional<Resolution> resolution,
                   std::shared_ptr<const std::map<Resolution, std::vector<Candle>>> bundle);

  EventLoop& loop_;
  BackgroundWorker& worker_;
  std::shared_ptr<BacktestService> service_;
  BacktesterPorts ports_;
  BacktesterState state_;
  std::optional<Resolution> csvResolution_;
  std::shared_ptr<const BacktestRun> run_;
  std::shared_ptr<const BacktestRunInput> runInput_;
  // The shown run's request, which each basket asset's run copies with its own market.
  std::shared_ptr<const BacktestRequest> basketRequest_;
  std::uint64_t basketGeneration_ = 0;
  // On the gate's clock.
  std::optional<Duration> lastRunStartedAt_;
  std::uint64_t runGeneration_ = 0;
  // The stop flag of the newest run, raised by a cancel.
  std::shared_ptr<std::atomic<bool>> runStop_;
  std::uint64_t csvGeneration_ = 0;
  std::uint64_t strategyGeneration_ = 0;
  std::map<std::uint64_t, Listener> listeners_;
  std::uint64_t nextListener_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
