/*
 * Turns CSV text into one-minute candles in two stages: free functions read the header and propose
 * and check a column mapping, then the service reads the whole stream under that mapping. In the
 * second stage RecordReader yields logical records, splitRecord cuts each into a reused list of
 * cells, parseRows turns the cells into price rows, and importCsv gathers these as candles. The
 * cache is touched after the stream has been parsed and its spacing checked, so an exception
 * before that point leaves it unchanged. Mapped names are compared exactly with the trimmed header
 * cells.
 */
#include "domain/history/market_data_import_service.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

#include "domain/candles/csv_candle_parser.h"
#include "domain/candles/decimal_cell.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/core/memory_hint.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"

namespace zedevid {
namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes of
// non-ASCII text are where char is signed.
std::string lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Takes the sequence length from the lead byte and rebuilds the code point to check its range. For
// E2 82 AC, extra is 2 and the mask 0x0F leaves 2; adding six bits twice gives 0x82, then 0x20AC,
// which is above the minimum of 0x800 and so accepted.
bool isUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra;
    std::uint32_t min;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      min = 0x10000;
    } else {
      return false;
    }
    // The last continuation byte is at i + extra, so a sequence cut off by the end of the text
    // stops here, before the loop could read past it.
    if (i + extra >= s.size()) return false;
    std::uint32_t cp = c & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(s[i + k]);
      if ((n & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (n & 0x3F);
    }
    // A value below `min` was written with more bytes than it needs: C0 80 decodes to 0, under
    // 0x80, and is refused. Surrogate halves and values past the Unicode range are refused too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// Splits one record at `separator`, honouring double quotes ("" inside quotes is one quote). The
// strings of `fields` are reused from row to row, so a row of the usual width allocates nothing.
void splitRecord(std::string_view record, char separator, std::vector<std::string>& fields) {
  // Cells used by this record; `fields` may still hold more strings from a wider earlier row,
  // which the resize at the end drops.
  std::size_t count = 0;
  const auto nextField = [&]() -> std::string& {
    if (count == fields.size()) fields.emplace_back();
    std::string& f = fields[count++];
    f.clear();
    return f;
  };
  // The first cell exists before any separator is seen, so an empty record gives one empty cell
  // and a,b, gives three, the last one empty.
  std::string* field = &nextField();
  bool quoted = false;
  const char stops[] = {separator, '"', '\0'};
  for (std::size_t i = 0; i < record.size();) {
    if (quoted) {
      const std::size_t quote = record.find('"', i);
      if (quote == std::string_view::npos) {
        field->append(record.substr(i));
        break;
      }
      field->append(record.substr(i, quote - i));
      // In "a""b",c the quote after a is followed by another, so one quote is kept and the cell
      // stays open; the quote after b is followed by a comma, so it closes the quoted part. The
      // cells are a"b and c.
      if (quote + 1 < record.size() && record[quote + 1] == '"') {
        field->push_back('"');
        i = quote + 2;
      } else {
        quoted = false;
        i = quote + 1;
      }
      continue;
    }
    const std::size_t stop = record.find_first_of(std::string_view(stops, 2), i);
    if (stop == std::string_view::npos) {
      field->append(record.substr(i));
      break;
    }
    field->append(record.substr(i, stop - i));
    if (record[stop] == '"') {
      quoted = true;
    } else {
      field = &nextField();
    }
    i = stop + 1;
  }
  fields.resize(count);
}

// Logical records of a CSV stream: lines joined while a quote is open, "\r" dropped. Each line's
// quotes are counted once. A quote still open after `kMaxImportRecordBytes` has lost its partner:
// its line is a record of its own and the lines joined after it are read again as records, so one
// stray quote costs one row, not the rest of the file.
class RecordReader {
 public:
  explicit RecordReader(std::istream& in) : in_(in) {}

  bool next(std::string& record) {
    record.clear();
    starts_.clear();
    std::size_t quotes = 0;
    bool any = false;
    while (readLine()) {
      if (any) {
        record.push_back('\n');
        // Offset just past the added line break, kept so that the line can be cut out again if the
        // quote proves to be stray.
        starts_.push_back(record.size());
      }
      record += line_;
      any = true;
      quotes += static_cast<std::size_t>(std::count(line_.begin(), line_.end(), '"'));
      // An escaped quote adds two to the count, so an odd total means that a quoted cell is still
      // open and the next line belongs to it.
      if (quotes % 2 == 0) return true;
      if (record.size() > kMaxImportRecordBytes) {
        // Going from the last joined line to the first lets push_front leave them in file order,
        // ahead of any already waiting. With ab and cd joined, the start is 3: cd is put back, and
        // resizing to 2 removes the line break as well.
        for (auto start = starts_.rbegin(); start != starts_.rend(); ++start) {
          again_.push_front(record.substr(*start));
          record.resize(*start - 1);
        }
        return true;
      }
    }
    return any;
  }
  std::uintmax_t bytes() const { return bytes_; }

 private:
  bool readLine() {
    // These lines were counted, stripped and checked when first read, so they skip the steps
    // below; counting them again would push the byte position ahead of the stream.
    if (!again_.empty()) {
      line_ = std::move(again_.front());
      again_.pop_front();
      return true;
    }
    if (!std::getline(in_, line_)) return false;
    // Counted before the "\r" and the byte order mark are removed, plus one for the line break, so
    // that the figure follows the position in the file.
    bytes_ += line_.size() + 1;
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    if (first_) {
      first_ = false;
      if (line_.rfind("\xEF\xBB\xBF", 0) == 0) line_.erase(0, 3);
    }
    // Checking line by line is enough, because a line break byte cannot be part of a multi-byte
    // sequence. The count already includes this line, so the message points to its end.
    if (!isUtf8(line_)) throw UnknownException("The file is not UTF-8 text (near byte " + std::to_string(bytes_) + ")");
    return true;
  }

  std::istream& in_;
  std::string line_;  // kept, with its capacity, from line to line
  std::vector<std::size_t> starts_;  // where each joined line begins in the record
  std::deque<std::string> again_;    // lines to read again after a stray quote
  std::uintmax_t bytes_ = 0;
  bool first_ = true;
};

bool allEmpty(const std::vector<std::string>& fields) {
  return std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return f.empty(); });
}

}  // namespace

