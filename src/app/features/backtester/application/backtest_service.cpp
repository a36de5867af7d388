#include "app/features/backtester/application/backtest_service.h"

#include <algorithm>
#include <set>
#include <span>
#include <utility>

#include "app/features/backtester/domain/backtester_distributors.h"
#include "domain/engine/simulation/controller_replay.h"
#include "domain/core/exceptions/caught_exception.h"
#include "domain/logging/app_log.h"

namespace zedevid {
namespace {

// The resolutions a live run fetches: the primary one, then what the strategy reads, no repeats.
std::vector<Resolution> backtestNeededResolutions(const StrategyByMarket& strategy, Resolution primary) {
  std::vector<Resolution> out{primary};
  const auto add = [&](Resolution r) {
    if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
  };
  for (const Resolution r : strategy.allActiveResolutions()) add(r);
  for (const Resolution r : otherTimeframesRead(strategy, primary)) add(r);
  return out;
}

std::string backtestSeriesName(const std::string& epic, Resolution resolution) {
  return epic + " " + std::string(enumName(resolution));
}

bool inOpenTimeOrder(std::span<const Candle> candles) {
  return std::is_sorted(candles.begin(), candles.end(),
                        [](const Candle& a, const Candle& b) { return a.openTime().isBefore(b.openTime()); });
}

// A file's series as the run's: borrowed when in open-time order, else a copy to sort.
void lendOrCopy(BacktestRunInput& in, Resolution resolution, const std::vector<Candle>& candles) {
  if (inOpenTimeOrder(candles)) {
    in.borrowedSeries[resolution] = candles;
  } else {
    in.series[resolution] = candles;
  }
}

template <typename Key>
void sortOwnAndLend(std::map<Key, std::vector<Candle>>& own, const std::map<Key, std::span<const Candle>>& borrowed,
                    std::map<Key, std::span<const Candle>>& lent) {
  for (auto& [key, candles] : own) {
    if (!inOpenTimeOrder(candles)) {
      std::stable_sort(candles.begin(), candles.end(),
                       [](const Candle& a, const Candle& b) { return a.openTime().isBefore(b.openTime()); });
    }
    lent[key] = candles;
  }
  for (const auto& [key, candles] : borrowed) lent.try_emplace(key, candles);
}

// The run of `kept`, reading every series of it where it lies (each sorted there first), and
// holding `kept` until its feeds go: a new run or a closed window lets go of it safely.
BacktestRunInput borrowingRunOf(const std::shared_ptr<BacktestRunInput>& kept) {
  BacktestRunInput run(kept->strategy);
  run.takeSettingsOf(*kept);
  sortOwnAndLend(kept->series, kept->borrowedSeries, run.borrowedSeries);
  sortOwnAndLend(kept->crossAssetSeries, kept->borrowedCrossAssetSeries, run.borrowedCrossAssetSeries);
  run.generation = kept->generation;
  run.stop = std::exchange(kept->stop, nullptr);
  run.lender = kept;
  return run;
}

// Waits for a number of answers on the loop, then runs `then` once.
struct BacktestGather {
  std::size_t pending = 0;
  std::function<void()> then;
  void one() {
    if (--pending == 0 && then) std::exchange(then, nullptr)();
  }
};

}  // namespace

AppExceptionPtr backtestErrorOf(const std::exception_ptr& error) { return appExceptionOf<GeneralException>(error); }

void BacktestService::runBacktest(BacktestRequest request, Done done, Progress progress) {
  if (request.startDate.isAfter(request.endDate)) {
    done(Result<BacktestOutcome>::failure(BacktestRefusedException(
        BacktestRefusal::startAfterEnd, {}, "The start of the range is after its end")));
    return;
  }
  BacktestRunInput input(request.strategy);
  input.resolution = request.resolution;
  input.broker = request.broker;
  input.epic = request.epic;
  input.expiry = request.expiry;
  input.intraBarCollisionPolicy = request.intraBarCollisionPolicy;
  input.startDate = request.startDate;
  input.endDate = request.endDate;
  input.generation = request.generation;
  input.stop = request.stop;
  input.sourceLabel = request.datasetName;

  const bool bundle = request.customResolutionCandles && !request.customResolutionCandles->empty();
  const bool csv = request.csvCandles && !request.csvCandles->empty();
  if (bundle || csv) {
    input.fromFile = true;
    std::vector<BacktestSeriesProvenance> sources;
    const BacktestSeriesSource kind = bundle ? BacktestSeriesSource::bundle : BacktestSeriesSource::csvFile;
    // The run reads the file's candles where they lie, held jointly with the tab; only a file out
    // of open-time order is copied (and sorted on the worker). A million candles copied once for
    // the run and again for the analyses had cost a quarter more than the engine alone.
    std::function<void(BacktestRunInput&)> fill;
    if (bundle) {
      const auto& files = *request.customResolutionCandles;
      // A bundle without the primary resolution serves its first series as the primary one.
      if (!files.contains(request.resolution)) input.fileResolution = files.begin()->first;
      std::set<Resolution> served{request.resolution};
      for (const auto& [resolution, candles] : files) served.insert(resolution);
      for (const Resolution resolution : served) {
        sources.push_back({backtestSeriesName(request.epic, resolution), kind, request.datasetName});
      }
      fill = [files = request.customResolutionCandles, primary = request.resolution](BacktestRunInput& in) {
        for (const auto& [resolution, candles] : *files) lendOrCopy(in, resolution, candles);
        if (!files->contains(primary)) lendOrCopy(in, primary, files->begin()->second);
        in.lender = files;
      };
    } else {
      input.fileResolution = request.csvResolution;
      sources.push_back({backtestSeriesName(request.epic, request.resolution), kind, request.datasetName});
      fill = [file = request.csvCandles, primary = request.resolution](BacktestRunInput& in) {
        lendOrCopy(in, primary, *file);
        in.lender = file;
      };
    }
    if (progress) progress(request.datasetName);
    replay(std::move(input), std::move(sources), std::move(done), std::move(fill));
    return;
  }

  const std::int64_t budget = backtestCandleBudget(request.startDate, request.endDate, request.resolution);
  const SupportedBroker fetchBroker = request.distributorBroker.value_or(request.broker);
  const std::string provider = request.distributorId.value_or(std::string(enumName(fetchBroker)));
  if (progress) {
    // The loading view names the source as the data step lists it ("Binance", "Yahoo Finance").
    std::string title(displayName(fetchBroker));
    if (request.distributorId) {
      for (const MarketDataDistributor& d : accessibleDistributors(nullptr)) {
        if (d.id() == *request.distributorId) title = d.name();
      }
    }
    progress(title);
  }

  struct Live {
    BacktestRunInput input;
    std::vector<BacktestSeriesProvenance> sources;
    std::optional<std::string> synthetic;
    BacktestGather gather;
  };
  auto live = std::make_shared<Live>(Live{std::move(input), {}, {}, {}});
  const std::vector<Resolution> resolutions = backtestNeededResolutions(request.strategy, request.resolution);
  std::vector<std::string> others;
  for (const std::string& symbol : request.strategy.allActiveSymbols()) {
    if (symbol != request.epic && std::find(others.begin(), others.end(), symbol) == others.end()) {
      others.push_back(symbol);
    }
  }
  std::weak_ptr<int> alive = alive_;

  // After the series of the market: the other symbols, then the replay.
  auto afterMarket = [this, alive, live, others, request, budget, fetchBroker, provider, done]() mutable {
    if (alive.expired()) return;
    if (live->synthetic) {
      done(Result<BacktestOutcome>::failure(BacktestRefusedException(
          BacktestRefusal::syntheticSeries, *live->synthetic,
          "No market-data source has " + *live->synthetic + ": the run does not trade made-up candles")));
      return;
    }
    const auto finish = [this, alive, live, done] {
      if (alive.expired()) return;
      replay(std::move(live->input), std::move(live->sources), done);
    };
    if (others.empty()) {
      finish();
      return;
    }
    live->gather.pending = others.size();
    live->gather.then = finish;
    for (const std::string& symbol : others) {
      BacktestHistoryRequest r{fetchBroker, symbol, budget, request.resolution, request.distributorId,
                               backtestWarmUpStart(request.startDate, request.resolution), request.endDate};
      fetch_(r, [live, symbol, provider, resolution = request.resolution](CandleHistory history) {
        if (history.synthetic || history.candles.empty()) {
          AppLog::w("Failed to fetch cross-asset candles for " + symbol + ": no source has them");
        } else {
          live->input.crossAssetSeries[symbol] = std::move(history.candles);
          live->sources.push_back({backtestSeriesName(symbol, resolution), BacktestSeriesSource::exchange, provider});
        }
        live->gather.one();
      });
    }
  };

  live->gather.pending = resolutions.size();
  live->gather.then = std::move(afterMarket);
  for (const Resolution resolution : resolutions) {
    BacktestHistoryRequest r{fetchBroker, request.epic, budget, resolution, request.distributorId,
                             backtestWarmUpStart(request.startDate, resolution), request.endDate};
    fetch_(r, [live, resolution, epic = request.epic, provider](CandleHistory history) {
      if (history.synthetic) {
        if (!live->synthetic) live->synthetic = backtestSeriesName(epic, resolution);
      } else if (!history.candles.empty()) {
        live->input.series[resolution] = std::move(history.candles);
        live->sources.push_back({backtestSeriesName(epic, resolution), BacktestSeriesSource::exchange, provider});
      }
      live->gather.one();
    });
  }
}

void BacktestService::replay(BacktestRunInput input, std::vector<BacktestSeriesProvenance> sources, Done done,
                             std::function<void(BacktestRunInput&)> fill) {
  auto job = std::make_shared<BacktestRunInput>(std::move(input));
  std::weak_ptr<int> alive = alive_;
  EventLoop* loop = &loop_;
  worker_.run([job, loop, alive, sources = std::move(sources), done = std::move(done), fill = std::move(fill)]() mutable {
    std::optional<Result<BacktestOutcome>> outcome;
    try {
      if (fill) fill(*job);
      // The analyses replay what is kept long after this run, without its stop: a later cancel is
      // not theirs.
      BacktestRunInput run = borrowingRunOf(job);
      std::shared_ptr<const BacktestRunInput> kept = std::move(job);
      outcome = Result<BacktestOutcome>::success(BacktestOutcome{buildBacktestRun(std::move(run)), sources, kept});
    } catch (...) {
      outcome = Result<BacktestOutcome>::failure(backtestErrorOf(std::current_exception()));
    }
    loop->post([alive, outcome = std::move(*outcome), done = std::move(done)]() mutable {
      if (alive.expired()) return;
      done(std::move(outcome));
    });
  });
}

}  // namespace zedevid
