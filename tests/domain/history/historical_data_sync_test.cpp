/*
 * Runs the dataset sync against scripted loopback servers, a fake clock and a real cache folder
 * under the temp directory. A typical test seeds the cache with bars, queues the servers' replies,
 * starts a sync through the harness and drives the loop until the completion has run. It then
 * compares the bars handed back, the requests the servers saw and what the cache now holds.
 * Replies must be queued before the sync starts, and the harness clock decides which bar counts as
 * still forming.
 */
#include "domain/history/historical_data_sync.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "domain/engine/simulation/headless_backtest.h"
#include "domain/history/history_test_support.h"

// Scripted replies are written as {status, body}, leaving headers and fault at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zedevid {
namespace {
namespace fs = std::filesystem;

using testing::DownloadHarness;
using testing::Fault;
using testing::FaultReply;
using testing::kKlines;
using testing::klinePage;

// Noon exactly, so the hour bar that opened at 11:00 has just closed and the one opening at 12:00
// is still forming.
const DateTime kHistoricalDataSyncNow = DateTime::utc(2024, 6, 1, 12);

// Takes the text from just after `name=` up to the next `&`. For the last parameter `find` gives
// npos, which leaves a length far beyond the text, and `substr` stops at the end.
std::string historicalDataSyncQueryValue(const std::string& target, const std::string& name) {
  const auto at = target.find(name + "=");
  if (at == std::string::npos) return "<none>";
  const auto start = at + name.size() + 1;
  return target.substr(start, target.find('&', start) - start);
}

// Builds the series oldest first. Opens climb by one up to base + count: a count of 3 on base 100
// gives 101, 102 and 103, so a bar can be recognised by its open.
std::vector<Candle> bars(DateTime lastOpen, int count, Duration bar, double base = 100.0) {
  std::vector<Candle> out;
  for (int i = count - 1; i >= 0; --i) {
    const DateTime open = lastOpen.subtract(bar * i);
    const double p = base + (count - i);
    out.emplace_back(open, open.add(bar), p, p + 2, p - 1, p + 1, 5.0);
  }
  return out;
}

// The base is built first, so the loop and the downloader exist when the cache and the sync are
// given them; `folder` must likewise stay declared before `cache`. The folder name comes from the
// process id and the test name, so two harnesses within one test share it, and building the later
// one wipes what the earlier one stored.
struct SyncHarness : DownloadHarness {
  explicit SyncHarness(DateTime now = kHistoricalDataSyncNow)
      : DownloadHarness(now),
        folder(fs::temp_directory_path() /
               ("zedevid_sync_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        cache((fs::remove_all(folder), folder), nullptr, [this] { return loop.now(); }),
        sync(*downloader, cache) {}
  ~SyncHarness() { fs::remove_all(folder); }

  // Turns the callback interface into a plain call. The completion writes to a local by reference,
  // so the loop is driven until it has run before the outcome is moved out.
  Outcome<std::vector<Candle>> series(DataHosterProvider provider, Resolution r, int target,
                                      std::vector<std::tuple<double, int, int>>* progress = nullptr,
                                      CancelTokenPtr token = nullptr) {
    std::optional<Outcome<std::vector<Candle>>> out;
    sync.syncDatasetWithCache(
        token, provider, r, provider == DataHosterProvider::binance ? "BTCUSDT" : "EURUSD=X", target, "60d",
        [&](Outcome<std::vector<Candle>> o) { out.emplace(std::move(o)); },
        [progress](double p, int n, int t) {
          if (progress) progress->emplace_back(p, n, t);
        });
    EXPECT_TRUE(drive([&] { return out.has_value(); }));
    return std::move(*out);
  }

  Outcome<CandlesByResolution> bundle(Resolution primary, std::vector<Resolution> secondaries,
                                      HistoricalDepth depth = HistoricalDepth::quick1k, CancelTokenPtr token = nullptr,
                                      DataHosterProvider provider = DataHosterProvider::binance) {
    std::optional<Outcome<CandlesByResolution>> out;
    sync.syncBundleWithCache(token, depth, nullptr, primary, provider, secondaries, "BTCUSDT", "60d",
                             [&](Outcome<CandlesByResolution> o) { out.emplace(std::move(o)); });
    EXPECT_TRUE(drive([&] { return out.has_value(); }));
    return std::move(*out);
  }

  fs::path folder;
  LocalCandleCacheService cache;
  HistoricalDataSync sync;
};

TEST(HistoricalSync, AnUpToDateCacheMakesNoRequest) {
  SyncHarness h;
  const DateTime lastClosed = kHistoricalDataSyncNow.subtract(hours(1));
  h.cache.saveDataset(bars(lastClosed, 1000, hours(1)), "binance", Resolution::HOUR, "BTCUSDT");
  std::vector<std::tuple<double, int, int>> progress;
  const auto r = h.series(DataHosterProvider::binance, Resolution::HOUR, 1000, &progress);
  ASSERT_TRUE(r.ok()) << errorText(r.error());
  EXPECT_EQ(r.value().size(), 1000u);
  EXPECT_EQ(h.exchangeRequests(), 0u);
  EXPECT_EQ(progress, (std::vector<std::tuple<double, int, int>>{{1.0, 1000, 1000}}));
}

TEST(HistoricalSync, AShortCacheMakesOneTailRequestAndStoresTheMerge) {
  SyncHarness h;
  const DateTime lastClosed = kHistoricalDataSyncNow.subtract(hours(1));
  h.cache.saveDataset(bars(lastClosed, 800, hours(1)), "binance", Resolution::HOUR, "BTCUSDT");
  const DateTime oldest = lastClosed.subtract(hours(799));
  // The newest of the 200 missing bars opens one hour before the oldest stored one, so 800 + 200
  // join without gap or overlap.
  h.mirrors[0]->enqueue("GET", kKlines, {200, klinePage(oldest.subtract(hours(1)), 200)});
  const auto r = h.series(DataHosterProvider::binance, Resolution::HOUR, 1000);
  ASSERT_TRUE(r.ok()) << errorText(r.error());
  EXPECT_EQ(r.value().size(), 1000u);
  const auto seen = h.mirrors[0]->requestsTo("GET", kKlines);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(historicalDataSyncQueryValue(seen[0].target, "limit"), "200");
  // One millisecond before the oldest stored open; asking up to the open itself would spend one of
  // the 200 places on a bar already held.
  EXPECT_EQ(historicalDataSyncQueryValue(seen[0].target, "endTime"), std::to_string(oldest.millisecondsSinceEpoch() - 1));
  EXPECT_EQ(h.cache.loadDataset("binance", Resolution::HOUR, "BTCUSDT")->size(), 1000u);
}

TEST(HistoricalSync, AnOutdatedCacheFetchesTheHeadAndNeverStoresTheFormingBar) {
  SyncHarness h;
  // The newest stored bar opened at 08:00, so 09:00, 10:00 and 11:00 are missing. The 1,000 stored
  // bars already meet the target, hence one request for the head and none for the tail.
  const DateTime stale = kHistoricalDataSyncNow.subtract(hours(4));
  h.cache.saveDataset(bars(stale, 1000, hours(1)), "binance", Resolution::HOUR, "BTCUSDT");
  // The exchange answers with the three closed bars and the one still forming.
  h.mirrors[0]->enqueue("GET", kKlines, {200, klinePage(kHistoricalDataSyncNow, 4)});
  const auto r = h.series(DataHosterProvider::binance, Resolution::HOUR, 1000);
  ASSERT_TRUE(r.ok()) << errorText(r.error());
  // 1,000 + 3: the result is not trimmed back to the target.
  EXPECT_EQ(r.value().size(), 1003u);
  EXPECT_EQ(r.value().back().openTime(), kHistoricalDataSyncNow.subtract(hours(1)));
  const auto seen = h.mirrors[0]->requestsTo("GET", kKlines);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(historicalDataSyncQueryValue(seen[0].target, "startTime"), std::to_string(stale.add(hours(1)).millisecondsSinceEpoch()));
  const auto stored = h.cache.loadDataset("binance", Resolution::HOUR, "BTCUSDT");
  ASSERT_EQ(stored->size(), 1003u);
  EXPECT_EQ(stored->back().openTime(), kHistoricalDataSyncNow.subtract(hours(1)));
}

TEST(HistoricalSync, OfflineWithStoredDataReturnsIt) {
  SyncHarness h;
  h.cache.saveDataset(bars(kHistoricalDataSyncNow.subtract(hours(10)), 500, hours(1)), "binance", Resolution::HOUR, "BTCUSDT");
  for (auto& m : h.mirrors) {
    // Two dropped connections per mirror: one for the head request and one for the tail request,
    // since both go through the five mirrors.
    for (int i = 0; i < 2; ++i) m->enqueue("GET", kKlines, {200, "[]", {}, Fault::closeBeforeReply});
  }
  const auto r = h.series(DataHosterProvider::binance, Resolution::HOUR, 1000);
  ASSERT_TRUE(r.ok()) << errorText(r.error());
  EXPECT_EQ(r.value().size(), 500u);
  EXPECT_EQ(h.exchangeRequests(), 10u);  // head and tail, five mirrors each

  // Without stored data the failure reaches the caller.
  SyncHarness empty;
  // This harness has the same folder name as `h`, and building it cleared what `h` had stored, so
  // it starts without data.
  for (auto& m : empty.mirrors) m->enqueue("GET", kKlines, {503, "{}"});
  EXPECT_FALSE(empty.series(DataHosterProvider::binance, Resolution::HOUR, 1000).ok());
}

TEST(HistoricalSync, AFinanceDatasetRefetchesItsRangeAndMergesOnlyNewerBars) {
  SyncHarness h(DateTime::utc(2024, 5, 10, 12));
  // The clock stands at Friday noon. Stored are Monday to Wednesday with opens 101 to 103, while
  // the service answers for Monday to Friday with opens 1.1 to 5.1, so an open shows which source
  // a merged bar came from.
  const DateTime monday = DateTime::utc(2024, 5, 6);
  h.cache.saveDataset(bars(monday.add(days(2)), 3, days(1)), "yahooFinance", Resolution::DAY, "EURUSD=X");
  Json stamps = Json::array(), open = Json::array(), high = Json::array(), low = Json::array(), close = Json::array();
  for (int d = 0; d < 5; ++d) {
    stamps.push_back(monday.add(days(d)).millisecondsSinceEpoch() / 1000);
    open.push_back(1.1 + d);
    high.push_back(1.2 + d);
    low.push_back(1.0 + d);
    close.push_back(1.15 + d);
  }
  Json quote = {{"open", open}, {"high", high}, {"low", low}, {"close", close}};
  Json body = {{"chart", {{"result", Json::array({Json{{"timestamp", stamps}, {"indicators", {{"quote", Json::array({quote})}}}}})}}}};
  h.financeHosts[0]->enqueue("GET", "/v8/finance/chart/EURUSD%3DX", {200, encodeJson(body)});
  const auto r = h.series(DataHosterProvider::yahooFinance, Resolution::DAY, 1000);
  ASSERT_TRUE(r.ok()) << errorText(r.error());
  // Stored Mon-Wed keep their values; Thursday is new; Friday is still forming at noon.
  ASSERT_EQ(r.value().size(), 4u);
  EXPECT_EQ(r.value()[0].open(), 101.0);
  EXPECT_EQ(r.value()[3].open(), 4.1);
  EXPECT_EQ(h.financeHosts[0]->requests().size(), 1u);  // no tail from the finance service
  EXPECT_EQ(h.cache.loadDataset("yahooFinance", Resolution::DAY, "EURUSD=X")->size(), 4u);
}

TEST(HistoricalSync, ResamplingKeepsWholeBucketsOnly) {
  // Hourly bars from 02:00 on day one to 05:00 on day four: day one lacks its first hours and day
  // four has not ended at `now`.
  const auto hourly = bars(DateTime::utc(2024, 5, 4, 5), 3 * 24 + 4, hours(1));
  // 76 bars ending at 05:00 on 4 May begin 75 hours earlier, at 02:00 on 1 May, which leaves the
  // 2nd and the 3rd as whole days.
  const auto days = resampleWholeBuckets(hourly, Resolution::DAY, false, DateTime::utc(2024, 5, 4, 6));
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].openTime(), DateTime::utc(2024, 5, 2));
  EXPECT_EQ(days[1].openTime(), DateTime::utc(2024, 5, 3));
  // 24 hours of 5.0 make 120, so no hour is lost or counted twice at midnight. The next check
  // counts 4 May as well, though it holds just six hourly bars: once a bucket's end has passed,
  // hours missing after its start do not drop it.
  EXPECT_EQ(days[1].volume(), 24 * 5.0);
  // Once the day has passed, its bucket counts.
  EXPECT_EQ(resampleWholeBuckets(hourly, Resolution::DAY, false, DateTime::utc(2024, 5, 5)).size(), 3u);
  // A month bucket ends at the next calendar month, whatever its length.
  const auto january = bars(DateTime::utc(2024, 1, 31, 23), 31 * 24, hours(1));
  // The 744 bars start at 00:00 on 1 January. At 23:59 on the 31st the bucket is open; at exactly
  // 00:00 on 1 February it counts, so an end equal to `now` is already over.
  EXPECT_EQ(resampleWholeBuckets(january, Resolution::MONTH, false, DateTime::utc(2024, 1, 31, 23, 59)).size(), 0u);
  EXPECT_EQ(resampleWholeBuckets(january, Resolution::MONTH, false, DateTime::utc(2024, 2, 1)).size(), 1u);
}

TEST(HistoricalSync, ABundleResamplesLongerBarsAndDownloadsShorterOnes) {
  SyncHarness h;
  const DateTime lastHour = kHistoricalDataSyncNow.subtract(hours(1));
  h.cache.saveDataset(bars(lastHour, 1000, hours(1)), "binance", Resolution::HOUR, "BTCUSDT");
  // A stored day from long ago stays after the derived days are merged in.
  h.cache.saveDataset(bars(DateTime::utc(2020, 1, 1), 1, days(1), 5000), "binance", Resolution::DAY, "BTCUSDT");
  // One reply is enough: the hours are stored, the days are built from them, and the quarter
  // hours, being shorter than the primary, have to be fetched.
  h.mirrors[0]->enqueue("GET", kKlines, {200, klinePage(kHistoricalDataSyncNow.subtract(minutes(15)), 1000, minutes(15))});
  const auto r = h.bundle(Resolution::HOUR, {Resolution::DAY, Resolution::MINUTE_15, Resolution::MINUTE_10});
  ASSERT_TRUE(r.ok()) << errorText(r.error());
  const auto& map = r.value();
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map.at(Resolution::HOUR).size(), 1000u);
  EXPECT_EQ(map.at(Resolution::MINUTE_15).size(), 1000u);
  EXPECT_EQ(map.count(Resolution::MINUTE_10), 0u);  // not offered by the exchange: left out
  // 1,000 hours from 21:00 reach back 41 days and 16 hours: the partial first day and today are dropped.
  EXPECT_EQ(map.at(Resolution::DAY).size(), 41u);
  const auto seen = h.mirrors[0]->requestsTo("GET", kKlines);
  ASSERT_EQ(seen.size(), 1u);  // only the quarter hours
  EXPECT_EQ(historicalDataSyncQueryValue(seen[0].target, "interval"), "15m");
  EXPECT_EQ(historicalDataSyncQueryValue(seen[0].target, "limit"), "1000");
  // The 41 derived days run from 21 April to 31 May, 10 + 31, and the stored day of 2020 makes 42.
  // The map returned above holds the 41 alone.
  const auto days = h.cache.loadDataset("binance", Resolution::DAY, "BTCUSDT");
  ASSERT_TRUE(days);
  EXPECT_EQ(days->size(), 42u);
  EXPECT_EQ(days->front().openTime(), DateTime::utc(2020, 1, 1));
  EXPECT_EQ(h.cache.loadDataset("binance", Resolution::MINUTE_15, "BTCUSDT")->size(), 1000u);
}

