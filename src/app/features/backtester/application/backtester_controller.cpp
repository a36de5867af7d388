/*
 * Holds the backtester tab's state and turns the user's choices into runs, analyses and exports.
 * Setters change the state through `update`, which tells the listeners. `runBacktest` freezes the
 * state into a record and a request for the service, and its answer supplies the run and input
 * that walk-forward, the sweep and the basket build on. Heavy work goes to the worker with copies
 * or shared const data, and comes back through a post on the loop, where the state is touched.
 * Generation counters, read when work starts and compared when it answers, drop results that a
 * later run, import or selection has overtaken; `alive` does the same once the controller is gone.
 */
#include "app/features/backtester/application/backtester_controller.h"

#include <algorithm>
#include <atomic>
#include <fstream>

#include "app/features/backtester/domain/backtest_robustness.h"
#include "domain/analysis/analysis_concurrency.h"
#include "domain/analysis/strategy_replay_evaluator.h"
#include "domain/candles/csv_candle_parser.h"
#include "domain/core/number_text.h"
#include "domain/logging/app_log.h"
#include "domain/report/backtest_export_service.h"

namespace zedevid {
namespace {

constexpr std::string_view kBacktesterTag = "BacktesterController";
constexpr const char* kBacktesterNoValidCandle = "Le fichier CSV ne contient aucune bougie valide.";
constexpr const char* kBacktesterCannotParse = "Impossible d'analyser le fichier CSV. Vérifiez le format (Open, High, Low, Close, Date).";

// Midnight UTC of the day holding `t`. The date range is built from these, so a range covers whole
// UTC days whatever the local zone.
DateTime backtesterDayStart(DateTime t) {
  const std::int64_t day = 86'400'000'000LL;
  std::int64_t us = t.microsecondsSinceEpoch();
  // The second modulo keeps the remainder positive before 1970, where `%` gives a negative one.
  // For -1 µs the remainder becomes day - 1, and the result is -day, the midnight before; a plain
  // `us % day` would give 0, a midnight after `t`.
  us -= ((us % day) + day) % day;
  return DateTime::fromMicrosecondsSinceEpoch(us, true);
}

// The exchange a distributor's history comes from (Kraken, OKX and Coinbase Pro through Binance's).
std::optional<SupportedBroker> backtesterDistributorBroker(const std::string& id) {
  if (id == "binance" || id == "kraken" || id == "okx" || id == "coinbase_pro") return SupportedBroker::binance;
  if (id == "bybit") return SupportedBroker::bybit;
  // An id outside the list leaves the choice to the run's own broker: the service fetches from
  // `distributorBroker.value_or(broker)`.
  return std::nullopt;
}

// What the worker hands back to the loop after a parse. No value at all means the file could not
// be read; a value with no candles means it was read but held none, and each case gets its own
// message.
struct BacktesterParsedCsv {
  std::vector<Candle> candles;
  std::optional<Resolution> resolution;
};

}  // namespace

BacktesterController::BacktesterController(EventLoop& loop, BackgroundWorker& worker,
                                           std::shared_ptr<BacktestService> service, BacktesterPorts ports)
    : loop_(loop), worker_(worker), service_(std::move(service)), ports_(std::move(ports)) {
  // The default range is today and the 30 days before it. Opened on 31 May at 15:00 UTC, it runs
  // from 1 May 00:00 to 31 May 23:59:59.999; the last millisecond belongs to today, so the end
  // does not spill into the next day.
  const DateTime now = loop_.now().toUtc();
  state_.endDate = backtesterDayStart(now).add(days(1)).subtract(milliseconds(1));
  state_.startDate = backtesterDayStart(now).subtract(days(30));
}

// Work still on the worker or in the loop's queue may outlive the controller. Its answers hold
// only a weak pointer to `alive_`, so they find it expired and return before touching `this`.
BacktesterController::~BacktesterController() = default;

// Ids come from a counter that only goes up, so an id whose listener was removed is not handed to
// a later one, and a late `removeListener` cannot take out a stranger. Removing an unknown id does
// nothing.
std::uint64_t BacktesterController::addListener(Listener listener) {
  listeners_[++nextListener_] = std::move(listener);
  return nextListener_;
}

void BacktesterController::removeListener(std::uint64_t id) { listeners_.erase(id); }

// Applies one change, then tells the listeners once, on the caller's thread and before returning.
// Fields that belong together should change in one call, since listeners see the state between two
// calls as it stands.
void BacktesterController::update(const std::function<void(BacktesterState&)>& change) {
  change(state_);
  // A message goes with its texts; a text without a message id would reach the screen unworded.
  if (!state_.errorMessage && !state_.successMessage) state_.message.reset();
  // Only the presence of an id is checked here. A new text set without its own id would keep the
  // id of the message before it, so text and id have to be set in the same change.
  if ((state_.errorMessage || state_.successMessage) && !state_.message) {
    AppLog::e("A message without a text id: " + state_.errorMessage.value_or(state_.successMessage.value_or("")),
              kBacktesterTag);
  }
  // A listener may remove itself or others while it runs.
  const auto copy = listeners_;
  for (const auto& [id, listener] : copy) {
    // Looked up by id again, so a listener removed earlier in this round is skipped, while one
    // added during it waits for the next change. Calling the copy keeps a listener's function
    // alive even when it erases itself from the map.
    if (listeners_.contains(id)) listener(state_);
  }
}

// ---- Setup ----

void BacktesterController::refreshStrategies() {
  if (!ports_.listStrategies) return;
  update([](BacktesterState& s) { s.isFetchingStrategies = true; });
  std::weak_ptr<int> alive = alive_;
  ports_.listStrategies([this, alive](Result<std::vector<StrategyByMarket>> result) {
    if (alive.expired()) return;
    update([&](BacktesterState& s) {
      s.isFetchingStrategies = false;
      if (result) {
        s.strategies = result.value();
      } else {
        // The list from the last successful call stays in place; a failure only lowers the
        // fetching flag and leaves a line in the log.
        AppLog::w("Failed to list strategies for the backtester: " + result.error()->toString(), kBacktesterTag);
      }
    });
  });
}

void BacktesterController::selectStrategy(const std::string& id) {
  // Marks the answers of earlier selections as out of date. If strategy A is asked for at 4 and B
  // at 5, A's late answer finds the counter at 5 and is dropped, so it cannot replace B's
  // configuration.
  const std::uint64_t generation = ++strategyGeneration_;
  update([&](BacktesterState& s) {
    s.selectedStrategyId = id;
    // Cleared before the new one arrives: until then `runBacktest` refuses for want of a
    // configuration, rather than run the old strategy under the new id.
    s.strategyConfig.reset();
    s.isFetchingConfig = true;
  });
  if (!ports_.loadStrategy) return;
  std::weak_ptr<int> alive = alive_;
  ports_.loadStrategy(id, [this, alive, generation](Result<std::optional<StrategyByMarket>> result) {
    if (alive.expired() || generation != strategyGeneration_) return;
    if (result && result.value()) {
      applyStrategy(*result.value());
      return;
    }
    // Two cases come here: a failed load, which is logged, and a successful one that found no
    // strategy. Both leave the configuration empty, so a run stays refused until another strategy
    // is picked.
    if (!result) AppLog::w("Error loading strategy configuration: " + result.error()->toString(), kBacktesterTag);
    update([](BacktesterState& s) { s.isFetchingConfig = false; });
  });
}

// Takes a strategy into the tab in a single change: its configuration, then its capital, costs and
// pyramiding as starting values the user can edit. `runBacktest` later writes the tab's values
// over the strategy's properties, so these fields must be filled from the strategy first.
void BacktesterController::applyStrategy(const StrategyByMarket& strategy) {
  update([&](BacktesterState& s) {
    s.strategyConfig = strategy;
    s.isFetchingConfig = false;
    if (!strategy.resolutions().empty()) s.selectedResolution = strategy.resolutions().front();
    const StrategyProperties& p = strategy.properties();
    s.initialCapital = p.initialCapital();
    s.slippagePips = p.slippage();
    s.commissionPerTrade = p.commission();
    // Pyramiding is kept at 1 or more, as in `setPyramiding`: a stored 0 becomes 1.
    s.pyramiding = p.pyramiding() >= 1 ? p.pyramiding() : 1;
    // The run takes the strategy's own size and multiplier until the tab overrides them.
    s.orderSizeOverride.reset();
    s.atrMultiplierOverride.reset();
    // Adopted sweep parameters belong to the strategy they were found on. Left in place, they
    // would be laid over the new strategy at its next run.
    s.parameterOverrides.reset();
    const std::string symbol = strategy.epic();
    // A strategy without an epic leaves both the market and the broker of the tab alone; its own
    // broker is then not taken either, as that choice sits inside this branch.
    if (!symbol.empty()) {
      s.epic = symbol;
      // The broker that serves the symbol, else the strategy's.
      if (const auto detected = tryDetectFromEpic(symbol)) {
        s.selectedBroker = *detected;
      } else if (strategy.broker()) {
        s.selectedBroker = *strategy.broker();
      }
    }
  });
}

void BacktesterController::setStep(BacktesterStep step) {
  update([&](BacktesterState& s) { s.step = step; });
}
void BacktesterController::setEpic(std::string epic) {
  update([&](BacktesterState& s) { s.epic = std::move(epic); });
}
void BacktesterController::setBroker(SupportedBroker broker) {
  update([&](BacktesterState& s) { s.selectedBroker = broker; });
}
void BacktesterController::setDistributor(std::string id, std::optional<SupportedBroker> broker) {
  update([&](BacktesterState& s) {
    s.distributorId = std::move(id);
    // The distributor says where the candles come from, `selectedBroker` which broker the run is
    // recorded and made for. A strategy that names its own broker therefore keeps the current
    // choice when the distributor changes.
    if (broker && (!s.strategyConfig || !s.strategyConfig->broker())) s.selectedBroker = *broker;
  });
}
void BacktesterController::setResolution(Resolution resolution) {
  update([&](BacktesterState& s) { s.selectedResolution = resolution; });
}
// Widens both ends to whole UTC days: picking 1 May twice gives 00:00 to 23:59:59.999 of that day,
// not an empty range. The order of the two days is not checked here; `runBacktest` refuses a live
// range that starts after its end.
void BacktesterController::setDateRange(DateTime startDay, DateTime endDay) {
  update([&](BacktesterState& s) {
    s.startDate = backtesterDayStart(startDay);
    s.endDate = backtesterDayStart(endDay).add(days(1)).subtract(milliseconds(1));
  });
}
void BacktesterController::setDataSourceMode(BacktestDataSourceMode mode) {
  update([&](BacktesterState& s) { s.dataSourceMode = mode; });
}
void BacktesterController::setInitialCapital(double capital) {
  update([&](BacktesterState& s) { s.initialCapital = capital; });
}
void BacktesterController::setSlippagePips(std::int64_t pips) {
  update([&](BacktesterState& s) { s.slippagePips = pips; });
}
void BacktesterController::setCommissionPerTrade(double commission) {
  update([&](BacktesterState& s) { s.commissionPerTrade = commission; });
}
void BacktesterController::setPyramiding(std::int64_t pyramiding) {
  update([&](BacktesterState& s) { s.pyramiding = pyramiding >= 1 ? pyramiding : 1; });
}
void BacktesterController::setOrderSizeOverride(std::optional<double> size) {
  update([&](BacktesterState& s) { s.orderSizeOverride = size; });
}
void BacktesterController::setAtrMultiplierOverride(std::optional<double> multiplier) {
  update([&](BacktesterState& s) { s.atrMultiplierOverride = multiplier; });
}
void BacktesterController::setIntraBarCollisionPolicy(IntraBarCollisionPolicy policy) {
  update([&](BacktesterState& s) { s.intraBarCollisionPolicy = policy; });
}

// ---- Data ----

void BacktesterController::pickAndParseCsv() {
  update([](BacktesterState& s) {
    s.isParsingCsv = true;
    s.csvError.reset();
    s.csvProblem.reset();
  });
  // The picker answers before it returns, so the parsing flag is up while it is open. Having no
  // picker and choosing no file take the same way out, which leaves the loaded dataset as it was.
  const std::optional<std::filesystem::path> path = ports_.pickCsvFile ? ports_.pickCsvFile() : std::nullopt;
  if (!path) {
    update([](BacktesterState& s) { s.isParsingCsv = false; });
    return;
  }
  loadCsvFile(*path);
}

void BacktesterController::loadCsvFile(const std::filesystem::path& path) {
  // File, downloaded, stored and cleared datasets share this counter, so the latest action wins.
  // If `clearCsv` moves it from 3 to 4 during a parse, the parsed file still holds 3 and is
  // dropped on the loop.
  const std::uint64_t generation = ++csvGeneration_;
  update([](BacktesterState& s) {
    s.isParsingCsv = true;
    s.csvError.reset();
    s.csvProblem.reset();
  });
  std::weak_ptr<int> alive = alive_;
  EventLoop* loop = &loop_;
  // The worker part reads only its captured copies; `this` is carried along for the posted answer
  // and is not used before the loop has checked `alive`.
  worker_.run([this, alive, loop, path, generation] {
    std::optional<BacktesterParsedCsv> parsed;
    std::string error;
    try {
      std::error_code ec;
      const std::uintmax_t size = std::filesystem::file_size(path, ec);
      if (ec) throw std::runtime_error(ec.message());
      // Checked before any memory is taken, because the whole file is read into one string. A file
      // of exactly the limit still passes.
      if (size > kMaxBacktestCsvBytes) {
        error = "Le fichier CSV dépasse " + std::to_string(kMaxBacktestCsvBytes / (1024 * 1024)) + " Mo.";
      } else {
        std::ifstream in(path, std::ios::binary);
        std::string text(static_cast<std::size_t>(size), '\0');
        in.read(text.data(), static_cast<std::streamsize>(size));
        // A file that shrank after its size was taken gives a short read, which sets the stream's
        // fail state. It ends as an error here, so the zero bytes left at the end of `text` do not
        // reach the parser.
        if (!in) throw std::runtime_error("cannot read " + path.string());
        CsvCandleParseResult result = parseCsvCandles(text, CsvCandleParseOptions{});
        parsed = BacktesterParsedCsv{std::move(result.candles), result.resolution};
      }
    } catch (const std::exception& e) {
      AppLog::w(std::string("Failed to parse CSV file: ") + e.what(), kBacktesterTag);
      // The exception's own text goes to the log, while the screen gets one fixed sentence about
      // the expected format.
      error = kBacktesterCannotParse;
    }
    loop->post([this, alive, generation, path, parsed = std::move(parsed), error]() mutable {
      // A later import has been started: this one's outcome is shown to nobody.
      if (alive.expired() || generation != csvGeneration_) return;
      // Covers a file over the limit as well as one that threw: `csvError` tells them apart,
      // `csvProblem` is `unreadable` for both. A dataset loaded earlier stays in use.
      if (!parsed) {
        update([&](BacktesterState& s) {
          s.isParsingCsv = false;
          s.csvError = error;
          s.csvProblem = BacktesterCsvProblem::unreadable;
        });
        return;
      }
      // Has to come before `takeDataset`, which reads the first and the last candle and so needs
      // at least one.
      if (parsed->candles.empty()) {
        update([](BacktesterState& s) {
          s.isParsingCsv = false;
          s.csvError = kBacktesterNoValidCandle;
          s.csvProblem = BacktesterCsvProblem::noCandle;
        });
        return;
      }
      takeDataset(path.filename().string(), std::move(parsed->candles), parsed->resolution, nullptr);
    });
  });
}

// The one place where a dataset enters the state, for file, download and stored data alike.
// `candles` must not be empty; the callers check. It ends in file mode with the date range set to
// the first and last candle by position, and a null `bundle` drops the series of an earlier one.
void BacktesterController::takeDataset(std::string name, std::vector<Candle> candles,
                                       std::optional<Resolution> resolution,
                                       std::shared_ptr<const std::map<Resolution, std::vector<Candle>>> bundle) {
  csvResolution_ = resolution;
  // Shared and const, so a run can read the candles where they lie while the tab moves on to
  // another dataset: each holder keeps its own share, and none can change them under another.
  auto shared = std::make_shared<const std::vector<Candle>>(std::move(candles));
  update([&](BacktesterState& s) {
    s.isParsingCsv = false;
    s.isDownloadingData = false;
    s.csvError.reset();
    s.csvProblem.reset();
    s.csvFileName = std::move(name);
    s.datasetSymbol.reset();
    s.datasetExchange.reset();
    s.csvCandles = shared;
    s.customResolutionCandles = std::move(bundle);
    s.csvStartDate = shared->front().openTime();
    s.csvEndDate = shared->back().openTime();
    s.startDate = shared->front().openTime();
    s.endDate = shared->back().openTime();
    s.dataSourceMode = BacktestDataSourceMode::csvImport;
  });
}

void BacktesterController::injectDownloadedCandles(const std::string& sourceLabel, std::vector<Candle> primaryCandles,
                                                   std::map<Resolution, std::vector<Candle>> customResolutionCandles,
                                                   std::optional<Resolution> primaryResolution, std::string symbol,
                                                   std::optional<SupportedBroker> exchange) {
  if (primaryCandles.empty()) return;
  // Bumped only once there are candles to take: an empty download returns above and leaves a CSV
  // parse under way to finish.
  ++csvGeneration_;
  // Written straight to the state without telling the listeners; the change in `takeDataset` just
  // below does that, so they see the resolution and the candles together.
  if (primaryResolution) state_.selectedResolution = *primaryResolution;
  std::shared_ptr<const std::map<Resolution, std::vector<Candle>>> bundle;
  if (!customResolutionCandles.empty()) {
    bundle = std::make_shared<const std::map<Resolution, std::vector<Candle>>>(std::move(customResolutionCandles));
  }
  takeDataset(sourceLabel, std::move(primaryCandles), primaryResolution, std::move(bundle));
  // Must follow `takeDataset`, which clears both fields. Set earlier they would be lost, and the
  // run would name its market "CUSTOM." plus the label instead of the downloaded symbol.
  if (!symbol.empty()) {
    update([&](BacktesterState& s) {
      s.datasetSymbol = std::move(symbol);
      s.datasetExchange = exchange;
    });
  }
}

void BacktesterController::loadCustomDataset(const std::string& name) {
  std::optional<std::vector<Candle>> candles;
  // The prefix is added once: "gold" and "CUSTOM.gold" both look up "CUSTOM.gold".
  std::string epic = name.starts_with("CUSTOM.") ? name : "CUSTOM." + name;
  if (ports_.loadCustomDataset) candles = ports_.loadCustomDataset(epic);
  if (!candles || candles->empty()) {
    // A miss changes only the error fields: the dataset in use, the epic and any import under way
    // go on as before.
    update([&](BacktesterState& s) {
      s.csvError = "No stored dataset " + epic;
      s.csvProblem = BacktesterCsvProblem::datasetNotStored;
      s.csvProblemSubject = epic;
    });
    return;
  }
  ++csvGeneration_;
  update([&](BacktesterState& s) { s.epic = epic; });
  // The epic doubles as the dataset's name. `runBacktest` then finds the "CUSTOM." prefix already
  // there and uses the name as the record's epic unchanged. Stored datasets are taken as
  // one-minute bars.
  takeDataset(epic, std::move(*candles), Resolution::MINUTE, nullptr);
}

// Leaves the source mode and the date range alone. Still in file mode, the next run is refused
// until a dataset is loaded or the mode is switched.
void BacktesterController::clearCsv() {
  ++csvGeneration_;
  csvResolution_.reset();
  update([](BacktesterState& s) {
    s.csvFileName.reset();
    s.csvCandles.reset();
    s.customResolutionCandles.reset();
    s.csvStartDate.reset();
    s.csvEndDate.reset();
    s.isParsingCsv = false;
  });
}

// ---- Basket ----

void BacktesterController::setBasket(std::vector<PortfolioAssetConfig> assets, std::optional<bool> multiAssetMode) {
  double total = 0.0;
  for (const PortfolioAssetConfig& a : assets) total += a.targetWeight;
  update([&](BacktesterState& s) {
    s.basketAssets = std::move(assets);
    s.totalBasketWeight = total;
    if (multiAssetMode) s.isMultiAssetMode = *multiAssetMode;
  });
}

void BacktesterController::setMultiAssetMode(bool on) {
  update([&](BacktesterState& s) { s.isMultiAssetMode = on; });
}

void BacktesterController::loadPresetBasket(const std::string& presetId) {
  // An unknown preset gives no assets and changes nothing, not even the mode.
  if (auto assets = presetBasket(presetId)) setBasket(std::move(*assets), true);
}

void BacktesterController::addBasketAsset(const std::string& epic, const std::string& displayName, double targetWeight) {
  if (epic.empty()) return;
  for (const PortfolioAssetConfig& a : state_.basketAssets) {
    // One entry per epic, since `runBasket` keys its reports and weights by epic. Adding a known
    // one again leaves its weight and name as they were.
    if (a.epic == epic) return;
  }
  std::vector<PortfolioAssetConfig> assets = state_.basketAssets;
  assets.push_back({epic, targetWeight, displayName.empty() ? epic : displayName});
  setBasket(std::move(assets), true);
}

void BacktesterController::updateBasketAssetWeight(const std::string& epic, double weight) {
  std::vector<PortfolioAssetConfig> assets = state_.basketAssets;
  for (PortfolioAssetConfig& a : assets) {
    // Weights are held between 0.05 and 10: 0.01 becomes 0.05 and 12 becomes 10. To take an asset
    // out, use `removeBasketAsset`, as a weight of 0 would only come back as 0.05.
    if (a.epic == epic) a.targetWeight = std::clamp(weight, 0.05, 10.0);
  }
  setBasket(std::move(assets), std::nullopt);
}

void BacktesterController::removeBasketAsset(const std::string& epic) {
  std::vector<PortfolioAssetConfig> assets;
  for (const PortfolioAssetConfig& a : state_.basketAssets) {
    if (a.epic != epic) assets.push_back(a);
  }
  // The mode stays on even when the last asset goes; `runBacktest` then treats the run as a single
  // one, because it also asks for a basket that is not empty.
  setBasket(std::move(assets), std::nullopt);
}

// ---- Run ----

Result<Unit> BacktesterController::runBacktest() {
  // A span, so measured on a clock that never goes back: on the calendar, a system time set back
  // after a start refused every click until the clock caught up again.
  const Duration now = ports_.steadyClock ? ports_.steadyClock() : Duration(loop_.now().microsecondsSinceEpoch());
  // One start per second at most: after a start at 10.0 s, a click at 10.6 s is refused and one at
  // 11.0 s passes. A refused click does not move the mark, so repeated clicks do not prolong the
  // wait.
  if (state_.isLoading || (lastRunStartedAt_ && now - *lastRunStartedAt_ < seconds(1))) {
    return Result<Unit>::failure(PreconditionException());
  }
  // Set before the checks below, so an attempt refused for a missing strategy or market also
  // counts towards that second.
  lastRunStartedAt_ = now;
  if (!state_.selectedStrategyId || !state_.strategyConfig) return Result<Unit>::failure(InvalidArgumentException());
  const bool csv = state_.isCsvMode();
  if (csv && !state_.hasDataset()) return Result<Unit>::failure(InvalidArgumentException());
  // Without a market of its own, a basket run shows its first asset's run.
  const bool basket = !csv && state_.isMultiAssetMode && !state_.basketAssets.empty();
  const std::string liveEpic = !state_.epic.empty() ? state_.epic : basket ? state_.basketAssets.front().epic : "";
  if (!csv && liveEpic.empty()) return Result<Unit>::failure(InvalidArgumentException());
  // Checked for live runs only. A file's range comes from its candles or the tab, and the service
  // makes the same check on it and answers through the failure path.
  if (!csv && state_.startDate.isAfter(state_.endDate)) return Result<Unit>::failure(InvalidArgumentException());

  // Past this line the earlier run's answers are out of date, and so are those of its analyses and
  // basket. The checks above come first, so a refused attempt leaves running analyses in force.
  const std::uint64_t generation = ++runGeneration_;
  const StrategyByMarket& definition = *state_.strategyConfig;
  const StrategyProperties& own = definition.properties();

  // The settings of this run, frozen now, so later edits in the tab do not change what the results
  // and exports say they were made with. What only the run can tell, such as its sources, tested
  // range and costs, is added when it answers.
  BacktestRunRecord record;
  record.generation = generation;
  record.strategyId = definition.id();
  record.strategyName = definition.name();
  record.resolution = state_.selectedResolution;
  record.startDate = state_.startDate;
  record.endDate = state_.endDate;
  record.mode = state_.dataSourceMode;
  record.initialCapital = state_.initialCapital;
  record.slippagePips = state_.slippagePips;
  record.commissionPerTrade = state_.commissionPerTrade;
  record.pyramiding = state_.pyramiding;
  record.orderSize = state_.orderSizeOverride.value_or(own.defaultOrderSize());
  // Three steps: the tab's override, else the strategy's multiplier, else 1.5. The result goes
  // into the run's properties too, so record and replay agree.
  record.atrMultiplier = state_.atrMultiplierOverride.value_or(own.positionSizingAtrMultiplier().value_or(1.5));
  record.intraBarCollisionPolicy = state_.intraBarCollisionPolicy;
  record.baseCurrency = own.baseCurrency().empty() ? "USD" : own.baseCurrency();
  if (csv) {
    record.datasetName = state_.csvFileName.value_or("CSV Dataset");
    if (state_.datasetSymbol) {
      // Downloaded candles are of a known market; an exchange's own candles pay that exchange's costs.
      record.epic = *state_.datasetSymbol;
      record.broker = state_.datasetExchange ? *state_.datasetExchange
                      : definition.broker()  ? *definition.broker()
                                             : detectFromEpic(record.epic);
    } else {
      // A file without a known market becomes its own: "eurusd.csv" runs as "CUSTOM.eurusd.csv",
      // and a name that has the prefix keeps it.
      record.epic = record.datasetName.starts_with("CUSTOM.") ? record.datasetName : "CUSTOM." + record.datasetName;
      // A file has no broker of its own: the strategy's, else the one serving its symbol.
      record.broker = definition.broker() ? *definition.broker() : detectFromEpic(definition.epic());
    }
  } else {
    record.epic = liveEpic;
    record.broker = state_.selectedBroker;
    record.distributorId = state_.distributorId;
  }

  StrategyPropertiesChanges changes;
  changes.initialCapital = record.initialCapital;
  changes.defaultOrderSize = record.orderSize;
  changes.pyramiding = record.pyramiding;
  changes.commission = record.commissionPerTrade;
  changes.slippage = record.slippagePips;
  changes.positionSizingAtrMultiplier = record.atrMultiplier;
  StrategyByMarketChanges strategyChanges;
  // Works on a copy: the strategy in the state keeps its own properties, which the next run again
  // uses for whatever the tab does not override.
  strategyChanges.properties = own.copyWith(changes);
  StrategyByMarket runStrategy = definition.copyWith(strategyChanges);
  // Laid over the tab's values, after them, so an adopted parameter wins where both set one. If
  // they cannot be applied, `runStrategy` stays as built above and the run goes ahead without
  // them.
  if (state_.parameterOverrides) {
    try {
      runStrategy = StrategyReplayEvaluator::withParameters(runStrategy, *state_.parameterOverrides);
    } catch (const std::exception& e) {
      AppLog::w(std::string("Adopted parameters left out: ") + e.what(), kBacktesterTag);
    }
    // Read back from the strategy, as the adopted parameters may have changed it: the record must
    // show the value that is replayed.
    record.pyramiding = runStrategy.properties().pyramiding();
  }
  BacktestRequest request(std::move(runStrategy));
  request.epic = record.epic;
  request.broker = record.broker;
  request.resolution = record.resolution;
  request.startDate = record.startDate;
  request.endDate = record.endDate;
  request.intraBarCollisionPolicy = record.intraBarCollisionPolicy;
  request.generation = generation;
  request.datasetName = record.datasetName;
  // A cancel stops this run's replays (and its basket's) where they are.
  runStop_ = std::make_shared<std::atomic<bool>>(false);
  // Set before `basketRequest_` copies the request, so the basket's runs carry the same flag. Each
  // run gets a new flag, so raising it cannot reach a replay that holds an older one.
  request.stop = runStop_;
  if (csv) {
    request.csvCandles = state_.csvCandles;
    request.csvResolution = csvResolution_;
    request.customResolutionCandles = state_.customResolutionCandles;
  } else {
    request.distributorId = state_.distributorId;
    request.distributorBroker = backtesterDistributorBroker(state_.distributorId);
  }

  // Kept for `runBasket`, which changes only the epic in it. The copy must be made before the
  // request is moved into the service. Null for any other run, which makes `runPortfolioBacktest`
  // report on the single market.
  basketRequest_ = basket ? std::make_shared<const BacktestRequest>(request) : nullptr;

  // Loading first, then the old run goes: a card reading it keeps its own share.
  update([&](BacktesterState& s) {
    s.isLoading = true;
    s.loadingSource.reset();
    s.backtestReport.reset();
    s.errorMessage.reset();
    s.successMessage.reset();
    s.rangeNotice.reset();
    s.runRecord = record;
    // The running flags fall here because the new generation drops the old analyses' answers,
    // which would have lowered them. Left up, they would refuse the same analyses on the new run.
    s.isRunningMonteCarlo = false;
    s.monteCarloDone = 0;
    s.monteCarloResult.reset();
    s.isRunningWalkForward = false;
    s.walkForwardResult.reset();
    s.isRunningOptimization = false;
    s.optimizationProgress = 0.0;
    s.optimizationProgressMessage.reset();
    s.optimizationResult.reset();
    s.isRunningCrisisTest = false;
    s.macroCrisisReport.reset();
    s.isRunningPortfolio = false;
    s.portfolioReport.reset();
  });
  // The last run and its input are let go on a worker: freeing a million candles' feeds and
  // indicators held the window's thread for tens of milliseconds after the click.
  if (run_ || runInput_) {
    worker_.run([run = std::move(run_), input = std::move(runInput_)]() mutable {
      run.reset();
      input.reset();
    });
  }
  run_.reset();
  runInput_.reset();

  std::weak_ptr<int> alive = alive_;
  service_->runBacktest(
      std::move(request),
      [this, alive, generation](Result<BacktestOutcome> outcome) {
        // A dropped answer changes nothing at all: by now the loading flag belongs to a newer run,
        // or `cancelBacktest` has already lowered it.
        if (alive.expired() || generation != runGeneration_) return;
        if (!outcome) {
          const AppExceptionPtr error = outcome.error();
          AppLog::w("Backtest failed: " + error->toString(), kBacktesterTag);
          update([&](BacktesterState& s) {
            s.isLoading = false;
            s.loadingSource.reset();
            s.errorMessage = error->message().value_or(error->typeName());
            s.successMessage.reset();
            s.message = BacktesterMessage{BacktesterMessageId::runFailed, {}, error};
          });
          return;
        }
        // Both are kept for the analyses: `analysisCandles` reads the run's feed, walk-forward and
        // the sweep replay the input. They are stored before the update, so a listener that starts
        // an analysis at once finds them.
        run_ = outcome.value().run;
        runInput_ = outcome.value().input;
        // A run may have no report. It then counts 0 trades and leaves the state without a report,
        // which the analyses refuse through `backtesterHasTrades`.
        const BacktestReport* report = run_->report();
        const std::size_t trades = report != nullptr ? report->trades().size() : 0;
        update([&](BacktesterState& s) {
          s.isLoading = false;
          s.loadingSource.reset();
          // Points at the report inside the run but shares ownership of the whole run, so a view
          // holding only the report keeps the run behind it alive.
          s.backtestReport = report != nullptr ? std::shared_ptr<const BacktestReport>(run_, report) : nullptr;
          s.activeResultsTab = BacktesterResultsTab::overview;
          s.successMessage = "Backtest completed: " + std::to_string(trades) + " trades generated";
          s.message = BacktesterMessage{BacktesterMessageId::backtestCompleted, {std::to_string(trades)}, nullptr};
          if (s.runRecord) {
            s.runRecord->sources = outcome.value().sources;
            s.runRecord->testedRange = run_->testedRange();
            s.runRecord->capped = run_->capped();
            s.runRecord->testedCandles = run_->testedCandles();
            s.runRecord->costs = run_->costs();
            s.runRecord->incompleteTimeframes = run_->incompleteTimeframes();
            if (run_->capped()) {
              s.runRecord->requestedCandles =
                  backtestRangeBars(s.runRecord->startDate, s.runRecord->endDate, s.runRecord->resolution);
            }
            // Only when candles were cut: a range the run could fetch whole tests what was asked.
            if (run_->capped() && s.runRecord->requestedCandles &&
                static_cast<std::int64_t>(run_->testedCandles()) < *s.runRecord->requestedCandles) {
              // The tested days, first to last: the first ten characters of an ISO 8601 time are
              // its date. Asked for 50,000 bars and given 20,000, the user sees which days those
              // were.
              s.rangeNotice = run_->testedRange().start.toIso8601String().substr(0, 10) + " \u2192 " +
                              run_->testedRange().end.toIso8601String().substr(0, 10);
            }
          }
        });
        // Comes after the update above, since `runBasket` takes the shown market's result from the
        // state's report and record.
        if (basketRequest_) runBasket(generation);
      },
      [this, alive, generation](const std::string& source) {
        if (alive.expired() || generation != runGeneration_) return;
        update([&](BacktesterState& s) { s.loadingSource = source; });
      });
  return Result<Unit>::success(Unit{});
}

void BacktesterController::cancelBacktest() {
  // Acts only while the main run loads; afterwards a cancel would outdate the analyses of a run
  // that is on screen.
  if (!state_.isLoading) return;
  // The replay stops at its next look; a later generation drops whatever answer still arrives.
  if (runStop_) runStop_->store(true, std::memory_order_relaxed);
  ++runGeneration_;
  basketRequest_.reset();
  // The given-up run's answer will be dropped, so the loading flag has to fall here. The previous
  // report was cleared when this run began, so no results are shown after a cancel.
  update([](BacktesterState& s) {
    s.isLoading = false;
    s.loadingSource.reset();
    s.runRecord.reset();
    s.errorMessage.reset();
    s.successMessage = "Backtest cancelled";
    s.message = BacktesterMessage{BacktesterMessageId::backtestCancelled, {}, nullptr};
  });
}

// Starts nothing: its whole effect is the message that a runner is needed. The success text is
// cleared so that the id set here cannot be read as belonging to it.
void BacktesterController::requestDeployment(bool live) {
  update([live](BacktesterState& s) {
    s.successMessage.reset();
    s.errorMessage = live ? "Live deployment needs the strategy runner" : "Paper trading needs the strategy runner";
    s.message = BacktesterMessage{BacktesterMessageId::deploymentNeedsRunner, {live ? "live" : "paper"}, nullptr};
  });
}

// Hides the report but keeps the run and its input. Without a report the analyses and both report
// exports refuse until the next run; the candle export still works, as it reads the dataset.
void BacktesterController::resetReport() {
  update([](BacktesterState& s) {
    s.backtestReport.reset();
    s.activeResultsTab = BacktesterResultsTab::overview;
  });
}

void BacktesterController::setActiveResultsTab(BacktesterResultsTab tab) {
  update([&](BacktesterState& s) { s.activeResultsTab = tab; });
}

// Clearing the two texts is enough: `update` drops the message id once neither is left.
void BacktesterController::dismissMessages() {
  update([](BacktesterState& s) {
    s.errorMessage.reset();
    s.successMessage.reset();
  });
}

// ---- Exports ----

bool BacktesterController::exportCurrentCandlesToCsv() {
  // This export sets no message in the state, whether it works or not: the returned value is the
  // caller's only sign, and a failure also goes to the log.
  if (!state_.hasDataset() || !ports_.saveFile) return false;
  try {
    return ports_
        .saveFile(candlesToCsv(*state_.csvCandles), candleExportFileName(state_.csvFileName, state_.selectedResolution),
                  "text/csv")
        .has_value();
  } catch (const std::exception& e) {
    AppLog::w(std::string("Failed to export candles to CSV: ") + e.what(), kBacktesterTag);
    return false;
  }
}

bool BacktesterController::exportTradesJournalToCsv() {
  if (!state_.backtestReport || state_.backtestReport->trades().empty() || !state_.runRecord) {
    AppLog::w("No closed trades to export", kBacktesterTag);
    return false;
  }
  if (!ports_.saveFile) return false;
  try {
    const BacktestRunRecord& record = *state_.runRecord;
    const auto path =
        ports_.saveFile(BacktestExportService::generateTradeJournalCsv(*state_.backtestReport),
                        tradeJournalFileName(record.strategyName, record.resolution, loop_.now().toLocal()), "text/csv");
    // No path and no exception: nothing was written, and the messages on screen stay as they are.
    // A real failure throws and is reported below.
    if (!path) return false;
    update([](BacktesterState& s) {
      s.errorMessage.reset();
      s.successMessage = "Trade journal successfully exported";
      s.message = BacktesterMessage{BacktesterMessageId::journalExported, {}, nullptr};
    });
    return true;
  } catch (const std::exception& e) {
    AppLog::e(std::string("Failed to export trade journal to CSV: ") + e.what(), kBacktesterTag);
    update([&](BacktesterState& s) {
      s.errorMessage = std::string("Failed to export trade journal: ") + e.what();
      s.message = BacktesterMessage{BacktesterMessageId::journalExportFailed, {e.what()}, nullptr};
    });
    return false;
  }
}

bool BacktesterController::exportBacktestAuditBundleJson() {
  if (!state_.backtestReport || !state_.runRecord) {
    AppLog::w("No backtest report to export", kBacktesterTag);
    return false;
  }
  if (!ports_.saveFile) return false;
  try {
    const BacktestRunRecord& record = *state_.runRecord;
    BacktestAuditMetadata metadata = record.auditMetadata();
    // All three figures of a shown Monte Carlo result: the bundle's analysis section needs them all.
    if (const auto& mc = state_.monteCarloResult) {
      metadata.monteCarloSimulations = mc->simulations;
      metadata.monteCarloDrawdown95 = mc->drawdown95Percent;
      // The result holds a fraction, the metadata a percentage: 0.62 goes in as 62.
      metadata.monteCarloProfitProbability = mc->profitProbability * 100.0;
    }
    const auto path = ports_.saveFile(
        BacktestExportService::generateAuditBundleJson(*state_.backtestReport, metadata),
        auditBundleFileName(record.strategyName, record.resolution, loop_.now().toLocal()), "application/json");
    if (!path) return false;
    update([](BacktesterState& s) {
      s.errorMessage.reset();
      s.successMessage = "Institutional audit bundle successfully exported";
      s.message = BacktesterMessage{BacktesterMessageId::auditExported, {}, nullptr};
    });
    return true;
  } catch (const std::exception& e) {
    AppLog::e(std::string("Failed to export audit bundle: ") + e.what(), kBacktesterTag);
    update([&](BacktesterState& s) {
      s.errorMessage = std::string("Failed to export audit bundle: ") + e.what();
      s.message = BacktesterMessage{BacktesterMessageId::auditExportFailed, {e.what()}, nullptr};
    });
    return false;
  }
}

// ---- Robustness ----

namespace {

// An `exception_ptr` can only be read by throwing it again. Called from `catch (...)` blocks on
// the worker, it turns the failure into plain text that travels to the loop; something not derived
// from `std::exception` has no text to give.
std::string backtesterErrorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// The gate of the Monte Carlo, walk-forward, sweep and crisis analyses: false before the first
// run, while one loads, after `resetReport` and for a run without trades.
bool backtesterHasTrades(const BacktesterState& s) { return s.backtestReport && !s.backtestReport->trades().empty(); }

// Replays of walk-forward and the sweep: at most 8 at once, and one core left to the window's
// thread, which otherwise waits behind them for its turn.
int backtesterReplayThreads() { return std::clamp(machineCores() - 1, 1, 8); }

// An analysis's progress steps reach the loop one at a time, and the next only after a frame on the
// loop's clock: steps posted as fast as the loop handled them ran back to back in one pass of its
// queue, and its timers and paints waited for the whole analysis. The last step always goes.
class BacktesterProgressPacer {
 public:
  explicit BacktesterProgressPacer(EventLoop& loop) : loop_(&loop) {}
  // Worker side: whether this step may be posted.
  bool admit(bool last) const { return !waiting_->exchange(true) || last; }
  // Loop side, once the step is shown.
  void shown() const {
    // Lowers the flag 16 ms after a step was shown. Step 25 finds it down, raises it and is
    // posted; 50 finds it up and is skipped; once the timer has fired, the next step passes. The
    // timer holds the flag itself, so it may fire after the analysis is over.
    loop_->schedule(milliseconds(16), [waiting = waiting_] { waiting->store(false); });
  }

