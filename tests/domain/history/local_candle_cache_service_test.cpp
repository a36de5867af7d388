/*
 * Checks the candle cache at three levels: the CSV text on its own, the service that keeps a CSV
 * file and a JSON sidecar for a dataset, and that service under crashes and concurrent use. The
 * sidecar carries a SHA-256 digest of the CSV text, and much here turns on that bond: a save
 * writes both, and a file that no longer matches its digest is not loaded. Tests that write a CSV
 * by hand therefore remove the sidecar or put a fitting one beside it. Golden bytes are spelled
 * out, so a change of number, time or file name format fails here.
 */
#include "domain/history/local_candle_cache_service.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "domain/candles/csv_candle_parser.h"
#include "domain/core/crypto.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/core/json.h"
#include "domain/core/number_text.h"
#include "domain/history/candle_cache_csv.h"

namespace zedevid {
namespace {
namespace fs = std::filesystem;

// Fixed because the sidecar records the time of the save as lastSynchronizedAt; with a running
// clock its bytes and digest could not be written down.
const DateTime kLocalCandleCacheServiceNow = DateTime::utc(2024, 6, 1);

// The close time follows from the open plus the bar length. It is not a column of the CSV, so a
// load has to work it out again from the resolution.
Candle candle(DateTime open, double o, double h, double l, double c, double v, Duration bar = hours(1)) {
  return Candle(open, open.add(bar), o, h, l, c, v);
}

// Opens rise by one per hour from `base`: five candles on 100 open at 100 to 104, and the last one
// closes at 105.
std::vector<Candle> hourly(DateTime start, int count, double base = 100.0, double volume = 10.0) {
  std::vector<Candle> out;
  for (int i = 0; i < count; ++i) {
    const double p = base + i;
    out.push_back(candle(start.add(hours(i)), p, p + 2, p - 1, p + 1, volume));
  }
  return out;
}

std::string localCandleCacheServiceReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives a test a folder of its own, named by process id and test name and cleared before and
// after. The folder is not created here: a save makes it, while tests that write files by hand
// must create it first.
class CacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("zedevid_cache_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A call builds a new service over the same folder, so calling it again stands for a restart
  // with nothing kept in memory. With no file system passed, the files go to the real disk.
  LocalCandleCacheService service(std::shared_ptr<CacheFileSystem> files = nullptr) {
    return LocalCandleCacheService(folder_, std::move(files), [] { return kLocalCandleCacheServiceNow; });
  }
  // Sorted because a directory is listed in no fixed order. Names are not filtered, so a temporary
  // file left behind makes a comparison fail.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    if (!fs::exists(folder_)) return names;
    for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

// The bytes below were checked with `sha256sum`; the sidecar's digest is of the CSV text.
TEST_F(CacheTest, SaveWritesTheGoldenCsvAndSidecar) {
  // The forms to keep: whole numbers end in .0, timestamps have three decimals or six when
  // microseconds are present, a small volume is written out as 0.00001234 and a huge one as
  // 1.5e+21.
  const std::string csv =
      "timestamp,open,high,low,close,volume\n"
      "2024-05-01T13:00:00.000Z,64250.5,64300.0,64200.25,64280.0,12.5\n"
      "2024-05-01T14:00:00.000Z,64280.0,64400.0,64100.0,64350.75,0.00001234\n"
      "2024-05-01T15:00:00.000250Z,64350.75,64500.0,64300.0,64450.0,1.5e+21\n";
  // The 238 bytes are the header's 37 with its line end, then rows of 63, 69 and 69. The sidecar
  // is compared as text, so the order of its keys counts too.
  const std::string sidecar =
      R"x({"provider":"binance","symbol":"BTC/USDT","resolution":"HOUR","candleCount":3,)x"
      R"x("startDate":"2024-05-01T13:00:00.000Z","endDate":"2024-05-01T15:00:00.000250Z","fileSizeBytes":238,)x"
      R"x("filePath":"binance_btc_usdt_HOUR.csv","continuityScore":100.0,"integrityGrade":"Tier 1 (Institutional A+)",)x"
      R"x("sha256Checksum":"5223f501b810cca3f8447837360f7008cd44f1c49703fe0fa5e6fd2dc780a2d6",)x"
      R"x("lastSynchronizedAt":"2024-06-01T00:00:00.000Z"})x";
  const DateTime t = DateTime::utc(2024, 5, 1, 13);
  // Given newest first: the save sorts.
  const std::vector<Candle> candles{
      candle(t.add(hours(2)).add(Duration(250)), 64350.75, 64500, 64300, 64450, 1.5e21),
      candle(t.add(hours(1)), 64280, 64400, 64100, 64350.75, 0.00001234),
      candle(t, 64250.5, 64300, 64200.25, 64280, 12.5),
  };
  auto cache = service();
  const fs::path path = cache.saveDataset(candles, "binance", Resolution::HOUR, "BTC/USDT");
  EXPECT_EQ(path, folder_ / "binance_btc_usdt_HOUR.csv");
  EXPECT_EQ(localCandleCacheServiceReadFile(path), csv);
  EXPECT_EQ(sha256Hex(csv), "5223f501b810cca3f8447837360f7008cd44f1c49703fe0fa5e6fd2dc780a2d6");
  EXPECT_EQ(localCandleCacheServiceReadFile(folder_ / "binance_btc_usdt_HOUR.csv.meta.json"), sidecar);
  EXPECT_EQ(sha256Hex(sidecar), "65a2a74eb0ec200cfdd4e93ed908f5527c70459de9ef10b53700139e36af7dfb");
  EXPECT_EQ(entries(), (std::vector<std::string>{"binance_btc_usdt_HOUR.csv", "binance_btc_usdt_HOUR.csv.meta.json"}));

  const auto meta = cache.getCachedMetadata("binance", Resolution::HOUR, "BTC/USDT");
  ASSERT_TRUE(meta);
  EXPECT_EQ(encodeJson(meta->toJson()), sidecar);
}

// The cache has number and time writers of its own; `formatDouble` and `toIso8601String` are the
// reference they must match character for character. Chosen values come first, then random
// magnitudes, random values with few decimals, and the bounds between forms.
TEST(CandleCacheCsv, NumbersAndTimesMatchTheSystemsTextForms) {
  const double values[] = {100.0, 0.1, 64250.5, 0.00001234, 1e-6, 9.99e-7, 1e-7, 1.5e21, 1e21 - 65536, 123456789.125,
                           -2.5, 0.3, 1.0 / 3, 5e-324, 1.7976931348623157e308};
  for (const double v : values) {
    std::string out;
    appendCacheNumber(out, v);
    EXPECT_EQ(out, formatDouble(v)) << v;
  }
  // And a spread of magnitudes and digit counts.
  std::uint64_t state = 88172645463325252ULL;
  for (int i = 0; i < 20'000; ++i) {
    // A xorshift generator with a fixed start value: the numbers are the same on each run, so a
    // failure can be repeated. The start must not be zero, as shifts and xors would leave it zero
    // for good.
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The mantissa stays below 100,000 with up to five decimals. The top six bits of the state
    // give 0 to 63, so the exponent runs from -40 to 23, and the sign alternates with i.
    const double mantissa = static_cast<double>(state % 10'000'000'000ULL) / 1e5;
    const double v = std::ldexp(mantissa, static_cast<int>(state >> 58) - 40) * (i % 2 == 0 ? 1 : -1);
    std::string out;
    appendCacheNumber(out, v);
    ASSERT_EQ(out, formatDouble(v)) << v;
  }
  // Prices and volumes with few decimals, across magnitudes, up to and around the bound below
  // which the few-decimals form is used (2^50 once scaled).
  for (int i = 0; i < 20'000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const int decimals = static_cast<int>(state % 9);
    const double scale = std::pow(10.0, decimals);
    // An integer divided by a power of ten from 10^0 to 10^8. It is below 100 million on every
    // third round and below 2^52 on the others, so it falls on both sides of 2^50.
    const double v = static_cast<double>((state >> 8) % (i % 3 == 0 ? 100'000'000ULL : 1ULL << 52)) / scale;
    // Skips zero and values such as 50 / 10^8 = 5e-7; the chosen values above include 9.99e-7 and
    // 1e-7 from that range.
    if (v < 1e-6) continue;
    std::string out;
    appendCacheNumber(out, v);
    ASSERT_EQ(out, formatDouble(v)) << decimals;
  }
  // 1125899906842624 is 2^50, here with a neighbour on either side; 112589990684262.4 reaches it
  // once scaled by 10, and 11258999068426.25 lands one above it once scaled by 100.
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the literal is already rounded.
  for (const double v : {1125899906842623.0, 1125899906842624.0, 1125899906842625.0, 112589990684262.4,
                         11258999068426.25, 0.000001, 0.0000015, 999999.9999999999, 0.1 + 0.2, 2.675, 1.005,
                         9007199254740993.0, 4.35, 64250.5, 100.0, 1e20, 123456.78901234}) {
    std::string out;
    appendCacheNumber(out, v);
    EXPECT_EQ(out, formatDouble(v)) << v;
  }
  // Covers the epoch, a time before it, microseconds, a leap day, and 1 March 2100, a year
  // divisible by 4 that has no 29 February.
  const DateTime times[] = {DateTime::utc(1970), DateTime::utc(1999, 12, 31, 23, 59, 59, 999, 1),
                            DateTime::utc(2024, 2, 29, 12, 0, 0, 5), DateTime::utc(1965, 3, 4, 5, 6, 7, 8, 9),
                            DateTime::utc(2100, 3, 1)};
  for (const DateTime& t : times) {
    std::string out;
    appendCacheTimestamp(out, t);
    EXPECT_EQ(out, t.toIso8601String());
  }
}

// Provider and symbol go to lower case and characters such as `/`, `=`, `^` and `.` become
// underscores, while the resolution keeps its spelling. The mapping is not one to one: BTC/USDT
// and btc_usdt share a file. With separators replaced, a symbol like ../../etc/passwd gives a
// plain file name with no directory part.
TEST(CandleCacheCsv, FileNamesAreCleanedAndStayInTheFolder) {
  const struct {
    const char* provider;
    const char* symbol;
    Resolution resolution;
    const char* name;
  } cases[] = {
      {"binance", "BTCUSDT", Resolution::HOUR, "binance_btcusdt_HOUR.csv"},
      {"yahooFinance", "EURUSD=X", Resolution::DAY, "yahoofinance_eurusd_x_DAY.csv"},
      {"binance", "BTC/USDT", Resolution::HOUR_4, "binance_btc_usdt_HOUR_4.csv"},
      {"binance", "btc_usdt", Resolution::HOUR_4, "binance_btc_usdt_HOUR_4.csv"},
      {"yahooFinance", "^GSPC", Resolution::MINUTE_15, "yahoofinance__gspc_MINUTE_15.csv"},
      {"x", "../../etc/passwd", Resolution::DAY, "x_______etc_passwd_DAY.csv"},
      {"../..", "..", Resolution::WEEK, "_________WEEK.csv"},
  };
  for (const auto& c : cases) {
    const std::string name = candleCacheFileName(c.provider, c.symbol, c.resolution);
    EXPECT_EQ(name, c.name) << c.symbol;
    EXPECT_EQ(fs::path(name).filename().string(), name);
    EXPECT_EQ(name.find('/'), std::string::npos);
  }
}

TEST(CandleCacheCsv, TheExactReaderAgreesWithTheTolerantParserAndDeclinesOtherTexts) {
  std::vector<Candle> candles;
  // The 250 microseconds force six-digit fractions, and the 200 quarter hours run over the turn of
  // the year.
  const DateTime start = DateTime::utc(1999, 12, 31, 22, 0, 0, 0, 250);
  for (int i = 0; i < 200; ++i) {
    const double p = 0.5 + i * 1.37e-3 + (i % 7) * 1e5;
    candles.emplace_back(start.add(minutes(15 * i)), start.add(minutes(15 * i + 15)), p, p * 1.01, p * 0.99, p,
                         i % 3 == 0 ? 1.5e21 : 1e-7 * i);
  }
  const std::string text = writeCandleCacheCsv(candles);
  // The reader needs the bar length because rows hold open times alone. An empty result means the
  // text is not in the writer's own form, and the tolerant parser may still be able to read it.
  const auto exact = readCandleCacheCsv(text, minutes(15));
  ASSERT_TRUE(exact);
  CsvCandleParseOptions options;
  options.barLength = minutes(15);
  const auto tolerant = parseCsvCandles(text, options).candles;
  ASSERT_EQ(exact->size(), tolerant.size());
  // Given a bar length the parser takes the exact reading; without one it reads the text its
  // general way, which must agree (the bar length it infers is the same 15 minutes).
  const auto general = parseCsvCandles(text);
  EXPECT_TRUE(general.barLengthInferred);
  EXPECT_EQ(general.candles, *exact);
  for (std::size_t i = 0; i < tolerant.size(); ++i) {
    const Candle& a = (*exact)[i];
    const Candle& b = tolerant[i];
    EXPECT_EQ(a.openTime(), b.openTime());
    EXPECT_EQ(a.closeTime(), b.closeTime());
    EXPECT_EQ(a.openTime(), candles[i].openTime());
    EXPECT_EQ(a.open(), b.open());
    EXPECT_EQ(a.high(), b.high());
    EXPECT_EQ(a.low(), b.low());
    EXPECT_EQ(a.close(), b.close());
    EXPECT_EQ(a.volume(), b.volume());
    EXPECT_EQ(a.volume(), candles[i].volume());
  }
  // Declined in turn: CRLF line ends, a row older than the one before it, a time without seconds
  // or zone, a seventh cell caused by `1,0`, another header with bare dates, and a header with no
  // rows.
  const std::string header(kCandleCacheCsvHeader);
  for (const std::string& other :
       {header + "\r\n2024-05-01T13:00:00.000Z,1.0,2.0,0.5,1.5,3.0\r\n",
        header + "\n2024-05-01T13:00:00.000Z,1.0,2.0,0.5,1.5,3.0\n2024-05-01T12:00:00.000Z,1.0,2.0,0.5,1.5,3.0\n",
        header + "\n2024-05-01 13:00,1.0,2.0,0.5,1.5,3.0\n", header + "\n2024-05-01T13:00:00.000Z,1,0,2.0,0.5,1.5,3.0\n",
        std::string("Date,Open,High,Low,Close,Volume\n2024-05-01,1,2,0.5,1.5,3\n"), header + "\n"}) {
    EXPECT_FALSE(readCandleCacheCsv(other, minutes(15))) << other;
  }
}

TEST(CandleCacheCsv, BlocksOfAnySizeReadAsTheWholeText) {
  std::vector<Candle> candles;
  const DateTime start = DateTime::utc(2024, 2, 28, 23);
  for (int i = 0; i < 40; ++i) {
    const double p = 100 + i * 0.25;
    candles.emplace_back(start.add(hours(i)), start.add(hours(i + 1)), p, p + 1, p - 1, p + 0.5, i * 1.5);
  }
  std::string text(kCandleCacheCsvHeader);
  text.push_back('\n');
  // A block ends once it holds the given size: one byte more than the header takes one row.
  EXPECT_EQ(appendCandleCacheRows(text, candles, 0, text.size() + 1), 1u);
  // Returns the index of the first row not yet written, where the next call goes on. Rows 1 to 3
  // take 56, 52 and 56 bytes, 164 together; row 4 adds 53, which passes 200, and it is still
  // written whole.
  const std::size_t next = appendCandleCacheRows(text, candles, 1, text.size() + 200);
  EXPECT_EQ(next, 5u);  // rows of about 60 bytes: the fourth one more passes the 200
  appendCandleCacheRows(text, candles, next, std::string::npos);
  EXPECT_EQ(text, writeCandleCacheCsv(candles));
  const auto whole = readCandleCacheCsv(text, hours(1));
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->size(), candles.size());
  EXPECT_EQ(*whole, candles);
  // Feeds the text in cuts of `size` bytes, the last one shortened by `substr`. A new reader is
  // made per call, so nothing carries over from one size to the next.
  const auto inBlocks = [](std::string_view t, std::size_t size) {
    CandleCacheCsvReader reader(hours(1));
    for (std::size_t at = 0; at < t.size(); at += size) reader.feed(t.substr(at, size));
    return reader.finish();
  };
  // Goes through the sizes 1 to 80 one by one, which is longer than a row, and then in steps of
  // 97, so cuts fall inside times, numbers and line ends alike.
  for (std::size_t size = 1; size <= text.size(); size += size < 80 ? 1 : 97) {
    const auto read = inBlocks(text, size);
    ASSERT_TRUE(read) << size;
    EXPECT_EQ(*read, *whole) << size;
  }
  // What the whole-text reading declines, block readings decline too, wherever the cuts fall.
  const std::string header(kCandleCacheCsvHeader);
  // In turn: no final line end, a date that does not exist, a low of zero, a changed header, a
  // header cut short, a lost last byte, and rows that start again from an earlier time and then
  // break off.
  for (const std::string& other :
       {header + "\n2024-05-01T13:00:00.000Z,1.0,2.0,0.5,1.5,3.0", header + "\n2024-02-30T13:00:00.000Z,1.0,2.0,0.5,1.5,3.0\n",
        header + "\n2024-05-01T13:00:00.000Z,1.0,2.0,0.0,1.5,3.0\n", header + "x\n2024-05-01T13:00:00.000Z,1.0,2.0,0.5,1.5,3.0\n",
        header.substr(0, 20), text.substr(0, text.size() - 1), text + text.substr(header.size() + 1, 60)}) {
    EXPECT_FALSE(readCandleCacheCsv(other, hours(1))) << other;
    for (const std::size_t size : {1u, 7u, 64u, 4096u}) EXPECT_FALSE(inBlocks(other, size)) << size << other;
  }
}

TEST_F(CacheTest, SavesAuditMergesAndDeletes) {
  auto cache = service();
  const DateTime t = DateTime::utc(2024, 5, 1);
  // Same open time: the larger volume wins; on equal volume the later one.
  cache.saveDataset(std::vector<Candle>{candle(t, 10, 11, 9, 10, 5), candle(t, 20, 21, 19, 20, 7),
                                        candle(t.add(hours(1)), 30, 31, 29, 30, 1),
                                        candle(t.add(hours(1)), 40, 41, 39, 40, 1),
                                        candle(t.add(hours(2)), 50, 51, 49, 0, 1),
                                        candle(t.add(hours(3)), 60, 61, 59, 60, -1)},
                    "binance", Resolution::HOUR, "BTCUSDT");
  auto loaded = cache.loadDataset("binance", Resolution::HOUR, "BTCUSDT");
  ASSERT_TRUE(loaded);
  // Two of the six are left. At t volume 7 beats 5, an hour later the second of two equal volumes
  // wins, and the last two candles are dropped for a close of 0 and a volume of -1.
  ASSERT_EQ(loaded->size(), 2u);
  EXPECT_EQ((*loaded)[0].open(), 20);
  EXPECT_EQ((*loaded)[1].open(), 40);
  EXPECT_EQ(cache.getCachedMetadata("binance", Resolution::HOUR, "BTCUSDT")->candleCount, 2);

  // A load closes each candle one bar after it opens, not a fixed quarter hour.
  EXPECT_EQ((*loaded)[0].closeTime(), t.add(hours(1)));

  // A save replaces; a merge keeps the stored candles and lets the larger volume win a shared time.
  cache.saveDataset(hourly(t, 3), "binance", Resolution::HOUR, "BTCUSDT");
  EXPECT_EQ(cache.loadDataset("binance", Resolution::HOUR, "BTCUSDT")->size(), 3u);
  // Stored are opens 100, 101 and 102 with volume 10. At two hours the incoming 99 beats that 10,
  // at one hour the incoming 1 loses, and three hours is new, which gives 100, 101, 500 and 900.
  cache.mergeAndSyncDataset(std::vector<Candle>{candle(t.add(hours(2)), 500, 501, 499, 500, 99),
                                                candle(t.add(hours(1)), 700, 701, 699, 700, 1),
                                                candle(t.add(hours(3)), 900, 901, 899, 900, 1)},
                            "binance", Resolution::HOUR, "BTCUSDT");
  loaded = cache.loadDataset("binance", Resolution::HOUR, "BTCUSDT");
  ASSERT_EQ(loaded->size(), 4u);
  EXPECT_EQ((*loaded)[1].open(), 101);  // the stored one had more volume
  EXPECT_EQ((*loaded)[2].open(), 500);
  EXPECT_EQ((*loaded)[3].open(), 900);

  // Refusals leave the stored pair alone.
  const std::string before = localCandleCacheServiceReadFile(folder_ / "binance_btcusdt_HOUR.csv");
  // Neither call has anything to write: the first list is empty, and the second is empty once the
  // candle with zero prices is dropped. They must throw before touching the files, or a stored
  // dataset would be lost to an empty one.
  EXPECT_THROW(cache.saveDataset({}, "binance", Resolution::HOUR, "BTCUSDT"), InvalidArgumentException);
  EXPECT_THROW(cache.saveDataset(std::vector<Candle>{candle(t, 0, 0, 0, 0, 1)}, "binance", Resolution::HOUR, "BTCUSDT"),
               InvalidArgumentException);
  EXPECT_EQ(localCandleCacheServiceReadFile(folder_ / "binance_btcusdt_HOUR.csv"), before);

  // Deleting: true with a CSV file, false without; the sidecar goes in both cases; other resolutions stay.
  cache.saveDataset(hourly(t, 2), "binance", Resolution::DAY, "BTCUSDT");
  EXPECT_TRUE(cache.deleteDataset("binance", Resolution::HOUR, "BTCUSDT"));
  EXPECT_FALSE(cache.deleteDataset("binance", Resolution::HOUR, "BTCUSDT"));
  // A sidecar without its CSV gives no metadata, and deleting it reports false yet still removes
  // it, as the listing below shows.
  std::ofstream(folder_ / "binance_btcusdt_HOUR.csv.meta.json") << "{}";
  EXPECT_FALSE(cache.getCachedMetadata("binance", Resolution::HOUR, "BTCUSDT"));
  EXPECT_FALSE(cache.deleteDataset("binance", Resolution::HOUR, "BTCUSDT"));
  EXPECT_EQ(entries(), (std::vector<std::string>{"binance_btcusdt_DAY.csv", "binance_btcusdt_DAY.csv.meta.json"}));

  // A bundle holds the resolutions that loaded, and is nothing when none did.
  const std::vector<Resolution> wanted{Resolution::HOUR, Resolution::DAY};
  const auto bundle = cache.loadBundle("binance", wanted, "BTCUSDT");
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->size(), 1u);
  EXPECT_EQ(bundle->count(Resolution::DAY), 1u);
  EXPECT_FALSE(cache.loadBundle("binance", wanted, "ETHUSDT"));
}

// A hand-edited file whose first and last times lie at the far ends of the calendar: their span does
// not fit in microseconds, yet the record is rebuilt with the file's own times.
TEST_F(CacheTest, MetadataOfAFileSpanningTheWholeCalendarIsRebuilt) {
  auto cache = service();
  fs::create_directories(folder_);
  // 400,000 years are about 1.26e19 microseconds, while a signed 64-bit count ends near 9.22e18.
  // In the second case the later date comes first, and start and end are expected in file order,
  // not sorted.
  const struct {
    const char* first;
    const char* last;
    int firstYear, lastYear;
  } cases[] = {
      {"-200000-01-01T00:00:00Z", "+200000-01-01T00:00:00Z", -200000, 200000},
      {"+200000-01-01T00:00:00Z", "-200000-01-01T00:00:00Z", 200000, -200000},
  };
  for (const auto& c : cases) {
    std::ofstream(folder_ / "binance_btcusdt_HOUR.csv", std::ios::binary)
        << "timestamp,open,high,low,close,volume\n"
        << c.first << ",1.0,2.0,0.5,1.5,3.0\n"
        << c.last << ",1.0,2.0,0.5,1.5,3.0\n";
    fs::remove(folder_ / "binance_btcusdt_HOUR.csv.meta.json");
    const auto meta = cache.getCachedMetadata("binance", Resolution::HOUR, "BTCUSDT");
    ASSERT_TRUE(meta) << c.first;
    EXPECT_EQ(meta->candleCount, 2);
    EXPECT_EQ(meta->startDate.toUtc().year(), c.firstYear);
    EXPECT_EQ(meta->endDate.toUtc().year(), c.lastYear);
    // Two candles over some 3.5 billion hours score about 6e-8: close to zero, but not negative,
    // as an overflowed span could make it.
    EXPECT_GE(meta->continuityScore, 0.0);
    EXPECT_LT(meta->continuityScore, 1e-6);
  }
}

// A hand-edited file read by the tolerant parser still loads as a dataset: ascending, one candle per
// open time (the larger volume of two, as a save keeps).
TEST_F(CacheTest, AHandEditedFileLoadsAscendingWithOneCandlePerOpenTime) {
  auto cache = service();
  fs::create_directories(folder_);
  const std::string header = "timestamp,open,high,low,close,volume\n";
  // Ends in a comma so that a case adds the volume itself. In the first case that cell is empty
  // and a stray one follows, and the row with volume 3.0 has to win the shared time.
  const std::string at0 = "2024-01-01T00:00:00.000Z,1.0,2.0,0.5,1.5,";
  const std::string at1 = "2024-01-01T01:00:00.000Z,1.5,2.5,1.0,2.0,";
  const struct {
    const char* what;
    std::string rows;
    std::vector<double> volumes;  // of the loaded candles, in order
  } cases[] = {
      {"the same open time twice", at0 + ",volume\n" + at0 + "3.0\n" + at1 + "4.0\n", {3.0, 4.0}},
      {"rows out of order", at1 + "4.0\n" + at0 + "3.0\n", {3.0, 4.0}},
      {"in order", at0 + "3.0\n" + at1 + "4.0\n", {3.0, 4.0}},
  };
  for (const auto& c : cases) {
    std::ofstream(folder_ / "binance_btcusdt_HOUR.csv", std::ios::binary) << header << c.rows;
    // A sidecar left from the round before would hold the digest of another text, and the load
    // would then refuse this file.
    fs::remove(folder_ / "binance_btcusdt_HOUR.csv.meta.json");
    const auto loaded = cache.loadDataset("binance", Resolution::HOUR, "BTCUSDT");
    ASSERT_TRUE(loaded) << c.what;
    std::vector<double> volumes;
    for (const Candle& candle : *loaded) volumes.push_back(candle.volume());
    EXPECT_EQ(volumes, c.volumes) << c.what;
    ASSERT_EQ(loaded->size(), 2u) << c.what;
    EXPECT_EQ(loaded->front().openTime(), DateTime::utc(2024, 1, 1)) << c.what;
  }
}

TEST_F(CacheTest, MetadataIsRebuiltFromTheCsvFileWithoutAReadableSidecar) {
  auto cache = service();
  fs::create_directories(folder_);
  const auto writeRows = [&](int rows, int spanHours) {
    std::string text = "timestamp,open,high,low,close,volume\n";
    for (int i = 0; i < rows; ++i) {
      // Rows lie an hour apart except the last, which is put at `spanHours`. 100 rows with a span
      // of 149 have one gap before the last row; a span of 99 leaves none.
      const int h = i == rows - 1 ? spanHours : i;
      text += DateTime::utc(2024, 1, 1).add(hours(h)).toIso8601String() + ",1.0,2.0,0.5,1.5,3.0\n";
    }
    std::ofstream(folder_ / "binance_btcusdt_HOUR.csv", std::ios::binary) << text;
    fs::remove(folder_ / "binance_btcusdt_HOUR.csv.meta.json");
    return text;
  };
  // The expected score is the candle count over the hours spanned, as a percentage: 100 / 149
  // gives about 67.1 and the second grade, while 100 / 99 would pass 100 and is held there.
  const struct {
    int span;
    double score;
    const char* grade;
  } cases[] = {{149, 100.0 * 100 / 149, "Tier 2 (High Quality)"}, {99, 100.0, "Tier 1 (Institutional A+)"}};
  for (const auto& c : cases) {
    const std::string text = writeRows(100, c.span);
    const auto meta = cache.getCachedMetadata("binance", Resolution::HOUR, "BTCUSDT");
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->candleCount, 100);
    EXPECT_NEAR(meta->continuityScore, c.score, 1e-9);
    EXPECT_EQ(meta->integrityGrade, c.grade);
    EXPECT_EQ(meta->sha256Checksum, sha256Hex(text));
    EXPECT_EQ(meta->filePath, "binance_btcusdt_HOUR.csv");
    // The rebuilt record is stored and read back from then on.
    EXPECT_EQ(CachedDatasetMetadata::fromJson(decodeJson(localCandleCacheServiceReadFile(folder_ / "binance_btcusdt_HOUR.csv.meta.json"))),
              *meta);
  }