std::vector<std::string> readImportHeader(std::string_view firstBytes) {
  firstBytes = firstBytes.substr(0, 2048);
  std::string text;
  // Malformed sequences of a cut header read as replacement characters, not as a failure.
  for (std::size_t i = 0; i < firstBytes.size(); ++i) text.push_back(firstBytes[i]);
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  const char separator = detectCsvSeparator(text);
  std::size_t pos = 0;
  // A leading "sep=" line is no header and is stepped over: with "sep=;" the line break is at 5
  // and reading starts at 6. Without any line break nothing is left to read, and the result is
  // empty.
  if (text.rfind("sep=", 0) == 0) pos = text.find('\n') == std::string::npos ? text.size() : text.find('\n') + 1;
  std::vector<std::string> fields;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos = end + 1;
    splitRecord(line, separator, fields);
    if (allEmpty(fields)) continue;
    std::vector<std::string> header;
    for (const auto& f : fields) header.emplace_back(trim(f));
    return header;
  }
  return {};
}

ImportColumnMapping proposeImportMapping(const std::vector<std::string>& headers) {
  ImportColumnMapping mapping;
  // The order of the headers decides, not that of the names: with Time before Date, Time is taken.
  // The header is returned in its own spelling because parseRows looks it up by exact comparison.
  const auto firstNamed = [&](std::initializer_list<std::string_view> names) -> std::optional<std::string> {
    for (const auto& h : headers) {
      const std::string l = lower(h);
      for (const auto n : names) {
        if (l == n) return h;
      }
    }
    return std::nullopt;
  };
  std::vector<std::string_view> keys{kImportTimeField};
  keys.insert(keys.end(), kImportBidFields.begin(), kImportBidFields.end());
  for (const auto key : keys) {
    if (std::find(headers.begin(), headers.end(), key) != headers.end()) {
      mapping[std::string(key)] = std::string(key);
      continue;
    }
    std::optional<std::string> found;
    if (key.find("open") != std::string_view::npos) {
      found = firstNamed({"open"});
    } else if (key.find("high") != std::string_view::npos) {
      found = firstNamed({"high"});
    } else if (key.find("low") != std::string_view::npos) {
      found = firstNamed({"low"});
    } else if (key.find("close") != std::string_view::npos) {
      found = firstNamed({"close"});
    } else {
      found = firstNamed({"date", "time", "datetime"});
    }
    // A key without a matching header is left out of the mapping, which isImportMappingValid then
    // reports as incomplete.
    if (found) mapping[std::string(key)] = *found;
  }
  return mapping;
}

