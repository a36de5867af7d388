// A long candle file is read in pieces on several threads; the result must be the one reading of
// the whole text gives, whatever the pieces' size and wherever their edges fall.

#include <gtest/gtest.h>
#include <tbb/task_arena.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "domain/candles/csv_candle_parser.h"
#include "domain/core/file_view.h"

namespace zedevid {
namespace {

// Builds candle texts in memory, parses each one whole and again cut into pieces, and demands the
// same outcome from both. Text from the row builders goes through readWith, which turns a parse
// into a Reading holding either a result or the reason for refusal, and expectSameReading compares
// two of these. The first test does this in task arenas of two to four threads over many small
// texts. The second writes larger texts to disk and parses them through a file view whose
// stretches are released during the parse.
struct Reading {
  std::optional<CsvCandleParseResult> result;
  std::string refusal;
};

// The options come by value, so setting the piece size here leaves the caller's copy alone. A
// chunkBytes of 0 asks for the one reading that serves as reference. Only the parser's own refusal
// is caught; another exception goes on to the test framework and fails the test.
Reading readWith(const std::string& text, std::size_t chunkBytes, CsvCandleParseOptions options) {
  options.parallelChunkBytes = chunkBytes;
  Reading reading;
  try {
    reading.result = parseCsvCandles(text, options);
  } catch (const CsvCandleParseException& e) {
    reading.refusal = e.reason();
  }
  return reading;
}

// A failed ASSERT returns from this helper only, so the caller goes on with its next comparison.
// The two ASSERTs come before what relies on them: the first before pieces.result is dereferenced,
// the second before b.candles is indexed by a's size.
void expectSameReading(const Reading& one, const Reading& pieces, const std::string& label) {
  ASSERT_EQ(one.result.has_value(), pieces.result.has_value()) << label;
  EXPECT_EQ(one.refusal, pieces.refusal) << label;
  // Both were refused, and the reasons are already compared.
  if (!one.result) return;
  const CsvCandleParseResult& a = *one.result;
  const CsvCandleParseResult& b = *pieces.result;
  ASSERT_EQ(a.candles.size(), b.candles.size()) << label;
  for (std::size_t i = 0; i < a.candles.size(); ++i) {
    const Candle& x = a.candles[i];
    const Candle& y = b.candles[i];
    EXPECT_EQ(x.openTime().microsecondsSinceEpoch(), y.openTime().microsecondsSinceEpoch()) << label << " row " << i;
    EXPECT_EQ(x.closeTime().microsecondsSinceEpoch(), y.closeTime().microsecondsSinceEpoch()) << label << " row " << i;
    // EXPECT_EQ compares doubles exactly, so a price that differs in its last bit between the two
    // readings fails.
    EXPECT_EQ(x.open(), y.open()) << label << " row " << i;
    EXPECT_EQ(x.high(), y.high()) << label << " row " << i;
    EXPECT_EQ(x.low(), y.low()) << label << " row " << i;
    EXPECT_EQ(x.close(), y.close()) << label << " row " << i;
    EXPECT_EQ(x.volume(), y.volume()) << label << " row " << i;
  }
  EXPECT_EQ(a.barLength, b.barLength) << label;
  EXPECT_EQ(a.barLengthInferred, b.barLengthInferred) << label;
  EXPECT_EQ(a.resolution, b.resolution) << label;
  EXPECT_EQ(a.rowsWithoutTime, b.rowsWithoutTime) << label;
  EXPECT_EQ(a.rowsWithoutPrices, b.rowsWithoutPrices) << label;
  EXPECT_EQ(a.rowsWithAssumedVolume, b.rowsWithAssumedVolume) << label;
  EXPECT_EQ(a.warnings, b.warnings) << label;
}

// Hourly rows in the candle cache's own form.
std::string cacheRows(int from, int count) {
  std::string text;
  // A row depends on i alone, so calls with overlapping ranges repeat rows exactly. A negative
  // from works too: i = -12000 opens 500 days before 1 May 2024, and as -12000 % 7 is -2 its open
  // is 98.5, still a positive price.
  for (int i = from; i < from + count; ++i) {
    const DateTime t = DateTime::utc(2024, 5, 1).add(hours(i));
    text += t.toIso8601String() + "," + std::to_string(100 + i % 7) + ".5," + std::to_string(102 + i % 7) + ".25," +
            std::to_string(99 + i % 7) + ".125," + std::to_string(101 + i % 7) + ".75," + std::to_string(1000 + i) +
            "\n";
  }
  return text;
}

// Rows in every time form the parser reads, with junk, short, empty and unordered rows among them.
std::string mixedRows(const std::string& separator, int rounds) {
  // Read as UTC these run hourly from 13:00 to 17:00 and 19:00 to 22:00 on 1 May, then midnight,
  // then back to 23:00:00.250. The step back at the end puts each round out of order within
  // itself.
  const std::vector<std::string> times = {
      "2024-05-01T13:00:00.000Z", "1714572000",          "1714575600000",       "1714579200000000",
      "1714582800000000000",      "2024-05-01T21:00:00+02:00", "2024-05-01 20:00:00", "2024/05/01 21:00",
      "2024.05.01 22:00",         "2024-05-02",          "2024-05-01 23:00:00.250"};
  std::string text;
  // Each round repeats the same times, so the result holds many candles with equal open times.
  // Price and volume tell them apart: r = 2, k = 3 gives price 12.3 and volume 203. Pieces joined
  // in another order among equal times would therefore show.
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t k = 0; k < times.size(); ++k) {
      const std::string price = std::to_string(10 + r) + "." + std::to_string(k);
      text += times[k] + separator + price + separator + price + separator + price + separator + price + separator +
              std::to_string(r * 100 + static_cast<int>(k)) + "\n";
    }
    text += "not a time" + separator + "1" + separator + "2" + separator + "1" + separator + "1" + separator + "5\n";
    // An open of zero is no price, and the row after this one ends before its close column; both
    // count as rows without prices.
    text += "2024-05-03" + separator + "0" + separator + "2" + separator + "1" + separator + "1" + separator + "5\n";
    text += "2024-05-04" + separator + "1\n";
    text += "\n";
    text += separator + separator + separator + separator + "\n";
  }
  return text;
}

