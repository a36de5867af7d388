#pragma once

// Keeps cached candle series up to date: a synchronisation loads what is stored, asks the source
// only for the bars newer than the stored ones (the head) and, on the exchange, for older bars up to
// the wanted count (the tail), and merges them into the cache. A bundle synchronises the primary
// resolution, derives every longer resolution from it by resampling and synchronises the shorter
// ones on their own, concurrently.
//
// What is stored is what the user gets: the bar that is still forming is neither stored nor
// returned, resampling keeps whole buckets only (an edge bucket whose bars are not all in, or whose
// time has not passed yet, is dropped), and derived series are merged into the stored dataset rather
// than replacing it. Cache writes happen once the whole operation has succeeded; a cancelled
// operation completes with `HttpCancelException` at once and writes nothing.
//
// Runs on the downloader's event loop; the cache's file work runs on it too (a save of 25,000 bars
// takes milliseconds). Not thread-safe.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/resolution.h"
#include "domain/history/cancel_token.h"
#include "domain/history/data_hoster_provider.h"
#include "domain/history/historical_data_downloader_service.h"
#include "domain/history/local_candle_cache_service.h"
#include "domain/services/outcome.h"

namespace zedevid {

using CandlesByResolution = std::map<Resolution, std::vector<Candle>>;

// What a download or a cache load hands to the backtester.
struct DownloadedBundleResult {
  std::string sourceLabel;  // "Binance: BTCUSDT (1h)", "Yahoo Finance: EURUSD=X (1d) [Cache]"
  // The market the candles are of, and the exchange that traded them when the source is one.
  std::string symbol;
  std::optional<SupportedBroker> exchange;
  std::vector<Candle> primaryCandles;
  CandlesByResolution candlesByResolution;
  Resolution primaryResolution = Resolution::HOUR;
};

// The candles of `candles` (of `source` bars) grouped into `target` bars, whole buckets only: the
// first bucket when its first bar is not the bucket's first, the last one while `now` has not
// reached its end.
std::vector<Candle> resampleWholeBuckets(const std::vector<Candle>& candles, Resolution target, bool isForexOrCfd,
                                         const DateTime& now);

class HistoricalDataSync {
 public:
  using Progress = HistoricalDataDownloaderService::Progress;
  using CandlesDone = std::function<void(Outcome<std::vector<Candle>>)>;
  using BundleDone = std::function<void(Outcome<CandlesByResolution>)>;

  HistoricalDataSync(HistoricalDataDownloaderService& downloader, LocalCandleCacheService& cache);

  void syncDatasetWithCache(CancelTokenPtr token, DataHosterProvider provider, Resolution resolution,
                            const std::string& symbol, int targetCount, const std::string& range, CandlesDone done,
                            Progress onProgress = nullptr);
  void syncBundleWithCache(CancelTokenPtr token, HistoricalDepth depth, Progress onProgress, Resolution primary,
                           DataHosterProvider provider, const std::vector<Resolution>& secondaries,
                           const std::string& symbol, const std::string& range, BundleDone done);

  // The series' synchronised candles and the new ones still to be merged into the cache.
  struct Series {
    std::vector<Candle> candles;
    std::vector<Candle> toStore;
  };

 private:
  void syncSeries(CancelTokenPtr token, DataHosterProvider provider, Resolution resolution, std::string symbol,
                  int targetCount, std::string range, Progress onProgress, std::function<void(Outcome<Series>)> done);
  void store(DataHosterProvider provider, Resolution resolution, const std::string& symbol,
             const std::vector<Candle>& candles);

  HistoricalDataDownloaderService& downloader_;
  LocalCandleCacheService& cache_;
};

}  // namespace zedevid
