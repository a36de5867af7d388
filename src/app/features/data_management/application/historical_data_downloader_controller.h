#pragma once

// The screen state behind the historical data downloader dialog: the chosen source, symbol and
// depth or period, one download at a time with its own cancel token and progress, what the cache
// holds for the chosen dataset, loading a bundle from the cache and deleting the cached dataset.
// A plain class on the window's event loop; the dialog renders `state()` and sends intents. The
// state is an immutable record; every change is announced to the listener with the previous one.
//
// Cancelling is immediate: the state goes idle at once and the download, unwinding later, answers
// nothing and stores nothing (see historical_data_sync.h). A newer download supersedes an older
// one, whose end then leaves the newer one's state alone. Destroying the controller cancels the
// running download ("Downloader disposed").

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/candles/resolution.h"
#include "domain/history/cached_dataset_metadata.h"
#include "domain/history/cancel_token.h"
#include "domain/history/data_hoster_provider.h"
#include "domain/history/historical_data_sync.h"
#include "domain/history/local_candle_cache_service.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

struct HistoricalDataDownloaderState {
  DataHosterProvider provider = DataHosterProvider::binance;
  std::string symbol = "BTCUSDT";
  Resolution resolution = Resolution::HOUR;
  HistoricalDepth selectedDepth = HistoricalDepth::quick1k;
  std::string selectedPeriod = "60d";
  bool isLoading = false;
  double downloadProgress = 0.0;
  int loadedCandles = 0;
  int targetCandles = 0;
  std::optional<std::string> errorMessage;
  std::optional<CachedDatasetMetadata> cachedMetadata;

  bool operator==(const HistoricalDataDownloaderState&) const = default;
};

// "1s", "1m", "2m", ... "1w", "1M".
std::string_view downloaderResolutionLabel(Resolution resolution);

// What a download must fetch for a run: the primary resolution first, then every other resolution
// the strategy reads, each once; the primary alone without a strategy.
std::vector<Resolution> computeRequiredResolutions(const StrategyByMarket* strategy, Resolution primary);

class HistoricalDataDownloaderController {
 public:
  using Listener = std::function<void(const HistoricalDataDownloaderState& previous,
                                      const HistoricalDataDownloaderState& next)>;
  using BundleAnswer = std::function<void(std::optional<DownloadedBundleResult>)>;

  // Starts with binance, "BTCUSDT", quick1k and "60d", and looks up the cache.
  HistoricalDataDownloaderController(Resolution resolution, HistoricalDataSync& sync, LocalCandleCacheService& cache);
  ~HistoricalDataDownloaderController();
  HistoricalDataDownloaderController(const HistoricalDataDownloaderController&) = delete;
  HistoricalDataDownloaderController& operator=(const HistoricalDataDownloaderController&) = delete;

  const HistoricalDataDownloaderState& state() const { return state_; }
  void setListener(Listener listener) { listener_ = std::move(listener); }

  void onSymbolChanged(std::string symbol);
  void onProviderChanged(DataHosterProvider provider);
  void onPeriodChanged(std::string period);
  void onDepthChanged(HistoricalDepth depth);
  void checkLocalCache();
  void download(const std::vector<Resolution>& resolutions, const std::string& emptySymbolMessage, BundleAnswer answer);
  void cancelDownload();
  std::optional<DownloadedBundleResult> loadFromCache(const std::vector<Resolution>& resolutions);
  void purgeCache();

 private:
  void update(const std::function<void(HistoricalDataDownloaderState&)>& change);
  std::string trimmedSymbol() const;

  HistoricalDataSync& sync_;
  LocalCandleCacheService& cache_;
  HistoricalDataDownloaderState state_;
  Listener listener_;
  CancelTokenPtr current_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
