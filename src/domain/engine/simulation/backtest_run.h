#pragma once

// One backtest run, built and replayed in one call: the candle series of the run (fetched, read from
// a CSV file or taken from a downloaded bundle) go in by value, and the run comes out holding its
// own feeds, indicators handler and trade controller, replayed. The workbench calls it on a worker
// thread and hands the finished run to the window's thread; the command-line tool calls it in
// place. Nothing in a run refers to anything outside it but the series its input lends it, so a run
// built on one thread is read on another once it has been handed over (never by two threads at once).
//
// Warm-up: every series keeps at most 250 bars of its own resolution before the start, and nothing
// that opens after the end. The engine trades from the start on: bars before it only warm the
// indicators up, and the report's range is that of the tested candles.
//
// Ownership: `BacktestRun` is held through a shared pointer; the last reader to let go frees the
// controller, the handler and the feeds, in that order, then its share of the input's `lender`.
//
// Failures: `BacktestRefusedException` for a run that must not go ahead (the start after the end, no
// candle in the range of a file, a finer timeframe a file cannot give), `NotFoundException` for fewer
// than two primary candles in the range; failures of the engine pass unchanged.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/candles_feed.h"
#include "domain/candles/resolution.h"
#include "domain/core/date_time.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/engine/costs/run_costs.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/trade_controller.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/engine/trade_enums.h"
#include "domain/models/strategy/strategy_by_market.h"
#include "domain/report/backtest_report.h"

namespace zedevid {

// Bars of each series before the start that warm the indicators up.
inline constexpr std::int64_t kBacktestWarmUpBars = 250;
// The candles one series of a run may hold, and the fewest a fetch asks for.
inline constexpr std::int64_t kBacktestCandleCap = 50'000;
inline constexpr std::int64_t kBacktestCandleFloor = 5'000;
// A run's feeds keep room beyond their history's candles.
inline constexpr std::size_t kBacktestSpareFeedCapacity = 100;

// The candles asked for each series: the range's bars on the primary resolution (whole minutes per
// bar, at least one, rounded up) plus 300, at least 5,000, at most 50,000.
std::int64_t backtestCandleBudget(DateTime start, DateTime end, Resolution primary);
// The bars of the primary resolution the range spans (whole minutes per bar, rounded up).
std::int64_t backtestRangeBars(DateTime start, DateTime end, Resolution primary);
// Whether the range holds more bars than one run may fetch: the run then tests less than asked.
bool backtestRangeCapped(DateTime start, DateTime end, Resolution primary);
// Where the series of `resolution` begins: 250 of its bars before `start`.
DateTime backtestWarmUpStart(DateTime start, Resolution resolution);
// `candles` (any order) sorted by open time, without what opens after `end`, and with at most
// `kBacktestWarmUpBars` candles opening before `start`.
std::vector<Candle> cutToBacktestRange(std::vector<Candle> candles, DateTime start, DateTime end);

enum class BacktestRefusal {
  startAfterEnd,
  noCandleInRange,         // subject: the source's label
  finerTimeframeMissing,   // subject: the resolution's name
  syntheticSeries,         // subject: the series (symbol and resolution)
  fileResolutionMismatch,  // subject: the file's resolution and the run's ("HOUR on MINUTE_15")
};

// A run refused before it started, naming what refused it; the screens word it by `refusal()`.
class BacktestRefusedException : public AppException {
 public:
  [[noreturn]] void raise() const override { throw *this; }
  BacktestRefusedException(BacktestRefusal refusal, std::string subject, std::string message);
  BacktestRefusal refusal() const { return refusal_; }
  const std::string& subject() const { return subject_; }

 private:
  BacktestRefusal refusal_;
  std::string subject_;
};

struct BacktestRunInput {
  explicit BacktestRunInput(StrategyByMarket s) : strategy(std::move(s)) {}

  // The run's settings of `other` (resolution, source, market, policy, period), not its strategy,
  // candles, generation or stop: what a replay of the same run keeps.
  void takeSettingsOf(const BacktestRunInput& other) {
    resolution = other.resolution;
    fromFile = other.fromFile;
    sourceLabel = other.sourceLabel;
    fileResolution = other.fileResolution;
    broker = other.broker;
    epic = other.epic;
    expiry = other.expiry;
    intraBarCollisionPolicy = other.intraBarCollisionPolicy;
    startDate = other.startDate;
    endDate = other.endDate;
  }

