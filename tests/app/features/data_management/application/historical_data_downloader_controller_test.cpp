/*
 * Drives the downloader controller against scripted network replies, a fake clock fixed at kNow
 * and a cache in a temporary folder. Each test enqueues its replies first, calls the controller,
 * then runs the harness loop until an Answer reports that its callback fired. Results are checked
 * on two channels: the bundle handed to the callback, and the controller's state, which carries
 * the loading flag, the counts and the error text. A refusal, a failure and a cancellation are
 * told apart by combining the two.
 */
#include "app/features/data_management/application/historical_data_downloader_controller.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "domain/history/history_test_support.h"

// Scripted replies are written as {status, body}, leaving headers and fault at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zedevid {
namespace {
namespace fs = std::filesystem;

using testing::Fault;
using testing::kKlines;
using testing::klinePage;

const DateTime kNow = DateTime::utc(2024, 6, 1, 12);

// Candles are built oldest first, so the list ends with the one opening at last. With last at
// 08:00 and count 5 they open at 04:00 to 08:00, and the open price falls from 14 to 10. The
// spacing is one hour whatever resolution the caller stores them under.
std::vector<Candle> hourly(DateTime last, int count) {
  std::vector<Candle> out;
  for (int i = count - 1; i >= 0; --i) {
    const DateTime open = last.subtract(hours(i));
    out.emplace_back(open, open.add(hours(1)), 10.0 + i, 12.0 + i, 9.0 + i, 11.0 + i, 1.0);
  }
  return out;
}

// Members are initialised in declaration order, not in the order of the initialiser list: the
// cache needs the folder, and the sync needs the cache. The comma expression wipes the folder
// before the cache is built on it, so files left by an earlier run cannot appear as cached data.
// Process id and test name keep parallel runs apart.
struct ControllerHarness : testing::DownloadHarness {
  ControllerHarness()
      : DownloadHarness(kNow),
        folder(fs::temp_directory_path() /
               ("zedevid_downloader_controller_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        cache((fs::remove_all(folder), folder), nullptr, [this] { return loop.now(); }),
        sync(*downloader, cache) {}
  ~ControllerHarness() { fs::remove_all(folder); }

  fs::path folder;
  LocalCandleCacheService cache;
  HistoricalDataSync sync;
};

// The separate flag tells a callback that came with no bundle from one that has not come yet. The
// callback writes through this, so the object must stay where it is until the answer arrives.
struct Answer {
  bool answered = false;
  std::optional<DownloadedBundleResult> result;
  HistoricalDataDownloaderController::BundleAnswer callback() {
    return [this](std::optional<DownloadedBundleResult> r) {
      answered = true;
      result = std::move(r);
    };
  }
};

TEST(HistoricalDataDownloaderController, StartsWithDefaultsAndFollowsTheCacheForTheChosenDataset) {
  ControllerHarness h;
  // The dataset is saved before the controller exists, because the first check reads the metadata
  // the controller picks up on construction.
  h.cache.saveDataset(hourly(kNow.subtract(hours(4)), 5), "binance", Resolution::HOUR_4, "BTCUSDT");
  HistoricalDataDownloaderController c(Resolution::HOUR_4, h.sync, h.cache);
  EXPECT_EQ(c.state().provider, DataHosterProvider::binance);
  EXPECT_EQ(c.state().symbol, "BTCUSDT");
  EXPECT_EQ(c.state().selectedDepth, HistoricalDepth::quick1k);
  EXPECT_EQ(c.state().selectedPeriod, "60d");
  ASSERT_TRUE(c.state().cachedMetadata);
  EXPECT_EQ(c.state().cachedMetadata->candleCount, 5);

  c.onSymbolChanged("ETHUSDT");
  EXPECT_FALSE(c.state().cachedMetadata);
  // The blanks around the symbol are dropped for the cache lookup, so this finds the same dataset
  // as the first one.
  c.onSymbolChanged(" BTCUSDT ");
  EXPECT_TRUE(c.state().cachedMetadata);

  Answer blank;
  c.onSymbolChanged("  ");
  c.download({Resolution::HOUR_4}, "Enter a symbol or choose a suggestion", blank.callback());
  // No loop has run since the call, so a refusal answers inside download itself. The message shown
  // is the one the caller passed in.
  EXPECT_TRUE(blank.answered);
  EXPECT_EQ(c.state().errorMessage, "Enter a symbol or choose a suggestion");
  EXPECT_EQ(h.downloader->requestsSent(), 0);

  h.cache.saveDataset(hourly(kNow.subtract(hours(4)), 3), "yahooFinance", Resolution::HOUR_4, "EURUSD=X");
  // Changing the provider also moves the symbol to EURUSD=X, drops the error left by the refused
  // download and looks in the cache again.
  c.onProviderChanged(DataHosterProvider::yahooFinance);
  EXPECT_EQ(c.state().symbol, "EURUSD=X");
  EXPECT_FALSE(c.state().errorMessage);
  ASSERT_TRUE(c.state().cachedMetadata);
  EXPECT_EQ(c.state().cachedMetadata->provider, "yahooFinance");

  // Loading from the cache, then purging the primary resolution only.
  h.cache.saveDataset(hourly(kNow.subtract(hours(1)), 7), "yahooFinance", Resolution::HOUR, "EURUSD=X");
  const auto loaded = c.loadFromCache({Resolution::HOUR_4, Resolution::HOUR});
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->sourceLabel, "Yahoo Finance: EURUSD=X (4h) [Cache]");
  // Three candles, not seven: the primary set follows the controller's own resolution, HOUR_4,
  // while the hourly set is only found in the map by resolution.
  EXPECT_EQ(loaded->primaryCandles.size(), 3u);
  EXPECT_EQ(loaded->candlesByResolution.size(), 2u);
  c.purgeCache();
  EXPECT_FALSE(c.state().cachedMetadata);
  EXPECT_TRUE(h.cache.loadDataset("yahooFinance", Resolution::HOUR, "EURUSD=X"));
  EXPECT_FALSE(c.loadFromCache({Resolution::HOUR_4}));
  EXPECT_EQ(c.state().errorMessage, "Erreur lors de la lecture du cache local.");
  EXPECT_FALSE(c.state().isLoading);
}

TEST(HistoricalDataDownloaderController, ADownloadReportsProgressAndAnswersTheBundle) {
  ControllerHarness h;
  // The pages run backwards in time. The first covers 1 to 1,000 hours before now, so the next has
  // to end at 1,001 hours for the two to join without a gap or a duplicate.
  h.mirrors[0]->enqueue("GET", kKlines, {200, klinePage(kNow.subtract(hours(1)), 1000)});
  h.mirrors[0]->enqueue("GET", kKlines, {200, klinePage(kNow.subtract(hours(1001)), 500)});
  HistoricalDataDownloaderController c(Resolution::HOUR, h.sync, h.cache);
  c.onDepthChanged(HistoricalDepth::deep25k);
  std::vector<HistoricalDataDownloaderState> seen;
  // Each state is copied as it is announced. The count of 1,000 exists only between the two pages
  // and could not be read from the final state.
  c.setListener([&](const auto&, const auto& next) { seen.push_back(next); });
  Answer a;
  c.download({Resolution::HOUR, Resolution::DAY}, "empty", a.callback());
  EXPECT_TRUE(c.state().isLoading);
  EXPECT_EQ(c.state().targetCandles, 25'000);
  ASSERT_TRUE(h.drive([&] { return a.answered; }));
  ASSERT_TRUE(a.result);
  EXPECT_EQ(a.result->sourceLabel, "Binance: BTCUSDT (1h)");
  // The download ends with 1,000 + 500 candles and still succeeds, although 25,000 were the
  // target.
  EXPECT_EQ(a.result->primaryCandles.size(), 1500u);
  EXPECT_EQ(a.result->candlesByResolution.count(Resolution::DAY), 1u);
  EXPECT_FALSE(c.state().isLoading);
  EXPECT_EQ(c.state().loadedCandles, 1500);
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const auto& s) { return s.loadedCandles == 1000; }));

