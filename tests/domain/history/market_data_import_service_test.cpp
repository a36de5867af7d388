/*
 * Drives the CSV import from its smallest step to the whole: header text becomes a column mapping,
 * the mapping turns rows into prices and a summary of what was skipped, and the service stores the
 * candles as a one-minute dataset. The parsing tests read from in-memory streams and share
 * `kBidMapping`. The two storing tests also build a cache on a temporary folder, which they clear
 * before and after use, and read the stored candles back through that cache.
 */
#include "domain/history/market_data_import_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "domain/core/exceptions/app_exception.h"

namespace zedevid {
namespace {
namespace fs = std::filesystem;

// Keys are the import's field names, values the column names in the file's header. A mapped Volume
// column may be missing from the header, as in several texts below, whereas a missing time column
// is refused.
const ImportColumnMapping kBidMapping{{"update_time", "Date"}, {"bid_open", "Open"}, {"bid_high", "High"},
                                      {"bid_low", "Low"},      {"bid_close", "Close"}, {"volume", "Volume"}};

TEST(MarketDataImport, HeaderProposalValidityAndEpic) {
  // The header has a Volume column, yet the proposal leaves it out: five entries are expected, and
  // a caller that wants volumes adds the sixth as `kBidMapping` does.
  EXPECT_EQ(proposeImportMapping(readImportHeader("Date,Open,High,Low,Close,Volume\n1,2,3,4,5,6\n")),
            (ImportColumnMapping{{"update_time", "Date"}, {"bid_open", "Open"}, {"bid_high", "High"},
                                 {"bid_low", "Low"}, {"bid_close", "Close"}}));
  // Semicolons separate as well as commas, and a column already named like an import field maps to
  // itself.
  EXPECT_EQ(proposeImportMapping(readImportHeader("update_time;bid_open;bid_high;bid_low;bid_close\n")),
            (ImportColumnMapping{{"update_time", "update_time"}, {"bid_open", "bid_open"}, {"bid_high", "bid_high"},
                                 {"bid_low", "bid_low"}, {"bid_close", "bid_close"}}));
  // The byte order mark, the quotes and the blanks around a name are dropped. Without that the
  // first column would never match a mapped name.
  EXPECT_EQ(readImportHeader("\xEF\xBB\xBF \"Time\" , open \n"), (std::vector<std::string>{"Time", "open"}));
  // A header longer than 2,048 bytes is cut there.
  const std::string longName(3000, 'x');
  const auto cut = readImportHeader("Date,Open," + longName + "\n");
  ASSERT_EQ(cut.size(), 3u);
  // "Date,Open," takes the first 10 bytes, so 2,038 of the 3,000 x's are left. The cut shortens
  // the last name but keeps the columns before it.
  EXPECT_EQ(cut[2].size(), 2048u - 10u);
  EXPECT_TRUE(readImportHeader("\n\n").empty());

  ImportColumnMapping bidOnly = kBidMapping;
  // With true the four bid prices and the time are enough. With false the same mapping fails
  // because it names no offer columns.
  EXPECT_TRUE(isImportMappingValid(bidOnly, true));
  EXPECT_FALSE(isImportMappingValid(bidOnly, false));
  // An entry with an empty column name counts as unmapped, so finding the key in the map is not
  // enough.
  bidOnly["bid_low"] = "";
  EXPECT_FALSE(isImportMappingValid(bidOnly, true));

  const struct {
    const char* name;
    const char* epic;
  } epics[] = {{"  eurusd ", "CUSTOM.EURUSD"}, {"custom.gold", "CUSTOM.GOLD"}, {"CUSTOM.X", "CUSTOM.X"}};
  // The name is trimmed, put in upper case and given the CUSTOM. prefix once: "custom.gold"
  // already has it in lower case and must not become CUSTOM.CUSTOM.GOLD.
  for (const auto& e : epics) EXPECT_EQ(importEpic(e.name), e.epic);
}

ImportParseSummary parse(const std::string& text, const ImportColumnMapping& mapping, bool useBidForOffer,
                         std::vector<ImportedPriceRow>* rows = nullptr) {
  std::istringstream in(text);
  // The callback is handed the kept rows only, in file order. Tests that need just the summary
  // pass no vector, hence the null check.
  return MarketDataImportService::parseRows(in, mapping, useBidForOffer, [rows](const ImportedPriceRow& r) {
    if (rows) rows->push_back(r);
  });
}

TEST(MarketDataImport, RowsBidAndOfferPricesAndWhatIsSkipped) {
  // Semicolons separate the cells here, so a comma inside a cell is the decimal sign: 1,0850 is
  // 1.0850. The lines end in CRLF, and the carriage return must not end up in the last cell.
  const std::string text =
      "Date;Open;High;Low;Close;AskOpen;AskHigh;AskLow;AskClose;Volume\r\n"
      "2024-05-01 13:00;1,0850;1,0860;1,0840;1,0855;1,0852;1,0862;1,0842;1,0857;250\r\n"
      "2024-05-01 13:01;1,0855;1,0865;1,0845;1,0860;1,0857;1,0867;1,0847;1,0862;0\r\n"
      "\r\n"
      "2024-05-01 13:02;1,0860\r\n"                                                      // prices missing
      ";1,0860;1,0870;1,0850;1,0865;1,0862;1,0872;1,0852;1,0867;5\r\n"                   // no time
      "2024-05-01 13:03;1,234.5;1,0870;1,0850;1,0865;1,0862;1,0872;1,0852;1,0867;5\r\n"  // grouping refused
      "2024-05-01 13:04;1,0860;1,0870;1,0850;1,0865;1,0862;1,0872;1,0852;1,0867;\r\n";   // no volume
  ImportColumnMapping withOffer = kBidMapping;
  withOffer.insert({{"offer_open", "AskOpen"}, {"offer_high", "AskHigh"}, {"offer_low", "AskLow"}, {"offer_close", "AskClose"}});

  std::vector<ImportedPriceRow> rows;
  const auto s = parse(text, withOffer, false, &rows);
  // Seven lines follow the header and one is blank, which leaves 6 rows. Three are kept, one has
  // no time and two have bad prices: 3 + 1 + 2 = 6. A missing volume is counted but does not cost
  // the row, so the sixth row is still kept.
  EXPECT_EQ(s.dataRows, 6u);
  EXPECT_EQ(s.rowsKept, 3u);
  EXPECT_EQ(s.rowsWithoutTime, 1u);
  EXPECT_EQ(s.rowsWithBadPrices, 2u);
  EXPECT_EQ(s.rowsWithoutVolume, 1u);
  // Rows are numbered from the one after the header; blank lines are no rows.
  EXPECT_EQ(s.firstSkippedRows, (std::vector<std::size_t>{3, 4, 5}));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].time, DateTime::utc(2024, 5, 1, 13));
  // The mid is the average of bid and offer, here 1.0851. The sum may round in the last bit, so
  // this is not compared exactly.
  EXPECT_DOUBLE_EQ(rows[0].dayOpenMid(), (1.0850 + 1.0852) / 2);
  EXPECT_DOUBLE_EQ(rows[0].dayHigh(), (1.0860 + 1.0862) / 2);
  EXPECT_EQ(rows[0].consTickCount(), 250);
  // The second row has volume 0, which is raised to a tick count of 1.
  EXPECT_EQ(rows[1].consTickCount(), 1);
  EXPECT_EQ(rows[0].toCandle().ask(), 1.0857);
  // A row's time is the start of its minute while a candle is dated by its close, so 13:00 becomes
  // 13:01.
  EXPECT_EQ(rows[0].toCandle().closeTime(), DateTime::utc(2024, 5, 1, 13, 1));

