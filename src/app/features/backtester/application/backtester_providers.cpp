/*
 * Wires the backtester tab into the provider container. The run service is built from the history
 * platform's loop and worker and fetches candles through the candle service; the controller is
 * built on that service, with ports that forward to the strategy repository, the candle cache and
 * the dialogs. Both objects are handed out as shared pointers that also own the dependencies they
 * were built from, so a dependency outlives its user. Repository outcomes are turned into the
 * tab's own results on the way through.
 */
#include "app/features/backtester/application/backtester_providers.h"

#include <chrono>
#include <stdexcept>
#include <tuple>

#include "app/features/data_management/application/data_management_providers.h"
#include "app/features/market_data/application/market_data_providers.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "domain/history/market_data_import_service.h"

namespace zedevid {
namespace {

// Keeps what an object refers to alive as long as the object.
template <typename T, typename... Deps>
std::shared_ptr<T> backtesterHolding(std::unique_ptr<T> object, std::shared_ptr<Deps>... deps) {
  // Members are destroyed in reverse order, so `object` goes first and its destructor can still
  // use what `deps` holds. Swapping the two fields would break that.
  struct Holder {
    std::tuple<std::shared_ptr<Deps>...> deps;
    std::unique_ptr<T> object;
  };
  auto holder = std::make_shared<Holder>(Holder{{std::move(deps)...}, std::move(object)});
  // The pointer shares the holder's count but points at the object: the last copy to go frees the
  // object and lets go of the dependencies together.
  return std::shared_ptr<T>(holder, holder->object.get());
}

template <typename T>
Result<T> backtesterResultOf(Outcome<T> outcome) {
  if (outcome) return Result<T>::success(std::move(outcome).value());
  return Result<T>::failure(backtestErrorOf(outcome.error()));
}

}  // namespace

const Provider<std::shared_ptr<BacktesterPlatform>> backtesterPlatformProvider(
    "backtesterPlatformProvider",
    [](Ref&) -> std::shared_ptr<BacktesterPlatform> {
      throw std::logic_error("backtesterPlatformProvider has no platform: the window must provide it");
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<BacktestService>> backtestServiceProvider(
    "backtestServiceProvider",
    [](Ref& ref) {
      const auto platform = ref.watch(historyPlatformProvider);
      // Both pointers are dereferenced below, so a platform without them ends here with a readable
      // error.
      if (platform->loop == nullptr || platform->worker == nullptr) {
        throw std::logic_error("The backtester needs the window's loop and worker");
      }
      const auto candles = ref.watch(candleServiceProvider);
      BacktestHistoryFetch fetch = [candles](const BacktestHistoryRequest& r, CandleRepository::Done done) {
        candles->fetchHistory(r.broker, r.epic, static_cast<int>(r.count), r.resolution, std::move(done),
                              CandleService::Range{r.distributorId, r.from, r.to});
      };
      return backtesterHolding(std::make_unique<BacktestService>(*platform->loop, *platform->worker, std::move(fetch)), platform,
                     candles);
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<BacktesterController>> backtesterControllerProvider(
    "backtesterControllerProvider", [](Ref& ref) {
      const auto history = ref.watch(historyPlatformProvider);
      const auto platform = ref.watch(backtesterPlatformProvider);
      // Building the service checks the history platform's loop and worker, so this must come
      // before they are dereferenced for the controller.
      const auto service = ref.watch(backtestServiceProvider);
      const auto strategies = ref.watch(myStrategyRepositoryProvider);
      const auto cache = ref.watch(localCandleCacheServiceProvider);
      BacktesterPorts ports;
      ports.listStrategies = [strategies](BacktesterPorts::Answer<std::vector<StrategyByMarket>> answer) {
        strategies->getMyStrategies([answer](auto outcome) { answer(backtesterResultOf(std::move(outcome))); });
      };
      ports.loadStrategy = [strategies](const std::string& id,
                                        BacktesterPorts::Answer<std::optional<StrategyByMarket>> answer) {
        strategies->getFullStrategyByMarket(id, [answer](auto outcome) { answer(backtesterResultOf(std::move(outcome))); });
      };
      ports.pickCsvFile = history->pickFile;
      ports.saveFile = platform->saveFile;
      // Only differences between two readings matter, so the clock's arbitrary starting point does
      // no harm. The `sweepGrid` port is left unset, which selects the default grid.
      ports.steadyClock = [] {
        return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
      };
      ports.loadCustomDataset = [cache](const std::string& epic) {
        return cache->loadDataset(kImportProvider, Resolution::MINUTE, epic);
      };
      return backtesterHolding(std::make_unique<BacktesterController>(*history->loop, *history->worker, service, std::move(ports)),
                     history, platform, service, strategies, cache);
    });

}  // namespace zedevid
