#pragma once

// The local candle cache: one dataset per provider, symbol and resolution, stored as a candle CSV
// file ("binance_btcusdt_HOUR.csv") with a ".meta.json" sidecar that records its extent, digest and
// quality. Every save audits the candles first (one candle per open time, impossible bars dropped).
//
// A save replaces the CSV file and its sidecar as a pair: both are written under fresh temporary
// names and flushed, then the CSV file is renamed over the old one (the commit point) and the sidecar
// after it. A crash between the two renames leaves the new sidecar under its temporary name; the next
// operation on the dataset finds it, sees that its digest is the CSV file's and finishes the rename,
// so a reader meets the old pair or the new pair, never one file of each. Nothing is deleted before
// the new files are in place. Saves, merges and deletes of one dataset are serialised by a lock per
// dataset; different datasets proceed in parallel.
//
// A load checks the CSV file's SHA-256 against the sidecar's and refuses a file that does not match
// (it is not what was saved). Loaded candles close one bar length after they open.
//
// Thread-safe. File-system failures of saves and deletes throw; loads and lookups log and answer
// nothing. Time comes from the given clock (the event loop's), so tests fix "now".

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/resolution.h"
#include "domain/core/date_time.h"
#include "domain/history/cache_file_system.h"
#include "domain/history/cached_dataset_metadata.h"

namespace zedevid {

class LocalCandleCacheService {
 public:
  using Clock = std::function<DateTime()>;

  // `folder` is the cache folder (the application-support folder + "/zedevid_cache/data_candles").
  LocalCandleCacheService(std::filesystem::path folder, std::shared_ptr<CacheFileSystem> files = nullptr,
                          Clock clock = nullptr);

  // The cache folder, created with its parents when missing.
  std::filesystem::path getCacheDirectory();
  static std::string getFileName(std::string_view provider, std::string_view symbol, Resolution resolution);

  // Audits and stores `candles` as the whole dataset; answers the CSV file's path. Fails with
  // `InvalidArgumentException` when the list is empty or no candle survives the audit, before any
  // file is touched.
  std::filesystem::path saveDataset(std::span<const Candle> candles, std::string_view provider, Resolution resolution,
                                    std::string_view symbol);
  // The stored candles, ascending; nothing when the dataset is missing, unreadable or does not
  // match its sidecar's digest.
  std::optional<std::vector<Candle>> loadDataset(std::string_view provider, Resolution resolution,
                                                 std::string_view symbol);
  // One entry per resolution whose dataset loaded with candles; nothing when none did.
  std::optional<std::map<Resolution, std::vector<Candle>>> loadBundle(std::string_view provider,
                                                                      std::span<const Resolution> resolutions,
                                                                      std::string_view symbol);
  // The sidecar's record when it matches the CSV file, or one rebuilt from the CSV file (and stored)
  // when there is no readable sidecar; nothing without a CSV file or when the file does not match
  // its sidecar's digest.
  std::optional<CachedDatasetMetadata> getCachedMetadata(std::string_view provider, Resolution resolution,
                                                         std::string_view symbol);
  // Removes the CSV file (answering whether it existed) and the sidecar.
  bool deleteDataset(std::string_view provider, Resolution resolution, std::string_view symbol);
  // Stores the stored candles together with `candles` (a new candle of an existing open time wins
  // when its volume is larger, as in the audit). The load and the save hold the dataset's lock.
  // Takes the list by value, so that a caller that hands it over (an import) keeps no second copy.
  std::filesystem::path mergeAndSyncDataset(std::vector<Candle> candles, std::string_view provider,
                                            Resolution resolution, std::string_view symbol);

 private:
  struct Paths {
    std::filesystem::path csv;
    std::filesystem::path sidecar;
    std::string fileName;
  };
  Paths pathsOf(std::string_view provider, std::string_view symbol, Resolution resolution);
  std::mutex& lockOf(const std::string& fileName);
  // Finishes or discards what an interrupted save left behind. Called under the dataset's lock.
  void recover(const Paths& paths);
  std::filesystem::path saveLocked(std::span<const Candle> candles, std::string_view provider, Resolution resolution,
                                   std::string_view symbol, const Paths& paths);
  std::optional<std::vector<Candle>> loadLocked(const Paths& paths, Resolution resolution);
  std::optional<CachedDatasetMetadata> readSidecar(const Paths& paths);
  std::string temporaryName(const std::string& base);

  std::filesystem::path folder_;
  std::shared_ptr<CacheFileSystem> files_;
  Clock clock_;
  std::mutex locksMutex_;
  std::map<std::string, std::unique_ptr<std::mutex>> locks_;
  std::uint64_t temporaryCounter_ = 0;
};

}  // namespace zedevid