TEST(CsvCandleParserPieces, ReadingInPiecesGivesTheOneReading) {
  const std::string header = std::string(kCandleCacheCsvHeader) + "\n";
  const std::string cache = header + cacheRows(0, 120);
  std::string crlf;
  for (const char c : header + mixedRows(",", 6)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  // Row 30 comes again after row 59, so its time is both a step back and a repeat.
  std::string lateRow = header + cacheRows(0, 60) + cacheRows(30, 1) + cacheRows(60, 60);  // out of order
  // Row 59 ends the first run and starts the second: the times never go back, they only stand
  // still once.
  std::string repeatedRow = header + cacheRows(0, 60) + cacheRows(59, 61);                // a time twice
  std::string cutLastLine = cache;
  cutLastLine.pop_back();
  // Spaced two hours, then one, then two...: as often one way as the other, so the shorter one is
  // the bar length, though the file opens with the longer.
  std::string twoWays = header;
  // The rows open at hours 1, 3, 4, 6, 7 and so on up to 118 and 120. That makes 40 spacings of
  // two hours but only 39 of one; the row at hour 121 added below brings the fortieth and makes
  // the tie.
  for (int k = 0; k < 40; ++k) twoWays += cacheRows(3 * k + 1, 1) + cacheRows(3 * k + 3, 1);
  twoWays += cacheRows(121, 1);

  struct Case {
    const char* label;
    std::string text;
    std::optional<TimeZone> zone;
  };
  // In the two cases on the first spacing, the odd one occurs once, five hours or 500 days,
  // against more than a hundred of one hour. A piece that judged by the file's opening alone would
  // get the bar length wrong.
  const std::vector<Case> cases = {
      {"cache form", cache, std::nullopt},
      {"cache form with a row out of order", lateRow, std::nullopt},
      {"cache form with a repeated time", repeatedRow, std::nullopt},
      {"cache form without a last line end", cutLastLine, std::nullopt},
      {"cache form whose first spacing is not its bar length", header + cacheRows(0, 1) + cacheRows(5, 115),
       std::nullopt},
      {"cache form whose first spacing is beyond 400 days", header + cacheRows(-12000, 1) + cacheRows(0, 119),
       std::nullopt},
      {"cache form spaced two ways as often", twoWays, std::nullopt},
      {"cache form of one row", header + cacheRows(0, 1), std::nullopt},
      {"another header, its first spacing not its bar length",
       "time,open,high,low,close,volume\n" + cacheRows(0, 1) + cacheRows(5, 115), std::nullopt},
      {"cache header only", header, std::nullopt},
      {"every time form and skipped rows", "time,open,high,low,close,volume\n" + mixedRows(",", 8), std::nullopt},
      {"zone-less times in a named zone", "time,open,high,low,close,volume\n" + mixedRows(",", 5),
       TimeZone::named("Europe/Paris")},
      {"CRLF line ends", crlf, std::nullopt},
      {"semicolons and decimal commas",
       "sep=;\nDate;Open;High;Low;Close\n2024-05-01;1,5;2,5;1,25;2\n2024-05-02;2;3;1,5;2,75\n2024-05-04;2;3;1,5;2,75\n"
       "2024-05-03;2,5;3;2;2,25\n",
       std::nullopt},
      {"no volume column", "date\topen\thigh\tlow\tclose\n2024-05-01\t1\t2\t0.5\t1.5\n2024-05-02\t1\t2\t0.5\t1.5\n",
       std::nullopt},
      {"quoted fields holding line ends",
       "time,open,high,low,close,note\n2024-05-01,1,2,0.5,1.5,\"a\nb\"\n2024-05-02,1,2,0.5,1.5,\"c\"\"d\"\n"
       "2024-05-03,1,2,0.5,1.5,x\n",
       std::nullopt},
      {"a byte-order mark and no line end at the end", "\xEF\xBB\xBFtime,open,high,low,close\n2024-05-01,1,2,0.5,1.5\n"
                                                       "2024-05-02,1,2,0.5,1.5",
       std::nullopt},
      {"carriage returns alone ending rows",
       "time,open,high,low,close\r2024-05-01,1,2,0.5,1.5\r2024-05-02,1,2,0.5,1.5\r\r2024-05-03,1,2,0.5,1.5\r"
       "2024-05-04,1,2,0.5,1.5\n2024-05-05,1,2,0.5,1.5\r2024-05-06,1,2,0.5,1.5\r\n2024-05-07,1,2,0.5,1.5\n",
       std::nullopt},
      {"no header", "2024-05-01,1,2,0.5,1.5\n2024-05-02,1,2,0.5,1.5\n", std::nullopt},
      {"no readable time", "time,open,high,low,close\nx,1,2,0.5,1.5\ny,1,2,0.5,1.5\n", std::nullopt},
      {"no rows", "\n\n\n", std::nullopt},
  };
  for (const int threads : {2, 3, 4}) {
  tbb::task_arena arena(threads);
  // execute returns only when the lambda is done, so capturing by reference holds. An ASSERT that
  // fails directly in the lambda ends the run for this thread count, and the loop goes on to the
  // next.
  arena.execute([&] {
    ASSERT_GT(tbb::this_task_arena::max_concurrency(), 1);  // else every reading is one piece
    for (const Case& c : cases) {
      // Made anew for each case, so the bar length set further down does not reach the next one.
      CsvCandleParseOptions options;
      if (c.zone) options.timeZone = *c.zone;
      options.spareCapacity = 3;
      const Reading one = readWith(c.text, 0, options);
      if (one.result) {
        // Checks the reference itself, since a close time wrong in both readings would pass the
        // comparison.
        for (const Candle& candle : one.result->candles) {
          ASSERT_EQ(candle.closeTime(), candle.openTime().add(one.result->barLength)) << c.label;
        }
      }
      // Pieces of a byte (a line each), of a few lines, and one larger than the file.
      for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{1} << 20}) {
        expectSameReading(one, readWith(c.text, chunk, options), std::string(c.label) + ", pieces of " +
                                                                    std::to_string(chunk) + ", " +
                                                                    std::to_string(threads) + " threads");
      }
      // A bar length the caller gives closes the cache form's candles as it reads them.
      options.barLength = minutes(30);
      // The reference is read again here, because one was read without a given bar length.
      expectSameReading(readWith(c.text, 0, options), readWith(c.text, 7, options),
                        std::string(c.label) + ", a given bar length");
    }
  });
  }
  // The cases reach both readings and the refusals.
  EXPECT_EQ(readWith(cache, 7, {}).result->candles.size(), 120u);
  // 60 + 1 + 60 rows: the repeated time is kept as a candle of its own.
  EXPECT_EQ(readWith(lateRow, 7, {}).result->candles.size(), 121u);
  // The bar lengths those files are read with, whichever spacing they open with.
  EXPECT_EQ(readWith(header + cacheRows(0, 1) + cacheRows(5, 115), 7, {}).result->barLength, hours(1));
  EXPECT_EQ(readWith(header + cacheRows(-12000, 1) + cacheRows(0, 119), 7, {}).result->barLength, hours(1));
  EXPECT_EQ(readWith(twoWays, 7, {}).result->barLength, hours(1));
  // The first row opens at 01:00 and the next at 03:00, yet it closes at 02:00, one bar after its
  // open.
  EXPECT_EQ(readWith(twoWays, 7, {}).result->candles[0].closeTime(), DateTime::utc(2024, 5, 1, 2));
  EXPECT_GT(readWith("time,open,high,low,close,volume\n" + mixedRows(",", 8), 7, {}).result->rowsWithoutTime, 0u);
}