  // Sidecars that do not decode are replaced by a rebuilt one; optional keys have defaults.
  const std::string text = writeRows(3, 2);
  // Left without its closing brace, which is added on writing. Provider `p` and resolution `4h`
  // differ from what a rebuild would give, so the checks can tell a sidecar that was read from one
  // that was replaced.
  const std::string base =
      R"x({"provider":"p","symbol":"s","resolution":"4h","candleCount":3,"startDate":"2024-01-01T00:00:00.000Z",)x"
      R"x("endDate":"2024-01-01T02:00:00.000Z","fileSizeBytes":1,"filePath":"x")x";
  std::ofstream(folder_ / "binance_btcusdt_HOUR.csv.meta.json") << base << "}";
  auto meta = cache.getCachedMetadata("binance", Resolution::HOUR, "BTCUSDT");
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->provider, "p");
  EXPECT_EQ(meta->resolution, Resolution::HOUR_4);
  EXPECT_EQ(meta->continuityScore, 100.0);
  EXPECT_EQ(meta->integrityGrade, "Tier 1 (Institutional A+)");
  EXPECT_EQ(meta->sha256Checksum, "");
  EXPECT_EQ(meta->lastSynchronizedAt, DateTime::fromMicrosecondsSinceEpoch(0, true));
  std::string realCount = base;
  // 15 is the length of the text being replaced. A count written as the real number 5000.0 does
  // not decode, so the record is rebuilt and the provider is `binance` again.
  realCount.replace(realCount.find("\"candleCount\":3"), 15, "\"candleCount\":5000.0");
  std::ofstream(folder_ / "binance_btcusdt_HOUR.csv.meta.json") << realCount << "}";
  meta = cache.getCachedMetadata("binance", Resolution::HOUR, "BTCUSDT");
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->provider, "binance");
  EXPECT_EQ(meta->sha256Checksum, sha256Hex(text));

  // A header-only file has no dataset.
  writeRows(0, 0);
  EXPECT_FALSE(cache.getCachedMetadata("binance", Resolution::HOUR, "BTCUSDT"));
  EXPECT_FALSE(cache.loadDataset("binance", Resolution::HOUR, "BTCUSDT"));
}

