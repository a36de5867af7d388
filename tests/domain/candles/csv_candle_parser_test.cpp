#include "domain/candles/csv_candle_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/scoped_time_zone.h"

namespace zedevid {
namespace {

using ::zedevid::testing::ScopedTimeZone;

// Compare instants.
std::int64_t us(const DateTime& t) { return t.microsecondsSinceEpoch(); }

CsvCandleParseResult parse(const std::string& text, CsvCandleParseOptions options = {}) {
  return parseCsvCandles(text, options);
}

TEST(CsvCandleParser, CacheFileParsesBackWithItsBarLength) {
  const std::string text =
      "timestamp,open,high,low,close,volume\n"
      "2024-05-01T13:00:00.000Z,64250.5,64300.0,64100.25,64200.0,12.5\n"
      "2024-05-01T14:00:00.000Z,64200.0,64400.0,64150.0,64390.0,0.00001234\n"
      "2024-05-01T15:00:00.000Z,64390.0,64391.0,64000.0,64010.0,1e-7\n";
  const auto result = parse(text);
  ASSERT_EQ(result.candles.size(), 3u);
  const double volumes[] = {12.5, 0.00001234, 1e-7};
  for (std::size_t i = 0; i < 3; ++i) {
    const Candle& c = result.candles[i];
    EXPECT_EQ(c.openTime(), DateTime::utc(2024, 5, 1, 13 + static_cast<int>(i))) << i;
    // Closed one bar (an hour) after it opened, not a fixed quarter of an hour.
    EXPECT_EQ(c.closeTime(), c.openTime().add(hours(1))) << i;
    EXPECT_EQ(c.volume(), volumes[i]) << i;
  }
  EXPECT_EQ(result.candles[0].open(), 64250.5);
  EXPECT_EQ(result.candles[0].low(), 64100.25);
  EXPECT_EQ(result.barLength, hours(1));
  EXPECT_TRUE(result.barLengthInferred);
  EXPECT_EQ(result.resolution, Resolution::HOUR);
  EXPECT_TRUE(result.warnings.empty());
}

// The cache's own format is read directly, also when the caller names no bar length; the result
// must be the general reading's, field for field. A byte-order mark in front sends the same text
// through the general reading.
TEST(CsvCandleParser, CacheFormatReadsAsTheGeneralReadingDoes) {
  const std::string header = "timestamp,open,high,low,close,volume\n";
  const std::string cases[] = {
      // hourly with a weekend gap and a microsecond fraction
      "2024-05-03T22:00:00.000Z,1.5,1.6,1.4,1.55,10\n2024-05-03T23:00:00.000Z,1.55,1.7,1.5,1.6,0\n"
      "2024-05-06T00:00:00.000Z,1.6,1.65,1.2,1.3,-3\n2024-05-06T01:00:00.000Z,1.3,1.4,1.25,1.35,1e-7\n"
      "2024-05-06T02:00:00.000250Z,1.35,1.36,1.3,1.31,12.5\n",
      // one candle: the bar length is assumed, with its warning
      "2024-05-03T22:00:00.000Z,1.5,1.6,1.4,1.55,10\n",
      // two spacings equally common: the shorter one
      "2024-05-03T00:00:00.000Z,1,1,1,1,1\n2024-05-03T00:05:00.000Z,1,1,1,1,1\n2024-05-03T00:15:00.000Z,1,1,1,1,1\n",
      // times near the cache's own form: an hour past the day's end, a letter among the digits, a
      // two-digit fraction
      "2024-05-03T22:00:00.000Z,1,1,1,1,1\n2024-05-03T24:00:00.000Z,1,1,1,1,1\n",
      "2024-05-03T22:00:00.000Z,1,1,1,1,1\n2024-05-03T2x:00:00.000Z,1,1,1,1,1\n",
      "2024-05-03T22:00:00.000Z,1,1,1,1,1\n2024-05-03T23:00:00.00Z,1,1,1,1,1\n",
      // out of order: not the cache's format, read and sorted by the general reading
      "2024-05-03T01:00:00.000Z,2,2,2,2,1\n2024-05-03T00:00:00.000Z,1,1,1,1,1\n2024-05-03T02:00:00.000Z,3,3,3,3,1\n",
  };
  for (const std::string& rows : cases) {
    for (const std::optional<Duration> given : {std::optional<Duration>{}, std::optional<Duration>{minutes(30)}}) {
      CsvCandleParseOptions options;
      options.barLength = given;
      const auto direct = parse(header + rows, options);
      const auto general = parse("\xEF\xBB\xBF" + header + rows, options);
      ASSERT_EQ(direct.candles.size(), general.candles.size()) << rows;
      for (std::size_t i = 0; i < direct.candles.size(); ++i) {
        const Candle& a = direct.candles[i];
        const Candle& b = general.candles[i];
        EXPECT_TRUE(a.openTime() == b.openTime() && a.closeTime() == b.closeTime() && a.open() == b.open() &&
                    a.high() == b.high() && a.low() == b.low() && a.close() == b.close() && a.volume() == b.volume() &&
                    a.type() == b.type())
            << rows << " candle " << i;
        EXPECT_EQ(a.closeTime(), a.openTime().add(direct.barLength)) << rows << " candle " << i;
      }
      EXPECT_EQ(direct.barLength, general.barLength) << rows;
      EXPECT_EQ(direct.barLengthInferred, general.barLengthInferred) << rows;
      EXPECT_EQ(direct.resolution, general.resolution) << rows;
      EXPECT_EQ(direct.warnings, general.warnings) << rows;
    }
  }
  EXPECT_EQ(parse(header + cases[0]).barLength, hours(1));
  EXPECT_EQ(parse(header + cases[1]).barLength, minutes(15));
  EXPECT_EQ(parse(header + cases[2]).barLength, minutes(5));
}

TEST(CsvCandleParser, BarLengthFromTheCallerOrTheCommonestSpacing) {
  // Daily bars with a weekend gap: the commonest spacing is one day.
  const std::string text =
      "time,open,high,low,close\n"
      "2024-05-02T00:00:00Z,1,2,0.5,1.5\n"
      "2024-05-03T00:00:00Z,1,2,0.5,1.5\n"
      "2024-05-06T00:00:00Z,1,2,0.5,1.5\n"
      "2024-05-07T00:00:00Z,1,2,0.5,1.5\n";
  const auto inferred = parse(text);
  EXPECT_EQ(inferred.barLength, days(1));
  EXPECT_EQ(inferred.resolution, Resolution::DAY);
  EXPECT_EQ(inferred.candles.back().closeTime(), DateTime::utc(2024, 5, 8));

  CsvCandleParseOptions options;
  options.barLength = hours(4);
  const auto given = parse(text, options);
  EXPECT_EQ(given.barLength, hours(4));
  EXPECT_FALSE(given.barLengthInferred);
  EXPECT_EQ(given.resolution, Resolution::HOUR_4);
  EXPECT_EQ(given.candles.front().closeTime(), DateTime::utc(2024, 5, 2, 4));

  // One candle has no spacing: the quarter hour is assumed, and said.
  const auto single = parse("time,open,high,low,close\n2024-05-02T00:00:00Z,1,2,0.5,1.5\n");
  EXPECT_EQ(single.barLength, minutes(15));
  EXPECT_FALSE(single.barLengthInferred);
  ASSERT_EQ(single.warnings.size(), 1u);
}

TEST(CsvCandleParser, SeparatorsHeadersAndDecimalCommas) {
  const ScopedTimeZone zone("UTC");
  struct Case {
    const char* name;
    std::string text;
    double open, volume;
  } cases[] = {
      {"semicolons and decimal commas", "Date;Open;High;Low;Close;Volume\n2024-05-01;1,0853;1,79;1,08;1,7;250\n",
       1.0853, 250},
      {"tabs", "date\topen\thigh\tlow\tclose\tvol\n2024-05-01\t1.5\t2\t1\t1.7\t9\n", 1.5, 9},
      {"pipes", "DATE|OPEN|HIGH|LOW|CLOSE\n2024-05-01|1.5|2|1|1.7\n", 1.5, 100},
      {"sep= line", "sep=;\nDate;Open;High;Low;Close\n2024-05-01;1.5;2;1;1.7\n", 1.5, 100},
      {"byte-order mark and CRLF", "\xEF\xBB\xBFtimestamp,open,high,low,close,volume\r\n2024-05-01,1.5,2,1,1.7,3\r\n", 1.5,
       3},
      {"short names, no volume", "time,o,h,l,c\n2024-05-01,1.5,2,1,1.7\n", 1.5, 100},
      {"vendor names", "GMT Time,Bid_Open,Bid_High,Bid_Low,Bid_Close,Tick_Volume\n2024-05-01,1.5,2,1,1.7,42\n", 1.5,
       42},
      {"quoted fields", "\"Date\",\"Open\",\"High\",\"Low\",\"Close\",\"Volume\"\n\"2024-05-01\",\"1,5\",2,1,1.7,\"7\"\n",
       1.5, 7},
      {"columns in another order", "close,volume,low,high,open,date\n1.7,5,1,2,1.5,2024-05-01\n", 1.5, 5},
      {"blank lines between rows", "date,open,high,low,close\n\n,,,,\n2024-05-01,1.5,2,1,1.7\n\n", 1.5, 100},
      // An equal name wins over a containing one: "Open" is the open, "Open Time" the time.
      {"Open Time and Open", "Open Time,Open,High,Low,Close\n2024-05-01,1.5,2,1,1.7\n", 1.5, 100},
  };
  for (const auto& c : cases) {
    const auto result = parse(c.text);
    ASSERT_EQ(result.candles.size(), 1u) << c.name;
    EXPECT_EQ(us(result.candles[0].openTime()), us(DateTime::utc(2024, 5, 1))) << c.name;
    EXPECT_EQ(result.candles[0].open(), c.open) << c.name;
    EXPECT_EQ(result.candles[0].close(), 1.7) << c.name;
    EXPECT_EQ(result.candles[0].volume(), c.volume) << c.name;
  }
}

TEST(CsvCandleParser, DetectsTheSeparatorByCountAndRegularity) {
  struct Case {
    const char* text;
    char separator;
  } cases[] = {
      {"a,b,c\n1,2,3\n", ','},
      {"a;b;c\n1,5;2,5;3\n", ';'},  // decimal commas occur too, but less regularly
      {"a\tb\n1\t2\n", '\t'},
      {"a|b\n1|2\n", '|'},
      {"a;b\n1,2\n", ','},  // one each: the earlier candidate wins the tie
      {"nothing here\n", ','},
      {"sep=|\na,b|c\n", '|'},
  };
  for (const auto& c : cases) EXPECT_EQ(detectCsvSeparator(c.text), c.separator) << c.text;
}

TEST(CsvCandleParser, ReadsTheTimeForms) {
  const ScopedTimeZone zone("Europe/Paris");
  struct Case {
    const char* field;
    std::optional<DateTime> time;
  } cases[] = {
      {"1714568400", DateTime::utc(2024, 5, 1, 13)},     // Unix seconds
      {"1714568400000", DateTime::utc(2024, 5, 1, 13)},  // and milliseconds
      {"2024-05-01T13:00:00.000Z", DateTime::utc(2024, 5, 1, 13)},
      {"2024-05-01T15:00:00+02:00", DateTime::utc(2024, 5, 1, 13)},
      {" 2024-05-01 13:00:00 ", DateTime::utc(2024, 5, 1, 13)},  // no zone: UTC, not the machine's zone
      {"20240501", DateTime::utc(2024, 5, 1)},                   // eight digits are a date, not a Unix time
      {"2024/05/01", DateTime::utc(2024, 5, 1)},
      {"2024.05.01 13:00", DateTime::utc(2024, 5, 1, 13)},
      {"2024/05/01T13:30:15", DateTime::utc(2024, 5, 1, 13, 30, 15)},
      {"1714568400000000", DateTime::utc(2024, 5, 1, 13)},     // microseconds
      {"1714568400000000000", DateTime::utc(2024, 5, 1, 13)},  // nanoseconds
      {"01.05.2024", std::nullopt},  // day first is not read
      {"13:00", std::nullopt},
      {"yesterday", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto t = parseCsvCandleTime(c.field);
    EXPECT_EQ(t.has_value(), c.time.has_value()) << c.field;
    if (t && c.time) {
      EXPECT_EQ(us(*t), us(*c.time)) << c.field;
      EXPECT_TRUE(t->isUtc()) << c.field;
    }
  }
}

// The date-time shapes that files nearly always use are read directly; every neighbouring shape
// (other fraction lengths, a comma, an offset, no seconds, fields past their range) goes to the
// general reading. Both must agree with the calendar: the expected instants are microseconds since
// 1970 from Python's datetime.
TEST(CsvCandleParser, CommonShapesAndTheirNeighboursReadTheSameInstants) {
  const ScopedTimeZone machine("Asia/Tokyo");
  const auto tokyo = TimeZone::named("Asia/Tokyo");
  ASSERT_TRUE(tokyo);
  struct Case {
    const char* field;
    std::int64_t utcUs;    // read with the default zone
    std::int64_t tokyoUs;  // read with the file's zone Asia/Tokyo (+09:00)
  } cases[] = {
      {"2024-02-29T23:59:59.999Z", 1709251199999000, 1709251199999000},
      {"2024-02-29 23:59:59.123456", 1709251199123456, 1709251199123456 - 9 * 3'600'000'000LL},
      {"2024-02-29T00:00:00.5Z", 1709164800500000, 1709164800500000},
      {"2024-02-29T00:00:00.1234Z", 1709164800123400, 1709164800123400},
      {"2024-02-29T00:00:00,25Z", 1709164800250000, 1709164800250000},
      {"2024-05-01T22:00:00.000+09:00", 1714568400000000, 1714568400000000},
      {"2024-05-01", 1714521600000000, 1714521600000000 - 9 * 3'600'000'000LL},
      {"2024-05-01T13:00", 1714568400000000, 1714568400000000 - 9 * 3'600'000'000LL},
      {"2024-05-01 00:00:00.250", 1714521600250000, 1714521600250000 - 9 * 3'600'000'000LL},
      {"1900-01-01 00:00:00", -2208988800000000, -2208988800000000 - 9 * 3'600'000'000LL},
      {"0001-01-01T00:00:00.000Z", -62135596800000000, -62135596800000000},
      {"9999-12-31T23:59:59.999999Z", 253402300799999999, 253402300799999999},
      {"2023-02-29", 1677628800000000, 1677628800000000 - 9 * 3'600'000'000LL},  // carried into March
      {"2024-05-01T24:00:00Z", 1714608000000000, 1714608000000000},             // carried into the next day
  };
  for (const auto& c : cases) {
    const auto utc = parseCsvCandleTime(c.field);
    const auto inTokyo = parseCsvCandleTime(c.field, *tokyo);
    ASSERT_TRUE(utc && inTokyo) << c.field;
    EXPECT_EQ(us(*utc), c.utcUs) << c.field;
    EXPECT_EQ(us(*inTokyo), c.tokyoUs) << c.field;
    EXPECT_TRUE(utc->isUtc() && inTokyo->isUtc()) << c.field;
  }
  for (const char* junk : {"2024-05-01T13:00:00.000ZZ", "2024-05-01Tx", "2024-13-45x"}) {
    EXPECT_EQ(parseCsvCandleTime(junk), std::nullopt) << junk;
  }
}

// Prices as a file writes them are read to the same double as the C library's strtod, the reference
// for correct rounding: short decimals (read directly) and the long, signed, exponent and comma
// forms next to them (read by the shared decimal rule).
TEST(CsvCandleParser, PricesReadToTheCorrectlyRoundedDouble) {
  std::mt19937_64 rng(5);
  std::vector<std::string> cells{"1",        "0.1",     "0.30000000000000004", "123456789012345", "1234567890123456",
                                 "9.99999999999999", "99999999999999.9", "0.000000000000001", "1e-7", "2.5E3",
                                 "+1.5",     "007.250", "1.",  "1,5", " 3.25 "};
  for (int i = 0; i < 3000; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 17);
    std::string cell;
    for (int d = 0; d < digits; ++d) cell += static_cast<char>('0' + rng() % 10);
    if (cell.find_first_not_of('0') == std::string::npos) cell.back() = '7';  // keep it positive
    const auto point = static_cast<std::size_t>(rng() % (cell.size() + 1));
    if (point > 0 && point < cell.size()) cell.insert(point, 1, '.');
    cells.push_back(cell);
  }
  std::string text = "time,open,high,low,close\n";
  for (std::size_t i = 0; i < cells.size(); ++i) {
    text += std::to_string(1'700'000'000 + 3600 * static_cast<std::int64_t>(i)) + ",\"" + cells[i] + "\",1,1,1\n";
  }
  const auto result = parse(text);
  ASSERT_EQ(result.candles.size(), cells.size());
  EXPECT_EQ(result.rowsWithoutPrices, 0u);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    std::string reference = cells[i];
    std::replace(reference.begin(), reference.end(), ',', '.');
    EXPECT_EQ(result.candles[i].open(), std::strtod(reference.c_str(), nullptr)) << cells[i];
  }
}

// The cache's format reads its unquoted cells directly; each must still be the correctly rounded
// double, and a cell the direct reading does not take leaves the file to the general reading.
TEST(CsvCandleParser, CacheFormatCellsReadToTheCorrectlyRoundedDouble) {
  std::mt19937_64 rng(9);
  std::vector<std::string> cells{"1",   "0.1", "0.30000000000000004", "123456789012345", "1234567890123456",
                                 "999999999999999", "9.99999999999999", "0.000000000000001", "1e-7", "2.5E3",
                                 "007.250", "64250.5"};
  for (int i = 0; i < 3000; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 17);
    std::string cell;
    for (int d = 0; d < digits; ++d) cell += static_cast<char>('0' + rng() % 10);
    if (cell.find_first_not_of('0') == std::string::npos) cell.back() = '7';  // keep it positive
    const auto point = static_cast<std::size_t>(rng() % (cell.size() + 1));
    if (point > 0 && point < cell.size()) cell.insert(point, 1, '.');
    cells.push_back(cell);
  }
  std::string text(kCandleCacheCsvHeader);
  text += '\n';
  DateTime t = DateTime::utc(2024, 5, 1);
  for (const std::string& cell : cells) {
    text += t.toIso8601String() + ',' + cell + ",1," + cell + ',' + cell + ',' + cell + '\n';
    t = t.add(hours(1));
  }
  const auto result = parse(text);
  ASSERT_EQ(result.candles.size(), cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const double reference = std::strtod(cells[i].c_str(), nullptr);
    const Candle& c = result.candles[i];
    EXPECT_TRUE(c.open() == reference && c.low() == reference && c.close() == reference && c.volume() == reference)
        << cells[i];
  }
}

// Rows without quotes are split directly; the result must be the field-by-field reading's, which
// quoted cells and carriage returns still take.
TEST(CsvCandleParser, PlainRowsReadAsQuotedOnesDo) {
  const struct {
    const char* name;
    const char* plain;
    const char* quoted;
  } cases[] = {
      {"commas", "Date,Open,High,Low,Close,Volume\n2024-05-01,1.5,1.6,1.4,1.55,10\n2024-05-02,1.55,1.7,1.5,1.6,11\n",
       "\"Date\",\"Open\",\"High\",\"Low\",\"Close\",\"Volume\"\n\"2024-05-01\",\"1.5\",\"1.6\",\"1.4\",\"1.55\",\"10\"\n"
       "\"2024-05-02\",\"1.55\",\"1.7\",\"1.5\",\"1.6\",\"11\"\n"},
      {"semicolons, no final line end", "time;open;high;low;close\n2024-05-01 10:00;2;3;1;2.5\n2024-05-01 11:00;2.5;3;2;2",
       "time;open;high;low;close\n\"2024-05-01 10:00\";2;3;1;2.5\n\"2024-05-01 11:00\";2.5;3;2;\"2\""},
      {"blank lines and a trailing separator", "time,open,high,low,close,\n\n2024-05-01,2,3,1,2.5,\n\n2024-05-02,2.5,3,2,2,\n",
       "time,open,high,low,close,\r\n\r\n\"2024-05-01\",2,3,1,2.5,\r\n\r\n2024-05-02,2.5,3,2,2,\r\n"},
      {"short and junk rows", "time,open,high,low,close\n2024-05-01,2,3\n2024-05-02,2.5,3,2,2\nnot a time,1,1,1,1\n2024-05-03,1\"5,2,1,1\n",
       "time,open,high,low,close\r\n2024-05-01,2,3\r\n2024-05-02,2.5,3,2,2\r\nnot a time,1,1,1,1\r\n2024-05-03,1\"5,2,1,1\r\n"},
      {"carriage returns alone", "time,open,high,low,close\n2024-05-01,2,3,1,2.5\n2024-05-02,2.5,3,2,2\n",
       "time,open,high,low,close\r2024-05-01,2,3,1,2.5\r2024-05-02,2.5,3,2,2\r"},
  };
  for (const auto& c : cases) {
    const auto a = parse(c.plain);
    const auto b = parse(c.quoted);
    ASSERT_EQ(a.candles.size(), b.candles.size()) << c.name;
    ASSERT_FALSE(a.candles.empty()) << c.name;
    for (std::size_t i = 0; i < a.candles.size(); ++i) {
      const Candle& x = a.candles[i];
      const Candle& y = b.candles[i];
      EXPECT_TRUE(x.openTime() == y.openTime() && x.closeTime() == y.closeTime() && x.open() == y.open() &&
                  x.high() == y.high() && x.low() == y.low() && x.close() == y.close() && x.volume() == y.volume())
          << c.name << " candle " << i;
    }
    EXPECT_EQ(a.rowsWithoutTime, b.rowsWithoutTime) << c.name;
    EXPECT_EQ(a.rowsWithoutPrices, b.rowsWithoutPrices) << c.name;
    EXPECT_EQ(a.warnings, b.warnings) << c.name;
  }
  // The junk rows are counted, not read.
  const auto junk = parse(cases[3].plain);
  EXPECT_EQ(junk.candles.size(), 1u);
  EXPECT_EQ(junk.rowsWithoutTime, 1u);
  EXPECT_EQ(junk.rowsWithoutPrices, 2u);
}

// A zone named for the file applies to the times written without one, with its summer time, and never
// to a time that names its own zone.
TEST(CsvCandleParser, ReadsZoneLessTimesInTheFilesZone) {
  const auto paris = TimeZone::named("Europe/Paris");
  ASSERT_TRUE(paris);
  const auto plusTwo = TimeZone::named("+02:00");
  ASSERT_TRUE(plusTwo);
  struct Case {
    const char* field;
    const TimeZone& zone;
    DateTime time;
  } cases[] = {
      {"2024-01-15 13:00", *paris, DateTime::utc(2024, 1, 15, 12)},     // winter: +01:00
      {"2024-07-15 13:00", *paris, DateTime::utc(2024, 7, 15, 11)},     // summer: +02:00
      {"2024/07/15", *paris, DateTime::utc(2024, 7, 14, 22)},
      {"2024-03-31 02:30", *paris, DateTime::utc(2024, 3, 31, 1, 30)},  // skipped by the clocks: the winter offset
      {"2024-10-27 02:30", *paris, DateTime::utc(2024, 10, 27, 0, 30)},  // shown twice: the first time
      {"2024-07-15T13:00:00Z", *paris, DateTime::utc(2024, 7, 15, 13)},
      {"1714568400", *paris, DateTime::utc(2024, 5, 1, 13)},
      {"2024-07-15 13:00", *plusTwo, DateTime::utc(2024, 7, 15, 11)},
      {"1950-07-15 13:00", *plusTwo, DateTime::utc(1950, 7, 15, 11)},
  };
  for (const auto& c : cases) {
    const auto t = parseCsvCandleTime(c.field, c.zone);
    ASSERT_TRUE(t) << c.field;
    EXPECT_EQ(us(*t), us(c.time)) << c.field << " in " << c.zone.name();
  }
  CsvCandleParseOptions options;
  options.timeZone = *paris;
  const auto result = parse("date,open,high,low,close\n2024-07-15,1,2,0.5,1.5\n2024-07-16,1,2,0.5,1.5\n", options);
  EXPECT_EQ(us(result.candles[0].openTime()), us(DateTime::utc(2024, 7, 14, 22)));
}

// Times that the microsecond count cannot hold are rows without a readable time, never a time
// somewhere else in history.
TEST(CsvCandleParser, TimesBeyondTheRangeAreSkippedAndCounted) {
  const struct {
    const char* name;
    const char* time;
  } cases[] = {
      {"a six-digit year", "999999-01-01"},
      {"a negative six-digit year", "-999999-01-01"},
      {"a 17-digit Unix number", "99999999999999999"},
      {"an 18-digit Unix number", "500000000000000000"},
      {"beyond 64 bits", "99999999999999999999"},
      {"a year at the edge", "+275761-01-01T00:00:00Z"},
  };
  for (const auto& c : cases) {
    const std::string text =
        std::string("date,open,high,low,close\n2024-05-01,1,2,0.5,1.5\n") + c.time + ",1,2,0.5,1.5\n2024-05-02,1,2,0.5,1.5\n";
    const auto result = parse(text);
    EXPECT_EQ(result.candles.size(), 2u) << c.name;
    EXPECT_EQ(result.rowsWithoutTime, 1u) << c.name;
    EXPECT_EQ(result.barLength, days(1)) << c.name;
    EXPECT_FALSE(parseCsvCandleTime(c.time)) << c.name;
  }
  // The far edges that do fit are read, and their spacing does not overflow the bar length.
  const auto edges = parse("date,open,high,low,close\n+275000-01-01,1,2,0.5,1.5\n-271000-01-01,1,2,0.5,1.5\n");
  ASSERT_EQ(edges.candles.size(), 2u);
  EXPECT_EQ(edges.rowsWithoutTime, 0u);
  EXPECT_FALSE(edges.barLengthInferred);
}

// Rows are skipped, never repaired, and every skip is counted; a row without a readable time is never
// given a made-up one.
TEST(CsvCandleParser, SkipsJunkRowsAndCountsThem) {
  const std::string text =
      "date,open,high,low,close,volume\n"
      "2024-05-03,3,4,2,3.5,10\n"
      "not a date,1,2,0.5,1.5,10\n"
      "2024-05-01,1,2,0.5,1.5,10\n"
      "2024-05-05,0,2,0.5,1.5,10\n"    // zero price
      "2024-05-06,-1,2,0.5,1.5,10\n"   // negative price
      "2024-05-07,1,2\n"               // too short for the close column
      ",1,2,0.5,1.5,10\n"              // no time at all
      "2024-05-02,2,3,1,2.5,x\n"       // unreadable volume reads as 0
      "2024-05-01,1.1,2,0.5,1.6,11\n"; // same open time: kept after the first
  const ScopedTimeZone zone("UTC");
  const auto result = parse(text);
  ASSERT_EQ(result.candles.size(), 4u);
  EXPECT_EQ(result.candles[0].open(), 1);
  EXPECT_EQ(result.candles[1].open(), 1.1);
  EXPECT_EQ(result.candles[1].openTime(), result.candles[0].openTime());
  EXPECT_EQ(result.candles[2].volume(), 0);
  EXPECT_EQ(us(result.candles[3].openTime()), us(DateTime::utc(2024, 5, 3)));
  EXPECT_EQ(result.rowsWithoutTime, 2u);
  EXPECT_EQ(result.rowsWithoutPrices, 3u);
  EXPECT_EQ(result.warnings, (std::vector<std::string>{"Skipped 2 rows without a readable time",
                                                        "Skipped 3 rows without four positive prices"}));
  EXPECT_EQ(result.barLength, days(1));
}

TEST(CsvCandleParser, PriceWithAThousandsSeparatorIsSkipped) {
  const auto result = parse("date;open;high;low;close\n2024-05-01;1,234.50;2000;1000;1500\n2024-05-02;1;2;0.5;1.5\n");
  EXPECT_EQ(result.candles.size(), 1u);
  EXPECT_EQ(result.rowsWithoutPrices, 1u);
}

TEST(CsvCandleParser, RefusesFilesWithoutCandles) {
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"empty", ""},
      {"only blank rows", "\n\n,,\n"},
      {"no price columns", "date,price\n2024-05-01,1.5\n"},
      {"only a header", "date,open,high,low,close\n"},
      {"all prices zero", "date,open,high,low,close\n2024-05-01,0,0,0,0\n"},
      // Without a time column no row has a time; none is made up from the clock.
      {"no time column", "open,high,low,close\n1,2,0.5,1.5\n1,2,0.5,1.5\n"},
      // The Time column wins the time role over Date, and a time of day alone is no time.
      {"separate date and time", "Date,Time,Open,High,Low,Close\n2024-05-01,13:00,1,2,0.5,1.5\n"},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(parse(c.text), InvalidArgumentException) << c.name;
    try {
      parse(c.text);
    } catch (const CsvCandleParseException& e) {
      EXPECT_FALSE(e.reason().empty()) << c.name;
    }
  }
}

TEST(CsvCandleParser, ToleratesMalformedUtf8) {
  const auto result = parse("date,open,high,low,close,note\n2024-05-01T00:00:00Z,1,2,0.5,1.5,caf\xE9\n");
  ASSERT_EQ(result.candles.size(), 1u);
  EXPECT_EQ(result.candles[0].close(), 1.5);
}

TEST(CsvCandleParser, ReadsTheDailyCompositeFile) {
  const ScopedTimeZone zone("UTC");
  const auto result = parse(::zedevid::testing::readTextFile(::zedevid::testing::dataPath("daily-composite.csv")));
  ASSERT_EQ(result.candles.size(), 5550u);
  EXPECT_EQ(result.barLength, days(1));
  EXPECT_EQ(us(result.candles.front().openTime()), us(DateTime::utc(1985, 1, 2)));
  EXPECT_EQ(result.candles.front().open(), 3.18);
  EXPECT_EQ(result.candles.front().volume(), 1870906);
  EXPECT_EQ(us(result.candles.back().openTime()), us(DateTime::utc(2006, 12, 29)));
  EXPECT_TRUE(result.warnings.empty());
}


TEST(CsvCandleParser, OneLetterNamesMatchWholeFieldsOnlyAndAssumedVolumesAreCounted) {
  const ScopedTimeZone zone("UTC");
  // "o" is inside "close" and "volume", "c" inside "close"; only whole fields count.
  EXPECT_THROW(parse("time,close,volume,h,l\n2024-05-01,1,2,3,4\n"), CsvCandleParseException);
  const auto r = parse("time,o,h,l,c\n2024-05-01,1.5,2,1,1.7\n2024-05-02,1.6,2,1,1.8\n");
  EXPECT_EQ(r.rowsWithAssumedVolume, 2u);
  EXPECT_EQ(parse("time,o,h,l,c,v\n2024-05-01,1.5,2,1,1.7,3\n").rowsWithAssumedVolume, 0u);
}

}  // namespace
}  // namespace zedevid
