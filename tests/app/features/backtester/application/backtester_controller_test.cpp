#include "app/features/backtester/application/backtester_controller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <set>
#include <span>
#include <filesystem>
#include <fstream>
#include <sstream>


#include "domain/candles/csv_candle_parser.h"
#include "domain/engine/simulation/headless_backtest.h"
#include "domain/core/json.h"
#include "domain/core/number_text.h"
#include "app/features/backtester/domain/backtest_robustness.h"
#include "domain/analysis/strategy_replay_evaluator.h"
#include "domain/report/backtest_export_service.h"
#include "domain/services/manual_event_loop.h"
#include "support/candle_fixtures.h"

namespace zedevid {
namespace backtester_controller_test {
namespace fs = std::filesystem;

// Holds jobs until the test runs them, in any order.
class QueuedWorker final : public BackgroundWorker {
 public:
  void run(Job job) override { jobs.push_back(std::move(job)); }
  void runAll() {
    while (!jobs.empty()) {
      Job job = std::move(jobs.front());
      jobs.pop_front();
      job();
    }
  }
  std::deque<Job> jobs;
};

StrategyByMarket example(const std::string& name = {}, const std::string& indicatorTimeframe = {}) {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string raw = text.str();
  if (!indicatorTimeframe.empty()) {
    const std::string from = R"("timeframe": null)";
    for (auto at = raw.find(from); at != std::string::npos; at = raw.find(from, at)) {
      raw.replace(at, from.size(), R"("timeframe": ")" + indicatorTimeframe + "\"");
    }
  }
  Json map = decodeJson(raw);
  if (!name.empty()) map["name"] = name;
  return StrategyByMarket::fromMap(map);
}

// The exchange as the run sees it: every request recorded, answered from the daily series (or
// flagged synthetic for the symbols listed).
struct FakeExchange {
  void fetch(const BacktestHistoryRequest& r, CandleRepository::Done done) {
    requests.push_back(r);
    CandleHistory history;
    if (synthetic.contains(r.epic)) {
      history.synthetic = true;
      history.candles = {daily.begin(), daily.begin() + 10};
    } else if (r.resolution == Resolution::DAY && !empty) {
      // A shifted symbol trades the prices of later days on the same dates.
      const std::size_t shift = priceShift.contains(r.epic) ? priceShift.at(r.epic) : 0;
      for (std::size_t i = 0; i + shift < daily.size(); ++i) {
        const Candle& c = daily[i];
        const Candle& p = daily[i + shift];
        if (c.openTime().isBefore(r.from) || c.openTime().isAfter(r.to)) continue;
        history.candles.emplace_back(c.openTime(), c.closeTime(), p.open(), p.high(), p.low(), p.close(), p.volume());
      }
    }
    done(std::move(history));
  }
  std::vector<Candle> daily = zedevid::testing::loadDailyComposite();
  std::vector<BacktestHistoryRequest> requests;
  std::set<std::string> synthetic;
  std::map<std::string, std::size_t> priceShift;
  bool empty = false;
};

struct Harness {
  explicit Harness(StrategyByMarket strategy = example())
      : service(std::make_shared<BacktestService>(
            loop, worker, [this](const BacktestHistoryRequest& r, CandleRepository::Done d) { exchange.fetch(r, d); })) {
    strategies.push_back(std::move(strategy));
    BacktesterPorts ports;
    ports.listStrategies = [this](BacktesterPorts::Answer<std::vector<StrategyByMarket>> answer) {
      answer(Result<std::vector<StrategyByMarket>>::success(strategies));
    };
    ports.loadStrategy = [this](const std::string& id, BacktesterPorts::Answer<std::optional<StrategyByMarket>> answer) {
      for (const auto& s : strategies) {
        if (s.id() == id) return answer(Result<std::optional<StrategyByMarket>>::success(s));
      }
      answer(Result<std::optional<StrategyByMarket>>::success(std::nullopt));
    };
    ports.pickCsvFile = [this] { return picked; };
    ports.saveFile = [this](const std::string& bytes, const std::string& name, const std::string& type)
        -> std::optional<std::string> {
      saved.push_back({bytes, name, type});
      return "/saved/" + name;
    };
    ports.steadyClock = [this] { return steady ? *steady : Duration(loop.now().microsecondsSinceEpoch()); };
    ports.sweepGrid = [this](const StrategyByMarket& s) { return sweepGrid ? sweepGrid(s) : backtestSweepGrid(s); };
    ports.loadCustomDataset = [this](const std::string& epic) -> std::optional<std::vector<Candle>> {
      const auto it = stored.find(epic);
      if (it == stored.end()) return std::nullopt;
      return it->second;
    };
    controller = std::make_unique<BacktesterController>(loop, worker, service, std::move(ports));
    controller->refreshStrategies();
    controller->selectStrategy(strategies.front().id());
  }
  // Runs what the fetches and the worker queued until the loop is idle.
  void settle() {
    for (int i = 0; i < 10; ++i) {
      worker.runAll();
      loop.runPending();
    }
  }
  void liveRange(DateTime start, DateTime end, Resolution resolution = Resolution::DAY) {
    controller->setEpic("BTCUSDT");
    controller->setResolution(resolution);
    controller->setDateRange(start, end);
  }