// A mapped file gives back the pages of the pieces read while the reading goes on; the reading and
// the file's text stay what they would be without, also where the reading works on a folded copy.
TEST(CsvCandleParserPieces, AMappedFileReleasedAsItIsReadGivesTheOneReading) {
  const std::string header = std::string(kCandleCacheCsvHeader) + "\n";
  std::string crlf;
  for (const char c : "time,open,high,low,close,volume\n" + mixedRows(",", 120)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  std::string cutLastLine = header + cacheRows(0, 3000);
  cutLastLine.pop_back();
  // A cache row takes about 58 bytes, so 3000 rows make some forty pieces of 4096 bytes and under
  // ten of 20000. Row 700 placed after row 1499 belongs about 46,000 bytes earlier, more than two
  // of the larger pieces back.
  const std::pair<const char*, std::string> cases[] = {
      {"cache form", header + cacheRows(0, 3000)},
      {"cache form with a row out of order", header + cacheRows(0, 1500) + cacheRows(700, 1) + cacheRows(1500, 1500)},
      {"cache form without a last line end", cutLastLine},
      {"every time form and skipped rows", "time,open,high,low,close,volume\n" + mixedRows(",", 200)},
      {"CRLF line ends", crlf},
  };
  tbb::task_arena arena(3);
  arena.execute([&] {
    for (const auto& [name, bytes] : cases) {
      const std::string label = name;  // a structured binding cannot be captured in C++20
      const std::string& text = bytes;
      const auto path = std::filesystem::temp_directory_path() /
                        ("zedevid_pieces_" + std::to_string(::getpid()) + "_" + std::to_string(text.size()) + ".csv");
      {
        // Binary mode keeps the line ends as they are in text. The enclosing block closes the
        // stream, so the bytes are written out before the file is opened for reading.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
      }
      const std::optional<FileView> file = FileView::open(path.string());
      ASSERT_TRUE(file.has_value()) << label;
      // Both sizes read the same view, so the second parse goes over stretches that the first has
      // already released.
      for (const std::size_t chunk : {std::size_t{4096}, std::size_t{20000}}) {
        // Atomic so that doneWith may run on several threads at once, and declared inside the loop
        // so that each piece size counts from zero.
        std::atomic<std::size_t> released{0};
        CsvCandleParseOptions options;
        options.parallelChunkBytes = chunk;
        options.doneWith = [&](std::string_view part) {
          // Only stretches of the file's own text, never of a copy.
          EXPECT_TRUE(part.data() >= file->text().data() &&
                      part.data() + part.size() <= file->text().data() + file->text().size())
              << label;
          // Stretches may overlap and then count twice, which is why the total is checked below as
          // a lower bound and not for equality.
          released += part.size();
          file->release(part);
        };
        Reading mapped;
        try {
          // Parsed here and not through readWith, which takes a std::string: the parser would then
          // see a copy, and the stretches handed to doneWith would lie outside the file's own
          // text.
          mapped.result = parseCsvCandles(file->text(), options);
        } catch (const CsvCandleParseException& e) {
          mapped.refusal = e.reason();
        }
        expectSameReading(readWith(text, 0, {}), mapped, std::string(label) + ", pieces of " + std::to_string(chunk));
        // Every byte was handed back at least once.
        EXPECT_GE(released.load(), text.size()) << label;
      }
      // Reads the whole view once more after both parses, so released stretches must still show
      // the file's bytes.
      EXPECT_EQ(file->text(), text) << label;
      std::filesystem::remove(path);
    }
  });
}

}  // namespace
}  // namespace zedevid
