#pragma once

// The entries of the historical-data path: the candle cache and the downloader, kept for the
// window's lifetime, and the two screen controllers, which live while a screen reads them. The
// window provides the platform pieces they run on.

#include <filesystem>
#include <memory>

#include "app/core/state/background_worker.h"
#include "app/features/data_management/application/historical_data_downloader_controller.h"
#include "app/features/data_management/application/market_data_import_controller.h"
#include "app/core/state/provider_container.h"
#include "domain/history/historical_data_downloader_service.h"
#include "domain/history/historical_data_sync.h"
#include "domain/history/local_candle_cache_service.h"
#include "domain/history/market_data_import_service.h"

namespace zedevid {

class HttpRequester;

struct HistoryPlatform {
  EventLoop* loop = nullptr;
  // Absent: downloads fail with a clear error; the cache and the import still work.
  HttpRequester* transport = nullptr;
  BackgroundWorker* worker = nullptr;
  // The application-support folder + "/zedevid_cache/data_candles".
  std::filesystem::path cacheFolder;
  MarketDataImportController::FilePicker pickFile;
  HistoricalDataHosts hosts;
};

// Given by the window; reading it without one is a programming error.
extern const Provider<std::shared_ptr<HistoryPlatform>> historyPlatformProvider;
extern const Provider<std::shared_ptr<LocalCandleCacheService>> localCandleCacheServiceProvider;
extern const Provider<std::shared_ptr<HistoricalDataDownloaderService>> historicalDataDownloaderServiceProvider;
extern const Provider<std::shared_ptr<MarketDataImportService>> marketDataImportServiceProvider;
// One controller per primary resolution of the downloader dialog.
extern const Family<Provider<std::shared_ptr<HistoricalDataDownloaderController>>, Resolution>
    historicalDataDownloaderControllerProvider;
extern const Provider<std::shared_ptr<MarketDataImportController>> marketDataImportControllerProvider;

}  // namespace zedevid