 private:
  EventLoop* loop_;
  // Held by pointer because the pacer is copied into the progress callback and into each posted
  // step: all copies must raise and lower the same flag.
  std::shared_ptr<std::atomic<bool>> waiting_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace

std::vector<Candle> BacktesterController::analysisCandles() const {
  if (!run_) return {};
  std::vector<Candle> all = run_->primaryFeed().candles();
  const DateTime start = run_->testedRange().start;
  // The feed also holds the warm-up bars fetched before the range, which only feed the indicators.
  // Analyses should see the tested range alone; a candle opening exactly at its start stays.
  std::erase_if(all, [&](const Candle& c) { return c.openTime().isBefore(start); });
  return all;
}

bool BacktesterController::runMonteCarloStressTest() {
  if (!backtesterHasTrades(state_) || state_.isRunningMonteCarlo) return false;
  const std::uint64_t generation = runGeneration_;
  // Taken from the report, not from the tab, whose capital may have been edited since the run. The
  // generation above is read, not raised, so several analyses of one run can go on side by side.
  const double capital = state_.backtestReport->initialCapital();
  std::vector<double> pnls = MonteCarloSimulation::netResultsOf(state_.backtestReport->trades());
  update([](BacktesterState& s) {
    s.isRunningMonteCarlo = true;
    s.monteCarloDone = 0;
  });
  std::weak_ptr<int> alive = alive_;
  EventLoop* loop = &loop_;
  worker_.run([this, alive, loop, generation, capital, pnls = std::move(pnls)] {
    MonteCarloConfig config;
    config.concurrency = kAllCores;
    const int total = config.simulations;
    // Every 25th sequence and the last one may reach the loop, paced: the sequences run far faster
    // than the window renders a step, and a queue of steps held the result back behind them.
    const BacktesterProgressPacer pacer(*loop);
    config.onProgress = [this, alive, loop, generation, total, pacer](int done) {
      // With 110 sequences, steps 25, 50, 75, 100 and 110 get this far. The last is let through
      // although 110 is no multiple of 25, so the count can reach its total.
      if (done % 25 != 0 && done != total) return;
      if (!pacer.admit(done == total)) return;
      loop->post([this, alive, generation, done, pacer] {
        // Returning before `shown()` leaves the pacer's flag up, so an abandoned analysis posts no
        // further steps but its last. The running check also ignores a step that arrives after the
        // result.
        if (alive.expired() || generation != runGeneration_ || !state_.isRunningMonteCarlo) return;
        // Sequences run on several threads, so their steps may arrive out of order; the larger
        // count stays, and a 50 arriving after 75 does not move the display back.
        update([&](BacktesterState& s) { s.monteCarloDone = std::max(s.monteCarloDone, done); });
        pacer.shown();
      });
    };
    std::shared_ptr<const MonteCarloResult> result;
    std::string error;
    try {
      result = std::make_shared<const MonteCarloResult>(MonteCarloSimulation::runWithPnls(config, pnls, capital));
    } catch (...) {
      error = backtesterErrorText(std::current_exception());
    }
    loop->post([this, alive, generation, result, error] {
      // A newer run started meanwhile: this result belongs to nobody on screen.
      if (alive.expired() || generation != runGeneration_) return;
      if (!result) AppLog::e("Failed to run Monte Carlo simulation: " + error, kBacktesterTag);
      update([&](BacktesterState& s) {
        s.isRunningMonteCarlo = false;
        if (result) {
          s.monteCarloResult = result;
        } else {
          s.errorMessage = "Monte Carlo simulation failed: " + error;
          s.message = BacktesterMessage{BacktesterMessageId::monteCarloFailed, {error}, nullptr};
        }
      });
    });
  });
  return true;
}

bool BacktesterController::runWalkForwardAnalysis() {
  if (!backtesterHasTrades(state_) || state_.isRunningWalkForward || !runInput_) return false;
  std::vector<Candle> candles = analysisCandles();
  if (candles.size() < WalkForwardAnalyzer::kMinimumCandles) {
    update([](BacktesterState& s) {
      s.errorMessage = "Insufficient historical candles to run Walk-Forward Analysis (minimum 50 required).";
      s.message = BacktesterMessage{BacktesterMessageId::walkForwardNeedsCandles,
                                    {std::to_string(WalkForwardAnalyzer::kMinimumCandles)}, nullptr};
    });
    return false;
  }
  const std::uint64_t generation = runGeneration_;
  // Built from the strategy that was run, with its overrides, not from the tab's current one,
  // which may have changed since.
  std::vector<ParameterMap> grid = backtestWalkForwardGrid(runInput_->strategy);
  update([](BacktesterState& s) {
    s.isRunningWalkForward = true;
    s.errorMessage.reset();
  });
  std::weak_ptr<int> alive = alive_;
  EventLoop* loop = &loop_;
  // The job holds its own share of the input: a new run lets go of `runInput_` while this replay
  // may still be reading it.
  worker_.run([this, alive, loop, generation, input = runInput_, candles = std::move(candles), grid = std::move(grid)] {
    std::shared_ptr<const WalkForwardAnalysisResult> result;
    std::string error;
    try {
      WalkForwardOptions options;
      options.maxConcurrency = backtesterReplayThreads();
      result = std::make_shared<const WalkForwardAnalysisResult>(
          WalkForwardAnalyzer::analyze(candles, StrategyReplayEvaluator(input), grid, options));
    } catch (...) {
      error = backtesterErrorText(std::current_exception());
    }
    loop->post([this, alive, generation, result, error] {
      if (alive.expired() || generation != runGeneration_) return;
      if (!result) AppLog::e("Walk-Forward Analysis failed: " + error, kBacktesterTag);
      update([&](BacktesterState& s) {
        s.isRunningWalkForward = false;
        if (result) {
          s.walkForwardResult = result;
        } else {
          s.errorMessage = "Walk-Forward Analysis failed: " + error;
          s.message = BacktesterMessage{BacktesterMessageId::walkForwardFailed, {error}, nullptr};
        }
      });
    });
  });
  return true;
}

bool BacktesterController::runStrategyOptimization(OptimizationObjective objective) {
  if (!backtesterHasTrades(state_) || state_.isRunningOptimization || !runInput_) return false;
  std::vector<Candle> candles = analysisCandles();
  if (candles.size() < 20) {
    update([](BacktesterState& s) {
      s.errorMessage = "Historical candles required to run Strategy Optimization.";
      s.message = BacktesterMessage{BacktesterMessageId::optimizationNeedsCandles, {}, nullptr};
    });
    return false;
  }
  const std::uint64_t generation = runGeneration_;
  std::vector<ParameterMap> grid =
      ports_.sweepGrid ? ports_.sweepGrid(runInput_->strategy) : backtestSweepGrid(runInput_->strategy);
  // Judged on the strategy that was run, even when the port has supplied the grid, and kept in the
  // state so the view can tell the user about it.
  const bool pyramidingOnly = !sweptTicketParameter(runInput_->strategy).has_value();
  update([&](BacktesterState& s) {
    s.isRunningOptimization = true;
    s.optimizationProgress = 0.0;
    s.optimizationProgressMessage = "Initializing parameter grid search...";
    s.optimizationDone = 0;
    s.optimizationTotal = 0;
    s.sweepsPyramidingOnly = pyramidingOnly;
    s.errorMessage.reset();
  });
  std::weak_ptr<int> alive = alive_;
  EventLoop* loop = &loop_;
  worker_.run([this, alive, loop, generation, objective, input = runInput_, candles = std::move(candles),
               grid = std::move(grid)] {
    std::shared_ptr<const OptimizationResult> result;
    std::string error;
    try {
      OptimizeOptions options;
      options.maxConcurrency = backtesterReplayThreads();
      // Paced as Monte Carlo's steps (the last always goes).
      const BacktesterProgressPacer pacer(*loop);
      options.onProgress = [this, alive, loop, generation, pacer](std::size_t done, std::size_t total) {
        if (!pacer.admit(done == total)) return;
        loop->post([this, alive, generation, done, total, pacer] {
          if (alive.expired() || generation != runGeneration_ || !state_.isRunningOptimization) return;
          update([&](BacktesterState& s) {
            // An empty grid counts as finished, which also avoids dividing by zero; otherwise 3 of
            // 12 gives 0.25.
            s.optimizationProgress = total < 1 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
            s.optimizationProgressMessage =
                "Simulating candidate " + std::to_string(done) + " of " + std::to_string(total) + "...";
            s.optimizationDone = done;
            s.optimizationTotal = total;
          });
          pacer.shown();
        });
      };
      result = std::make_shared<const OptimizationResult>(
          StrategyOptimizer::optimize(candles, StrategyReplayEvaluator(input), objective, grid, options));
    } catch (...) {
      error = backtesterErrorText(std::current_exception());
    }
    loop->post([this, alive, generation, result, error] {
      if (alive.expired() || generation != runGeneration_) return;
      if (!result) AppLog::e("Strategy Optimization failed: " + error, kBacktesterTag);
      update([&](BacktesterState& s) {
        s.isRunningOptimization = false;
        if (result) {
          s.optimizationResult = result;
          s.optimizationProgress = 1.0;
          s.optimizationProgressMessage =
              "Optimization complete (" + std::to_string(result->candidateCount()) + " configurations evaluated).";
          // Both counts come from the result, so the display ends on the number of candidates
          // evaluated whatever the last step showed.
          s.optimizationDone = result->candidateCount();
          s.optimizationTotal = result->candidateCount();
        } else {
          s.errorMessage = "Optimization sweep failed: " + error;
          s.message = BacktesterMessage{BacktesterMessageId::optimizationFailed, {error}, nullptr};
        }
      });
    });
  });
  return true;
}

// Only stores the candidate; nothing is run. The next `runBacktest` lays the parameters over the
// strategy, and picking another strategy clears them.
void BacktesterController::applyOptimizedParameters(const OptimizationCandidate& candidate) {
  update([&](BacktesterState& s) {
    s.parameterOverrides = candidate.parameters;
    for (const auto& [key, value] : candidate.parameters) {
      // Copied into the tab's own field so that it shows what will run. The cast cuts the
      // fraction, and 1 is the floor: 2.9 gives 2, and 0.4 gives 1.
      if (key == "pyramiding") s.pyramiding = std::max<std::int64_t>(1, static_cast<std::int64_t>(value));
    }
    s.successMessage = "Successfully adopted optimal parameters from Candidate #" + std::to_string(candidate.rank) +
                       " (" + toStringAsFixed(candidate.objectiveScore, 2) + " score).";
    s.message = BacktesterMessage{BacktesterMessageId::parametersAdopted,
                                  {std::to_string(candidate.rank), toStringAsFixed(candidate.objectiveScore, 2)}, nullptr};
  });
}

bool BacktesterController::runCrisisStressTest(std::optional<MacroCrisisScenario> scenario) {
  if (!backtesterHasTrades(state_) || state_.isRunningCrisisTest) return false;
  const MacroCrisisScenario chosen = scenario.value_or(state_.selectedCrisisScenario);
  update([&](BacktesterState& s) {
    s.isRunningCrisisTest = true;
    s.selectedCrisisScenario = chosen;
    s.errorMessage.reset();
  });
  // An own share of the report, so the reference below stays valid while the evaluation runs,
  // whatever the state points to by then. Unlike the other analyses this one runs on the caller's
  // thread, and its result is in the state on return.
  const std::shared_ptr<const BacktestReport> held = state_.backtestReport;
  const BacktestReport& report = *held;
  try {
    CrisisRunContext context;
    context.range = report.range();
    auto result = std::make_shared<const MacroCrisisReport>(MacroCrisisStressTester::evaluateCrisis(
        chosen, report.trades(), state_.initialCapital, report.maxEquityDrawdownPercent(), report.sharpeRatio(),
        context));
    update([&](BacktesterState& s) {
      s.isRunningCrisisTest = false;
      s.macroCrisisReport = std::move(result);
    });
  } catch (const std::exception& e) {
    AppLog::e(std::string("Macro Crisis Stress Test failed: ") + e.what(), kBacktesterTag);
    update([&](BacktesterState& s) {
      s.isRunningCrisisTest = false;
      s.errorMessage = std::string("Crisis Stress Test failed: ") + e.what();
      s.message = BacktesterMessage{BacktesterMessageId::crisisFailed, {e.what()}, nullptr};
    });
  }
  // True means the test was taken up, not that it succeeded: a failure is told through the state's
  // message.
  return true;
}

void BacktesterController::setSelectedCrisisScenario(const MacroCrisisScenario& scenario) {
  update([&](BacktesterState& s) { s.selectedCrisisScenario = scenario; });
}

bool BacktesterController::runPortfolioBacktest() {
  if (!state_.backtestReport || state_.isRunningPortfolio) return false;
  // Needs a run that was started as a basket and a tab still set to one. The assets and weights
  // are the tab's present ones, so a changed weight takes effect without repeating the main run.
  if (basketRequest_ && state_.isMultiAssetMode && !state_.basketAssets.empty()) return runBasket(runGeneration_);
  update([](BacktesterState& s) {
    s.isRunningPortfolio = true;
    s.errorMessage.reset();
  });
  const std::string epic = state_.runRecord && !state_.runRecord->epic.empty() ? state_.runRecord->epic : "EURUSD";
  // Without a basket the shown market forms a portfolio of one, with the full weight of 1.
  publishPortfolio({{epic, *state_.backtestReport}}, {{epic, 1.0}});
  return true;
}

// Both the single market and the basket end here. The aggregation runs on the loop's thread, and
// the running flag falls whether it works or throws.
void BacktesterController::publishPortfolio(const SymbolMap<BacktestReport>& reports, const SymbolMap<double>& weights) {
  try {
    auto result = std::make_shared<const PortfolioBacktestReport>(
        PortfolioBacktester::aggregate(reports, weights, state_.initialCapital));
    update([&](BacktesterState& s) {
      s.isRunningPortfolio = false;
      s.portfolioReport = std::move(result);
    });
  } catch (const std::exception& e) {
    AppLog::e(std::string("Portfolio Backtest failed: ") + e.what(), kBacktesterTag);
    update([&](BacktesterState& s) {
      s.isRunningPortfolio = false;
      s.errorMessage = std::string("Portfolio simulation failed: ") + e.what();
      s.message = BacktesterMessage{BacktesterMessageId::portfolioFailed, {e.what()}, nullptr};
    });
  }
}

bool BacktesterController::runBasket(std::uint64_t generation) {
  if (!basketRequest_ || !state_.backtestReport || state_.basketAssets.empty()) return false;
  // Each asset's own run; the shown run stands for its own market.
  struct Pending {
    // Shared by the callbacks of all the asset runs. `reports` matches `assets` by index, so
    // answers may come in any order; `assets` is a copy, as the user can edit the basket
    // meanwhile.
    std::vector<PortfolioAssetConfig> assets;
    std::vector<std::optional<BacktestReport>> reports;
    std::size_t remaining = 0;
    bool failed = false;
  };
  auto pending = std::make_shared<Pending>();
  pending->assets = state_.basketAssets;
  pending->reports.resize(pending->assets.size());
  const std::string shownEpic = state_.runRecord ? state_.runRecord->epic : std::string();
  // A second counter beside the run's: repeating the basket on the same run leaves
  // `runGeneration_` as it is, so this one tells the older basket's answers apart.
  const std::uint64_t basketRun = ++basketGeneration_;
  update([](BacktesterState& s) {
    s.isRunningPortfolio = true;
    s.errorMessage.reset();
  });
  std::vector<std::size_t> toRun;
  for (std::size_t i = 0; i < pending->assets.size(); ++i) {
    if (pending->assets[i].epic == shownEpic) {
      // Reuses the shown result instead of replaying it. For assets A, B and C with B on screen,
      // slot 1 is filled here, `toRun` is {0, 2} and two answers remain.
      pending->reports[i] = *state_.backtestReport;
    } else {
      toRun.push_back(i);
    }
  }
  // Set in full before the first request: the service can answer inside the call, and a count
  // raised step by step could reach 0 after the first answer.
  pending->remaining = toRun.size();
  std::weak_ptr<int> alive = alive_;
  const auto finish = [this, pending, generation, basketRun] {
    if (generation != runGeneration_ || basketRun != basketGeneration_) return;
    if (pending->failed) return;
    SymbolMap<BacktestReport> reports;
    SymbolMap<double> weights;
    for (std::size_t i = 0; i < pending->assets.size(); ++i) {
      // Each slot is filled by now: `finish` runs when `remaining` reaches 0, or at once when the
      // shown run covers the whole basket.
      reports.emplace_back(pending->assets[i].epic, *pending->reports[i]);
      weights.emplace_back(pending->assets[i].epic, pending->assets[i].targetWeight);
    }
    publishPortfolio(reports, weights);
  };
  if (toRun.empty()) {
    finish();
    return true;
  }
  for (const std::size_t i : toRun) {
    // Same strategy, range, source and broker as the main run; only the epic differs, which keeps
    // the assets' reports comparable.
    BacktestRequest request = *basketRequest_;
    request.epic = pending->assets[i].epic;
    service_->runBacktest(std::move(request), [this, alive, pending, i, generation, basketRun,
                                               finish](Result<BacktestOutcome> outcome) {
      if (alive.expired() || generation != runGeneration_ || basketRun != basketGeneration_ || pending->failed) return;
      // The first asset to fail ends the basket, since a portfolio without it would carry the
      // wrong weights. Later answers find `failed` set and return, so the message appears once.
      if (!outcome || outcome.value().run->report() == nullptr) {
        pending->failed = true;
        const std::string why = !outcome ? outcome.error()->message().value_or(outcome.error()->typeName())
                                         : std::string("no report");
        AppLog::e("Portfolio Backtest failed: " + pending->assets[i].epic + ": " + why, kBacktesterTag);
        update([&](BacktesterState& s) {
          s.isRunningPortfolio = false;
          s.errorMessage = "Portfolio simulation failed: " + pending->assets[i].epic + ": " + why;
          s.message = BacktesterMessage{BacktesterMessageId::portfolioAssetFailed, {pending->assets[i].epic, why}, nullptr};
        });
        return;
      }
      // Copied out, because the run that owns the report goes when this callback's outcome does.
      pending->reports[i] = *outcome.value().run->report();
      if (--pending->remaining == 0) finish();
    });
  }
  return true;
}

}  // namespace zedevid
