/*
 * Tests the import of a CSV file through its controller, from picking the file to reading the
 * stored candles back from a real cache. The file's header row yields a column mapping, the import
 * job runs on a BackgroundWorker, and progress and outcome return through the event loop. Most
 * checks use a worker that finishes the job inside the call, which makes the states before and
 * after the loop runs predictable. The last test uses a real thread to cover a controller
 * destroyed while its job is under way.
 */
#include "app/features/data_management/application/market_data_import_controller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {
namespace fs = std::filesystem;

// Runs each job at once on the calling thread; what it posts waits for the loop.
class InlineImportWorker final : public BackgroundWorker {
 public:
  void run(Job job) override {
    ++jobs;
    job();
  }
  int jobs = 0;
};

// The folder is wiped and recreated before the cache is built, with the cache in a subfolder so
// that the input files written beside it do not mix with stored datasets. The loop is declared
// first because the cache reads its clock.
struct ImportHarness {
  ImportHarness()
      : folder(fs::temp_directory_path() / ("zedevid_import_controller_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        cache((fs::remove_all(folder), fs::create_directories(folder / "cache"), folder / "cache"), nullptr,
              [this] { return loop.now(); }),
        service(std::make_shared<MarketDataImportService>(cache)) {}
  ~ImportHarness() { fs::remove_all(folder); }

  // Binary mode keeps line endings and invalid bytes exactly as given, so the size on disk equals
  // the length of the text. The temporary stream closes at the end of its statement, so the file
  // is complete when the path is returned.
  fs::path write(const std::string& name, const std::string& text) {
    const fs::path path = folder / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // The picker reads picked anew at each call, so a test chooses the next file by assigning it.
  // Both lambdas refer to the harness, which must therefore outlive the controller.
  std::unique_ptr<MarketDataImportController> controller(BackgroundWorker& worker) {
    auto c = std::make_unique<MarketDataImportController>(loop, worker, service, [this] { return picked; });
    c->setListener([this](const MarketDataImportState&, const MarketDataImportState& next) { seen.push_back(next); });
    return c;
  }

  ManualEventLoop loop{DateTime::utc(2024, 6, 1, 12)};
  fs::path folder;
  LocalCandleCacheService cache;
  std::shared_ptr<MarketDataImportService> service;
  // Empty stands for a file choice that was dismissed.
  std::optional<fs::path> picked;
  std::vector<MarketDataImportState> seen;
};

const std::string kMinutes =
    "Date,Open,High,Low,Close,Volume\n"
    "2024-05-31T10:00:00Z,1.1000,1.1010,1.0990,1.1005,250\n"
    "2024-05-31T10:01:00Z,1.1005,1.1020,1.1000,1.1015,0\n"
    "2024-05-31T10:02:00Z,1.1015,1.1016,1.1001,1.1002,12\n";

struct MarketDataImportControllerOutcome {
  bool answered = false;
  std::optional<Result<Unit>> result;
  MarketDataImportController::ImportAnswer callback() {
    return [this](Result<Unit> r) {
      answered = true;
      result = std::move(r);
    };
  }
};

TEST(MarketDataImportController, PickingReadsTheHeaderAndReplacesTheMapping) {
  ImportHarness h;
  InlineImportWorker worker;
  auto c = h.controller(worker);

  // Nothing chosen, an unreadable path, a file without a row: nothing changes.
  c->pickFile();
  h.picked = h.folder / "missing.csv";
  c->pickFile();
  // Lines that are blank or hold only commas do not count as a header row.
  h.picked = h.write("blank.csv", "\n\n,,\n\r\n");
  c->pickFile();
  EXPECT_TRUE(h.seen.empty());
  EXPECT_FALSE(c->state().selectedFile);

  // The flag and a mapping entry are set before the pick, so that the checks below can tell what a
  // pick keeps from what it replaces.
  c->setUseBidForOffer(false);
  c->setColumnMapping("offer_open", "Ask");
  h.picked = h.write("eurusd.csv", kMinutes);
  c->pickFile();
  const MarketDataImportState& s = c->state();
  ASSERT_TRUE(s.selectedFile);
  EXPECT_EQ(s.selectedFile->name, "eurusd.csv");
  EXPECT_EQ(s.selectedFile->size, kMinutes.size());
  // Volume is listed as a header but is missing from the proposed mapping, so a test that wants
  // volumes has to map that column itself.
  EXPECT_EQ(s.csvHeaders, (std::vector<std::string>{"Date", "Open", "High", "Low", "Close", "Volume"}));
  // The proposal replaces the old mapping whole; the flag stays.
  EXPECT_EQ(s.columnMapping, (ImportColumnMapping{{"update_time", "Date"}, {"bid_open", "Open"}, {"bid_high", "High"},
                                                  {"bid_low", "Low"}, {"bid_close", "Close"}}));
  EXPECT_FALSE(s.useBidForOffer);
  EXPECT_FALSE(s.isMappingValid());  // offer columns are needed now
  c->setUseBidForOffer(true);
  // With the flag on, the time and the four bid columns are enough. Volume is not mapped at this
  // point, which shows that it is optional.
  EXPECT_TRUE(c->state().isMappingValid());

  // An empty or absent header unmaps the field.
  c->setColumnMapping("volume", "Volume");
  EXPECT_EQ(c->state().columnMapping.at("volume"), "Volume");
  c->setColumnMapping("volume", std::string());
  c->setColumnMapping("bid_low", std::nullopt);
  EXPECT_FALSE(c->state().columnMapping.contains("volume"));
  EXPECT_FALSE(c->state().isMappingValid());
}

TEST(MarketDataImportController, ImportStoresTheCandlesAndReportsProgressOnTheLoop) {
  ImportHarness h;
  InlineImportWorker worker;
  auto c = h.controller(worker);

  MarketDataImportControllerOutcome early;
  // A refusal answers inside the call. An accepted import answers only once the loop runs.
  c->importData("eurusd", early.callback());
  ASSERT_TRUE(early.answered) << "no file: refused at once";
  ASSERT_TRUE(early.result->isFailure());
  EXPECT_EQ(early.result->error()->typeName(), "InvalidArgumentException");
  EXPECT_TRUE(h.seen.empty()) << "the state does not change";
  EXPECT_EQ(worker.jobs, 0);

  h.picked = h.write("eurusd.csv", kMinutes);
  c->pickFile();
  c->setColumnMapping("volume", "Volume");
  // Drops the states recorded while picking and mapping, so the progress check further down sees
  // this import alone.
  h.seen.clear();

  MarketDataImportControllerOutcome outcome;
  // The name is trimmed and upper-cased: "  eurusd " is reported as EURUSD and stored as
  // CUSTOM.EURUSD.
  c->importData("  eurusd ", outcome.callback());
  // The inline worker has already finished the job here. That the state still shows a running
  // import at 0 proves that progress and outcome reach it through the loop and not from the
  // worker.
  EXPECT_TRUE(c->state().isUploading);
  EXPECT_EQ(c->state().progress, 0.0);
  EXPECT_FALSE(outcome.answered) << "the outcome comes on the loop";
  MarketDataImportControllerOutcome second;
  // The refusal rests on the state, not on the worker: the first job is done, but its outcome has
  // not been delivered yet.
  c->importData("eurusd", second.callback());
  EXPECT_TRUE(second.answered && second.result->isFailure()) << "one import at a time";

  h.loop.runPending();
  ASSERT_TRUE(outcome.answered);
  EXPECT_TRUE(outcome.result->isSuccess());
  const MarketDataImportState& s = c->state();
  EXPECT_FALSE(s.isUploading);
  EXPECT_EQ(s.progress, 1.0);
  EXPECT_EQ(s.successMessage, "EURUSD");
  EXPECT_EQ(s.lastError, nullptr);
  ASSERT_TRUE(s.lastReport);
  EXPECT_EQ(s.lastReport->epic, "CUSTOM.EURUSD");
  // All three rows are kept, including the one whose volume is 0.
  EXPECT_EQ(s.lastReport->summary.rowsKept, 3u);

  // Progress only rises, within 0..1, while the import is running.
  double last = 0.0;
  // Equal neighbours are allowed, since a state can be announced without a step forward. The size
  // check after the loop asks for at least four announcements, so a mere start and end would not
  // pass.
  for (const auto& step : h.seen) {
    EXPECT_GE(step.progress, last);
    EXPECT_LE(step.progress, 1.0);
    last = step.progress;
  }
  EXPECT_GT(h.seen.size(), 3u);

  const auto stored = h.cache.loadDataset(kImportProvider, Resolution::MINUTE, "CUSTOM.EURUSD");
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 3u);
  EXPECT_EQ(stored->front().open(), 1.1000);
  // The value is there only because the volume column was mapped by hand before the import.
  EXPECT_EQ(stored->front().volume(), 250.0);
  EXPECT_EQ(stored->back().close(), 1.1002);
}

TEST(MarketDataImportController, FailuresLandInTheStateAndClearTheSuccess) {
  struct Case {
    const char* what;
    std::string text;
    const char* error;
  };
  // Each text has a header row, so the pick itself succeeds and the error comes from the import.
  // In the UTF-8 case the first data row is good and the second holds bytes that no valid UTF-8
  // text contains, so the failure comes after a usable row.
  const Case cases[] = {
      {"only a header row", "Date,Open,High,Low,Close\n", "NotFoundException"},
      {"the mapped time column is not in the file", "When,Open,High,Low,Close\n2024-05-31T10:00:00Z,1,1,1,1\n",
       "InvalidArgumentException"},
      {"not UTF-8", "Date,Open,High,Low,Close\n2024-05-31T10:00:00Z,1,1,1,1\n\xff\xfe,1,1,1,1\n",
       "UnknownException"},
      // Stored as one-minute candles, a daily file would be taken for a day and a half.
      {"daily candles", "Date,Open,High,Low,Close\n2024-05-29T00:00:00Z,1,1,1,1\n2024-05-30T00:00:00Z,1,1,1,1\n"
       "2024-05-31T00:00:00Z,1,1,1,1\n", "ImportSpacingException"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A new harness for each case: the folder name depends only on the process and the test, so
    // the previous harness must have removed it before the next one starts.
    ImportHarness h;
    InlineImportWorker worker;
    auto c = h.controller(worker);
    h.picked = h.write("good.csv", kMinutes);
    c->pickFile();
    MarketDataImportControllerOutcome first;
    // A good import comes first, so that there is a success message to clear and stored data that
    // a failing import could damage.
    c->importData("gold", first.callback());
    h.loop.runPending();
    ASSERT_EQ(c->state().successMessage, "GOLD");

    // The mapping stays the good file's: the time column is "Date".
    h.picked = h.write("bad.csv", k.text);
    // This has to be a copy, because the next pick replaces the mapping in the state.
    const ImportColumnMapping mapping = c->state().columnMapping;
    c->pickFile();
    // Putting the good mapping back makes the "When" case fail as intended: update_time points to
    // "Date", which that file does not have.
    for (const auto& [field, header] : mapping) c->setColumnMapping(field, header);
    MarketDataImportControllerOutcome outcome;
    c->importData("gold", outcome.callback());
    h.loop.runPending();
    ASSERT_TRUE(outcome.answered);
    ASSERT_TRUE(outcome.result->isFailure());
    // The same failure is reported twice, to the callback and in the state, and both must name the
    // same type.
    EXPECT_EQ(outcome.result->error()->typeName(), k.error);
    EXPECT_FALSE(c->state().isUploading);
    ASSERT_NE(c->state().lastError, nullptr);
    EXPECT_EQ(c->state().lastError->typeName(), k.error);
    EXPECT_FALSE(c->state().successMessage);
    // What the first import stored is still there.
    EXPECT_EQ(h.cache.loadDataset(kImportProvider, Resolution::MINUTE, "CUSTOM.GOLD")->size(), 3u);
  }
}

TEST(MarketDataImportController, AnImportOutlivesItsScreenAndRunsOnARealThread) {
  // The harness sits outside the inner block because its loop and cache are still needed after the
  // controller and the worker are gone.
  ImportHarness h;
  std::string big = "Date,Open,High,Low,Close,Volume\n";
  DateTime t = DateTime::utc(2024, 1, 1);
  // One row a minute for 20,000 minutes, which is 13 days, 21 hours and 20 minutes, so the last
  // row is stamped 21:19 on 14 January.
  for (int i = 0; i < 20'000; ++i, t = t.add(minutes(1))) big += t.toIso8601String() + ",1.5,1.7,1.4,1.6,3\n";
  h.picked = h.write("long.csv", big);
  {
    // Declared before the controller, so it is destroyed after it and the running job still has
    // its thread.
    ThreadWorker worker;
    auto c = h.controller(worker);
    c->pickFile();
    MarketDataImportControllerOutcome outcome;
    c->importData("long", outcome.callback());
    // The job posts from another thread at a time the test cannot know, so it waits for the answer
    // instead of running the pending work once.
    ASSERT_TRUE(h.loop.runUntil([&] { return outcome.answered; }));
    EXPECT_TRUE(outcome.result->isSuccess());
    EXPECT_EQ(c->state().lastReport->candlesStored, 20'000u);

    // Closing the screen while an import runs: it still stores, and tells nobody.
    c->importData("again", [](Result<Unit>) { ADD_FAILURE() << "answered after the screen went"; });
    c.reset();
  }  // the worker waits for the job
  // Delivers whatever the job posted after the controller was destroyed. If any of it still
  // reached the callback, the test would fail here.
  h.loop.runPending();
  EXPECT_EQ(h.cache.loadDataset(kImportProvider, Resolution::MINUTE, "CUSTOM.AGAIN")->size(), 20'000u);
}

}  // namespace
}  // namespace zedevid