TEST_F(CacheTest, AFileThatNoLongerMatchesItsDigestIsNotLoaded) {
  auto cache = service();
  cache.saveDataset(hourly(DateTime::utc(2024, 1, 1), 5), "binance", Resolution::HOUR, "BTCUSDT");
  const fs::path csv = folder_ / "binance_btcusdt_HOUR.csv";
  std::string text = localCandleCacheServiceReadFile(csv);
  // The last 104.0 is the open of the fifth candle. The replacement has the same length, so the
  // file size still agrees and it takes the digest to notice the change.
  text.replace(text.rfind("104.0"), 5, "999.0");
  std::ofstream(csv, std::ios::binary | std::ios::trunc) << text;
  EXPECT_FALSE(cache.loadDataset("binance", Resolution::HOUR, "BTCUSDT"));
  // Metadata is refused too: a sidecar that decodes but disagrees with its CSV is not replaced by
  // a rebuilt one, as a missing sidecar would be.
  EXPECT_FALSE(cache.getCachedMetadata("binance", Resolution::HOUR, "BTCUSDT"));
  // A new save replaces the damaged pair.
  cache.saveDataset(hourly(DateTime::utc(2024, 1, 1), 5), "binance", Resolution::HOUR, "BTCUSDT");
  EXPECT_EQ(cache.loadDataset("binance", Resolution::HOUR, "BTCUSDT")->size(), 5u);
}