  // Bid standing for offer: the mids are the bid prices, the offer columns are ignored.
  rows.clear();
  parse(text, kBidMapping, true, &rows);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].offerOpen, rows[0].bidOpen);
  // Exact comparison works here: the average of two equal doubles is that same double.
  EXPECT_EQ(rows[0].dayOpenMid(), 1.0850);
  EXPECT_EQ(rows[0].dayLow(), 1.0840);
}

// The exception type tells the cause: InvalidArgumentException for a missing header or an unusable
// mapping, NotFoundException when header and mapping fit but no row could be kept. Bytes that are
// not UTF-8 end the whole import instead of costing one row.
TEST(MarketDataImport, FilesThatCannotBeImported) {
  const struct {
    const char* what;
    std::string text;
    ImportColumnMapping mapping;
    const char* error;
  } cases[] = {
      {"no rows", "\n\n", kBidMapping, "InvalidArgumentException"},
      {"time column not in the header", "When,Open,High,Low,Close\n2024-05-01,1,2,0.5,1.5\n", kBidMapping,
       "InvalidArgumentException"},
      {"a bid column unmapped", "Date,Open,High,Low,Close\n2024-05-01,1,2,0.5,1.5\n",
       ImportColumnMapping{{"update_time", "Date"}, {"bid_open", "Open"}}, "InvalidArgumentException"},
      {"only a header", "Date,Open,High,Low,Close\n", kBidMapping, "NotFoundException"},
      {"no usable row", "Date,Open,High,Low,Close\nsoon,1,2,0.5,1.5\n", kBidMapping, "NotFoundException"},
      {"not UTF-8", "Date,Open,High,Low,Close\n2024-05-01,1,2,0.5,1.5\xff\n", kBidMapping, "UnknownException"},
  };
  for (const auto& c : cases) {
    try {
      parse(c.text, c.mapping, true);
      ADD_FAILURE() << c.what;
    } catch (const AppException& e) {
      // The type is compared by name, so one handler serves the whole table and a different
      // AppException still fails its case.
      EXPECT_EQ(e.typeName(), c.error) << c.what;
    }
  }
}

