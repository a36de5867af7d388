#pragma once

// Turns one backtest request into a finished run. In live mode it fetches every series the
// strategy reads (each from 250 of its bars before the start, all at once), then the other symbols
// the conditions name; a file or bundle run takes its series from the request. The run is then
// built and replayed on a worker (`buildBacktestRun`), reading the series where the kept input
// holds them, and handed back on the window's loop. The service keeps nothing between runs.
//
// Failures reach `done`: `BacktestRefusedException` (a synthetic series, a reversed range, a file
// that cannot serve the run), `NotFoundException` (no primary candles), or the engine's error. A
// synthetic or empty series of another symbol only leaves that symbol out. Loop thread only.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/background_worker.h"
#include "app/features/backtester/domain/backtester_state.h"
#include "app/features/market_data/application/candle_service.h"
#include "domain/core/event_loop.h"
#include "domain/core/exceptions/result.h"
#include "domain/engine/simulation/backtest_run.h"

namespace zedevid {

struct BacktestHistoryRequest {
  SupportedBroker broker = SupportedBroker::binance;
  std::string epic;
  std::int64_t count = 0;
  Resolution resolution = Resolution::HOUR;
  std::optional<std::string> distributorId;
  DateTime from;
  DateTime to;
};
// The candle history of one series; it never fails (see candle_repository.h).
using BacktestHistoryFetch = std::function<void(const BacktestHistoryRequest&, CandleRepository::Done)>;

struct BacktestRequest {
  explicit BacktestRequest(StrategyByMarket s) : strategy(std::move(s)) {}
  // The strategy with the run's properties in place of its own.
  StrategyByMarket strategy;
  std::string epic;
  std::string expiry = "-";
  SupportedBroker broker = SupportedBroker::binance;
  // Live mode: the distributor and the broker it fetches from.
  std::optional<std::string> distributorId;
  std::optional<SupportedBroker> distributorBroker;
  Resolution resolution = Resolution::HOUR;
  DateTime startDate;
  DateTime endDate;
  IntraBarCollisionPolicy intraBarCollisionPolicy = IntraBarCollisionPolicy::conservative;
  // File mode: the imported candles, their bar length, and a bundle's series.
  std::shared_ptr<const std::vector<Candle>> csvCandles;
  std::optional<Resolution> csvResolution;
  std::shared_ptr<const std::map<Resolution, std::vector<Candle>>> customResolutionCandles;
  std::string datasetName;
  std::uint64_t generation = 0;
  // Raised when the user gives up on the run: its replay stops at its next look, and the run fails
  // with the replay's "stopped" as a `GeneralException`.
  std::shared_ptr<const std::atomic<bool>> stop;
};

struct BacktestOutcome {
  std::shared_ptr<const BacktestRun> run;
  std::vector<BacktestSeriesProvenance> sources;
  // What the run replayed (its strategy, market and every series): the robustness analyses replay
  // slices of it. Its series are in open-time order; a file's stay the tab's own, borrowed.
  std::shared_ptr<const BacktestRunInput> input;
};

// The error of a failed run as the family's own member; anything else as a `GeneralException`.
AppExceptionPtr backtestErrorOf(const std::exception_ptr& error);

class BacktestService {
 public:
  using Done = std::function<void(Result<BacktestOutcome>)>;
  // Tells which source the run is reading now (for the loading view).
  using Progress = std::function<void(const std::string& source)>;

  BacktestService(EventLoop& loop, BackgroundWorker& worker, BacktestHistoryFetch fetch)
      : loop_(loop), worker_(worker), fetch_(std::move(fetch)) {}
  BacktestService(const BacktestService&) = delete;
  BacktestService& operator=(const BacktestService&) = delete;

  void runBacktest(BacktestRequest request, Done done, Progress progress = nullptr);

 private:
  // `fill` completes the input on the worker, before the run.
  void replay(BacktestRunInput input, std::vector<BacktestSeriesProvenance> sources, Done done,
              std::function<void(BacktestRunInput&)> fill = {});

  EventLoop& loop_;
  BackgroundWorker& worker_;
  BacktestHistoryFetch fetch_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