TEST_F(CacheTest, LargeFilesLoadAcrossReadBlocksAndOtherFormsLoadTolerantly) {
  auto cache = service();
  // About 570 kB: rows are cut at the ends of several read blocks.
  const auto saved = hourly(DateTime::utc(2020, 1, 1), 10'000, 100.0, 2.5);
  cache.saveDataset(saved, "binance", Resolution::HOUR, "BTCUSDT");
  const fs::path csv = folder_ / "binance_btcusdt_HOUR.csv";
  // A guard on the test itself: were the file much smaller, rows cut between read blocks might no
  // longer be exercised.
  ASSERT_GT(fs::file_size(csv), 3u * 1024 * 128);
  auto loaded = cache.loadDataset("binance", Resolution::HOUR, "BTCUSDT");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, saved);

  // The same rows with CRLF line ends and a sidecar that vouches for them: the general reading.
  std::string text = localCandleCacheServiceReadFile(csv);
  std::string crlf;
  for (const char c : text) {
    if (c == '\n') crlf.push_back('\r');
    crlf.push_back(c);
  }
  std::ofstream(csv, std::ios::binary | std::ios::trunc) << crlf;
  const fs::path sidecar = folder_ / "binance_btcusdt_HOUR.csv.meta.json";
  Json meta = decodeJson(localCandleCacheServiceReadFile(sidecar));
  // The digest has to follow the new bytes, or the load would be refused whatever the line ends.
  meta["sha256Checksum"] = sha256Hex(crlf);
  std::ofstream(sidecar, std::ios::trunc) << encodeJson(meta);
  loaded = cache.loadDataset("binance", Resolution::HOUR, "BTCUSDT");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, saved);

  // A changed byte in the last block is found by the digest.
  crlf[crlf.size() - 5] = crlf[crlf.size() - 5] == '1' ? '2' : '1';
  // The byte changed is the 2 of the last volume, 2.5, which stands five bytes from the end before
  // CR and LF. It becomes 1.5, still a valid number in a file of the same size.
  std::ofstream(csv, std::ios::binary | std::ios::trunc) << crlf;
  EXPECT_FALSE(cache.loadDataset("binance", Resolution::HOUR, "BTCUSDT"));
  EXPECT_FALSE(cache.getCachedMetadata("binance", Resolution::HOUR, "BTCUSDT"));
}