TEST(HistoricalSync, ABundleFailsOnlyOnItsPrimaryAndACancelledOneStoresNothing) {
  {
    SyncHarness h;
    // An empty page for the primary counts as a failure, not as an empty series.
    h.mirrors[0]->enqueue("GET", kKlines, {200, "[]"});
    const auto r = h.bundle(Resolution::HOUR, {Resolution::DAY});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(errorTypeName(r.error()), "NotFoundException");
  }
  {
    SyncHarness h;
    // The hours arrive in full, then the reply for the quarter hours hangs, so the cancel lands in
    // the middle of the bundle.
    h.mirrors[0]->enqueue("GET", kKlines, {200, klinePage(kHistoricalDataSyncNow.subtract(hours(1)), 1000)});
    h.mirrors[0]->enqueue("GET", kKlines, {200, "[]", {}, Fault::hang});
    auto token = CancelToken::create();
    std::optional<Outcome<CandlesByResolution>> out;
    h.sync.syncBundleWithCache(token, HistoricalDepth::quick1k, nullptr, Resolution::HOUR, DataHosterProvider::binance,
                               {Resolution::DAY, Resolution::MINUTE_15}, "BTCUSDT", "60d",
                               [&](Outcome<CandlesByResolution> o) { out.emplace(std::move(o)); });
    ASSERT_TRUE(h.drive([&] { return h.mirrors[0]->requests().size() == 2; }));
    token->cancel("User cancelled download");
    // The loop is run directly, not through `drive`, which may fire timers: the completion has to
    // come from the cancel and not from a timeout.
    ASSERT_TRUE(h.loop.runUntil([&] { return out.has_value(); }));
    ASSERT_FALSE(out->ok());
    EXPECT_EQ(errorTypeName(out->error()), "HttpCancelException");
    // The hours had been received, yet their file is absent, so bars must not be written as soon
    // as their resolution arrives.
    EXPECT_FALSE(fs::exists(h.folder / "binance_btcusdt_HOUR.csv"));
    EXPECT_FALSE(fs::exists(h.folder / "binance_btcusdt_DAY.csv"));
  }
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The shared daily fixture served by the fake exchange, downloaded into the cache and backtested
// from there, gives the report the fixture itself gives.
TEST(HistoricalSync, ABacktestOnADownloadedDatasetMatchesTheServedCsv) {
  const std::string source = std::string(ZEDEVID_SOURCE_DIR) + "/data/daily-composite.csv";
  const std::string strategy = std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json";
  std::vector<Json> rows;
  {
    std::istringstream lines(readFile(source));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
      std::vector<std::string> f;
      std::stringstream cells(line);
      for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
      const DateTime open = DateTime::parse(f[0] + "T00:00:00Z");
      // Prices and volume go in as the fixture's own text, so no digit changes on the way. The
      // close time is the next midnight less one millisecond.
      rows.push_back(Json::array({open.millisecondsSinceEpoch(), f[1], f[2], f[3], f[4], f[5],
                                  open.add(days(1)).millisecondsSinceEpoch() - 1}));
    }
  }
  ASSERT_EQ(rows.size(), 5550u);
  SyncHarness h(DateTime::utc(2007, 1, 3));
  // Newest page first, 1,000 rows each; the last page is short and ends the paging.
  for (std::size_t end = rows.size(); end > 0;) {
    // Pages are cut from the end: rows 4550 to 5550 first, then 3550 to 4550, and 0 to 550 last.
    // The condition keeps the unsigned subtraction from wrapping on that last page.
    const std::size_t begin = end >= 1000 ? end - 1000 : 0;
    h.mirrors[0]->enqueue("GET", kKlines, {200, encodeJson(Json(std::vector<Json>(rows.begin() + static_cast<std::ptrdiff_t>(begin),
                                                                                   rows.begin() + static_cast<std::ptrdiff_t>(end))))});
    end = begin;
  }
  // The target exceeds the 5,550 rows, so the short page has to end the paging: five full pages
  // and one of 550 make the six requests.
  const auto r = h.series(DataHosterProvider::binance, Resolution::DAY, 10'000);
  ASSERT_TRUE(r.ok()) << errorText(r.error());
  EXPECT_EQ(r.value().size(), 5550u);
  EXPECT_EQ(h.exchangeRequests(), 6u);
  const auto loaded = h.cache.loadDataset("binance", Resolution::DAY, "BTCUSDT");
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), 5550u);

  const auto run = [&](const std::string& csv) {
    std::ostringstream out, err;
    const std::vector<std::string> args{csv, strategy};
    const int status = runHeadlessBacktest(args, out, err);
    EXPECT_EQ(status, 0) << err.str();
    return out.str();
  };
  const std::string fromSource = run(source);
  const std::string fromCache = run((h.folder / "binance_btcusdt_DAY.csv").string());
  // Two empty reports would be equal too, so that case is ruled out first.
  EXPECT_FALSE(fromSource.empty());
  EXPECT_EQ(fromCache, fromSource);
}

}  // namespace
}  // namespace zedevid
