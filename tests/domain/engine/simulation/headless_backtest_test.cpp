#include "domain/engine/simulation/headless_backtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zedevid {
namespace {

const std::string kSource = ZEDEVID_SOURCE_DIR;
const std::string kCandles = kSource + "/data/daily-composite.csv";
const std::string kStrategy = kSource + "/examples/strategies/ema_cross.json";

std::filesystem::path scratch(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("zedevid_backtest_test_" + name);
}

void write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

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
  write(badStrategy, R"({"id": 7, "resolutions": "DAY"})");

  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"/no/such/file.csv", kStrategy}, "cannot read the candle file /no/such/file.csv"},
      {{kCandles, "/no/such/strategy.json"}, "cannot read the strategy file"},
      {{notCsv.string(), kStrategy}, "cannot be read"},
      {{kCandles, notJson.string()}, "is not JSON"},
      {{kCandles, badStrategy.string()}, "is not a valid strategy"},
      {{kCandles}, "usage: zedevid-backtest"},
      {{kCandles, kStrategy, "--set", "novalue"}, "--set needs key=value"},
      {{kCandles, kStrategy, "--trades"}, "--trades needs a value"},
      {{kCandles, kStrategy, "--frobnicate"}, "unknown option --frobnicate"},
  };
  for (const auto& c : cases) {
    const CommandRun r = run(c.args);
    EXPECT_EQ(r.status, kBacktestBadInput) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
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
  const auto reported = std::stoul(r.out.substr(at + 8));
  EXPECT_GT(reported, 10u);
  EXPECT_EQ(lines, reported + 1);
  EXPECT_NE(read(audit).find("\"digest\""), std::string::npos);

  // A property override reaches the run.
  const CommandRun richer = run({kCandles, kStrategy, "--set", "initial_capital=25000"});
  ASSERT_EQ(richer.status, kBacktestOk) << richer.err;
  EXPECT_NE(richer.out.find("initial capital: 25000.00"), std::string::npos) << richer.out;
}

}  // namespace
}  // namespace zedevid