// Dies at one step: that operation fails (a write may leave half its bytes), and every later file
// operation fails too, as if the process had stopped there.
class CrashingFileSystem final : public CacheFileSystem {
 public:
  explicit CrashingFileSystem(int crashAt) : crashAt_(crashAt) {}

  // Reads are passed straight to the disk and are not steps, so they neither count nor fail, even
  // after the crash.
  bool exists(const fs::path& p) const override { return disk_.exists(p); }
  std::uintmax_t fileSize(const fs::path& p) const override { return disk_.fileSize(p); }
  std::string readAll(const fs::path& p) const override { return disk_.readAll(p); }
  void createDirectories(const fs::path& p) override { step(); disk_.createDirectories(p); }
  // `willCrash` looks ahead without counting, so half the bytes can reach the disk before the
  // `step` inside the branch throws. A write that goes through skips the branch and counts once.
  void writeDurable(const fs::path& p, std::string_view bytes) override {
    if (willCrash()) {
      std::ofstream(p, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
      step();
    }
    step();
    disk_.writeDurable(p, bytes);
  }
  void rename(const fs::path& from, const fs::path& to) override { step(); disk_.rename(from, to); }
  bool remove(const fs::path& p) override { step(); return disk_.remove(p); }
  void syncDirectory(const fs::path& p) override { step(); disk_.syncDirectory(p); }
  std::vector<std::string> list(const fs::path& p) const override { return disk_.list(p); }

  std::vector<std::string> steps;

 private:
  bool willCrash() const { return dead_ || count_ + 1 == crashAt_; }
  // Once `dead_` is set the count stands still and further calls throw, so cleanup after the crash
  // fails as well and leftovers stay for the next service to deal with.
  void step() {
    if (dead_ || ++count_ == crashAt_) {
      dead_ = true;
      throw std::runtime_error("crashed");
    }
  }
  DiskFileSystem disk_;
  int crashAt_;
  int count_ = 0;
  bool dead_ = false;
};

TEST_F(CacheTest, ACrashAtAnyStepOfASaveLeavesTheOldPairOrTheNewPair) {
  const auto oldCandles = hourly(DateTime::utc(2024, 1, 1), 4, 100);
  const auto newCandles = hourly(DateTime::utc(2024, 1, 1), 6, 200);
  // Steps of a save over an existing pair: 1 create the folder, 2 write the CSV file (a crash leaves
  // half of it), 3 write the sidecar, 4 rename the CSV file (the commit point), 5 rename the sidecar,
  // 6 flush the folder; 7 means no crash.
  const struct {
    int crashAt;
    std::size_t expected;  // candles readable afterwards
  } cases[] = {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 6}, {6, 6}, {7, 6}};
  for (const auto& c : cases) {
    fs::remove_all(folder_);
    service().saveDataset(oldCandles, "binance", Resolution::HOUR, "BTCUSDT");
    // A new one per round, so that neither the step count nor the crash carries over. The old pair
    // was saved through a plain service and uses up no steps. Four old and six new candles let the
    // count tell the versions apart.
    auto crashing = std::make_shared<CrashingFileSystem>(c.crashAt);
    if (c.crashAt < 7) {
      EXPECT_ANY_THROW(service(crashing).saveDataset(newCandles, "binance", Resolution::HOUR, "BTCUSDT")) << c.crashAt;
    } else {
      service(crashing).saveDataset(newCandles, "binance", Resolution::HOUR, "BTCUSDT");
    }
    // After the restart, the pair agrees with itself and holds one whole version.
    auto cache = service();
    // Step 5 is the hard case: the new CSV is in place beside the old sidecar, whose digest does
    // not match it. The load must still give the six new candles and not refuse the pair.
    const auto loaded = cache.loadDataset("binance", Resolution::HOUR, "BTCUSDT");
    ASSERT_TRUE(loaded) << c.crashAt;
    EXPECT_EQ(loaded->size(), c.expected) << c.crashAt;
    const auto meta = cache.getCachedMetadata("binance", Resolution::HOUR, "BTCUSDT");
    ASSERT_TRUE(meta) << c.crashAt;
    EXPECT_EQ(meta->candleCount, static_cast<std::int64_t>(c.expected)) << c.crashAt;
    EXPECT_EQ(meta->sha256Checksum, sha256Hex(localCandleCacheServiceReadFile(folder_ / "binance_btcusdt_HOUR.csv"))) << c.crashAt;
    EXPECT_EQ(entries(), (std::vector<std::string>{"binance_btcusdt_HOUR.csv", "binance_btcusdt_HOUR.csv.meta.json"}))
        << c.crashAt;
  }
}