// Looks at the mapping alone; whether the named columns exist in the file is found out in
// parseRows. The volume is optional and not asked for.
bool isImportMappingValid(const ImportColumnMapping& mapping, bool useBidForOffer) {
  const auto mapped = [&](std::string_view key) {
    const auto it = mapping.find(key);
    return it != mapping.end() && !it->second.empty();
  };
  if (!mapped(kImportTimeField)) return false;
  for (const auto k : kImportBidFields) {
    if (!mapped(k)) return false;
  }
  if (!useBidForOffer) {
    for (const auto k : kImportOfferFields) {
      if (!mapped(k)) return false;
    }
  }
  return true;
}

// Upper-casing comes before the prefix test, so "custom.gold" is recognised and becomes
// "CUSTOM.GOLD", the same as " gold ".
std::string importEpic(std::string_view name) {
  std::string upper(trim(name));
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.rfind("CUSTOM.", 0) == 0 ? upper : "CUSTOM." + upper;
}

Candle ImportedPriceRow::toCandle() const {
  return Candle(time, time.add(minutes(1)), bidOpen, bidHigh, bidLow, bidClose, static_cast<double>(volume),
                offerClose, bidClose);
}

ImportParseSummary MarketDataImportService::parseRows(std::istream& input, const ImportColumnMapping& mapping,
                                                      bool useBidForOffer,
                                                      const std::function<void(const ImportedPriceRow&)>& onRow,
                                                      const std::function<void(std::uintmax_t)>& onBytes) {
  RecordReader reader(input);
  // The separator is read from the first ten records, which are kept to be parsed afterwards.
  std::deque<std::string> head;
  std::string record;
  while (head.size() < 10 && reader.next(record)) head.push_back(record);
  std::string sample;
  for (const auto& r : head) sample += r + "\n";
  const char separator = detectCsvSeparator(sample);
  // Dropped after the detection above has seen it, or it would be taken for the header row.
  if (!head.empty() && head.front().rfind("sep=", 0) == 0) head.pop_front();

  std::vector<std::string> fields;
  // Serves the records held back for the detection first, then the reader, which keeps file order.
  // Records whose cells are all empty, such as ",,,", are passed over here and so get no row
  // number.
  const auto nextRecord = [&]() {
    while (true) {
      if (!head.empty()) {
        record = std::move(head.front());
        head.pop_front();
      } else if (!reader.next(record)) {
        return false;
      }
      splitRecord(record, separator, fields);
      if (!allEmpty(fields)) return true;
    }
  };
  if (!nextRecord()) throw InvalidArgumentException();
  std::vector<std::string> header;
  for (const auto& f : fields) header.emplace_back(trim(f));
  // Gives -1 for a key that is unmapped or whose header is not in the file; of two columns with
  // the same header the first is used.
  const auto column = [&](std::string_view key) -> int {
    const auto it = mapping.find(key);
    if (it == mapping.end() || it->second.empty()) return -1;
    const auto at = std::find(header.begin(), header.end(), it->second);
    return at == header.end() ? -1 : static_cast<int>(at - header.begin());
  };
  const int timeColumn = column(kImportTimeField);
  int bid[4], offer[4];
  for (std::size_t k = 0; k < 4; ++k) {
    bid[k] = column(kImportBidFields[k]);
    // A missing offer column is not refused below as a missing bid column is: its index stays -1,
    // each row then counts as having bad prices, and the run ends in NotFoundException.
    offer[k] = useBidForOffer ? bid[k] : column(kImportOfferFields[k]);
  }
  const int volumeColumn = column(kImportVolumeField);
  if (timeColumn < 0 || std::any_of(std::begin(bid), std::end(bid), [](int c) { return c < 0; })) {
    throw InvalidArgumentException();
  }

  ImportParseSummary summary;
  const auto cell = [&](int index) -> std::optional<std::string_view> {
    // Covers both an absent column (-1) and a row shorter than the header. The view returned
    // points into `fields` and is valid until the next record is split.
    if (index < 0 || static_cast<std::size_t>(index) >= fields.size()) return std::nullopt;
    return std::string_view(fields[static_cast<std::size_t>(index)]);
  };
  const auto price = [&](int index) -> std::optional<double> {
    const auto text = cell(index);
    if (!text) return std::nullopt;
    const auto value = readDecimalCell(*text);
    // Written as a negated comparison so that NaN is refused along with zero and negative prices;
    // infinity needs the separate test.
    if (!value || !(*value > 0) || !std::isfinite(*value)) return std::nullopt;
    return value;
  };
  std::uintmax_t reported = 0;
  while (nextRecord()) {
    ++summary.dataRows;
    // Reports at most once per 1 MiB read, to keep the callback rare in a loop that runs for each
    // row.
    if (onBytes && reader.bytes() - reported >= (1u << 20)) {
      reported = reader.bytes();
      onBytes(reported);
    }
    const auto timeText = cell(timeColumn);
    const auto time = timeText ? parseCsvCandleTime(*timeText, TimeZone::utc()) : std::nullopt;
    if (!time) {
      ++summary.rowsWithoutTime;
      summary.noteSkipped(summary.dataRows);
      continue;
    }
    ImportedPriceRow row;
    row.time = *time;
    double* bids[] = {&row.bidOpen, &row.bidHigh, &row.bidLow, &row.bidClose};
    double* offers[] = {&row.offerOpen, &row.offerHigh, &row.offerLow, &row.offerClose};
    bool ok = true;
    // Stops at the first refused price. The row may be partly filled by then, but it is dropped
    // below and does not reach `onRow`.
    for (std::size_t k = 0; k < 4 && ok; ++k) {
      const auto b = price(bid[k]);
      const auto o = useBidForOffer ? b : price(offer[k]);
      ok = b && o;
      if (ok) {
        *bids[k] = *b;
        *offers[k] = *o;
      }
    }
    if (!ok) {
      ++summary.rowsWithBadPrices;
      summary.noteSkipped(summary.dataRows);
      summary.badPriceTimesMs.push_back(row.time.millisecondsSinceEpoch());
      continue;
    }
    const auto volumeText = cell(volumeColumn);
    const auto volume = volumeText && !trim(*volumeText).empty() ? readDecimalCell(*volumeText) : std::nullopt;
    // The upper bound keeps the cast within std::int64_t, whose maximum is about 9.22e18.
    // Fractions are cut off, so 12.7 becomes 12; a negative or unreadable volume leaves 0 and is
    // counted, but the row is kept.
    if (volume && *volume >= 0 && *volume < 9e18) {
      row.volume = static_cast<std::int64_t>(*volume);
    } else {
      ++summary.rowsWithoutVolume;
    }
    ++summary.rowsKept;
    onRow(row);
  }
  if (onBytes) onBytes(reader.bytes());
  if (summary.rowsKept == 0) throw NotFoundException();
  return summary;
}