// `rows` minutes of one bid row each, from 2024-05-01 00:00.
std::string minuteRows(int rows, int from = 0) {
  std::string text;
  // `from` lets the rows run on after others: minuteRows(1) followed by minuteRows(after, 1)
  // covers minutes 0 to `after` without a repeat.
  for (int m = from; m < from + rows; ++m) {
    // The stray quote test divides kMaxImportRecordBytes by 40 to work out how many rows it needs.
    // Keep a row at 40 bytes or more, or its text may no longer pass the longest record.
    text += DateTime::utc(2024, 5, 1).add(minutes(m)).toIso8601String() + ",1.5,1.6,1.4,1.55,10\n";
  }
  return text;
}

// A quoted cell may run over a line end, so a quote that is never closed could take in every row
// after it. Only the line with the quote may be lost, whether the record grows too long or the
// file ends first, while properly quoted cells must keep working.
TEST(MarketDataImport, AStrayQuoteCostsItsOwnRowOnly) {
  const std::string header = "Date,Open,High,Low,Close,Volume\n";
  // Enough rows after the stray quote to pass the longest record an import joins.
  const int after = static_cast<int>(kMaxImportRecordBytes / 40) + 10;
  const struct {
    const char* what;
    std::string text;
    std::size_t dataRows, kept, badPrices;
    // Minutes from 2024-05-01 00:00 to the last kept row. It shows that the rows after the quote
    // were read with their own times, not merely counted.
    int lastMinute;
  } cases[] = {
      {"a stray quote, then rows past the longest record",
       header + minuteRows(1) + "2024-04-30T00:00:00.000Z,\"1.5,1.6,1.4,1.55,10\n" + minuteRows(after, 1),
       static_cast<std::size_t>(after) + 2, static_cast<std::size_t>(after) + 1, 1, after},
      {"a stray quote on the last row", header + minuteRows(2) + "2024-04-30T00:00:00.000Z,\"1.5,1.6,1.4,1.55,10\n", 3,
       2, 1, 1},
      {"a quoted cell over two lines is one row",
       header + minuteRows(1) + "2024-04-30T00:00:00.000Z,1.5,1.6,1.4,1.55,\"1\n0\"\n" + minuteRows(1, 1), 3, 3, 0, 1},
      {"quotes in pairs on each line", header + "\"2024-04-30T00:00:00Z\",\"1.5\",1.6,1.4,1.55,10\n" + minuteRows(1), 2, 2,
       0, 0},
  };
  for (const auto& c : cases) {
    std::vector<ImportedPriceRow> rows;
    const auto s = parse(c.text, kBidMapping, true, &rows);
    // In the first case there is one row before the quote, the bad row and `after` rows behind it:
    // after + 2 rows, of which after + 1 are kept.
    EXPECT_EQ(s.dataRows, c.dataRows) << c.what;
    EXPECT_EQ(s.rowsKept, c.kept) << c.what;
    EXPECT_EQ(s.rowsWithBadPrices, c.badPrices) << c.what;
    EXPECT_EQ(rows.size(), c.kept) << c.what;
    // The last row of the file is read as itself.
    ASSERT_FALSE(rows.empty()) << c.what;
    EXPECT_EQ(rows.back().time, DateTime::utc(2024, 5, 1).add(minutes(c.lastMinute))) << c.what;
  }
}

