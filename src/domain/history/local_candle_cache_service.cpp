#include "domain/history/local_candle_cache_service.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "domain/candles/csv_candle_parser.h"
#include "domain/candles/market_data_integrity_auditor.h"
#include "domain/core/crypto.h"
#include "domain/core/json.h"
#include "domain/core/text.h"
#include "domain/history/candle_cache_csv.h"
#include "domain/logging/app_log.h"

namespace zedevid {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLocalCandleCacheServiceTag = "LocalCandleCache";
constexpr std::string_view kSidecarSuffix = ".meta.json";
// Large enough that the digest and the write calls run over long stretches, small enough to stay
// in the processor's cache.
constexpr std::size_t kWriteBlockBytes = 256 * 1024;

bool hasAffixes(std::string_view name, std::string_view prefix, std::string_view suffix) {
  return name.size() > prefix.size() + suffix.size() && name.substr(0, prefix.size()) == prefix &&
         name.substr(name.size() - suffix.size()) == suffix;
}

std::string lowerCopy(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

LocalCandleCacheService::LocalCandleCacheService(fs::path folder, std::shared_ptr<CacheFileSystem> files, Clock clock)
    : folder_(std::move(folder)),
      files_(files ? std::move(files) : std::make_shared<DiskFileSystem>()),
      clock_(clock ? std::move(clock) : Clock([] { return DateTime::now().toUtc(); })) {}

fs::path LocalCandleCacheService::getCacheDirectory() {
  files_->createDirectories(folder_);
  return folder_;
}

std::string LocalCandleCacheService::getFileName(std::string_view provider, std::string_view symbol,
                                                 Resolution resolution) {
  return candleCacheFileName(provider, symbol, resolution);
}

LocalCandleCacheService::Paths LocalCandleCacheService::pathsOf(std::string_view provider, std::string_view symbol,
                                                                Resolution resolution) {
  Paths p;
  p.fileName = getFileName(provider, symbol, resolution);
  p.csv = folder_ / p.fileName;
  p.sidecar = folder_ / (p.fileName + std::string(kSidecarSuffix));
  return p;
}

std::mutex& LocalCandleCacheService::lockOf(const std::string& fileName) {
  std::lock_guard guard(locksMutex_);
  auto& slot = locks_[fileName];
  if (!slot) slot = std::make_unique<std::mutex>();
  return *slot;
}

std::string LocalCandleCacheService::temporaryName(const std::string& base) {
  std::uint64_t n;
  {
    std::lock_guard guard(locksMutex_);
    n = ++temporaryCounter_;
  }
  return base + "." + std::to_string(::getpid()) + "-" + std::to_string(n) + "-" + toHex(randomBytes(4).data(), 4) +
         ".tmp";
}

void LocalCandleCacheService::recover(const Paths& paths) {
  const std::string csvPrefix = paths.fileName + ".";
  const std::string sidecarPrefix = paths.fileName + std::string(kSidecarSuffix) + ".";
  std::vector<std::string> sidecars;
  std::vector<std::string> others;
  for (const auto& name : files_->list(folder_)) {
    if (hasAffixes(name, sidecarPrefix, ".tmp")) {
      sidecars.push_back(name);
    } else if (hasAffixes(name, csvPrefix, ".tmp")) {
      others.push_back(name);
    }
  }
  if (sidecars.empty() && others.empty()) return;  // also when there is no folder yet
  // A written sidecar whose digest is the CSV file's belongs to a save that reached its commit point.
  std::optional<std::string> digest;
  if (files_->exists(paths.csv)) digest = sha256Hex(files_->readAll(paths.csv));
  bool rolledForward = false;
  for (const auto& name : sidecars) {
    const fs::path path = folder_ / name;
    bool matches = false;
    try {
      const auto meta = CachedDatasetMetadata::fromJson(decodeJson(files_->readAll(path)));
      matches = !rolledForward && digest && meta.sha256Checksum == *digest;
    } catch (const std::exception&) {
      matches = false;
    }
    if (matches) {
      files_->rename(path, paths.sidecar);
      rolledForward = true;
      AppLog::i("Finished an interrupted save of " + paths.fileName, kLocalCandleCacheServiceTag);
    } else {
      files_->remove(path);
    }
  }
  for (const auto& name : others) files_->remove(folder_ / name);
  files_->syncDirectory(folder_);
}

fs::path LocalCandleCacheService::saveDataset(std::span<const Candle> candles, std::string_view provider,
                                              Resolution resolution, std::string_view symbol) {
  if (candles.empty()) throw InvalidArgumentException();
  const Paths paths = pathsOf(provider, symbol, resolution);
  std::lock_guard guard(lockOf(paths.fileName));
  return saveLocked(candles, provider, resolution, symbol, paths);
}

fs::path LocalCandleCacheService::saveLocked(std::span<const Candle> candles, std::string_view provider,
                                             Resolution resolution, std::string_view symbol, const Paths& paths) {
  const bool skipWeekends = lowerCopy(provider).find("yahoo") != std::string::npos;
  // Downloads are usually clean already; they are written as given instead of copied.
  std::vector<Candle> sanitized;
  std::span<const Candle> clean = candles;
  auto audited = MarketDataIntegrityAuditor::auditClean(candles, resolution, skipWeekends);
  if (!audited) {
    auto [list, report] = MarketDataIntegrityAuditor::auditAndSanitize(candles, resolution, skipWeekends);
    sanitized = std::move(list);
    clean = sanitized;
    audited = report;
  }
  const MarketDataIntegrityReport& report = *audited;
  // A save that would leave no candle is refused: a header-only file has no extent to describe.
  if (clean.empty()) throw InvalidArgumentException();

  getCacheDirectory();
  recover(paths);

  CachedDatasetMetadata meta;
  meta.provider = std::string(provider);
  meta.symbol = std::string(symbol);
  meta.resolution = resolution;
  meta.candleCount = static_cast<std::int64_t>(clean.size());
  meta.startDate = clean.front().openTime();
  meta.endDate = clean.back().openTime();
  meta.filePath = paths.fileName;
  meta.continuityScore = report.continuity();
  meta.integrityGrade = report.grade();
  meta.lastSynchronizedAt = clock_().toUtc();

  const fs::path csvTemporary = folder_ / temporaryName(paths.fileName);
  const fs::path sidecarTemporary = folder_ / temporaryName(paths.fileName + std::string(kSidecarSuffix));
  // Whatever fails before the commit point takes its temporary files with it.
  struct Cleanup {
    CacheFileSystem& files;
    std::vector<fs::path> paths;
    ~Cleanup() {
      for (const auto& p : paths) {
        try {
          files.remove(p);
        } catch (...) {
        }
      }
    }
  } cleanup{*files_, {csvTemporary, sidecarTemporary}};

  // The text is written and digested block by block; no copy of the whole file is held.
  Sha256 digest;
  std::int64_t size = 0;
  std::size_t next = 0;
  bool header = true;
  files_->writeDurableBlocks(csvTemporary, [&](std::string& block) {
    if (header) {
      block += kCandleCacheCsvHeader;
      block.push_back('\n');
      header = false;
    }
    next = appendCandleCacheRows(block, clean, next, kWriteBlockBytes);
    digest.update(block);
    size += static_cast<std::int64_t>(block.size());
    return next < clean.size();
  });
  meta.fileSizeBytes = size;
  meta.sha256Checksum = digest.finishHex();
  files_->writeDurable(sidecarTemporary, encodeJson(meta.toJson()));
  files_->rename(csvTemporary, paths.csv);
  // Committed: from here an interruption is finished by `recover`, so the sidecar must stay.
  cleanup.paths = {};
  files_->rename(sidecarTemporary, paths.sidecar);
  files_->syncDirectory(folder_);

  AppLog::d("Saved " + std::to_string(clean.size()) + " candles (" + meta.integrityGrade + ", SHA: " +
                meta.sha256Checksum.substr(0, 8) + ") to local cache: " + paths.csv.string(),
            kLocalCandleCacheServiceTag);
  return paths.csv;
}

std::optional<CachedDatasetMetadata> LocalCandleCacheService::readSidecar(const Paths& paths) {
  if (!files_->exists(paths.sidecar)) return std::nullopt;
  try {
    return CachedDatasetMetadata::fromJson(decodeJson(files_->readAll(paths.sidecar)));
  } catch (const std::exception& error) {
    AppLog::d("Failed to decode sidecar metadata from " + paths.sidecar.string() + ": " + error.what(),
              "LocalCandleCacheService");
    return std::nullopt;
  }
}

std::optional<std::vector<Candle>> LocalCandleCacheService::loadDataset(std::string_view provider,
                                                                        Resolution resolution,
                                                                        std::string_view symbol) {
  const Paths paths = pathsOf(provider, symbol, resolution);
  std::lock_guard guard(lockOf(paths.fileName));
  return loadLocked(paths, resolution);
}

std::optional<std::vector<Candle>> LocalCandleCacheService::loadLocked(const Paths& paths, Resolution resolution) {
  try {
    recover(paths);
    if (!files_->exists(paths.csv)) return std::nullopt;
    const auto meta = readSidecar(paths);
    const std::optional<std::string> expected =
        meta && !meta->sha256Checksum.empty() ? std::optional(meta->sha256Checksum) : std::nullopt;
    const auto mismatch = [&] {
      AppLog::w("Cached candles in " + paths.csv.string() + " do not match the digest of their sidecar; ignored", kLocalCandleCacheServiceTag);
      return std::nullopt;
    };
    const Duration barLength = resolutionDuration(resolution);
    // The cache's own files are read, digested and parsed block by block in one pass. No row is
    // shorter than 45 bytes, so the room reserved from the file's size is never outgrown.
    Sha256 digest;
    CandleCacheCsvReader reader(barLength, static_cast<std::size_t>(files_->fileSize(paths.csv) / 45 + 1));
    files_->readBlocks(paths.csv, [&](std::string_view block) {
      if (expected) digest.update(block);
      reader.feed(block);
    });
    if (expected && digest.finishHex() != *expected) return mismatch();
    if (auto exact = reader.finish()) return exact;

    // Anything else (an older or hand-edited file) the tolerant parser reads, from a fresh read
    // that is checked again.
    const std::string bytes = files_->readAll(paths.csv);
    if (expected && sha256Hex(bytes) != *expected) return mismatch();
    CsvCandleParseOptions options;
    options.barLength = barLength;
    auto parsed = parseCsvCandles(bytes, options);
    // Rows edited out of order or twice: ascending, one candle per open time, as a save leaves them.
    if (MarketDataIntegrityAuditor::auditClean(parsed.candles, resolution, false)) return std::move(parsed.candles);
    auto clean = MarketDataIntegrityAuditor::auditAndSanitize(parsed.candles, resolution, false).first;
    if (clean.empty()) return std::nullopt;
    return clean;
  } catch (const CsvCandleParseException& error) {
    AppLog::w("Failed to load cached candles from " + paths.csv.string() + ": " + error.reason(), kLocalCandleCacheServiceTag);
  } catch (const std::exception& error) {
    AppLog::w("Failed to load cached candles from " + paths.csv.string() + ": " + error.what(), kLocalCandleCacheServiceTag);
  }
  return std::nullopt;
}

std::optional<std::map<Resolution, std::vector<Candle>>> LocalCandleCacheService::loadBundle(
    std::string_view provider, std::span<const Resolution> resolutions, std::string_view symbol) {
  std::map<Resolution, std::vector<Candle>> bundle;
  for (const Resolution r : resolutions) {
    if (bundle.count(r) != 0) continue;
    auto candles = loadDataset(provider, r, symbol);
    if (candles && !candles->empty()) bundle.emplace(r, std::move(*candles));
  }
  if (bundle.empty()) return std::nullopt;
  return bundle;
}

std::optional<CachedDatasetMetadata> LocalCandleCacheService::getCachedMetadata(std::string_view provider,
                                                                                Resolution resolution,
                                                                                std::string_view symbol) {
  const Paths paths = pathsOf(provider, symbol, resolution);
  std::lock_guard guard(lockOf(paths.fileName));
  try {
    recover(paths);
    if (!files_->exists(paths.csv)) return std::nullopt;
    if (auto meta = readSidecar(paths)) {
      if (!meta->sha256Checksum.empty()) {
        Sha256 digest;
        files_->readBlocks(paths.csv, [&digest](std::string_view block) { digest.update(block); });
        if (meta->sha256Checksum != digest.finishHex()) {
          AppLog::w("Cached candles in " + paths.csv.string() + " do not match the digest of their sidecar", kLocalCandleCacheServiceTag);
          return std::nullopt;
        }
      }
      return meta;
    }
    const std::string bytes = files_->readAll(paths.csv);
    const std::string digest = sha256Hex(bytes);

    // No readable sidecar: rebuild the record from the file alone.
    std::vector<std::string_view> lines;
    for (std::size_t pos = 0; pos < bytes.size();) {
      std::size_t end = bytes.find('\n', pos);
      if (end == std::string::npos) end = bytes.size();
      lines.emplace_back(std::string_view(bytes).substr(pos, end - pos));
      pos = end + 1;
    }
    if (lines.size() < 2) return std::nullopt;
    const auto timeOf = [](std::string_view line) {
      return DateTime::tryParse(trim(line.substr(0, line.find(','))));
    };
    const auto start = timeOf(lines[1]);
    const auto end = timeOf(lines.back());
    if (!start || !end) return std::nullopt;

    CachedDatasetMetadata meta;
    meta.provider = std::string(provider);
    meta.symbol = std::string(symbol);
    meta.resolution = resolution;
    meta.candleCount = static_cast<std::int64_t>(lines.size() - 1);
    meta.startDate = *start;
    meta.endDate = *end;
    meta.fileSizeBytes = static_cast<std::int64_t>(bytes.size());
    meta.filePath = paths.fileName;
    const std::int64_t barMinutes = resolutionDuration(resolution).count() / minutes(1).count();
    const double count = static_cast<double>(meta.candleCount);
    double expected = count;
    if (barMinutes >= 1) {
      // In whole minutes of each end: the span of a hand-edited file can exceed what microseconds hold.
      const std::int64_t minute = minutes(1).count();
      const std::int64_t spanMinutes =
          std::llabs(end->microsecondsSinceEpoch() / minute - start->microsecondsSinceEpoch() / minute);
      expected = static_cast<double>(spanMinutes) / static_cast<double>(barMinutes);
    }
    meta.continuityScore = (count >= expected || expected <= 1) ? 100.0 : std::clamp(count / expected * 100.0, 0.0, 100.0);
    meta.integrityGrade = meta.continuityScore >= 98 ? "Tier 1 (Institutional A+)" : "Tier 2 (High Quality)";
    meta.sha256Checksum = digest;
    meta.lastSynchronizedAt = clock_().toUtc();

    const fs::path temporary = folder_ / temporaryName(paths.fileName + std::string(kSidecarSuffix));
    files_->writeDurable(temporary, encodeJson(meta.toJson()));
    files_->rename(temporary, paths.sidecar);
    files_->syncDirectory(folder_);
    return meta;
  } catch (const std::exception& error) {
    AppLog::w(std::string("Error reading cache metadata: ") + error.what(), kLocalCandleCacheServiceTag);
    return std::nullopt;
  }
}

bool LocalCandleCacheService::deleteDataset(std::string_view provider, Resolution resolution,
                                            std::string_view symbol) {
  const Paths paths = pathsOf(provider, symbol, resolution);
  std::lock_guard guard(lockOf(paths.fileName));
  recover(paths);
  // The sidecar first: a CSV file without sidecar is still a readable dataset, the reverse is not.
  const bool hadSidecar = files_->exists(paths.sidecar) && files_->remove(paths.sidecar);
  const bool existed = files_->exists(paths.csv) && files_->remove(paths.csv);
  if (hadSidecar || existed) files_->syncDirectory(folder_);
  return existed;
}

fs::path LocalCandleCacheService::mergeAndSyncDataset(std::vector<Candle> candles, std::string_view provider,
                                                      Resolution resolution, std::string_view symbol) {
  const Paths paths = pathsOf(provider, symbol, resolution);
  std::lock_guard guard(lockOf(paths.fileName));
  if (auto stored = loadLocked(paths, resolution)) {
    // Stored first, new after: the audit keeps the later of two equal-volume candles.
    stored->insert(stored->end(), std::make_move_iterator(candles.begin()), std::make_move_iterator(candles.end()));
    candles = std::move(*stored);
  }
  if (candles.empty()) throw InvalidArgumentException();
  return saveLocked(candles, provider, resolution, symbol, paths);
}

}  // namespace zedevid
