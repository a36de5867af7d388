/*
 * Builds the objects behind historical candles and wires them by reference, then ties each one's
 * lifetime to what it refers to. The platform entry feeds the cache and the downloader; the cache
 * also feeds the import service, and the controllers sit on top. Pieces the platform lacks are
 * reported when an entry that needs them is first built, not when the window starts.
 */
#include "app/features/data_management/application/data_management_providers.h"

#include <stdexcept>

namespace zedevid {

namespace {

// Keeps what an object refers to alive as long as the object, whatever order the container
// disposes its entries in.
template <typename T, typename... Deps>
std::shared_ptr<T> holding(std::unique_ptr<T> object, std::shared_ptr<Deps>... deps) {
  // Members are destroyed in reverse order, so object goes first and can still use its
  // dependencies in its destructor. Swapping the two members would break that.
  struct Holder {
    std::tuple<std::shared_ptr<Deps>...> deps;
    std::unique_ptr<T> object;
  };
  auto holder = std::make_shared<Holder>(Holder{{std::move(deps)...}, std::move(object)});
  // The returned pointer points at the object but shares ownership of the whole Holder, so the
  // last copy to go releases the object and then the dependencies.
  return std::shared_ptr<T>(holder, holder->object.get());
}

}  // namespace

const Provider<std::shared_ptr<HistoryPlatform>> historyPlatformProvider(
    "historyPlatformProvider",
    [](Ref&) -> std::shared_ptr<HistoryPlatform> {
      // This factory runs only if no platform was supplied in its place.
      throw std::logic_error("historyPlatformProvider has no platform: the window must provide it");
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<LocalCandleCacheService>> localCandleCacheServiceProvider(
    "localCandleCacheServiceProvider",
    [](Ref& ref) {
      const auto platform = ref.watch(historyPlatformProvider);
      EventLoop* loop = platform->loop;
      LocalCandleCacheService::Clock clock = nullptr;
      // Captures the raw pointer, so the loop must outlive the service. Without a loop the clock
      // stays empty and the cache is still built.
      if (loop != nullptr) clock = [loop] { return loop->now(); };
      return std::make_shared<LocalCandleCacheService>(platform->cacheFolder, nullptr, std::move(clock));
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<HistoricalDataDownloaderService>> historicalDataDownloaderServiceProvider(
    "historicalDataDownloaderServiceProvider",
    [](Ref& ref) {
      const auto platform = ref.watch(historyPlatformProvider);
      // Checked before the dereferences below.
      if (platform->loop == nullptr || platform->transport == nullptr) {
        throw std::logic_error("Downloads need the window's network transport, and this window has none");
      }
      return holding(std::make_unique<HistoricalDataDownloaderService>(*platform->loop, *platform->transport,
                                                                        platform->hosts),
                     platform);
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<MarketDataImportService>> marketDataImportServiceProvider(
    "marketDataImportServiceProvider",
    [](Ref& ref) {
      const auto cache = ref.watch(localCandleCacheServiceProvider);
      return holding(std::make_unique<MarketDataImportService>(*cache), cache);
    },
    Lifetime::keepAlive);

const Family<Provider<std::shared_ptr<HistoricalDataDownloaderController>>, Resolution>
    historicalDataDownloaderControllerProvider([](const Resolution& resolution) {
      return Provider<std::shared_ptr<HistoricalDataDownloaderController>>(
          "historicalDataDownloaderControllerProvider", [resolution](Ref& ref) {
            const auto cache = ref.watch(localCandleCacheServiceProvider);
            const auto downloader = ref.watch(historicalDataDownloaderServiceProvider);
            // Each controller gets its own sync object, which holds the downloader and the cache;
            // the controller in turn holds the sync. The chain stays alive from the controller
            // down.
            auto sync = holding(std::make_unique<HistoricalDataSync>(*downloader, *cache), downloader, cache);
            return holding(std::make_unique<HistoricalDataDownloaderController>(resolution, *sync, *cache), sync, cache);
          });
    });

const Provider<std::shared_ptr<MarketDataImportController>> marketDataImportControllerProvider(
    "marketDataImportControllerProvider", [](Ref& ref) {
      const auto platform = ref.watch(historyPlatformProvider);
      if (platform->loop == nullptr || platform->worker == nullptr) {
        throw std::logic_error("The import needs the window's loop and worker");
      }
      // The import service is passed as a shared pointer, so only the platform needs holding here.
      return holding(std::make_unique<MarketDataImportController>(*platform->loop, *platform->worker,
                                                                   ref.watch(marketDataImportServiceProvider),
                                                                   platform->pickFile),
                     platform);
    });

}  // namespace zedevid