// The message shows whole seconds, so a spacing of 90,500 ms reads as 90 s, while `spacing_` keeps
// the exact value.
ImportSpacingException::ImportSpacingException(Duration spacing)
    : AppException("ImportSpacingException",
                   "The candles are " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(spacing).count()) +
                       " s apart, not one minute"),
      spacing_(spacing) {}

// Sorting and removing duplicates first means that repeated times add no spacing of zero. Times 0,
// 60000, 120000 and 300000 give 60000 twice and 180000 once, so the result is one minute.
std::optional<Duration> mostCommonSpacing(std::vector<std::int64_t> timesMs) {
  std::sort(timesMs.begin(), timesMs.end());
  timesMs.erase(std::unique(timesMs.begin(), timesMs.end()), timesMs.end());
  if (timesMs.size() < 2) return std::nullopt;
  std::map<std::int64_t, std::size_t> counts;
  for (std::size_t i = 1; i < timesMs.size(); ++i) ++counts[timesMs[i] - timesMs[i - 1]];
  // The map is ordered by spacing and max_element returns the first of equal maxima, which is what
  // makes the smallest spacing win a tie.
  const auto best = std::max_element(counts.begin(), counts.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  return std::chrono::milliseconds(best->first);
}

MarketDataImportReport MarketDataImportService::importCsv(const ImportColumnMapping& mapping, const std::string& epic,
                                                          std::istream& input, const Progress& onProgress,
                                                          bool useBidForOffer, std::optional<std::uintmax_t> totalBytes) {
  const auto progress = [&](double p) {
    if (onProgress) onProgress(std::clamp(p, 0.0, 1.0));
  };
  progress(0.1);
  std::vector<Candle> candles;
  bool reserved = false;
  MarketDataImportReport report;
  report.epic = epic;
  report.summary = parseRows(
      input, mapping, useBidForOffer, [&candles](const ImportedPriceRow& row) { candles.push_back(row.toCandle()); },
      [&](std::uintmax_t bytes) {
        if (!totalBytes || *totalBytes == 0 || bytes == 0) return;
        progress(0.1 + 0.5 * static_cast<double>(bytes) / static_cast<double>(*totalBytes));
        // Room for the whole file at the rows per byte seen so far, once: growing the list by
        // doubling would copy it again and again.
        if (!reserved && bytes < *totalBytes) {
          reserved = true;
          // If the first 1 MiB of a 10 MiB file gave 20,000 candles, room is made for 200,000 plus
          // 5 per cent plus 1,024, which is 211,024.
          const double perByte = static_cast<double>(candles.size()) / static_cast<double>(bytes);
          candles.reserve(static_cast<std::size_t>(perByte * static_cast<double>(*totalBytes) * 1.05) + 1024);
          adviseHugePages(candles.data(), candles.capacity() * sizeof(Candle));
        }
      });
  progress(0.6);
  {
    // Every row with a readable time: rows skipped for a bad price still keep the file's spacing.
    std::vector<std::int64_t> times = std::move(report.summary.badPriceTimesMs);
    report.summary.badPriceTimesMs = {};
    times.reserve(times.size() + candles.size());
    for (const Candle& c : candles) times.push_back(c.openTime().millisecondsSinceEpoch());
    // Has to come before the merge, so that a file with another spacing stores nothing. With fewer
    // than two distinct times there is no spacing to judge and the import goes on.
    if (const auto spacing = mostCommonSpacing(std::move(times)); spacing && *spacing != std::chrono::minutes(1)) {
      throw ImportSpacingException(*spacing);
    }
  }
  // Taken now because the list is moved into the cache on the next line.
  const std::size_t parsed = candles.size();
  report.dataset = cache_.mergeAndSyncDataset(std::move(candles), kImportProvider, Resolution::MINUTE, epic);
  // The stored count covers the whole merged dataset, earlier imports included, so it can differ
  // from `rowsKept`; without metadata it stays 0.
  if (const auto meta = cache_.getCachedMetadata(kImportProvider, Resolution::MINUTE, epic)) {
    report.candlesStored = static_cast<std::size_t>(meta->candleCount);
  }
  AppLog::i("MarketDataImport: " + std::to_string(parsed) + " bougies analysées en mémoire.",
            "MarketDataImport");
  progress(1.0);
  return report;
}

}  // namespace zedevid