  struct Saved {
    std::string bytes, name, type;
  };
  ManualEventLoop loop{DateTime::utc(2024, 5, 1, 13, 45, 12)};
  // The steady clock the start gate reads, when it is not the loop's calendar.
  std::optional<Duration> steady;
  std::function<std::vector<ParameterMap>(const StrategyByMarket&)> sweepGrid;
  QueuedWorker worker;
  FakeExchange exchange;
  std::shared_ptr<BacktestService> service;
  std::vector<StrategyByMarket> strategies;
  std::unique_ptr<BacktesterController> controller;
  std::optional<fs::path> picked;
  std::vector<Saved> saved;
  // Stored one-minute datasets by epic.
  std::map<std::string, std::vector<Candle>> stored;
};

fs::path scratch(const std::string& name) {
  return fs::temp_directory_path() / ("zedevid_backtester_" + std::to_string(::getpid()) + "_" + name);
}

TEST(BacktestService, FetchesEverySeriesFromItsWarmUpWithTheRangesBudget) {
  const DateTime start = DateTime::utc(2024, 1, 1);
  const struct {
    Duration span;
    Resolution resolution;
    std::int64_t budget;
  } cases[] = {
      {Duration(0), Resolution::MINUTE_15, 5'000},
      {days(30), Resolution::MINUTE, 43'500},
      {days(365), Resolution::HOUR, 9'060},
      {days(365), Resolution::MINUTE, 50'000},
  };
  for (const auto& c : cases) {
    Harness h(example({}, "DAY"));
    h.exchange.empty = true;
    h.controller->setEpic("BTCUSDT");
    h.controller->setResolution(c.resolution);
    h.controller->setDateRange(start, start);
    BacktestRequest request(h.strategies.front());
    request.epic = "BTCUSDT";
    request.resolution = c.resolution;
    request.startDate = start;
    request.endDate = start.add(c.span);
    request.distributorId = "binance";
    std::optional<Result<BacktestOutcome>> outcome;
    h.service->runBacktest(request, [&](Result<BacktestOutcome> r) { outcome = std::move(r); });
    h.settle();
    // The market's series (the primary one first), then the other symbols the strategy names (its
    // own home market here), all from 250 bars of their resolution before the start.
    ASSERT_EQ(h.exchange.requests.size(), 3u) << enumName(c.resolution);
    for (const auto& r : h.exchange.requests) {
      EXPECT_EQ(r.count, c.budget) << enumName(c.resolution);
      EXPECT_EQ(r.to, request.endDate);
      EXPECT_EQ(r.from, start.subtract(resolutionDuration(r.resolution) * 250)) << enumName(r.resolution);
      EXPECT_EQ(r.distributorId, "binance");
    }
    EXPECT_EQ(h.exchange.requests[0].resolution, c.resolution);
    EXPECT_EQ(h.exchange.requests[1].resolution, Resolution::DAY);
    EXPECT_EQ(h.exchange.requests[2].epic, h.strategies.front().epic());
    EXPECT_EQ(h.exchange.requests[2].resolution, c.resolution);
    // Nothing came back for the primary series.
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(*outcome);
    EXPECT_EQ(outcome->error()->typeName(), "NotFoundException");
  }
}

// The request's stop flag reaches the replay on the worker: raised, the run fails with the
// replay's stop and no report; idle, the run is the one without a flag.
TEST(BacktestService, TheRequestsStopFlagReachesTheReplay) {
  Harness h;
  const auto candles = std::make_shared<const std::vector<Candle>>(h.exchange.daily.begin() + 1'000, h.exchange.daily.begin() + 2'500);
  const auto run = [&](std::shared_ptr<const std::atomic<bool>> stop) {
    BacktestRequest request(h.strategies.front());
    request.epic = "BTCUSDT";
    request.resolution = Resolution::DAY;
    request.startDate = (*candles)[300].openTime();
    request.endDate = candles->back().openTime();
    request.csvCandles = candles;
    request.csvResolution = Resolution::DAY;
    request.datasetName = "daily.csv";
    request.stop = std::move(stop);
    std::optional<Result<BacktestOutcome>> outcome;
    h.service->runBacktest(request, [&](Result<BacktestOutcome> r) { outcome = std::move(r); });
    h.settle();
    EXPECT_TRUE(outcome.has_value());
    return outcome;
  };
  const auto plain = run(nullptr);
  ASSERT_TRUE(plain && *plain && plain->value().run->report());
  const std::size_t trades = plain->value().run->report()->trades().size();
  ASSERT_GT(trades, 0u);

  const auto idle = run(std::make_shared<std::atomic<bool>>(false));
  ASSERT_TRUE(idle && *idle && idle->value().run->report());
  EXPECT_EQ(idle->value().run->report()->trades().size(), trades);
  EXPECT_EQ(idle->value().run->report()->netPnl(), plain->value().run->report()->netPnl());
  EXPECT_FALSE(idle->value().input->stop) << "what the analyses replay later is not stopped by this run's cancel";

  const auto raised = run(std::make_shared<std::atomic<bool>>(true));
  ASSERT_TRUE(raised);
  ASSERT_FALSE(*raised);
  EXPECT_EQ(raised->error()->message().value_or(""), "The replay was stopped");
}

TEST(BacktesterController, RunsLiveFromTheWarmUpAndTradesFromTheStartOnly) {
  Harness h;
  const DateTime start = h.exchange.daily[2'000].openTime();
  h.liveRange(start, h.exchange.daily[3'000].openTime());
  ASSERT_TRUE(h.controller->runBacktest());
  EXPECT_TRUE(h.controller->state().isLoading);
  h.settle();
  const BacktesterState& s = h.controller->state();
  ASSERT_FALSE(s.isLoading);
  ASSERT_TRUE(s.backtestReport) << s.errorMessage.value_or("");
  ASSERT_GE(h.exchange.requests.size(), 1u);
  EXPECT_EQ(h.exchange.requests[0].epic, "BTCUSDT");
  EXPECT_EQ(h.exchange.requests[0].from, start.subtract(days(250)));
  const auto run = h.controller->currentRun();
  // 250 days before the start hold fewer daily candles than 250: the series has no weekends.
  const auto warmUp = std::count_if(h.exchange.daily.begin(), h.exchange.daily.end(), [&](const Candle& c) {
    return !c.openTime().isBefore(start.subtract(days(250))) && c.openTime().isBefore(start);
  });
  EXPECT_EQ(run->warmUpCandles(), static_cast<std::size_t>(warmUp));
  EXPECT_GT(warmUp, 150);
  for (const Trade& t : s.backtestReport->trades()) EXPECT_FALSE(t.openTime.isBefore(start)) << t.id;
  EXPECT_EQ(s.backtestReport->range()->start, start);
  // The strategy's own order size, not a forced 1.0.
  EXPECT_EQ(run->controller().properties()->defaultOrderSize(), 10.0);
  EXPECT_EQ(s.runRecord->orderSize, 10.0);
  EXPECT_EQ(s.runRecord->sources.front().provider, "binance");
  EXPECT_EQ(*s.successMessage,
            "Backtest completed: " + std::to_string(s.backtestReport->trades().size()) + " trades generated");
}

TEST(BacktesterController, RefusesASyntheticSeriesByName) {
  Harness h;
  h.exchange.synthetic.insert("BTCUSDT");
  h.liveRange(h.exchange.daily[2'000].openTime(), h.exchange.daily[2'100].openTime());
  ASSERT_TRUE(h.controller->runBacktest());
  h.settle();
  EXPECT_FALSE(h.controller->state().backtestReport);
  ASSERT_TRUE(h.controller->state().errorMessage);
  EXPECT_NE(h.controller->state().errorMessage->find("BTCUSDT DAY"), std::string::npos)
      << *h.controller->state().errorMessage;
}

TEST(BacktesterController, AcceptsOneStartPerSecondAndKeepsAReadersRunValid) {
  Harness h;
  h.liveRange(h.exchange.daily[2'000].openTime(), h.exchange.daily[2'400].openTime());
  ASSERT_TRUE(h.controller->runBacktest());
  h.settle();
  const std::shared_ptr<const BacktestRun> first = h.controller->currentRun();
  ASSERT_TRUE(first);
  const std::int64_t firstTrades = first->report()->totalTrades();

  h.loop.advance(milliseconds(500));
  const Result<Unit> early = h.controller->runBacktest();
  ASSERT_FALSE(early);
  EXPECT_EQ(early.error()->typeName(), "PreconditionException");
  EXPECT_FALSE(h.controller->state().isLoading);
  EXPECT_EQ(h.controller->currentRun(), first);

  h.loop.advance(milliseconds(700));
  h.controller->setDateRange(h.exchange.daily[2'100].openTime(), h.exchange.daily[2'400].openTime());
  ASSERT_TRUE(h.controller->runBacktest());
  // The controller let go of the first run; the reader still holds it, whole.
  EXPECT_FALSE(h.controller->currentRun());
  EXPECT_FALSE(h.controller->state().backtestReport);
  h.settle();
  ASSERT_TRUE(h.controller->currentRun());
  EXPECT_NE(h.controller->currentRun(), first);
  EXPECT_EQ(first->report()->totalTrades(), firstTrades);
  EXPECT_EQ(first->testedCandles(), 401u);
  EXPECT_EQ(first->primaryFeed().length(), first->testedCandles() + first->warmUpCandles());

  // While a run loads, a start is refused however late it comes.
  h.loop.advance(seconds(2));
  ASSERT_TRUE(h.controller->runBacktest());
  h.loop.advance(seconds(2));
  EXPECT_FALSE(h.controller->runBacktest());
  h.settle();
}

TEST(BacktesterController, TheNewerImportStaysWhenTheOlderEndsLast) {
  Harness h;
  const auto older = scratch("older.csv");
  const auto newer = scratch("newer.csv");
  std::ofstream(older) << "time,open,high,low,close\n2024-01-01T00:00:00Z,1,2,0.5,1.5\n2024-01-02T00:00:00Z,1,2,0.5,1.5\n";
  std::ofstream(newer) << "time,open,high,low,close\n2024-02-01T00:00:00Z,1,2,0.5,1.5\n2024-02-02T00:00:00Z,1,2,0.5,1.5\n";
  h.controller->loadCsvFile(older);
  h.controller->loadCsvFile(newer);
  ASSERT_EQ(h.worker.jobs.size(), 2u);
  // The newer parse ends first, the older one after it.
  auto olderJob = std::move(h.worker.jobs.front());
  h.worker.jobs.pop_front();
  h.worker.runAll();
  h.loop.runPending();
  olderJob();
  h.loop.runPending();
  EXPECT_EQ(h.controller->state().csvFileName, newer.filename().string());
  EXPECT_EQ(h.controller->state().csvStartDate, DateTime::utc(2024, 2, 1));
  EXPECT_TRUE(h.controller->state().isCsvMode());
  fs::remove(older);
  fs::remove(newer);

  // A file without a candle leaves the dataset and says why.
  const auto bad = scratch("bad.csv");
  std::ofstream(bad) << "hello\nworld\n";
  h.controller->loadCsvFile(bad);
  h.settle();
  EXPECT_TRUE(h.controller->state().csvError);
  EXPECT_EQ(h.controller->state().csvFileName, newer.filename().string());
  fs::remove(bad);
}

// The example strategy, its deal ticket sized at `percentOfEquity` of equity (10 in the file).
StrategyByMarket exampleSized(double percentOfEquity) {
  Json map = example().toFullMap();
  for (auto& ticket : map["properties"]["deal_tickets"]) ticket["contract_size"] = percentOfEquity;
  return StrategyByMarket::fromMap(map);
}

// The printed line "name: value" of the command line's figures.
std::string printedLine(const std::string& printed, const std::string& name) {
  const auto at = printed.find("\n" + name + ": ");
  if (at == std::string::npos) return {};
  const auto from = at + name.size() + 3;
  return printed.substr(from, printed.find('\n', from) - from);
}

// Each kind of dataset the tab runs on, and a ruinous sizing: the tab's journal is the command
// line's on the same candles and settings, row for row, and both name the same market and costs.
TEST(BacktesterController, TheJournalOfEachDatasetIsTheCommandLinesOnTheSameCandles) {
  const std::vector<Candle> daily = zedevid::testing::loadDailyComposite();
  // Minute bars with the daily prices: a stored dataset is one-minute candles.
  std::vector<Candle> minutes;
  for (std::size_t i = 0; i < 3'000; ++i) {
    const Candle& d = daily[2'000 + i];
    const DateTime t = DateTime::utc(2024, 3, 4).add(std::chrono::minutes(static_cast<std::int64_t>(i)));
    minutes.emplace_back(t, t.add(std::chrono::minutes(1)), d.open(), d.high(), d.low(), d.close(), d.volume());
  }
  enum class Kind { csvFile, downloaded, stored };
  const struct {
    const char* name;
    Kind kind;
    double sizing;
    // Absent: the file's name as "CUSTOM.<name>".
    std::optional<std::string> epic;
    // Absent: the strategy's broker (a file has none of its own).
    std::optional<SupportedBroker> broker;
    bool exhausted;
  } cases[] = {
      {"csv", Kind::csvFile, 10.0, std::nullopt, std::nullopt, false},
      // Downloaded exchange candles trade their symbol at that exchange's costs.
      {"downloaded", Kind::downloaded, 10.0, "BTCUSDT", SupportedBroker::binance, false},
      {"stored", Kind::stored, 10.0, "CUSTOM.TABLE", std::nullopt, false},
      // Fifteen times the equity on every entry: the account goes, and no entry follows.
      {"ruin", Kind::downloaded, 1'500.0, "BTCUSDT", SupportedBroker::binance, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(exampleSized(c.sizing));
    const fs::path file = scratch("zedevid_table.csv");
    switch (c.kind) {
      case Kind::csvFile: {
        std::ofstream(file) << candlesToCsv({daily.begin() + 1'000, daily.begin() + 3'000});
        h.controller->loadCsvFile(file);
        h.settle();
        break;
      }
      case Kind::downloaded:
        h.controller->injectDownloadedCandles("Binance: BTCUSDT (1d)", {daily.begin() + 1'000, daily.begin() + 3'000}, {},
                                              Resolution::DAY, "BTCUSDT", SupportedBroker::binance);
        break;
      case Kind::stored:
        h.stored["CUSTOM.TABLE"] = minutes;
        h.controller->loadCustomDataset("TABLE");
        h.controller->setResolution(Resolution::MINUTE);
        break;
    }
    // The candles as the tab exports them: what the command line reads.
    if (c.kind != Kind::csvFile) {
      ASSERT_TRUE(h.controller->exportCurrentCandlesToCsv());
      std::ofstream(file) << h.saved.back().bytes;
    }
    ASSERT_TRUE(h.controller->runBacktest());
    h.settle();
    const BacktesterState& s = h.controller->state();
    ASSERT_TRUE(s.backtestReport) << s.errorMessage.value_or("");
    ASSERT_TRUE(s.runRecord && s.runRecord->costs);
    const SupportedBroker broker = c.broker ? *c.broker : *h.strategies.front().broker();
    EXPECT_EQ(s.runRecord->epic, c.epic.value_or("CUSTOM." + file.filename().string()));
    EXPECT_EQ(s.runRecord->broker, broker);
    EXPECT_EQ(s.runRecord->costs->broker, broker);
    ASSERT_GE(s.backtestReport->trades().size(), 1u);
    ASSERT_TRUE(h.controller->exportTradesJournalToCsv());
    const std::string journal = h.saved.back().bytes;

    const fs::path strategyFile = scratch("table_strategy.json");
    std::ofstream(strategyFile) << encodeJson(exampleSized(c.sizing).toFullMap());
    const fs::path cliJournal = scratch("table_journal.csv");
    const BacktestRunRecord& r = *s.runRecord;
    const std::vector<std::string> args = {file.string(), strategyFile.string(),
                                           "--market", r.epic, "--broker", std::string(enumName(r.broker)),
                                           "--set", "initial_capital=" + formatDouble(r.initialCapital),
                                           "--set", "slippage=" + std::to_string(r.slippagePips),
                                           "--set", "pyramiding=" + std::to_string(r.pyramiding),
                                           "--set", "commission=" + formatDouble(r.commissionPerTrade),
                                           "--set", "default_order_size=" + formatDouble(r.orderSize),
                                           "--set", "position_sizing_atr_multiplier=" + formatDouble(r.atrMultiplier),
                                           "--trades", cliJournal.string()};
    std::ostringstream out, err;
    ASSERT_EQ(runHeadlessBacktest(args, out, err), kBacktestOk) << err.str();
    std::ifstream in(cliJournal);
    std::stringstream cli;
    cli << in.rdbuf();
    EXPECT_EQ(journal, cli.str());
    EXPECT_EQ(printedLine(out.str(), "costs"), runCostsLine(*r.costs)) << out.str();
    EXPECT_EQ(printedLine(out.str(), "trades"), std::to_string(s.backtestReport->totalTrades()));

    EXPECT_EQ(s.backtestReport->accountExhaustedAt().has_value(), c.exhausted);
    EXPECT_EQ(out.str().find("account exhausted on") != std::string::npos, c.exhausted) << out.str();
    EXPECT_LE(s.backtestReport->maxEquityDrawdownPercent(), 100.0);
    if (c.exhausted) {
      const DateTime at = *s.backtestReport->accountExhaustedAt();
      EXPECT_NE(out.str().find("account exhausted on " + at.toIso8601String()), std::string::npos) << out.str();
      for (const Trade& t : s.backtestReport->trades()) EXPECT_TRUE(t.openTime.isBefore(at)) << t.openTime.toIso8601String();
    }
    fs::remove(file);
    fs::remove(strategyFile);
    fs::remove(cliJournal);
  }
}

// A strategy reading a timeframe the file's candles never complete (an EMA on months over 4,000
// one-minute candles) trades nothing on it: the run names the timeframe and what one bar takes.
TEST(BacktesterController, ARunNamesAHigherTimeframeTheFileNeverCompletes) {
  std::vector<Candle> minutes;
  const std::vector<Candle> daily = zedevid::testing::loadDailyComposite();
  for (std::size_t i = 0; i < 4'000; ++i) {
    const Candle& d = daily[2'000 + i];
    const DateTime t = DateTime::utc(2024, 3, 4).add(std::chrono::minutes(static_cast<std::int64_t>(i)));
    minutes.emplace_back(t, t.add(std::chrono::minutes(1)), d.open(), d.high(), d.low(), d.close(), d.volume());
  }
  const fs::path file = scratch("four_thousand_minutes.csv");
  std::ofstream(file) << candlesToCsv(minutes);
  const struct {
    const char* timeframe;
    std::optional<Resolution> incomplete;
    std::int64_t candlesPerBar;
  } cases[] = {
      {"MONTH", Resolution::MONTH, resolutionDuration(Resolution::MONTH) / resolutionDuration(Resolution::MINUTE)},
      {"WEEK", Resolution::WEEK, 10'080},
      // Two hours complete many times over.
      {"HOUR_2", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timeframe);
    Harness h(example("Reads " + std::string(c.timeframe), c.timeframe));
    h.controller->loadCsvFile(file);
    h.settle();
    h.controller->setResolution(Resolution::MINUTE);
    ASSERT_TRUE(h.controller->runBacktest());
    h.settle();
    const BacktesterState& s = h.controller->state();
    ASSERT_TRUE(s.runRecord) << s.errorMessage.value_or("");
    // The audit bundle carries the same warning as the header.
    ASSERT_TRUE(h.controller->exportBacktestAuditBundleJson());
    const Json provenance = decodeJson(h.saved.back().bytes)["provenance"];
    if (!c.incomplete) {
      EXPECT_TRUE(s.runRecord->incompleteTimeframes.empty());
      EXPECT_FALSE(provenance.contains("incompleteTimeframes")) << provenance.dump();
      continue;
    }
    ASSERT_EQ(provenance["incompleteTimeframes"].size(), 1u) << provenance.dump();
    EXPECT_EQ(provenance["incompleteTimeframes"][0]["timeframe"], c.timeframe);
    EXPECT_EQ(provenance["incompleteTimeframes"][0]["candlesPerBar"], c.candlesPerBar);
    ASSERT_EQ(s.runRecord->incompleteTimeframes.size(), 1u);
    const IncompleteTimeframe& t = s.runRecord->incompleteTimeframes.front();
    EXPECT_EQ(t.timeframe, *c.incomplete);
    EXPECT_EQ(t.candlesPerBar, c.candlesPerBar);
    // The candles the run read: the tab's period of the file, its warm-up included.
    EXPECT_GE(t.candles, s.runRecord->testedCandles);
    EXPECT_LE(t.candles, 4'000u);
    EXPECT_LT(static_cast<std::int64_t>(t.candles), t.candlesPerBar);
    EXPECT_EQ(provenance["incompleteTimeframes"][0]["candlesTested"], t.candles);
  }
  fs::remove(file);
}

// Every text the tab shows goes out with a message id the screen words in the user's language:
// through a run, its failure, the exports and the analyses, no state carries an English text alone.
TEST(BacktesterController, EveryMessageCarriesATextId) {
  Harness h;
  std::vector<std::string> unworded;
  std::set<BacktesterMessageId> seen;
  h.controller->addListener([&](const BacktesterState& s) {
    if ((s.errorMessage || s.successMessage) && !s.message) {
      unworded.push_back(s.errorMessage.value_or(s.successMessage.value_or("")));
    }
    if (s.message) seen.insert(s.message->id);
  });
  const auto& daily = h.exchange.daily;
  // A refused run: no source has the candles.
  h.exchange.synthetic.insert("TTRC");
  h.controller->setEpic("TTRC");
  h.controller->setResolution(Resolution::DAY);
  h.controller->setDateRange(daily[2'000].openTime(), daily[2'400].openTime());
  ASSERT_TRUE(h.controller->runBacktest());
  h.settle();
  ASSERT_TRUE(h.controller->state().message);
  EXPECT_EQ(h.controller->state().message->id, BacktesterMessageId::runFailed);
  EXPECT_EQ(h.controller->state().message->error->typeName(), "BacktestRefusedException");
  // A run, its exports and the analyses.
  h.loop.advance(seconds(2));
  h.controller->injectDownloadedCandles("Binance: BTCUSDT (1d)", {daily.begin() + 1'000, daily.begin() + 3'000}, {},
                                        Resolution::DAY, "BTCUSDT", SupportedBroker::binance);
  ASSERT_TRUE(h.controller->runBacktest());
  h.settle();
  ASSERT_TRUE(h.controller->state().backtestReport);
  EXPECT_EQ(h.controller->state().message->args, std::vector<std::string>{std::to_string(h.controller->state().backtestReport->trades().size())});
  EXPECT_TRUE(h.controller->exportTradesJournalToCsv());
  EXPECT_TRUE(h.controller->exportBacktestAuditBundleJson());
  h.controller->runMonteCarloStressTest();
  h.controller->runWalkForwardAnalysis();
  h.settle();
  h.sweepGrid = [](const StrategyByMarket& s) {
    std::vector<ParameterMap> grid = backtestSweepGrid(s);
    grid.resize(std::min<std::size_t>(grid.size(), 3));
    return grid;
  };
  h.controller->runStrategyOptimization();
  h.settle();
  if (h.controller->state().optimizationResult && !h.controller->state().optimizationResult->candidates.empty()) {
    h.controller->applyOptimizedParameters(h.controller->state().optimizationResult->candidates.front());
  }
  h.controller->dismissMessages();
  EXPECT_FALSE(h.controller->state().message);
  EXPECT_TRUE(unworded.empty()) << unworded.front();
  for (const auto id : {BacktesterMessageId::runFailed, BacktesterMessageId::backtestCompleted,
                        BacktesterMessageId::journalExported, BacktesterMessageId::auditExported}) {
    EXPECT_TRUE(seen.contains(id)) << static_cast<int>(id);
  }
}

TEST(BacktesterController, ExportsUnderSafeNamesFromTheRunRecord) {
  Harness h(example("RSI / MACD #2"));
  const auto& daily = h.exchange.daily;
  h.controller->injectDownloadedCandles("Binance BTCUSDT 1d", {daily.begin() + 1'000, daily.begin() + 2'000}, {},
                                        Resolution::DAY);
  ASSERT_TRUE(h.controller->runBacktest());
  h.settle();
  const BacktesterState& s = h.controller->state();
  ASSERT_TRUE(s.backtestReport) << s.errorMessage.value_or("");
  ASSERT_GT(s.backtestReport->trades().size(), 0u);

  // A later change of the tab's resolution leaves the audit's.
  h.controller->setResolution(Resolution::HOUR);
  ASSERT_TRUE(h.controller->exportTradesJournalToCsv());
  ASSERT_TRUE(h.controller->exportBacktestAuditBundleJson());
  ASSERT_TRUE(h.controller->exportCurrentCandlesToCsv());
  ASSERT_EQ(h.saved.size(), 3u);
  EXPECT_EQ(h.saved[0].name, "RSI___MACD__2_trade_journal_1d_2024-05-01T13-45-12.csv");
  EXPECT_EQ(h.saved[0].type, "text/csv");
  EXPECT_EQ(h.saved[0].bytes, BacktestExportService::generateTradeJournalCsv(*s.backtestReport));
  EXPECT_EQ(h.saved[1].name, "RSI___MACD__2_audit_bundle_1d_2024-05-01T13-45-12.json");
  EXPECT_NE(h.saved[1].bytes.find("\"resolution\": \"DAY\""), std::string::npos) << h.saved[1].bytes.substr(0, 600);
  EXPECT_EQ(h.saved[2].name, "Binance_BTCUSDT_1d_1h.csv");
  // The candle file reads back to the candles it was written from.
  const CsvCandleParseResult back = parseCsvCandles(h.saved[2].bytes, CsvCandleParseOptions{});
  ASSERT_EQ(back.candles.size(), s.csvCandles->size());
  for (std::size_t i = 0; i < back.candles.size(); ++i) {
    ASSERT_EQ(back.candles[i].openTime(), (*s.csvCandles)[i].openTime()) << i;
    ASSERT_EQ(back.candles[i].close(), (*s.csvCandles)[i].close()) << i;
    ASSERT_EQ(back.candles[i].volume(), (*s.csvCandles)[i].volume()) << i;
  }
  EXPECT_EQ(*s.successMessage, "Institutional audit bundle successfully exported");
}

TEST(BacktesterController, ARunWithoutTradesHasAnAuditButNoJournal) {
  Harness h;
  const auto& daily = h.exchange.daily;
  // Too short for the slow average: nothing crosses.
  h.controller->injectDownloadedCandles("short", {daily.begin(), daily.begin() + 20}, {}, Resolution::DAY);
  ASSERT_TRUE(h.controller->runBacktest());
  h.settle();
  ASSERT_TRUE(h.controller->state().backtestReport) << h.controller->state().errorMessage.value_or("");
  ASSERT_EQ(h.controller->state().backtestReport->trades().size(), 0u);
  EXPECT_FALSE(h.controller->exportTradesJournalToCsv());
  EXPECT_TRUE(h.controller->exportBacktestAuditBundleJson());
  EXPECT_EQ(h.saved.size(), 1u);
}

TEST(BacktesterController, TheOneStartASecondGateReadsTheSteadyClockNotTheCalendar) {
  Harness h;
  h.steady = seconds(500);
  h.liveRange(h.exchange.daily[2'000].openTime(), h.exchange.daily[2'100].openTime());
  ASSERT_TRUE(h.controller->runBacktest());
  h.settle();
  // The calendar jumps an hour on (a time sync) within the same half second: still refused.
  h.loop.advance(hours(1));
  h.steady = seconds(500) + milliseconds(500);
  EXPECT_EQ(h.controller->runBacktest().error()->typeName(), "PreconditionException");
  // A second on, whatever the calendar says (here it stands still).
  h.steady = seconds(501) + milliseconds(500);
  EXPECT_TRUE(h.controller->runBacktest());
  h.settle();
  EXPECT_TRUE(h.controller->state().backtestReport);
}

TEST(BacktesterController, RefusesBeforeStartingWithoutWhatARunNeeds) {
  Harness h;
  // CSV mode without candles.
  h.controller->setDataSourceMode(BacktestDataSourceMode::csvImport);
  const Result<Unit> noData = h.controller->runBacktest();
  ASSERT_FALSE(noData);
  EXPECT_EQ(noData.error()->typeName(), "InvalidArgumentException");
  EXPECT_FALSE(h.controller->state().isLoading);
  // The refusal started the one-second window all the same.
  h.controller->setDataSourceMode(BacktestDataSourceMode::liveMarket);
  h.liveRange(h.exchange.daily[2'000].openTime(), h.exchange.daily[2'100].openTime());
  EXPECT_EQ(h.controller->runBacktest().error()->typeName(), "PreconditionException");
  h.loop.advance(seconds(1));
  EXPECT_TRUE(h.controller->runBacktest());
  h.settle();
}

TEST(BacktesterController, ThePeriodEndsAtTheLastMillisecondOfItsDay) {
  Harness h;
  h.controller->setDateRange(DateTime::utc(2024, 3, 1, 15), DateTime::utc(2024, 3, 5, 2));
  EXPECT_EQ(h.controller->state().startDate, DateTime::utc(2024, 3, 1));
  EXPECT_EQ(h.controller->state().endDate, DateTime::utc(2024, 3, 5, 23, 59, 59, 999));
}

// ema_cross with a fixed-pip stop on its ticket instead of ATR bands, so the stop distance decides
// where trades end.
StrategyByMarket fixedPipExample(double stop = 300.0) {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  Json map = decodeJson(text.str());
  Json& ticket = map["properties"]["deal_tickets"][0];
  ticket["stop_loss_type"] = "fixedPips";
  ticket["fixed_stop_loss_pips"] = stop;
  ticket["take_profit_type"] = "fixedPips";
  ticket["fixed_take_profit_pips"] = 2 * stop;
  return StrategyByMarket::fromMap(map);
}

// The key of a trade that outlives copies: its open time and its net result.
std::vector<std::pair<std::int64_t, double>> tradeKeys(const std::vector<Trade>& trades) {
  std::vector<std::pair<std::int64_t, double>> keys;
  for (const Trade& t : trades) keys.emplace_back(t.openTime.microsecondsSinceEpoch(), t.netProfit());
  return keys;
}

TEST(BacktesterRobustness, MonteCarloRunsOnTheWorkerWithProgressAndMatchesTheSeededDomainResult) {
  Harness h;
  h.liveRange(h.exchange.daily[2'000].openTime(), h.exchange.daily[3'000].openTime());
  ASSERT_TRUE(h.controller->runBacktest());
  h.settle();
  const auto report = h.controller->state().backtestReport;
  ASSERT_TRUE(report && report->trades().size() > 5);

  std::vector<int> progress;
  h.controller->addListener([&](const BacktesterState& s) {
    if (s.isRunningMonteCarlo && (progress.empty() || progress.back() != s.monteCarloDone)) progress.push_back(s.monteCarloDone);
  });
  ASSERT_TRUE(h.controller->runMonteCarloStressTest());
  EXPECT_TRUE(h.controller->state().isRunningMonteCarlo);
  // A second start of a running analysis is refused; nothing ran on the loop's thread yet.
  EXPECT_FALSE(h.controller->runMonteCarloStressTest());
  EXPECT_EQ(h.worker.jobs.size(), 1u);
  EXPECT_FALSE(h.controller->state().monteCarloResult);
  h.settle();
  const BacktesterState& s = h.controller->state();
  ASSERT_TRUE(s.monteCarloResult);
  EXPECT_FALSE(s.isRunningMonteCarlo);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 1000);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // One step waits on the loop at a time: every sequence ran before the loop did, so it heard the
  // start, the first step and the last, not forty steps queued ahead of the result.
  EXPECT_EQ(progress, (std::vector<int>{0, 25, 1000}));

  // The same seed on one thread and on eight gives the domain's own result.
  const std::vector<double> pnls = MonteCarloSimulation::netResultsOf(report->trades());
  for (const int threads : {1, 8}) {
    MonteCarloConfig config;
    config.concurrency = threads;
    const MonteCarloResult expected = MonteCarloSimulation::runWithPnls(config, pnls, report->initialCapital());
    EXPECT_EQ(s.monteCarloResult->equityPathMedian, expected.equityPathMedian) << threads;
    EXPECT_EQ(s.monteCarloResult->ruinProbability, expected.ruinProbability);
    EXPECT_EQ(s.monteCarloResult->finalEquityP5, expected.finalEquityP5);
    EXPECT_EQ(s.monteCarloResult->profitProbability, expected.profitProbability);
  }
  EXPECT_GT(s.monteCarloResult->profitProbability, 0.0);

  // The audit bundle carries the share of sequences that ended above the capital.
  ASSERT_TRUE(h.controller->exportBacktestAuditBundleJson());
  const Json audit = decodeJson(h.saved.back().bytes);
  EXPECT_NE(h.saved.back().bytes.find("monteCarloProfitProbability"), std::string::npos);
  // With the simulations and the drawdown percentile beside it, in the bundle's analysis section.
  ASSERT_TRUE(audit.contains("monteCarloAnalysis")) << h.saved.back().bytes.substr(0, 400);
  const Json& mc = audit["monteCarloAnalysis"];
  EXPECT_EQ(mc["simulations"].get<std::int64_t>(), 1000);
  EXPECT_DOUBLE_EQ(mc["drawdown95Percent"].get<double>(), s.monteCarloResult->drawdown95Percent);
  EXPECT_DOUBLE_EQ(mc["profitProbabilityPercent"].get<double>(), s.monteCarloResult->profitProbability * 100.0);
  EXPECT_EQ(audit["provenance"]["monteCarloSimulations"].get<std::int64_t>(), 1000);
}

TEST(BacktesterRobustness, ALateResultOfAnOlderRunStoresNothing) {
  Harness h;
  h.liveRange(h.exchange.daily[2'000].openTime(), h.exchange.daily[2'600].openTime());
  ASSERT_TRUE(h.controller->runBacktest());
  h.settle();
  const std::shared_ptr<const BacktestRun> first = h.controller->currentRun();
  ASSERT_TRUE(h.controller->runMonteCarloStressTest());
  ASSERT_TRUE(h.controller->runWalkForwardAnalysis());
  ASSERT_EQ(h.worker.jobs.size(), 2u);
  // A new run starts before the two analyses end: it clears their flags, and their results go
  // nowhere when they arrive.
  h.loop.advance(seconds(2));
  ASSERT_TRUE(h.controller->runBacktest());
  EXPECT_FALSE(h.controller->state().isRunningMonteCarlo);
  EXPECT_FALSE(h.controller->state().isRunningWalkForward);
  h.settle();
  const BacktesterState& s = h.controller->state();
  ASSERT_TRUE(s.backtestReport);
  EXPECT_FALSE(s.monteCarloResult);
  EXPECT_FALSE(s.walkForwardResult);
  EXPECT_NE(h.controller->currentRun(), first);
  // The old run, still held here, is whole.
  EXPECT_GT(first->primaryFeed().length(), 0u);
}

TEST(BacktesterRobustness, WalkForwardReplaysEachSliceAndCountsATradeOnce) {
  // On these six years a 100-pip stop and its neighbours win in different windows.
  Harness h(fixedPipExample(100.0));
  h.liveRange(h.exchange.daily[3'000].openTime(), h.exchange.daily[4'500].openTime());
  ASSERT_TRUE(h.controller->runBacktest());
  h.settle();
  const auto report = h.controller->state().backtestReport;
  ASSERT_TRUE(report && !report->trades().empty());
  ASSERT_TRUE(h.controller->runWalkForwardAnalysis());
  EXPECT_FALSE(h.controller->runWalkForwardAnalysis());
  h.settle();
  const BacktesterState& s = h.controller->state();
  ASSERT_TRUE(s.walkForwardResult) << s.errorMessage.value_or("");
  const WalkForwardAnalysisResult& wf = *s.walkForwardResult;
  ASSERT_EQ(wf.windows.size(), 5u);
  std::set<double> stops;
  std::set<std::int64_t> oosOpens;
  std::size_t oosTrades = 0;
  for (const WalkForwardWindowResult& w : wf.windows) {
    ASSERT_EQ(w.bestCandidate.parameters.size(), 1u);
    EXPECT_EQ(w.bestCandidate.parameters[0].first, "fixed_stop_loss_pips");
    stops.insert(w.bestCandidate.parameters[0].second);
    const auto first = w.outOfSampleReport.range()->start;
    const auto last = w.outOfSampleReport.range()->end;
    for (const Trade& t : w.outOfSampleReport.trades()) {
      // Inside the slice it was replayed over, from open to close.
      EXPECT_FALSE(t.openTime.isBefore(first));
      ASSERT_TRUE(t.closeTime);
      EXPECT_FALSE(t.closeTime->isAfter(last));
      oosOpens.insert(t.openTime.microsecondsSinceEpoch());
      ++oosTrades;
    }
  }
  // The stop distance matters on this history: the windows do not all pick the same one.
  EXPECT_GT(stops.size(), 1u);
  // No trade counts twice, and the combined report holds the replayed trades, not the run's.
  EXPECT_EQ(oosOpens.size(), oosTrades);
  EXPECT_EQ(wf.combinedOosReport.trades().size(), oosTrades);
  EXPECT_NE(tradeKeys(wf.combinedOosReport.trades()), tradeKeys(report->trades()));

  // 49 tested candles are too few.
  Harness few(fixedPipExample());
  few.liveRange(few.exchange.daily[2'000].openTime(), few.exchange.daily[2'048].openTime());
  ASSERT_TRUE(few.controller->runBacktest());
  few.settle();
  ASSERT_EQ(few.controller->analysisCandles().size(), 49u);
  if (few.controller->state().backtestReport && !few.controller->state().backtestReport->trades().empty()) {
    EXPECT_FALSE(few.controller->runWalkForwardAnalysis());
    EXPECT_EQ(few.controller->state().errorMessage,
              "Insufficient historical candles to run Walk-Forward Analysis (minimum 50 required).");
    EXPECT_FALSE(few.controller->state().isRunningWalkForward);
  }
}

// The run and the analyses read the imported candles where the tab keeps them (a copy only of a
// file out of open-time order), and both go on reading them after the tab has let go of the file:
// another import, a cleared dataset, a window closed while a run is on the worker.
TEST(BacktesterRobustness, TheRunAndTheAnalysesShareTheImportedCandlesAndOutliveTheirRelease) {
  const std::vector<Candle> daily = zedevid::testing::loadDailyComposite();
  const std::vector<Candle> tested(daily.begin() + 1'000, daily.begin() + 2'500);
  std::vector<Candle> shuffled = tested;
  std::swap(shuffled[700], shuffled[701]);
  const struct {
    const char* name;
    std::vector<Candle> candles;
    bool bundle;
    bool readInPlace;
  } cases[] = {
      {"file in order", tested, false, true},
      {"file out of order", shuffled, false, false},
      {"bundle", tested, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    std::map<Resolution, std::vector<Candle>> bundle;
    if (c.bundle) bundle[Resolution::DAY] = c.candles;
    h.controller->injectDownloadedCandles("walk.csv", c.candles, bundle, Resolution::DAY);
    const Candle* file = c.bundle ? h.controller->state().customResolutionCandles->at(Resolution::DAY).data()
                                  : h.controller->state().csvCandles->data();
    ASSERT_TRUE(h.controller->runBacktest());
    h.settle();
    const std::shared_ptr<const BacktestRun> run = h.controller->currentRun();
    std::shared_ptr<const BacktestRunInput> kept = h.controller->currentRunInput();
    ASSERT_TRUE(run && kept && run->report());
    const auto trades = tradeKeys(run->report()->trades());
    ASSERT_FALSE(trades.empty());
    std::span<const Candle> read = kept->series.contains(Resolution::DAY)
                                       ? std::span<const Candle>(kept->series.at(Resolution::DAY))
                                       : kept->borrowedSeries.at(Resolution::DAY);
    EXPECT_EQ(read.data() == file, c.readInPlace);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), tested.begin(), tested.end(),
                           [](const Candle& a, const Candle& b) { return a.openTime() == b.openTime(); }));
    const std::vector<Candle> analysed = h.controller->analysisCandles();
    const auto replayed = tradeKeys(StrategyReplayEvaluator(kept)({}, analysed).trades());

    // The tab takes other candles, then none: the run and the analyses keep the first ones.
    h.controller->injectDownloadedCandles("other.csv", {daily.begin() + 3'000, daily.begin() + 3'400}, {}, Resolution::DAY);
    h.controller->clearCsv();
    EXPECT_EQ(tradeKeys(run->report()->trades()), trades);
    EXPECT_EQ(run->primaryFeed().candles().front().openTime(), tested.front().openTime());
    EXPECT_EQ(tradeKeys(StrategyReplayEvaluator(kept)({}, analysed).trades()), replayed);
    ASSERT_TRUE(h.controller->runWalkForwardAnalysis());
    h.settle();
    ASSERT_TRUE(h.controller->state().walkForwardResult) << h.controller->state().errorMessage.value_or("");

    // The next run lets go of what the first one replayed: a reader of the first run alone still
    // reads its candles.
    kept.reset();
    h.loop.advance(seconds(2));
    h.controller->injectDownloadedCandles("last.csv", c.candles, bundle, Resolution::DAY);
    ASSERT_TRUE(h.controller->runBacktest());
    h.settle();
    const std::vector<Candle> still = run->primaryFeed().candles();
    EXPECT_TRUE(std::equal(still.begin(), still.end(), tested.begin(), tested.end(),
                           [](const Candle& a, const Candle& b) { return a.openTime() == b.openTime(); }));

    // A run still on the worker when the window closes finishes on candles nobody else holds.
    h.loop.advance(seconds(2));
    ASSERT_TRUE(h.controller->runBacktest());
    h.controller.reset();
    h.settle();
  }
}

TEST(BacktesterRobustness, TheSweepReplaysTwelveCandidatesAndAnAdoptedOneChangesTheNextRun) {
  Harness h(fixedPipExample());
  h.liveRange(h.exchange.daily[2'000].openTime(), h.exchange.daily[3'000].openTime());
  ASSERT_TRUE(h.controller->runBacktest());
  h.settle();
  const auto report = h.controller->state().backtestReport;
  ASSERT_TRUE(report && report->trades().size() > 3);
  std::vector<std::string> messages;
  h.controller->addListener([&](const BacktesterState& s) {
    if (s.optimizationProgressMessage && (messages.empty() || messages.back() != *s.optimizationProgressMessage)) {
      messages.push_back(*s.optimizationProgressMessage);
    }
  });
  ASSERT_TRUE(h.controller->runStrategyOptimization(OptimizationObjective::netPnl));
  EXPECT_FALSE(h.controller->runStrategyOptimization());
  h.settle();
  const BacktesterState& s = h.controller->state();
  ASSERT_TRUE(s.optimizationResult) << s.errorMessage.value_or("");
  ASSERT_EQ(s.optimizationResult->candidateCount(), 12u);
  EXPECT_FALSE(s.sweepsPyramidingOnly);
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages.front(), "Initializing parameter grid search...");
  EXPECT_EQ(messages[1], "Simulating candidate 1 of 12...");
  EXPECT_EQ(messages[messages.size() - 2], "Simulating candidate 12 of 12...");
  EXPECT_EQ(messages.back(), "Optimization complete (12 configurations evaluated).");
  EXPECT_EQ(messages.size(), 4u);

  // The candidate with the run's own parameters replays the run's own trades.
  const OptimizationCandidate* own = nullptr;
  const OptimizationCandidate* other = nullptr;
  for (const OptimizationCandidate& c : s.optimizationResult->candidates) {
    const ParameterMap expected{{"pyramiding", 1.0}, {"fixed_stop_loss_pips", 300.0}};
    if (c.parameters == expected) own = &c;
    if (!other && c.parameters[1].second != 300.0 && tradeKeys(c.report.trades()) != tradeKeys(report->trades())) {
      other = &c;
    }
  }
  ASSERT_TRUE(own);
  EXPECT_EQ(tradeKeys(own->report.trades()), tradeKeys(report->trades()));
  // Fewer than 30 trades rank after those with enough (every candidate here has few or enough alike).
  ASSERT_TRUE(other) << "no candidate with another stop traded differently";

  // Adopted, the candidate's stop is the next run's; the strategy itself keeps its own.
  const OptimizationCandidate adopted = *other;
  other = &adopted;
  h.controller->applyOptimizedParameters(*other);
  EXPECT_EQ(*h.controller->state().parameterOverrides, other->parameters);
  EXPECT_NE(h.controller->state().successMessage->find("Candidate #" + std::to_string(other->rank)), std::string::npos);
  EXPECT_EQ(defaultDealTicketOf(h.controller->state().strategyConfig->properties())->fixedStopLossPips(), 300.0);
  h.loop.advance(seconds(2));
  ASSERT_TRUE(h.controller->runBacktest());
  h.settle();
  const auto next = h.controller->state().backtestReport;
  ASSERT_TRUE(next);
  EXPECT_NE(tradeKeys(next->trades()), tradeKeys(report->trades()));
  EXPECT_EQ(tradeKeys(next->trades()), tradeKeys(other->report.trades()));
  EXPECT_FALSE(h.controller->state().optimizationResult);
}

TEST(BacktesterRobustness, AHundredCandidateSweepThroughTheControllerReplaysEachOnce) {
  Harness h;
  std::vector<ParameterMap> grid;
  for (int pyramiding = 1; pyramiding <= 4; ++pyramiding) {
    for (int k = 0; k < 25; ++k) grid.push_back({{"pyramiding", pyramiding}, {"risk_reward_ratio", 0.5 + 0.125 * k}});
  }
  h.sweepGrid = [&](const StrategyByMarket&) { return grid; };
  h.liveRange(h.exchange.daily[2'000].openTime(), h.exchange.daily[2'300].openTime());
  ASSERT_TRUE(h.controller->runBacktest());
  h.settle();
  const auto report = h.controller->state().backtestReport;
  ASSERT_TRUE(report && !report->trades().empty());
  std::vector<std::string> messages;
  h.controller->addListener([&](const BacktesterState& s) {
    if (s.optimizationProgressMessage && (messages.empty() || messages.back() != *s.optimizationProgressMessage)) {
      messages.push_back(*s.optimizationProgressMessage);
    }
  });
  ASSERT_TRUE(h.controller->runStrategyOptimization(OptimizationObjective::netPnl));
  h.settle();
  const BacktesterState& s = h.controller->state();
  ASSERT_TRUE(s.optimizationResult) << s.errorMessage.value_or("");
  const auto& candidates = s.optimizationResult->candidates;
  ASSERT_EQ(candidates.size(), 100u);
  // Every combination once, ranked 1 to 100.
  std::set<ParameterMap> seen;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    EXPECT_EQ(candidates[i].rank, static_cast<int>(i) + 1);
    seen.insert(candidates[i].parameters);
  }
  EXPECT_EQ(seen, std::set<ParameterMap>(grid.begin(), grid.end()));
  // Replays, not copies of the run: the targets change the trades.
  std::set<std::vector<std::pair<std::int64_t, double>>> outcomes;
  for (const OptimizationCandidate& c : candidates) outcomes.insert(tradeKeys(c.report.trades()));
  EXPECT_GT(outcomes.size(), 1u);
  // The first step, then only the last: the rest came before the loop's next frame.
  EXPECT_EQ(messages, (std::vector<std::string>{"Initializing parameter grid search...", "Simulating candidate 1 of 100...",
                                                "Simulating candidate 100 of 100...",
                                                "Optimization complete (100 configurations evaluated)."}));
}

TEST(BacktesterRobustness, CrisisAndBasketRunInPlaceOnTheShownRun) {
  Harness h;
  h.liveRange(h.exchange.daily[2'000].openTime(), h.exchange.daily[2'600].openTime());
  // Nothing to test before a run.
  EXPECT_FALSE(h.controller->runCrisisStressTest());
  EXPECT_FALSE(h.controller->runPortfolioBacktest());
  ASSERT_TRUE(h.controller->runBacktest());
  h.settle();
  ASSERT_TRUE(h.controller->state().backtestReport);
  ASSERT_TRUE(h.controller->runCrisisStressTest(MacroCrisisScenario::chfDepeg2015()));
  const BacktesterState& s = h.controller->state();
  ASSERT_TRUE(s.macroCrisisReport);
  EXPECT_EQ(s.selectedCrisisScenario.id, "chf_depeg_2015");
  EXPECT_EQ(s.macroCrisisReport->scenario.id, "chf_depeg_2015");
  // Choosing another scenario keeps the report of the one it was made with.
  h.controller->setSelectedCrisisScenario(MacroCrisisScenario::covidCrash2020());
  EXPECT_EQ(s.macroCrisisReport->scenario.id, "chf_depeg_2015");
  h.controller->setInitialCapital(20'000);
  ASSERT_TRUE(h.controller->runPortfolioBacktest());
  ASSERT_TRUE(s.portfolioReport);
  EXPECT_EQ(s.portfolioReport->initialCapital, 20'000);
  EXPECT_EQ(s.portfolioReport->correlationMatrix.size(), 1u);
}

TEST(BacktesterBasket, OperationsKeepTheTotalAndTheMode) {
  Harness h;
  const BacktesterState& s = h.controller->state();
  h.controller->loadPresetBasket("nothing");
  EXPECT_TRUE(s.basketAssets.empty());
  EXPECT_FALSE(s.isMultiAssetMode);
  h.controller->loadPresetBasket("forex_majors");
  ASSERT_EQ(s.basketAssets.size(), 3u);
  EXPECT_EQ(s.basketAssets[0].epic, "CS.D.EURUSD.TODAY.IP");
  EXPECT_EQ(s.basketAssets[2].displayName, "USD/JPY");
  EXPECT_EQ(s.totalBasketWeight, 3.0);
  EXPECT_TRUE(s.isMultiAssetMode);
  // Switching off keeps the assets; adding one already there changes nothing, not even the mode.
  h.controller->setMultiAssetMode(false);
  h.controller->addBasketAsset("CS.D.GBPUSD.TODAY.IP", "", 2.0);
  EXPECT_FALSE(s.isMultiAssetMode);
  EXPECT_EQ(s.basketAssets.size(), 3u);
  h.controller->addBasketAsset("ETHUSDT", "", 12.0);
  EXPECT_TRUE(s.isMultiAssetMode);
  EXPECT_EQ(s.basketAssets.back().displayName, "ETHUSDT");
  EXPECT_EQ(s.basketAssets.back().targetWeight, 12.0);  // adding does not clamp
  EXPECT_EQ(s.totalBasketWeight, 15.0);
  const struct {
    double asked, kept;
  } weights[] = {{0.0, 0.05}, {-3, 0.05}, {0.05, 0.05}, {2.5, 2.5}, {10.0, 10.0}, {99, 10.0}};
  for (const auto& w : weights) {
    h.controller->updateBasketAssetWeight("ETHUSDT", w.asked);
    EXPECT_EQ(s.basketAssets.back().targetWeight, w.kept) << w.asked;
    EXPECT_DOUBLE_EQ(s.totalBasketWeight, 3.0 + w.kept) << w.asked;
  }
  EXPECT_EQ(s.basketAssets.front().targetWeight, 1.0);
  for (const auto& epic : {"CS.D.EURUSD.TODAY.IP", "CS.D.GBPUSD.TODAY.IP", "CS.D.USDJPY.TODAY.IP", "ETHUSDT"}) {
    h.controller->removeBasketAsset(epic);
  }
  EXPECT_TRUE(s.basketAssets.empty());
  EXPECT_EQ(s.totalBasketWeight, 0.0);
  EXPECT_TRUE(s.isMultiAssetMode);
  // Basket mode with an empty basket and no market has nothing to run.
  h.controller->setEpic("");
  h.controller->setResolution(Resolution::DAY);
  EXPECT_FALSE(h.controller->runBacktest());
}

TEST(BacktesterBasket, EachAssetRunsOnItsOwnMarketAndTheBasketPoolsThem) {
  Harness h;
  h.exchange.priceShift = {{"ASSET_B", 37}, {"ASSET_C", 91}};
  // No market of its own (the strategy brought one).
  h.controller->setEpic("");
  h.controller->setResolution(Resolution::DAY);
  h.controller->setDateRange(h.exchange.daily[2'000].openTime(), h.exchange.daily[2'600].openTime());
  h.controller->addBasketAsset("ASSET_A", "A");
  h.controller->addBasketAsset("ASSET_B", "B", 2.0);
  h.controller->addBasketAsset("ASSET_C", "C");
  ASSERT_TRUE(h.controller->runBacktest());
  h.settle();
  const BacktesterState& s = h.controller->state();
  ASSERT_TRUE(s.backtestReport) << s.errorMessage.value_or("");
  // Without a market of its own the header shows the first asset's run.
  EXPECT_EQ(s.runRecord->epic, "ASSET_A");
  // Each asset's own series once (the strategy's home market is read by every run besides).
  std::map<std::string, int> runs;
  for (const auto& r : h.exchange.requests) {
    if (r.epic.starts_with("ASSET_")) ++runs[r.epic];
  }
  EXPECT_EQ(runs, (std::map<std::string, int>{{"ASSET_A", 1}, {"ASSET_B", 1}, {"ASSET_C", 1}}));
  ASSERT_TRUE(s.portfolioReport) << s.errorMessage.value_or("");
  EXPECT_FALSE(s.isRunningPortfolio);
  const PortfolioBacktestReport& basket = *s.portfolioReport;
  ASSERT_EQ(basket.assetWeights.size(), 3u);
  EXPECT_EQ(basket.assetWeights[1].first, "ASSET_B");
  EXPECT_DOUBLE_EQ(basket.assetWeights[1].second, 0.5);

  // The same pooling, by hand, of three runs made one by one.
  std::vector<std::pair<std::string, BacktestReport>> own;
  for (const char* epic : {"ASSET_A", "ASSET_B", "ASSET_C"}) {
    Harness single;
    single.exchange.priceShift = h.exchange.priceShift;
    single.controller->setEpic(epic);
    single.controller->setResolution(Resolution::DAY);
    single.controller->setDateRange(h.exchange.daily[2'000].openTime(), h.exchange.daily[2'600].openTime());
    ASSERT_TRUE(single.controller->runBacktest());
    single.settle();
    ASSERT_TRUE(single.controller->state().backtestReport);
    own.emplace_back(epic, *single.controller->state().backtestReport);
  }
  // The shifted markets trade differently: one report counted three times would not do.
  EXPECT_NE(own[0].second.netPnl(), own[1].second.netPnl());
  const PortfolioBacktestReport expected =
      PortfolioBacktester::aggregate(own, {{"ASSET_A", 1.0}, {"ASSET_B", 2.0}, {"ASSET_C", 1.0}}, s.initialCapital);
  EXPECT_EQ(basket.totalTrades, expected.totalTrades);
  EXPECT_DOUBLE_EQ(basket.finalEquity, expected.finalEquity);
  EXPECT_DOUBLE_EQ(basket.maxDrawdownPercent, expected.maxDrawdownPercent);

  // "Simulate Basket" again replays the two other assets; a failed one names itself.
  h.exchange.requests.clear();
  h.exchange.synthetic.insert("ASSET_C");
  ASSERT_TRUE(h.controller->runPortfolioBacktest());
  h.settle();
  EXPECT_EQ(std::count_if(h.exchange.requests.begin(), h.exchange.requests.end(),
                          [](const auto& r) { return r.epic.starts_with("ASSET_"); }),
            2);
  EXPECT_FALSE(s.isRunningPortfolio);
  ASSERT_TRUE(s.errorMessage);
  EXPECT_TRUE(s.errorMessage->starts_with("Portfolio simulation failed: ASSET_C")) << *s.errorMessage;
  EXPECT_TRUE(s.portfolioReport);  // the previous result stays
}

}  // namespace backtester_controller_test
}  // namespace zedevid