TEST(MarketDataImport, TheReadBytesKeepMovingPastAStrayQuote) {
  std::string text = "Date,Open,High,Low,Close,Volume\n2024-04-30T00:00:00.000Z,\"1.5,1.6,1.4,1.55,10\n";
  text += minuteRows(60'000);  // about 2.3 MiB
  std::istringstream in(text);
  std::vector<std::uintmax_t> reports;
  // Called directly because `parse` takes no callback for the bytes read.
  const auto s = MarketDataImportService::parseRows(
      in, kBidMapping, true, [](const ImportedPriceRow&) {}, [&](std::uintmax_t bytes) { reports.push_back(bytes); });
  EXPECT_EQ(s.rowsKept, 60'000u);
  // The text crosses the marks at 1 MiB and 2 MiB, and the end of the file gives the third report.
  ASSERT_GE(reports.size(), 3u);
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  // A report at each MiB read, not one for the whole file at its end.
  EXPECT_LT(reports.front(), (1u << 20) + kMaxImportRecordBytes + 100);
  EXPECT_EQ(reports.back(), text.size());
}

TEST(MarketDataImport, AnImportIsStoredAsTheMarketsOneMinuteDataset) {
  // The process id keeps test runs at the same time out of each other's folder, and the removal
  // clears what an earlier run may have left under the same id.
  const fs::path folder = fs::temp_directory_path() / ("zedevid_import_test_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  // The cache gets a fixed time, 2024-06-01, which is later than the rows, so the result does not
  // depend on the day the test runs.
  LocalCandleCacheService cache(folder, nullptr, [] { return DateTime::utc(2024, 6, 1); });
  MarketDataImportService service(cache);
  std::string text = "Date,Open,High,Low,Close,Volume\n";
  for (int m = 0; m < 90; ++m) {
    text += DateTime::utc(2024, 5, 1, 9).add(minutes(m)).toIso8601String() + ",1.5,1.6,1.4,1.55,10\n";
  }
  std::istringstream in(text);
  std::vector<double> progress;
  const auto report = service.importCsv(kBidMapping, importEpic("eurusd"), in,
                                        [&](double p) { progress.push_back(p); }, true, text.size());
  EXPECT_EQ(report.epic, "CUSTOM.EURUSD");
  EXPECT_EQ(report.summary.rowsKept, 90u);
  EXPECT_EQ(report.candlesStored, 90u);
  // The file name comes from the epic in lower case with its dot turned into an underscore,
  // followed by the resolution.
  EXPECT_EQ(report.dataset, folder / "import_custom_eurusd_MINUTE.csv");
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.front(), 0.1);
  EXPECT_EQ(progress.back(), 1.0);
  // Loading needs the same provider, resolution and epic the import stored under, so this also
  // checks the dataset's key.
  const auto stored = cache.loadDataset(kImportProvider, Resolution::MINUTE, "CUSTOM.EURUSD");
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 90u);
  EXPECT_EQ(stored->front().closeTime(), DateTime::utc(2024, 5, 1, 9, 1));

  // A second file of the same market adds to the first.
  std::istringstream more("Date,Open,High,Low,Close,Volume\n2024-05-02T00:00:00Z,2,2.1,1.9,2,1\n");
  // candlesStored counts the whole dataset after merging, 90 + 1, not the rows of this file. No
  // progress callback is needed.
  EXPECT_EQ(service.importCsv(kBidMapping, "CUSTOM.EURUSD", more, nullptr, true).candlesStored, 91u);
  fs::remove_all(folder);
}

// Only one-minute candles are stored: a daily or hourly file is refused with its spacing, and
// nothing of it is stored; a one-minute file with a gap (a weekend, a missing minute) is kept.
TEST(MarketDataImport, AFileOfAnotherSpacingThanOneMinuteIsRefusedNamingIt) {
  const fs::path folder = fs::temp_directory_path() / ("zedevid_import_spacing_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  LocalCandleCacheService cache(folder, nullptr, [] { return DateTime::utc(2024, 6, 1); });
  MarketDataImportService service(cache);
  const struct {
    const char* name;
    Duration step;
    // Extra gaps after these rows, in steps.
    std::vector<int> gapsAfter;
    // The spacing the exception must name, or nothing when the file is to be stored.
    std::optional<Duration> refused;
    // Every second row has an unreadable price: skipped, it still keeps the file's spacing.
    bool everyOtherRowBad = false;
  } cases[] = {
      {"daily", days(1), {}, days(1)},
      {"hourly", hours(1), {3}, hours(1)},
      {"five minutes", minutes(5), {}, minutes(5)},
      {"one minute", minutes(1), {}, std::nullopt},
      {"one minute with gaps", minutes(1), {10, 20, 30}, std::nullopt},
      {"one minute, half the prices bad", minutes(1), {}, std::nullopt, true},
      {"daily, half the prices bad", days(1), {}, days(1), true},
  };
  for (const auto& c : cases) {
    // Each case gets a market of its own. An import adds to what is stored, so a shared epic would
    // carry candles from one case into the next count.
    const std::string epic = importEpic(c.name);
    std::string text = "Date,Open,High,Low,Close,Volume\n";
    DateTime t = DateTime::utc(2024, 5, 3, 9);
    for (int row = 0; row < 40; ++row) {
      text += t.toIso8601String() + (c.everyOtherRowBad && row % 2 == 1 ? ",x,1.6,1.4,1.55,10\n" : ",1.5,1.6,1.4,1.55,10\n");
      t = t.add(c.step);
      // The gap comes on top of the normal step: after row 10 of the one-minute file the next row
      // is 61 minutes later. Three such gaps leave 36 of the 39 distances at one minute, so that
      // spacing still wins.
      if (std::find(c.gapsAfter.begin(), c.gapsAfter.end(), row) != c.gapsAfter.end()) t = t.add(c.step * 60);
    }
    std::istringstream in(text);
    if (c.refused) {
      try {
        service.importCsv(kBidMapping, epic, in, nullptr, true);
        ADD_FAILURE() << c.name << " was imported";
      } catch (const ImportSpacingException& e) {
        EXPECT_EQ(e.spacing(), *c.refused) << c.name;
      }
      // The spacing has to be judged before anything is written, so a refused file leaves no
      // dataset behind.
      EXPECT_FALSE(cache.loadDataset(kImportProvider, Resolution::MINUTE, epic)) << c.name;
    } else {
      // With every second price bad, the 20 kept rows lie two minutes apart. The file passes only
      // because the times of skipped rows count towards the spacing too.
      EXPECT_EQ(service.importCsv(kBidMapping, epic, in, nullptr, true).candlesStored, c.everyOtherRowBad ? 20u : 40u) << c.name;
    }
  }
  // The times are in milliseconds. Without two different times there is no spacing, and a repeat's
  // distance of zero does not count. In the last call the sorted distances are 60, 0, 60, 60 and
  // 420 seconds, so one minute wins with three.
  EXPECT_EQ(mostCommonSpacing({}), std::nullopt);
  EXPECT_EQ(mostCommonSpacing({5, 5}), std::nullopt);
  // Out of order and with a repeat: the spacing of most neighbours once sorted.
  EXPECT_EQ(mostCommonSpacing({180'000, 0, 60'000, 60'000, 120'000, 600'000}), Duration(std::chrono::minutes(1)));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zedevid
