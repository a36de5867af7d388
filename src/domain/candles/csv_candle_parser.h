#pragma once

// Reads candle CSV files of unknown origin: the local cache's own files and the exports of trading
// platforms and data vendors. It tolerates different column names and orders, four field separators,
// several date forms, Unix times in seconds or milliseconds, decimal commas (by the shared rule of
// decimal_cell.h) and a missing volume, and
// skips rows it cannot use instead of failing. A pure function of the bytes and the options, meant for
// a worker thread (a long text is read in pieces on the calling task arena's threads): times without
// a zone are read in the caller's zone for the file (UTC unless named), never in the machine's own
// zone.
//
// A candle closes one bar length after it opens. The bar length is the caller's, or the most common
// spacing of the file's open times, so that no candle counts as closed before it has. A row whose time
// cannot be read is skipped and counted: a made-up time would put the bar anywhere in history.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/resolution.h"
#include "domain/core/date_time.h"
#include "domain/core/time_zone.h"
#include "domain/core/exceptions/app_exception.h"

namespace zedevid {

struct CsvCandleParseOptions {
  // The candles' bar length; taken from the spacing of the file's open times when absent.
  std::optional<Duration> barLength;
  // The zone of times written without one.
  TimeZone timeZone;
  // Room kept behind the candles, so that a feed that takes them with that much spare capacity
  // does not have to move them.
  std::size_t spareCapacity = 0;
  // A text longer than this is read in pieces of about this many bytes on the task arena's threads,
  // with the same result as one reading; 0, or an arena of one thread, reads it in one piece.
  std::size_t parallelChunkBytes = std::size_t{1} << 20;
  // Called, from any of those threads, with stretches of the text the reading is done with for now
  // (it may read one again later): a mapped file gives their pages back while the rest is read.
  std::function<void(std::string_view)> doneWith;
};

struct CsvCandleParseResult {
  // Ascending by open time; candles of the same open time are all kept, in file order.
  std::vector<Candle> candles;
  // The bar length used for the close times.
  Duration barLength{0};
  bool barLengthInferred = false;
  // The resolution of exactly that length, when there is one.
  std::optional<Resolution> resolution;
  // Data rows skipped because their time could not be read, and because a price was missing, not a
  // number or not positive.
  std::size_t rowsWithoutTime = 0;
  std::size_t rowsWithoutPrices = 0;
  // Candles given the volume 100 because the file has no volume column.
  std::size_t rowsWithAssumedVolume = 0;
  // One line per kind of skipped row, and one when the bar length had to be assumed.
  std::vector<std::string> warnings;
};

// The parser's refusal. It is an `InvalidArgumentException` (without a message, as its callers
// expect); `reason` says in plain words what was wrong.
class CsvCandleParseException : public InvalidArgumentException {
 public:
  explicit CsvCandleParseException(std::string reason) : reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }
  [[noreturn]] void raise() const override { throw *this; }

 private:
  std::string reason_;
};

// Fails with `CsvCandleParseException` when the text has no row, when the header has no open, high,
// low or close column, or when no row gives a candle.
CsvCandleParseResult parseCsvCandles(std::string_view bytes, const CsvCandleParseOptions& options = {});

// The header of the candle cache's files ("timestamp,open,high,low,close,volume"): one row per
// candle, ISO-8601 UTC open times ("2024-05-01T13:00:00.000Z", microseconds only when not zero)
// and plain decimal values, every line ending with "\n".
inline constexpr std::string_view kCandleCacheCsvHeader = "timestamp,open,high,low,close,volume";

// Reads a text in exactly that format with strictly ascending open times and positive prices, each
// candle closing `barLength` after it opens; absent for any other text. `parseCsvCandles` reads
// such a text this way when given a bar length, with the same result as its general reading.
std::optional<std::vector<Candle>> readCandleCacheCsv(std::string_view text, Duration barLength);

// The same reading for a text that arrives block by block (a file read piece by piece), holding
// nothing of the text but the line cut at a block's end.
class CandleCacheCsvReader {
 public:
  // `expectedRows` is room reserved for the candles.
  explicit CandleCacheCsvReader(Duration barLength, std::size_t expectedRows = 0);
  // False once the text is known not to be in the format; later blocks are then ignored.
  bool feed(std::string_view block);
  // The candles of the whole text, or absent when it was not in the format.
  std::optional<std::vector<Candle>> finish();

 private:
  Duration barLength_;
  std::vector<Candle> candles_;
  std::string carry_;
  std::int64_t previous_ = 0;
  bool headerRead_ = false;
  bool failed_ = false;
};

// The field separator of a candle CSV text: a first line "sep=X" names it; otherwise the candidate of
// ",", ";", tab and "|" that occurs most, and most regularly, over the first ten non-empty lines.
char detectCsvSeparator(std::string_view text);

// A time field as the parser reads it, as a UTC time: a Unix time (an integer above 100,000,000) in
// seconds up to 10^12, milliseconds up to 10^15, microseconds below 10^16 or nanoseconds from 10^18
// (each of the last two lands between 2001 and 2262, where no other unit does; 10^16 to 10^18 fits
// none and is not read), an ISO-8601 date or date-time (in `zone` when it names none), or a date
// written with "/" or "." followed by an optional time. Absent when none applies or the time lies
// beyond the range of `DateTime`.
std::optional<DateTime> parseCsvCandleTime(std::string_view field, const TimeZone& zone = TimeZone::utc());

}  // namespace zedevid