TEST_F(CacheTest, ConcurrentSavesOfOneDatasetLeaveAConsistentPair) {
  auto cache = service();
  std::vector<std::thread> threads;
  for (int w = 0; w < 4; ++w) {
    // The threads share one service and one dataset, and their saves differ in count and prices,
    // so a CSV from one save beside the sidecar of another would show as a digest mismatch.
    threads.emplace_back([&cache, w] {
      for (int i = 0; i < 10; ++i) {
        cache.saveDataset(hourly(DateTime::utc(2024, 1, 1), 3 + w, 100.0 * w), "binance", Resolution::HOUR, "BTCUSDT");
        cache.mergeAndSyncDataset(hourly(DateTime::utc(2024, 2, 1), 2, 10.0 * w), "binance", Resolution::HOUR,
                                  "BTCUSDT");
      }
    });
  }
  for (auto& t : threads) t.join();
  const auto meta = cache.getCachedMetadata("binance", Resolution::HOUR, "BTCUSDT");
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->sha256Checksum, sha256Hex(localCandleCacheServiceReadFile(folder_ / "binance_btcusdt_HOUR.csv")));
  // Which write comes last is up to the threads, so no fixed count is expected: the sidecar has to
  // agree with whatever file won, and no temporary file may remain.
  EXPECT_EQ(static_cast<std::size_t>(meta->candleCount), cache.loadDataset("binance", Resolution::HOUR, "BTCUSDT")->size());
  EXPECT_EQ(entries().size(), 2u);
}

}  // namespace
}  // namespace zedevid