  // A finance download wants 1,000 candles whatever the depth.
  h.financeHosts[0]->enqueue("GET", "/v8/finance/chart/EURUSD%3DX", {404, "{}"});
  // The symbol becomes EURUSD=X here, and the scripted path above carries it percent-encoded, with
  // %3D for the equals sign.
  c.onProviderChanged(DataHosterProvider::yahooFinance);
  Answer f;
  c.download({Resolution::HOUR}, "empty", f.callback());
  EXPECT_EQ(c.state().targetCandles, 1000);
  ASSERT_TRUE(h.drive([&] { return f.answered; }));
  // A failed download answers without a bundle and leaves an error in the state, whereas a
  // cancelled one leaves no error.
  EXPECT_FALSE(f.result);
  EXPECT_EQ(c.state().errorMessage, "Impossible de récupérer les données pour ce symbole.");
}

TEST(HistoricalDataDownloaderController, CancellingAndSupersedingLeaveNoTrace) {
  ControllerHarness h;
  h.mirrors[0]->enqueue("GET", kKlines, {200, klinePage(kNow.subtract(hours(1)), 1000)});
  h.mirrors[0]->enqueue("GET", kKlines, {200, "[]", {}, Fault::hang});
  HistoricalDataDownloaderController c(Resolution::HOUR, h.sync, h.cache);
  // The target of 5,000 is more than one page of 1,000, so a second request follows, and its
  // hanging reply keeps the download running.
  c.onDepthChanged(HistoricalDepth::medium5k);
  Answer first;
  c.download({Resolution::HOUR}, "empty", first.callback());
  ASSERT_TRUE(h.drive([&] { return h.mirrors[0]->requests().size() == 2; }));
  EXPECT_EQ(c.state().loadedCandles, 1000);
  c.cancelDownload();
  // The state is reset within the cancel call, before the loop runs again.
  EXPECT_FALSE(c.state().isLoading);
  EXPECT_EQ(c.state().loadedCandles, 0);
  ASSERT_TRUE(h.loop.runUntil([&] { return first.answered; }));
  EXPECT_FALSE(first.result);
  EXPECT_FALSE(c.state().errorMessage);
  EXPECT_FALSE(fs::exists(h.folder / "binance_btcusdt_HOUR.csv"));  // nothing the user did not get

  // A second download supersedes a running one; the first one's end leaves the second's state alone.
  h.mirrors[0]->enqueue("GET", kKlines, {200, "[]", {}, Fault::hang});
  // The newer reply is held until the older download has ended, so the check between the two cannot
  // miss a newer download that already finished.
  h.mirrors[0]->enqueue("GET", kKlines, {200, klinePage(kNow.subtract(hours(1)), 300), {}, Fault::held});
  Answer older, newer;
  c.download({Resolution::HOUR}, "empty", older.callback());
  // Replies are used in order, so the older download must have taken the hanging one before the
  // newer starts. The request count is cumulative: two from the cancelled download, then this one.
  ASSERT_TRUE(h.loop.runUntil([&] { return h.mirrors[0]->requests().size() == 3; }));
  // Another symbol, so that the two do not share one request.
  c.onSymbolChanged("ETHUSDT");
  c.download({Resolution::HOUR}, "empty", newer.callback());
  ASSERT_TRUE(h.loop.runUntil([&] { return older.answered; }));
  EXPECT_FALSE(older.result);
  EXPECT_TRUE(c.state().isLoading);
  ASSERT_TRUE(h.loop.runUntil([&] { return h.mirrors[0]->requests().size() == 4; }));
  h.mirrors[0]->releaseHeld();
  ASSERT_TRUE(h.drive([&] { return newer.answered; }));
  ASSERT_TRUE(newer.result);
  EXPECT_EQ(newer.result->primaryCandles.size(), 300u);
  EXPECT_FALSE(c.state().isLoading);
}

}  // namespace
}  // namespace zedevid