  // The strategy as the run trades it: its properties already those of the run.
  StrategyByMarket strategy;
  Resolution resolution = Resolution::HOUR;
  // Series by resolution, the primary one included (any order within a series).
  std::map<Resolution, std::vector<Candle>> series;
  // Series of other symbols on the primary resolution, by symbol.
  std::map<std::string, std::vector<Candle>> crossAssetSeries;
  // Series read where they lie, as `series` and `crossAssetSeries` hold them but not copied: the
  // replays of a sweep share one run's series. Each in open-time order, unchanged and alive until
  // the run is freed. A resolution or symbol that also has a series above takes that one.
  std::map<Resolution, std::span<const Candle>> borrowedSeries;
  std::map<std::string, std::span<const Candle>> borrowedCrossAssetSeries;
  // What the borrowed series lie in, when someone owns them jointly: the run holds it until its
  // feeds are freed, so a run outlives whoever lent it the candles.
  std::shared_ptr<const void> lender;
  // A CSV file or a downloaded bundle: the coarser timeframes the strategy reads that the input
  // lacks are resampled from the primary series, a finer one refuses the run.
  bool fromFile = false;
  // What `noCandleInRange` names.
  std::string sourceLabel;
  // The bar length of a file's primary candles when it differs from `resolution`: a finer one that
  // divides it is resampled, any other refuses the run.
  std::optional<Resolution> fileResolution;
  // Absent: the strategy record's own.
  std::optional<SupportedBroker> broker;
  std::optional<std::string> epic;
  std::string expiry = "-";
  IntraBarCollisionPolicy intraBarCollisionPolicy = IntraBarCollisionPolicy::conservative;
  DateTime startDate;
  DateTime endDate;
  std::uint64_t generation = 0;
  // Raised by whoever gave up on the run (a cancel): the replay ends with `ReplayStopped` at its
  // next look, every 1,024 candles. Absent or never raised: the run is the same as without one.
  std::shared_ptr<const std::atomic<bool>> stop;
};

// A coarser timeframe the strategy reads that a file's candles never complete one bar of: what
// reads it stays unset, and the run trades nothing on it.
struct IncompleteTimeframe {
  Resolution timeframe = Resolution::DAY;
  // Primary candles one bar of it takes, and how many the file holds.
  std::int64_t candlesPerBar = 0;
  std::size_t candles = 0;
  bool operator==(const IncompleteTimeframe&) const = default;
};

class BacktestRun {
 public:
  BacktestRun(const BacktestRun&) = delete;
  BacktestRun& operator=(const BacktestRun&) = delete;
  ~BacktestRun();

  std::uint64_t generation() const { return generation_; }
  const TradeController& controller() const { return *controller_; }
  const CandlesFeed& primaryFeed() const { return *feeds_.front(); }
  // Null when the replay produced none.
  const BacktestReport* report() const {
    return controller_->lastReport() ? &*controller_->lastReport() : nullptr;
  }
  // The tested candles: from the first opening at or after the start to the last.
  const BacktestRange& testedRange() const { return testedRange_; }
  std::size_t testedCandles() const { return testedCandles_; }
  std::size_t warmUpCandles() const { return warmUpCandles_; }
  // A fetched range held more bars than a run may fetch, so the tested range is shorter than asked
  // (a file's candles are never cut).
  bool capped() const { return capped_; }
  // What the replay charged: the run's broker, symbol and the strategy's commission.
  RunCosts costs() const;
  const std::vector<IncompleteTimeframe>& incompleteTimeframes() const { return incomplete_; }

 private:
  friend std::shared_ptr<const BacktestRun> buildBacktestRun(BacktestRunInput input);
  BacktestRun() = default;

  std::uint64_t generation_ = 0;
  // What the borrowed feeds read; let go after them.
  std::shared_ptr<const void> lender_;
  // Primary first; freed last.
  std::vector<std::unique_ptr<CandlesFeed>> feeds_;
  std::unique_ptr<IndicatorsHandler> handler_;
  std::unique_ptr<TradeController> controller_;
  BacktestRange testedRange_;
  std::size_t testedCandles_ = 0;
  std::size_t warmUpCandles_ = 0;
  bool capped_ = false;
  std::vector<IncompleteTimeframe> incomplete_;
};

// Builds the feeds, the handler and the controller of the run and replays it, on the calling thread.
std::shared_ptr<const BacktestRun> buildBacktestRun(BacktestRunInput input);

}  // namespace zedevid
