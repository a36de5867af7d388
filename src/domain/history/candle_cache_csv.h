#pragma once

// The candle cache's file format and file names. One dataset is "timestamp,open,high,low,close,volume"
// with one row per candle: the open time in ISO-8601 UTC ("2024-05-01T13:00:00.000Z", microseconds
// only when not zero) and the five values in the shortest form that reads back to the same double
// ("100.0", "0.00001234", "1e-7"). Every line ends with "\n"; there is no quoting and no empty line.
// Writing is the hot path of a save, so rows are formatted into one buffer without a string per field.
// Reading it back is the candle parser's (csv_candle_parser.h), which reads this format on a fast path.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/csv_candle_parser.h"
#include "domain/candles/resolution.h"

namespace zedevid {


// The header line and one row per candle, in the given order.
std::string writeCandleCacheCsv(std::span<const Candle> candles);
// Appends the rows of `candles` from index `from` on until `out` holds at least `blockBytes` bytes
// or the candles end; answers the index of the first row not written. For writing a file block by
// block: the header line, then the blocks, give the same bytes as `writeCandleCacheCsv`.
std::size_t appendCandleCacheRows(std::string& out, std::span<const Candle> candles, std::size_t from,
                                  std::size_t blockBytes);
// Appends one value as the format writes it (the same text as `formatDouble`).
void appendCacheNumber(std::string& out, double value);
// Appends an instant as the format writes it (the same text as `DateTime::toIso8601String` of a UTC time).
void appendCacheTimestamp(std::string& out, const DateTime& time);

// Every character outside "a"-"z", "A"-"Z", "0"-"9", "_" and "-" becomes "_", then lower case. The
// result never holds a path separator or a dot, so a name built from it stays in the cache folder.
std::string cleanCacheNamePart(std::string_view text);
// cleaned provider + "_" + cleaned symbol + "_" + resolution name + ".csv" ("binance_btcusdt_HOUR.csv").
std::string candleCacheFileName(std::string_view provider, std::string_view symbol, Resolution resolution);

}  // namespace zedevid
