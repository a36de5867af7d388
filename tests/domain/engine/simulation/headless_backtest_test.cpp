/*
 * Drives runHeadlessBacktest inside the test process and judges it by what a shell user would see:
 * the status, the two output texts, and the journal and audit files it writes. Inputs are the
 * repository's daily candles and example strategy, or altered copies of them written to scratch
 * paths. Arguments go through run(), which captures both streams in a CommandRun, and the files
 * are then read back and compared with the printed report. The tests share no mutable state beyond
 * the temporary directory, so scratch names must not clash. The scratch files are not deleted
 * afterwards.
 */
#include "domain/engine/simulation/headless_backtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "domain/core/date_time.h"
#include "domain/core/json.h"
#include "support/scoped_time_zone.h"

namespace zedevid {
namespace {

// ZEDEVID_SOURCE_DIR has to come from the build as a string. The two paths below are built from
// kSource, so it must stay defined above them: constants in one file are initialised in order of
// definition.
const std::string kSource = ZEDEVID_SOURCE_DIR;
const std::string kCandles = kSource + "/data/daily-composite.csv";
const std::string kStrategy = kSource + "/examples/strategies/ema_cross.json";

// Only builds a path and creates nothing. The process id keeps test processes running at the same
// time apart; within one process the same name gives the same path again.
std::filesystem::path scratch(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("zedevid_backtest_test_" + std::to_string(::getpid()) + "_" + name);
}

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// command under test opens the file. An existing file is overwritten, and a failed open goes
// unreported.
void write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

// A file that is missing or cannot be opened gives an empty string, so callers notice it only
// through their own checks on the text.
std::string read(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

// The arguments start at the candle file or first option, with no program name in front.
CommandRun run(std::vector<std::string> args) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = runHeadlessBacktest(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(HeadlessBacktest, RefusesBadInputWithStatusTwoAndOneClearLine) {
  const auto notCsv = scratch("not_candles.csv");
  write(notCsv, "hello\nworld\n");
  const auto notJson = scratch("not_json.json");
  write(notJson, "{ this is not json");
  const auto badStrategy = scratch("bad_strategy.json");
  // Well-formed JSON with the wrong types, so it gets past the parser and fails as a strategy,
  // unlike the file above.
  write(badStrategy, R"({"id": 7, "resolutions": "DAY"})");
  // The example with "0 && 1" for its first rule, and with an indicator on hourly candles.
  const std::string example = read(kStrategy);
  const auto ampersands = scratch("ampersands.json");
  std::string withAmpersands = example;
  const auto expression = withAmpersands.find(R"("expression_string": "0")");
  // Stops the test if the example's wording has changed; replace() at npos would throw instead.
  // The 24 below is the length of the text searched for, quotes included, and must change with it,
  // as must the 17 for the timeframe.
  ASSERT_NE(expression, std::string::npos);
  withAmpersands.replace(expression, 24, R"("expression_string": "0 && 0")");
  write(ampersands, withAmpersands);
  const auto hourly = scratch("hourly_indicator.json");
  std::string withHourly = example;
  const auto timeframe = withHourly.find(R"("timeframe": null)");
  ASSERT_NE(timeframe, std::string::npos);
  withHourly.replace(timeframe, 17, R"("timeframe": "HOUR")");
  write(hourly, withHourly);

  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"/no/such/file.csv", kStrategy}, "cannot read the candle file /no/such/file.csv"},
      {{kCandles, "/no/such/strategy.json"}, "cannot read the strategy file"},
      {{notCsv.string(), kStrategy}, "cannot be read"},
      {{kCandles, notJson.string()}, "is not JSON"},
      {{kCandles, badStrategy.string()}, "is not a valid strategy"},
      {{kCandles, ampersands.string()},
       "is not a valid strategy: Composite \"Fast EMA crosses above slow EMA\" has a malformed expression \"0 && 0\": "
       "Missing operator between conditions (e.g. AND / OR)"},
      {{kCandles, hourly.string()}, "the strategy reads HOUR candles, finer than the DAY candles of " + kCandles},
      {{kCandles}, "usage: zedevid-backtest"},
      {{kCandles, kStrategy, "--set", "novalue"}, "--set needs key=value"},
      {{kCandles, kStrategy, "--set", "initial_captial=5000"}, "unknown --set key \"initial_captial\""},
      {{kCandles, kStrategy, "--trades"}, "--trades needs a value"},
      {{kCandles, kStrategy, "--frobnicate"}, "unknown option --frobnicate"},
  };
  for (const auto& c : cases) {
    const CommandRun r = run(c.args);
    EXPECT_EQ(r.status, kBacktestBadInput) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The first line break must be the last character, which means exactly one line. An empty text
    // would pass too, since npos equals size() - 1 wrapped around, so the message check above is
    // needed beside it.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << c.message;
  }
}

TEST(HeadlessBacktest, UsageSaysWhatEachGrossProfitMeans) {
  const CommandRun r = run({kCandles});
  EXPECT_NE(r.err.find("grossProfit is a trade's move before costs (its profit plus the spread it paid)"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("the report's gross profit sums the profit of the profitable trades, after spread and before "
                       "commission and financing"),
            std::string::npos)
      << r.err;
}

TEST(HeadlessBacktest, RunsTheExampleStrategyAndWritesTheJournalAndTheBundle) {
  const auto trades = scratch("trades.csv");
  const auto audit = scratch("audit.json");
  // Clears files left by an earlier process with the same id, so what is read below was written by
  // this run. Removing a path that does not exist is not an error.
  std::filesystem::remove(trades);
  std::filesystem::remove(audit);
  const CommandRun r = run({kCandles, kStrategy, "--trades", trades.string(), "--audit", audit.string()});
  ASSERT_EQ(r.status, kBacktestOk) << r.err;
  EXPECT_TRUE(r.err.empty());
  EXPECT_NE(r.out.find("candles: 5550"), std::string::npos) << r.out;
  for (const char* key : {"trades: ", "net profit: ", "win rate: ", "profit factor: ", "max drawdown: ", "Sharpe: "}) {
    EXPECT_NE(r.out.find(key), std::string::npos) << key;
  }

  // One journal line per reported trade, after the header.
  const std::string journal = read(trades);
  const auto lines = static_cast<std::size_t>(std::count(journal.begin(), journal.end(), '\n'));
  const auto at = r.out.find("trades: ");
  // Skips the 8 characters of "trades: "; stoul then stops at the first character that is not a
  // digit.
  const auto reported = std::stoul(r.out.substr(at + 8));
  // Keeps the line count below from passing on a run with hardly any trades.
  EXPECT_GT(reported, 10u);
  EXPECT_EQ(lines, reported + 1);
  EXPECT_NE(read(audit).find("\"digest\""), std::string::npos);

  // A property override reaches the run.
  const CommandRun richer = run({kCandles, kStrategy, "--set", "initial_capital=25000"});
  ASSERT_EQ(richer.status, kBacktestOk) << richer.err;
  EXPECT_NE(richer.out.find("initial capital: 25000.00"), std::string::npos) << richer.out;
}

TEST(HeadlessBacktest, HelpPrintsTheUsageWithTheSetKeysAndSucceeds) {
  for (const char* flag : {"--help", "-h"}) {
    const CommandRun r = run({flag});
    EXPECT_EQ(r.status, kBacktestOk) << flag;
    EXPECT_TRUE(r.err.empty()) << r.err;
    for (const char* text : {"usage: zedevid-backtest", "--time-zone", "--trades", "--audit", "--debug",
                             "intra_bar_collision_policy", "conservative, candleFlow, optimistic, microstep4Point",
                             "initial_capital", "pyramiding", "slippage", "commission"}) {
      EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    }
  }
  // Wherever it stands, and before any check of the other arguments.
  EXPECT_EQ(run({kCandles, "--frobnicate", "--help"}).status, kBacktestBadInput);
  // Order decides: here --help ends the reading before --frobnicate is reached, while the line
  // above meets --frobnicate first and is refused. The missing strategy path is not complained of
  // either.
  EXPECT_EQ(run({kCandles, "--help", "--frobnicate"}).status, kBacktestOk);
}

TEST(HeadlessBacktest, RefusesAnUnknownPolicyOrZone) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{kCandles, kStrategy, "--set", "intra_bar_collision_policy=pessimistic"},
       "intra_bar_collision_policy must be one of conservative, candleFlow, optimistic, microstep4Point"},
      {{kCandles, kStrategy, "--time-zone", "Mars/Olympus_Mons"}, "unknown time zone \"Mars/Olympus_Mons\""},
      {{kCandles, kStrategy, "--time-zone", "../../etc/passwd"}, "unknown time zone"},
      {{kCandles, kStrategy, "--time-zone"}, "--time-zone needs a value"},
  };
  for (const auto& c : cases) {
    const CommandRun r = run(c.args);
    EXPECT_EQ(r.status, kBacktestBadInput) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

// Returns the journal followed by the report up to "trade journal:". Cutting there lets runs that
// write to different files be compared as whole strings. If that text is absent, the whole report
// is kept.
std::string journalOf(std::vector<std::string> args, const std::string& name) {
  const auto trades = scratch(name);
  std::filesystem::remove(trades);
  args.insert(args.end(), {"--trades", trades.string()});
  const CommandRun r = run(args);
  EXPECT_EQ(r.status, kBacktestOk) << r.err;
  return read(trades) + r.out.substr(0, r.out.find("trade journal:"));
}

// Dates without a zone are read as UTC, whatever the machine's zone; a named zone moves every time.
TEST(HeadlessBacktest, TheMachinesTimeZoneDoesNotMoveTheTrades) {
  std::string utc;
  std::string tokyo;
  {
    // The block destroys this zone object before the next one is created, so the two settings
    // never overlap.
    const testing::ScopedTimeZone zone("UTC");
    utc = journalOf({kCandles, kStrategy}, "tz_utc.csv");
  }
  {
    const testing::ScopedTimeZone zone("Asia/Tokyo");
    tokyo = journalOf({kCandles, kStrategy}, "tz_tokyo.csv");
  }
  // Two empty results would also be equal, so the size is checked first.
  EXPECT_GT(utc.size(), 1000u);
  EXPECT_EQ(utc, tokyo);
  EXPECT_NE(utc.find("from 1985-01-02T00:00:00.000Z"), std::string::npos) << utc.substr(0, 300);

  const std::string named = journalOf({kCandles, kStrategy, "--time-zone", "Asia/Tokyo"}, "tz_named.csv");
  // Midnight on 2 January in Tokyo, nine hours ahead of UTC, is 15:00 UTC on 1 January.
  EXPECT_NE(named.find("from 1985-01-01T15:00:00.000Z"), std::string::npos) << named.substr(0, 300);
  // The fixed offset can match the named zone over the whole history because Tokyo has no daylight
  // saving time in these years.
  EXPECT_EQ(named, journalOf({kCandles, kStrategy, "--time-zone", "+09:00"}, "tz_offset.csv"));
}

TEST(HeadlessBacktest, TheIntraBarPolicyKeyReachesTheRun) {
  const auto audit = scratch("policy_audit.json");
  // Runs one policy, checks that the audit bundle names it, and returns the printed report for
  // comparison.
  const auto figures = [&](const std::string& policy) {
    const CommandRun r = run({kCandles, kStrategy, "--set", "intra_bar_collision_policy=" + policy, "--set",
                              "initial_capital=20000", "--audit", audit.string()});
    EXPECT_EQ(r.status, kBacktestOk) << r.err;
    const std::string bundle = read(audit);
    EXPECT_NE(bundle.find("\"intraBarCollisionPolicy\": \"" + policy + "\""), std::string::npos) << bundle.substr(0, 600);
    // The property set beside it still applies.
    EXPECT_NE(r.out.find("initial capital: 20000.00"), std::string::npos) << r.out;
    return r.out;
  };
  const std::string conservative = figures("conservative");
  // With no policy key the report is the same, which pins conservative as the default. The audit
  // path is the same in both runs, so it cannot cause a difference.
  EXPECT_EQ(conservative, run({kCandles, kStrategy, "--set", "initial_capital=20000", "--audit", audit.string()}).out);
  // Only the checks inside figures apply to these; their results are not compared with the
  // conservative ones.
  for (const char* policy : {"candleFlow", "optimistic", "microstep4Point"}) figures(policy);
}

// An EMA on monthly candles over 4,000 one-minute candles: no monthly bar ever completes, and the
// tool says so rather than reporting no trade in silence.
TEST(HeadlessBacktest, NamesAHigherTimeframeTheCandlesNeverComplete) {
  const auto minutes = scratch("four_thousand_minutes.csv");
  {
    // The block closes the stream, so all the rows are on disk before the command reads them.
    std::ofstream out(minutes);
    out << "time,open,high,low,close,volume\n";
    // A Monday. 4,000 minutes are 2 days, 18 hours and 40 minutes, so the candles end on Wednesday
    // 6 March, inside the same week and month.
    DateTime t = DateTime::utc(2024, 3, 4);
    for (int i = 0; i < 4'000; ++i, t = t.add(std::chrono::minutes(1))) {
      // Opens climb from 100.0 to 104.9 and start again every 50 candles. The close, 0.1 above the
      // open, stays within the 0.2 allowed on either side.
      const double p = 100.0 + (i % 50) * 0.1;
      out << t.toIso8601String() << ',' << p << ',' << p + 0.2 << ',' << p - 0.2 << ',' << p + 0.1 << ",10\n";
    }
  }
  const std::string example = read(kStrategy);
  // A null says means no warning is expected. A week takes 7 × 1,440 = 10,080 minutes, more than
  // the 4,000 given, while two hours take 120. The month's text stops before its figure, which is
  // therefore not checked.
  const struct {
    const char* timeframe;
    const char* says;
  } cases[] = {
      {"MONTH", "warning: the strategy reads MONTH candles, and the 4000 MINUTE candles never complete one (one takes "},
      {"WEEK", "warning: the strategy reads WEEK candles, and the 4000 MINUTE candles never complete one (one takes 10080)"},
      // Two hours complete: no warning.
      {"HOUR_2", nullptr},
  };
  for (const auto& c : cases) {
    std::string text = example;
    // Changes every null timeframe, not just the first. The search resumes where the last
    // replacement was made, and ends because the new text no longer matches.
    for (auto at = text.find(R"("timeframe": null)"); at != std::string::npos; at = text.find(R"("timeframe": null)", at)) {
      text.replace(at, 17, std::string(R"("timeframe": ")") + c.timeframe + "\"");
    }
    Json map = decodeJson(text);
    // The strategy must name the resolution of the generated file, which holds minute candles.
    map["resolutions"] = Json::array({"MINUTE"});
    const auto strategy = scratch(std::string("reads_") + c.timeframe + ".json");
    write(strategy, encodeJson(map));
    const auto audit = scratch(std::string("reads_") + c.timeframe + "_audit.json");
    const CommandRun r = run({minutes.string(), strategy.string(), "--audit", audit.string()});
    ASSERT_EQ(r.status, kBacktestOk) << r.err;
    const Json provenance = decodeJson(read(audit))["provenance"];
    if (c.says == nullptr) {
      EXPECT_EQ(r.out.find("never complete"), std::string::npos) << r.out;
      // When every timeframe completes, the key is left out of the bundle, not written as an empty
      // list.
      EXPECT_FALSE(provenance.contains("incompleteTimeframes"));
    } else {
      // The warning belongs to the normal output of a successful run, not to the error text.
      EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
      // The audit bundle names it too.
      ASSERT_EQ(provenance["incompleteTimeframes"].size(), 1u) << provenance.dump();
      EXPECT_EQ(provenance["incompleteTimeframes"][0]["timeframe"], c.timeframe);
      EXPECT_EQ(provenance["incompleteTimeframes"][0]["candlesTested"], 4000);
    }
  }
}

}  // namespace
}  // namespace zedevid
