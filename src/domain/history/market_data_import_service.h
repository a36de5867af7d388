#pragma once

// Import of a broker-format CSV file of one-minute bid prices (and optionally offer prices): the
// header proposes which column feeds which field, the user corrects the mapping and names the
// market, and the import reads the whole file and stores it in the candle cache as the market's
// one-minute dataset (provider "import", symbol "CUSTOM.<NAME>"), merged with what was imported
// before. Nothing is reported as imported that was not stored.
//
// The file is read as a stream, line by line: memory grows with the candles kept (one compact row
// each), not with the file or a map per row. Number cells follow the shared decimal rule
// (decimal_cell.h). A row is skipped, and counted, when its time cell does not read as a time or a
// mapped price cell is missing or refused; no time or price is made up. Rows without a volume
// (no volume column, or an empty cell) get 0 and are counted.
//
// Failures: `InvalidArgumentException` for a file without rows or whose time or bid columns are not
// in the header, `NotFoundException` when no row was usable, `ImportSpacingException` (nothing
// stored) when most of its candles are not one minute apart, `UnknownException` for text that is
// not UTF-8; file-system errors of the store propagate. Runs on the caller's thread (a worker).

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/core/date_time.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/history/local_candle_cache_service.h"

namespace zedevid {

// The longest record of joined lines (a quoted cell over several lines) an import reads; a quote
// still open beyond it is taken for a stray one.
inline constexpr std::size_t kMaxImportRecordBytes = 64 * 1024;

// Field keys a column can feed, in their groups' order.
inline constexpr std::string_view kImportTimeField = "update_time";
inline constexpr std::array<std::string_view, 4> kImportBidFields{"bid_open", "bid_high", "bid_low", "bid_close"};
inline constexpr std::array<std::string_view, 4> kImportOfferFields{"offer_open", "offer_high", "offer_low",
                                                                    "offer_close"};
inline constexpr std::string_view kImportVolumeField = "volume";
inline constexpr std::string_view kImportProvider = "import";

// Field key -> header text.
using ImportColumnMapping = std::map<std::string, std::string, std::less<>>;

// The header cells (trimmed) of the first row within the first 2,048 bytes; empty when there is none.
std::vector<std::string> readImportHeader(std::string_view firstBytes);
// Proposes the time and the four bid columns: a header equal to the key, else the first header
// named "open", "high", "low", "close" (any case), or for the time "date", "time" or "datetime".
ImportColumnMapping proposeImportMapping(const std::vector<std::string>& headers);
// Every required key mapped to a non-empty header, and the offer keys too unless bid stands for offer.
bool isImportMappingValid(const ImportColumnMapping& mapping, bool useBidForOffer);
// "CUSTOM." + the trimmed, upper-cased name, without doubling a prefix that is already there.
std::string importEpic(std::string_view name);

// A file whose candles are another spacing than one minute apart (the spacing most of them keep):
// stored as one-minute candles, a daily file would be taken for 1,440 times its length.
class ImportSpacingException : public AppException {
 public:
  [[noreturn]] void raise() const override { throw *this; }
  explicit ImportSpacingException(Duration spacing);
  Duration spacing() const { return spacing_; }

 private:
  Duration spacing_;
};

// The spacing most consecutive times keep (the smallest of equally common ones); absent with fewer
// than two distinct times. `times` in any order.
std::optional<Duration> mostCommonSpacing(std::vector<std::int64_t> timesMs);

// One imported minute: the bid and offer prices (the last-traded prices equal the bid's).
struct ImportedPriceRow {
  DateTime time;
  double bidOpen = 0, bidHigh = 0, bidLow = 0, bidClose = 0;
  double offerOpen = 0, offerHigh = 0, offerLow = 0, offerClose = 0;
  std::int64_t volume = 0;

  double dayOpenMid() const { return (bidOpen + offerOpen) / 2; }
  double dayHigh() const { return (bidHigh + offerHigh) / 2; }
  double dayLow() const { return (bidLow + offerLow) / 2; }
  std::int64_t consTickCount() const { return volume < 1 ? 1 : volume; }
  // The bid candle, closing one minute after it opens, with the closing bid and offer.
  Candle toCandle() const;
};

struct ImportParseSummary {
  std::size_t dataRows = 0;          // rows after the header
  std::size_t rowsKept = 0;
  std::size_t rowsWithoutTime = 0;   // no time cell, or one that does not read as a time
  std::size_t rowsWithBadPrices = 0; // a mapped price cell missing or refused
  std::size_t rowsWithoutVolume = 0; // kept with volume 0
  // The first skipped rows by number (1 is the row after the header; blank lines are no rows), at
  // most `kMaxNoted`.
  static constexpr std::size_t kMaxNoted = 10;
  std::vector<std::size_t> firstSkippedRows;
  // The times of the rows skipped for their prices (milliseconds since the epoch): with the kept
  // rows' they show the file's spacing.
  std::vector<std::int64_t> badPriceTimesMs;
  void noteSkipped(std::size_t row) {
    if (firstSkippedRows.size() < kMaxNoted) firstSkippedRows.push_back(row);
  }
};

struct MarketDataImportReport {
  std::string epic;
  ImportParseSummary summary;
  std::size_t candlesStored = 0;  // after the cache's audit
  std::filesystem::path dataset;
};

class MarketDataImportService {
 public:
  using Progress = std::function<void(double)>;

  explicit MarketDataImportService(LocalCandleCacheService& cache) : cache_(cache) {}

  // Reads `input` (of `totalBytes` when known, for the progress) and stores its rows.
  MarketDataImportReport importCsv(const ImportColumnMapping& mapping, const std::string& epic, std::istream& input,
                                   const Progress& onProgress, bool useBidForOffer,
                                   std::optional<std::uintmax_t> totalBytes = std::nullopt);

  // Parses the stream and hands each usable row to `onRow`, in file order.
  static ImportParseSummary parseRows(std::istream& input, const ImportColumnMapping& mapping, bool useBidForOffer,
                                      const std::function<void(const ImportedPriceRow&)>& onRow,
                                      const std::function<void(std::uintmax_t bytesRead)>& onBytes = nullptr);

 private:
  LocalCandleCacheService& cache_;
};

}  // namespace zedevid
