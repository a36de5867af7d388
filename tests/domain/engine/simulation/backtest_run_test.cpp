/*
 * Checks a backtest run from its input to its trade journal: the candles a range asks for, the
 * warm-up before its start, the inputs it refuses, and the feeds of other timeframes and symbols.
 * Most tests take the daily composite, wrap a slice of it with fileInput, change the fields they
 * care about and hand the input to buildBacktestRun, which returns a run with controller, feeds
 * and report, or throws. Candle vectors run oldest first while feeds count from the newest at
 * index 0, so comparisons between them mirror the index. No mutable state is shared between tests.
 */
#include "domain/engine/simulation/backtest_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "domain/candles/candle_resampler.h"
#include "domain/core/json.h"
#include "domain/engine/simulation/headless_backtest.h"
#include "domain/engine/simulation/historical_trade_simulator.h"
#include "domain/report/backtest_export_service.h"
#include "support/candle_fixtures.h"

namespace zedevid {
namespace {

const std::string kStrategyPath = std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json";

// A file that cannot be opened raises nothing here: the text comes back empty and the trouble only
// shows when the strategy is decoded.
std::string exampleText() {
  std::ifstream in(kStrategyPath);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The example strategy, its indicators on `timeframe` when one is given.
StrategyByMarket example(const std::string& timeframe = {}) {
  std::string text = exampleText();
  if (!timeframe.empty()) {
    // The match is on the raw text, down to the single space after the colon. If the example file
    // were formatted differently, nothing would be replaced and the tests for other timeframes
    // would run on the strategy's own settings.
    const std::string from = R"("timeframe": null)";
    // Each search resumes at the place just rewritten. That is enough to move on, because the new
    // text, say "timeframe": "WEEK", no longer matches the null pattern.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
      text.replace(at, from.size(), R"("timeframe": ")" + timeframe + "\"");
    }
  }
  return StrategyByMarket::fromMap(decodeJson(text));
}

// Candles are taken by value and moved into the input, so a test that passes its daily vector gets
// a copy made and can go on indexing the original. The range is passed on unchecked, which lets
// the refusal tests hand in a start after the end.
BacktestRunInput fileInput(const StrategyByMarket& strategy, std::vector<Candle> candles, DateTime start,
                           DateTime end) {
  BacktestRunInput input(strategy);
  input.resolution = Resolution::DAY;
  input.fromFile = true;
  input.sourceLabel = "daily.csv";
  input.startDate = start;
  input.endDate = end;
  // The series is keyed by the run's own resolution. A test that changes the resolution afterwards
  // has to replace this map too, as the five-minute tests do.
  input.series[Resolution::DAY] = std::move(candles);
  return input;
}

// The expected figures are the range in bars plus 300, held between 5,000 and 50,000. Thirty days
// of minutes are 43,200 bars, giving 43,500; a year of hours is 8,760, giving 9,060; thirty days
// of quarter hours are 2,880, so the floor of 5,000 applies. A year of minutes, 525,600 bars,
// meets the cap, and it is the one case reported as capped.
TEST(BacktestRun, CandleBudgetFollowsTheRangeWithinItsFloorAndCap) {
  const DateTime t0 = DateTime::utc(2024, 1, 1);
  const struct {
    Duration span;
    Resolution resolution;
    std::int64_t budget;
    bool capped;
  } cases[] = {
      {Duration(0), Resolution::MINUTE_15, 5'000, false},
      {days(30), Resolution::MINUTE_15, 5'000, false},
      {days(30), Resolution::MINUTE, 43'500, false},
      {days(365), Resolution::HOUR, 9'060, false},
      {days(365), Resolution::MINUTE, 50'000, true},
      // Seconds count as whole minutes: ten days are 14,400 bars.
      {days(10), Resolution::SECOND, 14'700, false},
      // A range that ends inside a bar asks for that bar too.
      {minutes(61), Resolution::HOUR, 5'000, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(backtestCandleBudget(t0, t0.add(c.span), c.resolution), c.budget) << enumName(c.resolution);
    EXPECT_EQ(backtestRangeCapped(t0, t0.add(c.span), c.resolution), c.capped) << enumName(c.resolution);
  }
  // The warm-up is 250 bars of the given resolution, so its length in time scales with the bar:
  // 250 bars of four hours are 1,000 hours.
  EXPECT_EQ(backtestWarmUpStart(t0, Resolution::HOUR_4), t0.subtract(hours(1'000)));
  EXPECT_EQ(backtestWarmUpStart(t0, Resolution::DAY), t0.subtract(days(250)));
}

TEST(BacktestRun, WarmsUpOnTwoHundredFiftyBarsAndTradesFromTheStartOnly) {
  const std::vector<Candle> daily = testing::loadDailyComposite();
  ASSERT_GT(daily.size(), 2'500u);
  // Both ends of the range are included, so bars 1,000 to 2,000 make 1,001 tested candles. With
  // the 250 before them the feed holds 1,251.
  const DateTime start = daily[1'000].openTime();
  const DateTime end = daily[2'000].openTime();
  const StrategyByMarket strategy = example();

  const auto run = buildBacktestRun(fileInput(strategy, daily, start, end));
  EXPECT_EQ(run->warmUpCandles(), 250u);
  EXPECT_EQ(run->testedCandles(), 1'001u);
  EXPECT_EQ(run->primaryFeed().length(), 1'251u);
  EXPECT_EQ(run->primaryFeed()[0].openTime(), end);
  EXPECT_EQ(run->testedRange().start, start);
  // The range ends when its last candle closes, not at the requested end, which is that candle's
  // opening time.
  EXPECT_EQ(run->testedRange().end, daily[2'000].closeTime());
  EXPECT_EQ(run->testedRange().startPrice, daily[1'000].open());
  ASSERT_NE(run->report(), nullptr);
  ASSERT_TRUE(run->report()->range());
  EXPECT_EQ(run->report()->range()->start, start);
  EXPECT_EQ(run->report()->range()->startPrice, daily[1'000].open());
  ASSERT_GT(run->report()->totalTrades(), 0);
  // A trade opened exactly at the start is allowed; only earlier ones break the rule.
  for (const Trade& t : run->report()->trades()) EXPECT_FALSE(t.openTime.isBefore(start)) << t.id;
  EXPECT_FALSE(run->capped());

  // Without the trading start the same warm-up bars do trade: the start is what holds them back.
  const auto whole = buildBacktestRun(fileInput(strategy, {daily.begin() + 750, daily.begin() + 2'001},
                                                daily[750].openTime(), end));
  ASSERT_NE(whole->report(), nullptr);
  bool tradedEarly = false;
  for (const Trade& t : whole->report()->trades()) tradedEarly = tradedEarly || t.openTime.isBefore(start);
  EXPECT_TRUE(tradedEarly);
}

// The run's stop flag reaches its replay: raised, the run ends with the replay's stop; present but
// idle, the journal is the one of a run without a flag.
TEST(BacktestRun, AStopFlagReachesTheReplayAndAnIdleOneLeavesTheJournalAlone) {
  const std::vector<Candle> daily = testing::loadDailyComposite();
  const DateTime start = daily[1'000].openTime();
  const DateTime end = daily[2'000].openTime();
  const StrategyByMarket strategy = example();
  const auto plain = buildBacktestRun(fileInput(strategy, daily, start, end));
  ASSERT_NE(plain->report(), nullptr);
  // The journal text serves as the reference, so one string comparison covers everything the
  // export writes about the trades.
  const std::string journal = BacktestExportService::generateTradeJournalCsv(*plain->report());

  auto flag = std::make_shared<std::atomic<bool>>(false);
  BacktestRunInput idle = fileInput(strategy, daily, start, end);
  idle.stop = flag;
  const auto run = buildBacktestRun(std::move(idle));
  ASSERT_NE(run->report(), nullptr);
  EXPECT_EQ(BacktestExportService::generateTradeJournalCsv(*run->report()), journal);

  // The flag goes up before the run is built, so the stop does not depend on timing. It is the
  // same object the idle run was given, which had finished by then.
  flag->store(true);
  BacktestRunInput raised = fileInput(strategy, daily, start, end);
  raised.stop = flag;
  EXPECT_THROW(buildBacktestRun(std::move(raised)), ReplayStopped);
}

TEST(BacktestRun, RefusesRangesWithoutEnoughCandles) {
  const std::vector<Candle> daily = testing::loadDailyComposite();
  const StrategyByMarket strategy = example();
  const DateTime after = daily.back().closeTime().add(days(10));

  // A file with no candle in the range is refused by its name.
  try {
    buildBacktestRun(fileInput(strategy, daily, after, after.add(days(5))));
    ADD_FAILURE() << "no refusal";
  } catch (const BacktestRefusedException& e) {
    EXPECT_EQ(e.refusal(), BacktestRefusal::noCandleInRange);
    EXPECT_EQ(e.subject(), "daily.csv");
  }
  // One candle in the range is too few to test.
  EXPECT_THROW(buildBacktestRun(fileInput(strategy, daily, daily[100].openTime(), daily[100].openTime())),
               NotFoundException);
  // An empty live series is not found, whatever the other series hold.
  BacktestRunInput live(strategy);
  live.resolution = Resolution::DAY;
  live.startDate = daily.front().openTime();
  live.endDate = daily.back().openTime();
  // Only the weekly series is filled while the run itself is on days, so the lookup must fail on
  // the run's own resolution.
  live.series[Resolution::WEEK] = CandleResampler::resample(daily, Resolution::WEEK);
  EXPECT_THROW(buildBacktestRun(std::move(live)), NotFoundException);
  // The start after the end fails before anything is built.
  try {
    buildBacktestRun(fileInput(strategy, daily, daily[10].openTime(), daily[5].openTime()));
    ADD_FAILURE() << "no refusal";
  } catch (const BacktestRefusedException& e) {
    EXPECT_EQ(e.refusal(), BacktestRefusal::startAfterEnd);
  }
}

TEST(BacktestRun, FileRunsResampleCoarserTimeframesAndRefuseFinerOnes) {
  const std::vector<Candle> daily = testing::loadDailyComposite();
  const DateTime start = daily[1'500].openTime();
  const DateTime end = daily[3'000].openTime();

  // Days can be merged into weeks but not split into hours, so an indicator on HOUR cannot be
  // served from a daily file. The subject names the timeframe that is lacking.
  try {
    buildBacktestRun(fileInput(example("HOUR"), daily, start, end));
    ADD_FAILURE() << "no refusal";
  } catch (const BacktestRefusedException& e) {
    EXPECT_EQ(e.refusal(), BacktestRefusal::finerTimeframeMissing);
    EXPECT_EQ(e.subject(), "HOUR");
  }

  const auto run = buildBacktestRun(fileInput(example("WEEK"), daily, start, end));
  const auto& feeds = run->controller().resolutionFeed(Resolution::WEEK);
  ASSERT_NE(feeds, nullptr);
  // The weekly series is the file's days up to the end in whole weeks, cut to 250 weeks of warm-up.
  const std::vector<Candle> upToEnd(daily.begin(), daily.begin() + 3'001);
  const std::vector<Candle> expected = cutToBacktestRange(
      CandleResampler::resampleWholeBuckets(upToEnd, Resolution::WEEK, false, upToEnd.back().closeTime()), start, end);
  ASSERT_EQ(feeds->length(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The feed's index 0 is the newest week and the expected vector's is the oldest, so the
    // position is counted from the other end.
    const Candle& got = (*feeds)[static_cast<std::int64_t>(expected.size() - 1 - i)];
    ASSERT_EQ(got.openTime(), expected[i].openTime()) << i;
    ASSERT_EQ(got.close(), expected[i].close()) << i;
  }
  EXPECT_LE(std::count_if(expected.begin(), expected.end(), [&](const Candle& c) { return c.openTime().isBefore(start); }),
            kBacktestWarmUpBars);
}

// Five-minute candles from the daily closes, 3,000 of them from 2024-03-04.
std::vector<Candle> fiveMinuteCandles(const std::vector<Candle>& daily) {
  std::vector<Candle> fiveMinutes;
  const DateTime t0 = DateTime::utc(2024, 3, 4);
  for (std::size_t i = 0; i < 3'000; ++i) {
    const double c = daily[i].close();
    const DateTime open = t0.add(minutes(5 * static_cast<std::int64_t>(i)));
    fiveMinutes.emplace_back(open, open.add(minutes(5)), c, c * 1.001, c * 0.999, c, 10.0);
  }
  return fiveMinutes;
}

TEST(BacktestRun, AFinerFileIsResampledWhenItDividesTheRunsBarsAndRefusedOtherwise) {
  // Five-minute candles from the daily closes, three days' worth and more.
  const std::vector<Candle> daily = testing::loadDailyComposite();
  const std::vector<Candle> fiveMinutes = fiveMinuteCandles(daily);
  // Candle 900 opens 4,500 minutes in, which is 300 quarter hours after the first. That leaves
  // more than the 250 bars the warm-up takes, so the count checked below is a full one.
  const DateTime start = fiveMinutes[900].openTime();
  const DateTime end = fiveMinutes[2'999].openTime();
  const auto input = [&](Resolution file) {
    BacktestRunInput in = fileInput(example(), fiveMinutes, start, end);
    in.resolution = Resolution::MINUTE_15;
    // The map is replaced whole, dropping the DAY entry fileInput made. The candles are filed
    // under the run's 15 minutes although they are five minutes long; fileResolution is what tells
    // the run their real spacing.
    in.series = {{Resolution::MINUTE_15, fiveMinutes}};
    in.fileResolution = file;
    return in;
  };
  const auto run = buildBacktestRun(input(Resolution::MINUTE_5));
  const std::vector<Candle> bars = cutToBacktestRange(
      CandleResampler::resampleWholeBuckets(fiveMinutes, Resolution::MINUTE_15, false, fiveMinutes.back().closeTime()),
      start, end);
  ASSERT_EQ(run->primaryFeed().length(), bars.size());
  EXPECT_EQ(run->primaryFeed()[0].openTime(), bars.back().openTime());
  EXPECT_EQ(run->primaryFeed()[0].high(), bars.back().high());
  EXPECT_EQ(run->warmUpCandles(), 250u);

  // Five minutes go into fifteen three times. An hour is coarser than the run's bars, and ten
  // minutes do not divide fifteen evenly. The candles stay the same in all cases, so the declared
  // resolution alone decides the refusal.
  for (const Resolution refused : {Resolution::HOUR, Resolution::MINUTE_10}) {
    try {
      buildBacktestRun(input(refused));
      ADD_FAILURE() << enumName(refused);
    } catch (const BacktestRefusedException& e) {
      EXPECT_EQ(e.refusal(), BacktestRefusal::fileResolutionMismatch);
      EXPECT_EQ(e.subject(), std::string(enumName(refused)) + " on MINUTE_15");
    }
  }
}

TEST(BacktestRun, CrossAssetSeriesAreFoundUnderBothKeysAndEmptyOnesNowhere) {
  const std::vector<Candle> daily = testing::loadDailyComposite();
  BacktestRunInput input = fileInput(example(), daily, daily[400].openTime(), daily[800].openTime());
  input.fromFile = false;
  input.epic = "BTCUSDT";
  input.broker = SupportedBroker::binance;
  input.crossAssetSeries["ETHUSDT"] = daily;
  input.crossAssetSeries["SOLUSDT"] = {};
  const auto run = buildBacktestRun(std::move(input));
  const auto& feeds = run->controller().assetFeeds();
  ASSERT_TRUE(feeds.contains("ETHUSDT"));
  // The plain symbol and the symbol with the resolution appended must lead to one and the same
  // feed object, not to two equal ones.
  EXPECT_EQ(feeds.at("ETHUSDT"), feeds.at("ETHUSDT_DAY"));
  // Bars 400 to 800 inclusive are 401, and the other symbol gets the same 250 bars of warm-up as
  // the primary series.
  EXPECT_EQ(feeds.at("ETHUSDT")->length(), 401u + 250u);
  EXPECT_FALSE(feeds.contains("SOLUSDT"));
  EXPECT_FALSE(feeds.contains("SOLUSDT_DAY"));
  EXPECT_EQ(run->controller().epic(), "BTCUSDT");
  EXPECT_EQ(run->controller().quoteCurrency(), "USDT");
}

// The replays of a sweep read the run's series where they lie: a run built from borrowed series
// must be the run built from the same series handed over (other timeframes, resampled file
// timeframes, a finer file's bars, other symbols, and the warm-up cut of each).
TEST(BacktestRun, BorrowedSeriesBuildTheRunTheirCopiesBuild) {
  const std::vector<Candle> daily = testing::loadDailyComposite();
  const std::vector<Candle> fiveMinutes = fiveMinuteCandles(daily);
  // The inputs are made by functions because building a run consumes its input, and every case
  // needs two identical ones.
  const auto weeklyFile = [&] { return fileInput(example("WEEK"), daily, daily[1'500].openTime(), daily[3'000].openTime()); };
  const auto liveWithOthers = [&] {
    BacktestRunInput in = fileInput(example("WEEK"), daily, daily[400].openTime(), daily[2'200].openTime());
    in.fromFile = false;
    in.epic = "BTCUSDT";
    in.broker = SupportedBroker::binance;
    in.series[Resolution::WEEK] = CandleResampler::resample(daily, Resolution::WEEK);
    in.crossAssetSeries["ETHUSDT"] = daily;
    in.crossAssetSeries["SOLUSDT"] = {};
    return in;
  };
  const auto finerFile = [&] {
    BacktestRunInput in = fileInput(example(), fiveMinutes, fiveMinutes[900].openTime(), fiveMinutes[2'999].openTime());
    in.resolution = Resolution::MINUTE_15;
    in.series = {{Resolution::MINUTE_15, fiveMinutes}};
    in.fileResolution = Resolution::MINUTE_5;
    return in;
  };
  // A failed ASSERT inside this lambda leaves only the lambda, so the test goes on to its other
  // checks; the label in the message tells which feed differed.
  const auto sameCandles = [](const CandlesFeed& a, const CandlesFeed& b, const std::string& what) {
    ASSERT_EQ(a.length(), b.length()) << what;
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(a.length()); ++i) {
      ASSERT_EQ(a[i].openTime(), b[i].openTime()) << what << " " << i;
      ASSERT_EQ(a[i].close(), b[i].close()) << what << " " << i;
    }
  };
  const std::pair<const char*, std::function<BacktestRunInput()>> cases[] = {
      {"weekly file", weeklyFile}, {"live with others", liveWithOthers}, {"finer file", finerFile}};
  for (const auto& [name, inputOf] : cases) {
    SCOPED_TRACE(name);
    const auto owned = buildBacktestRun(inputOf());
    BacktestRunInput input = inputOf();
    // The series stay here, outside the run, which only reads them.
    const std::map<Resolution, std::vector<Candle>> series = std::move(input.series);
    const std::map<std::string, std::vector<Candle>> assets = std::move(input.crossAssetSeries);
    // A moved-from map is valid but its contents are unspecified. Clearing both makes sure the
    // borrowed series are the only candles this input offers.
    input.series.clear();
    input.crossAssetSeries.clear();
    for (const auto& [resolution, candles] : series) input.borrowedSeries[resolution] = candles;
    for (const auto& [symbol, candles] : assets) input.borrowedCrossAssetSeries[symbol] = candles;
    const auto borrowed = buildBacktestRun(std::move(input));

    EXPECT_EQ(borrowed->warmUpCandles(), owned->warmUpCandles());
    EXPECT_EQ(borrowed->testedCandles(), owned->testedCandles());
    EXPECT_EQ(borrowed->testedRange().start, owned->testedRange().start);
    EXPECT_EQ(borrowed->testedRange().end, owned->testedRange().end);
    sameCandles(borrowed->primaryFeed(), owned->primaryFeed(), "primary");
    for (const Resolution r : {Resolution::WEEK}) {
      const auto& a = borrowed->controller().resolutionFeed(r);
      const auto& b = owned->controller().resolutionFeed(r);
      // A case may have no weekly feed; then it has to be absent from both runs, and the candle
      // comparison is skipped.
      ASSERT_EQ(a == nullptr, b == nullptr) << enumName(r);
      if (a) sameCandles(*a, *b, std::string(enumName(r)));
    }
    const auto& assetFeeds = borrowed->controller().assetFeeds();
    // Equal sizes together with every owned key being found mean that neither run has a feed the
    // other lacks.
    ASSERT_EQ(assetFeeds.size(), owned->controller().assetFeeds().size());
    for (const auto& [key, feed] : owned->controller().assetFeeds()) {
      ASSERT_TRUE(assetFeeds.contains(key)) << key;
      sameCandles(*assetFeeds.at(key), *feed, key);
    }
    ASSERT_NE(owned->report(), nullptr);
    ASSERT_NE(borrowed->report(), nullptr);
    // Checked first because the loop below indexes the borrowed run's trades by the length of the
    // owned run's list.
    ASSERT_EQ(borrowed->report()->totalTrades(), owned->report()->totalTrades());
    for (std::size_t i = 0; i < owned->report()->trades().size(); ++i) {
      EXPECT_EQ(borrowed->report()->trades()[i].openTime, owned->report()->trades()[i].openTime) << i;
      EXPECT_EQ(borrowed->report()->trades()[i].netProfit(), owned->report()->trades()[i].netProfit()) << i;
    }
  }
}

TEST(BacktestRun, TheCommandLineToolWritesTheJournalOfTheSameRun) {
  const std::vector<Candle> daily = testing::loadDailyComposite();
  const DateTime start = daily[2'000].openTime();
  // Daily candles open at midnight UTC: the day's last millisecond is where a bare --to ends.
  const DateTime end = daily[3'000].openTime().add(days(1)).subtract(milliseconds(1));
  const auto run = buildBacktestRun(fileInput(example(), daily, start, end));
  ASSERT_NE(run->report(), nullptr);

  const auto journal = std::filesystem::temp_directory_path() / "zedevid_backtest_run_journal.csv";
  // The first ten characters of the ISO text are the date alone, which makes the tool work out the
  // end of the day itself.
  const std::string day = end.toIso8601String().substr(0, 10);
  const std::vector<std::string> args{std::string(ZEDEVID_SOURCE_DIR) + "/data/daily-composite.csv",
                                      kStrategyPath,
                                      "--from",
                                      start.toIso8601String(),
                                      "--to",
                                      day,
                                      "--trades",
                                      journal.string()};
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(runHeadlessBacktest(args, out, err), kBacktestOk) << err.str();
  std::ifstream in(journal);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), BacktestExportService::generateTradeJournalCsv(*run->report()));
  EXPECT_NE(out.str().find("candles: 1001, from " + start.toIso8601String()), std::string::npos) << out.str();
  std::filesystem::remove(journal);

  // A fresh error stream keeps the message of the failing call apart from anything the first call
  // wrote.
  std::ostringstream err2;
  // The candle file and strategy are the ones that just succeeded, so the unreadable time is the
  // only thing left to reject.
  const std::vector<std::string> bad{args[0], args[1], "--from", "yesterday"};
  EXPECT_EQ(runHeadlessBacktest(bad, out, err2), kBacktestBadInput);
  EXPECT_NE(err2.str().find("--from needs a time"), std::string::npos) << err2.str();
}

}  // namespace
}  // namespace zedevid
