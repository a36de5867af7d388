// A replay must see at every bar what live trading saw there. Cutting the candle file after any bar
// and replaying the prefix is what live had: the trades closed before the cut must equal the full
// run's, and every entry of the full run must appear when the file ends one bar after its fill.
// Indicators that write a value onto an older candle later (pivots, divergences) are where a replay
// would otherwise see ahead.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "domain/engine/simulation/headless_backtest.h"

namespace zedevid {
namespace {

const std::string kReplayPrefixSource = ZEDEVID_SOURCE_DIR;
// The first candles of the daily composite: long enough for every strategy to trade often.
constexpr std::size_t kReplayPrefixCandles = 1000;

std::vector<std::string> readLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream s(line);
  for (std::string cell; std::getline(s, cell, ',');) out.push_back(cell);
  if (!line.empty() && line.back() == ',') out.emplace_back();
  return out;
}

struct JournalTrade {
  std::string line;  // without the deal reference
  std::string direction;
  std::string openTime;
  std::string entryPrice;
  std::string closeTime;  // empty while open
  std::string openReason;
};

class ReplayPrefix : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    const std::vector<std::string> all = readLines(kReplayPrefixSource + "/data/daily-composite.csv");
    ASSERT_GT(all.size(), kReplayPrefixCandles);
    header_ = all[0];
    rows_.assign(all.begin() + 1, all.begin() + 1 + kReplayPrefixCandles);
  }

  // Trades of a run over the first `count` candles, in journal order; `open` receives how many
  // were still open at the end (the journal lists closed trades).
  std::vector<JournalTrade> run(std::size_t count, std::size_t* open = nullptr) const {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string tag = std::string("zedevid_prefix_") + std::to_string(::getpid()) + "_" + std::filesystem::path(GetParam()).stem().string();
    const auto candles = dir / (tag + ".csv");
    const auto trades = dir / (tag + "_trades.csv");
    {
      std::ofstream out(candles);
      out << header_ << '\n';
      for (std::size_t i = 0; i < count; ++i) out << rows_[i] << '\n';
    }
    std::filesystem::remove(trades);
    const std::vector<std::string> args{candles.string(), kReplayPrefixSource + "/" + GetParam(), "--trades", trades.string()};
    std::ostringstream out;
    std::ostringstream err;
    const int status = runHeadlessBacktest(args, out, err);
    EXPECT_EQ(status, kBacktestOk) << err.str();
    if (open != nullptr) {
      const std::string text = out.str();
      const auto at = text.find("open trades: ");
      *open = at == std::string::npos ? 0 : std::stoul(text.substr(at + 13));
    }
    std::vector<JournalTrade> result;
    const std::vector<std::string> lines = readLines(trades);
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::vector<std::string> cells = split(lines[i]);
      if (cells.size() < 20) {
        ADD_FAILURE() << "journal line " << lines[i];
        continue;
      }
      JournalTrade t;
      t.line = lines[i].substr(lines[i].find(','));
      t.direction = cells[2];
      t.openTime = cells[3];
      t.entryPrice = cells[4];
      t.closeTime = cells[5];
      t.openReason = cells[17];
      result.push_back(std::move(t));
    }
    return result;
  }

  // The position of the candle a journal time falls on.
  static std::size_t rowOf(const std::string& time) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].compare(0, 10, time, 0, 10) == 0) return i;
    }
    ADD_FAILURE() << "no candle at " << time;
    return rows_.size();
  }
  static std::string timeOfRow(std::size_t row) { return rows_[row].substr(0, 10); }

  static std::string header_;
  static std::vector<std::string> rows_;
};

std::string ReplayPrefix::header_;
std::vector<std::string> ReplayPrefix::rows_;

TEST_P(ReplayPrefix, PrefixRunsReproduceTheFullRun) {
  const std::vector<JournalTrade> full = run(kReplayPrefixCandles);
  ASSERT_GE(full.size(), 5u) << "the strategy must trade for the check to mean anything";

  // Trades closed before a cut are the full run's.
  for (const std::size_t cut : {kReplayPrefixCandles * 2 / 5, kReplayPrefixCandles * 3 / 5, kReplayPrefixCandles * 4 / 5, kReplayPrefixCandles - 7}) {
    const std::string last = timeOfRow(cut - 1);
    const auto closedBefore = [&last](const std::vector<JournalTrade>& trades) {
      std::vector<std::string> out;
      for (const JournalTrade& t : trades) {
        if (!t.closeTime.empty() && t.closeTime.compare(0, 10, last) < 0) out.push_back(t.line);
      }
      return out;
    };
    const std::vector<std::string> expected = closedBefore(full);
    EXPECT_FALSE(expected.empty()) << "cut " << cut;
    EXPECT_EQ(closedBefore(run(cut)), expected) << "cut after candle " << cut;
  }

  // Every entry appears when the file ends one bar after its fill: closed in the journal, or still
  // open at the end (the fill is then the newest entry, as the full run has no other since).
  for (const JournalTrade& entry : full) {
    const std::size_t fill = rowOf(entry.openTime);
    if (fill + 2 > kReplayPrefixCandles) continue;
    std::size_t open = 0;
    const std::vector<JournalTrade> prefix = run(fill + 2, &open);
    bool found = open > 0;
    for (const JournalTrade& t : prefix) {
      found = found || (t.openTime == entry.openTime && t.direction == entry.direction &&
                        t.entryPrice == entry.entryPrice && t.openReason == entry.openReason);
    }
    EXPECT_TRUE(found) << GetParam() << ": the " << entry.direction << " entry of " << entry.openTime << " ("
                       << entry.openReason << ") is missing when the file ends at " << timeOfRow(fill + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Strategies, ReplayPrefix,
                         ::testing::Values("examples/strategies/ema_cross.json",
                                           "tests/fixtures/strategies/rsi_macd.json",
                                           "tests/fixtures/strategies/rsi_divergence.json",
                                           "tests/fixtures/strategies/pivot_breakout.json"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::filesystem::path(info.param).stem().string();
                         });

}  // namespace
}  // namespace zedevid
