// A replay on one timeframe that reads another must see at every bar what live trading saw there.
// Live, the higher-timeframe candles are those the base candles so far make up; so each cut of the
// candle file gets its higher-timeframe candles resampled from the cut alone. The trades closed
// before a cut must equal the full run's, and every entry of the full run must appear when the file
// ends one bar after its fill. Checked through the background replay's payload and through the
// headless tool, for a candle value and an indicator curve of the higher timeframe and a named
// condition of each family on a higher-timeframe indicator.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "domain/core/json.h"
#include "domain/engine/simulation/controller_replay.h"
#include "domain/engine/simulation/headless_backtest.h"
#include "domain/history/historical_data_sync.h"
#include "domain/models/strategy/strategy_by_market.h"
#include "domain/report/backtest_export_service.h"
#include "support/candle_fixtures.h"
#include "support/fixtures.h"

namespace zedevid::multi_timeframe_prefix {
namespace {

// The source directory comes from the build as a macro, so the example strategy is found whatever
// directory the test runs in.
const std::string kSource = ZEDEVID_SOURCE_DIR;

// ---- The strategies ----

std::string operand(const Json& j) { return encodeJson(j); }

// Without a timeframe the key is left out rather than set to null; the operand then names no
// timeframe of its own.
Json candleOperand(const char* property, std::optional<Resolution> timeframe = std::nullopt) {
  Json j{{"type", "candle"}, {"property", property}, {"offset", 0}};
  if (timeframe) j["timeframe"] = std::string(enumName(*timeframe));
  return j;
}

// The operand carries no timeframe: the id points to an entry under "indicator_settings", and that
// entry holds it. The id must therefore match the one strategyMap stores, which is 1 for the row's
// indicator.
Json curveOperand(const char* kind, int id, const char* curve) {
  return Json{{"type", "indicator"}, {"indicatorName", kind}, {"indicatorId", id}, {"curveName", curve}, {"offset", 0}};
}

Json atomic(const std::string& name, Json params) {
  return Json{{"name", name},          {"params", std::move(params)}, {"is_opposite", false},
              {"previous_index", nullptr}, {"y_time", nullptr},   {"always_occurred_on_x_periods", nullptr},
              {"period", nullptr},     {"custom_label", nullptr}};
}

// Both operands go in as JSON text inside a string, not as nested objects, hence the operand()
// calls.
Json compare(const Json& left, const char* op, const Json& right) {
  return atomic("CompareValuesCondition",
                Json{{"source1", operand(left)}, {"operator", op}, {"source2", operand(right)}});
}

// The indicator id is the string "1" here, while curveOperand writes it as a number.
Json named(const std::string& name) { return atomic(name, Json{{"indicatorId", "1"}}); }

// Builds one rule as a key/value pair whose value holds a single composite. Its expression "0"
// refers to the child stored under the key "0", so the two must stay alike. n makes the ids
// distinct: n = 2 gives a key id ending in 000000000002, and the "f" and "a" prefixes keep key and
// composite apart. Each id has 36 characters, which fits the buffers with the terminator.
Json reasonEntry(int n, const std::string& title, const char* category, Json child) {
  char id[40];
  std::snprintf(id, sizeof id, "f0000000-0000-4000-8000-%012d", n);
  char composite[40];
  std::snprintf(composite, sizeof composite, "a0000000-0000-4000-8000-%012d", n);
  return Json{{"key",
               {{"id", id},
                {"reason", title},
                {"category", category},
                {"is_enable", true},
                {"inverted_type", "isNotInverted"},
                {"deal_ticket_id", "atr-ticket"},
                {"close_percentage", nullptr},
                {"move_to_breakeven_on_partial_close", false}}},
              {"value", Json::array({Json{{"id", composite},
                                          {"expression_string", "0"},
                                          {"name", title},
                                          {"y_time", nullptr},
                                          {"always_occurred_on_x_periods", false},
                                          {"period", nullptr},
                                          {"is_opposite", false},
                                          {"previous_index", nullptr},
                                          {"children", Json{{"0", std::move(child)}}}}})}};
}

// One strategy under test. The name ends up in test names and temporary file names, so it must be
// unique among the rows and made of letters, digits or underscores.
struct Row {
  const char* name;
  const char* indicator;  // the higher-timeframe indicator (id 1), or none
  Json inputs;            // its inputs by title
  Json buy;
  Json sell;
};

// The number and order of the rows do not depend on the argument, which lets Case refer to a row
// by index. The argument reaches the operands of the first row alone; the other rows get the
// higher timeframe through their indicator's setting.
std::vector<Row> rows(Resolution higher) {
  return {
      {"candle", nullptr, Json::object(), compare(candleOperand("close"), "crossover", candleOperand("close", higher)),
       compare(candleOperand("close"), "crossunder", candleOperand("close", higher))},
      {"curve", "exponentialMovingAverage", Json{{"length", 5}},
       compare(candleOperand("close"), "crossover", curveOperand("exponentialMovingAverage", 1, "EMA")),
       compare(candleOperand("close"), "crossunder", curveOperand("exponentialMovingAverage", 1, "EMA"))},
      {"pivots", "pivotPointHighLow", Json::object(), named("PivotPointBreakOfStructureBullish"),
       named("PivotPointBreakOfStructureBearish")},
      {"state", "qqeMod", Json::object(), named("QqeModIsFirstBlueBar"), named("QqeModIsFirstRedBar")},
      {"reversal", "reversalFinder", Json::object(), named("LastReversalFinderIsLongSignal"),
       named("LastReversalFinderIsShortSignal")},
      {"orderBlocks", "orderBlockFinder", Json::object(), named("PriceReboundsFromLastBullishOrderBlock"),
       named("PriceReboundsFromLastBearishOrderBlock")},
  };
}

// Every input is saved with the type "integer", so a row may list integer inputs only. An empty
// object leaves "inputIndicators" empty, and a missing timeframe is written as an explicit null.
Json indicatorSetting(int id, const char* kind, std::optional<Resolution> timeframe, const Json& inputs) {
  Json saved = Json::object();
  for (auto it = inputs.begin(); it != inputs.end(); ++it) {
    saved[it.key()] = Json{{"title", it.key()}, {"group", nullptr},  {"type", "integer"}, {"value", it.value()},
                           {"minVal", nullptr}, {"maxVal", nullptr}, {"step", nullptr},   {"options", nullptr}};
  }
  Json j{{"id", id}, {"indicatorName", kind}, {"isVisible", true}, {"inputIndicators", saved}};
  j["timeframe"] = timeframe ? Json(std::string(enumName(*timeframe))) : Json(nullptr);
  return j;
}

// The example strategy (its properties and ATR ticket) with the row's indicator and rules.
Json strategyMap(const Row& row, Resolution base, Resolution higher) {
  Json s = decodeJson(testing::readTextFile(kSource + "/examples/strategies/ema_cross.json"));
  s["name"] = std::string("Higher timeframe ") + row.name;
  s["resolutions"] = Json::array({std::string(enumName(base))});
  // Copied before the next line replaces the whole settings object, which would otherwise take the
  // ATR entry with it.
  const Json atr = s["indicator_settings"]["4"];
  s["indicator_settings"] = Json::object();
  s["indicator_settings"]["4"] = atr;
  // The key and the id inside the setting are both 1, the id that the rows' curves and named
  // conditions refer to. The candle row has no indicator and keeps just the ATR entry.
  if (row.indicator != nullptr) s["indicator_settings"]["1"] = indicatorSetting(1, row.indicator, higher, row.inputs);
  s["strategy_reasons"] = Json::array({reasonEntry(1, std::string(row.name) + " up", "buy", row.buy),
                                       reasonEntry(2, std::string(row.name) + " down", "sell", row.sell)});
  return s;
}

// ---- The candles ----

// Minute candles of a seeded random walk from a Monday 00:17 UTC, so that the first hour is partial.
std::vector<Candle> minuteCandles(std::size_t count) {
  // The fixed seed gives every run of a test binary the same candles, so a failing cut can be
  // reproduced.
  std::mt19937_64 rng(58);
  std::normal_distribution<double> step(0.0, 0.00045);
  std::vector<Candle> out;
  double close = 1.1;
  DateTime open = DateTime::utc(2024, 3, 4, 0, 17);
  for (std::size_t i = 0; i < count; ++i) {
    const double o = close;
    // The sine adds a slow drift that changes sign about every 283 candles (90 times pi), so the
    // walk has rising and falling stretches for both sides to trade.
    const double c = o + step(rng) + (std::sin(static_cast<double>(i) / 90.0) * 0.00012);
    // The wicks are added outside the body as absolute values, so high and low always enclose open
    // and close.
    const double hi = std::max(o, c) + std::abs(step(rng)) * 0.6;
    const double lo = std::min(o, c) - std::abs(step(rng)) * 0.6;
    out.emplace_back(open, open.add(minutes(1)), o, hi, lo, c, 100.0 + static_cast<double>(i % 37));
    close = c;
    open = open.add(minutes(1));
  }
  return out;
}

std::vector<Candle> dailyCandles(std::size_t count) {
  std::vector<Candle> all = testing::loadDailyComposite();
  // The min keeps resize from padding the list with default candles when the fixture holds fewer
  // than count.
  all.resize(std::min(all.size(), count));
  return all;
}

// Prices are written with ten significant digits, so the tool may read slightly rounded values.
// Each cut of a candle list prints the same rows the same way, and runs are compared within one
// path, so the rounding cannot cause a difference between cuts.
std::string csvOf(std::span<const Candle> candles) {
  std::string out = "time,open,high,low,close,volume\n";
  for (const Candle& c : candles) {
    std::ostringstream line;
    line.precision(10);
    line << c.openTime().toUtc().toIso8601String() << ',' << c.open() << ',' << c.high() << ',' << c.low() << ','
         << c.close() << ',' << c.volume() << '\n';
    out += line.str();
  }
  return out;
}

// ---- The runs ----

struct JournalTrade {
  std::string line;  // without the deal reference
  std::string direction;
  std::string openTime;
  std::string entryPrice;
  std::string closeTime;  // empty while open
  std::string openReason;
};

// What one run leaves to compare: the journal's trades and the number of trades still open when
// the candles end.
struct PrefixRun {
  std::vector<JournalTrade> trades;  // closed, in journal order
  std::size_t open = 0;
};

// Splits at every comma and knows no quoting. getline yields no cell after a final comma, so that
// one is added by hand: "a,b," gives "a", "b" and "". An empty line gives no cells.
std::vector<std::string> splitCells(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream s(line);
  for (std::string cell; std::getline(s, cell, ',');) out.push_back(cell);
  if (!line.empty() && line.back() == ',') out.emplace_back();
  return out;
}

// Turns the journal into trades by column position, so a change in the journal's column order must
// be followed here. A line with too few cells is reported as a failure and skipped, and the rest
// is still read.
std::vector<JournalTrade> readJournal(const std::string& csv) {
  std::vector<JournalTrade> out;
  std::stringstream in(csv);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const std::vector<std::string> cells = splitCells(line);
    if (cells.size() < 20) {
      ADD_FAILURE() << "journal line " << line;
      continue;
    }
    // The text is kept from the first comma on, which drops the first cell, so trades from
    // different runs can be compared as whole lines.
    out.push_back({line.substr(line.find(',')), cells[2], cells[3], cells[4], cells[5], cells[17]});
  }
  return out;
}

// The payload path hands candles and resampled higher candles to the simulation in memory. The
// tool path passes just a candle file and a strategy file, so the higher timeframe has to come
// from the candle file alone.
enum class Path { payload, tool };

// Replays one strategy over any leading part of one candle list. It owns the temporary files it
// names: the strategy is written once at construction, and each run on the tool path overwrites
// the same candle and journal files, so runs on one object must follow one another.
class MultiTimeframePrefix {
 public:
  MultiTimeframePrefix(Path path, const Row& row, Resolution base, Resolution higher, std::vector<Candle> candles)
      : path_(path), higher_(higher), candles_(std::move(candles)),
        map_(strategyMap(row, base, higher)) {
    // Process id, row, base timeframe and path together keep the files of different cases and of
    // test processes running side by side apart.
    tag_ = std::string("zedevid_mtf_") + std::to_string(::getpid()) + "_" + row.name + "_" +
           std::string(enumName(base)) + (path == Path::tool ? "_tool" : "_payload");
    strategyPath_ = (std::filesystem::temp_directory_path() / (tag_ + ".json")).string();
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // tool opens it.
    std::ofstream(strategyPath_) << encodeJson(map_);
  }
  // Removing a file that does not exist is no error, which matters on the payload path, where no
  // candle or journal file is written.
  ~MultiTimeframePrefix() {
    std::filesystem::remove(strategyPath_);
    std::filesystem::remove(candlesPath());
    std::filesystem::remove(journalPath());
  }

  std::size_t size() const { return candles_.size(); }
  std::string timeOf(std::size_t row) const { return candles_[row].openTime().toUtc().toIso8601String(); }
  // Matches the journal's text against timeOf, so both must format times alike. An unknown time is
  // a test failure and returns size(), which the caller's range check then skips.
  std::size_t rowOf(const std::string& time) const {
    for (std::size_t i = 0; i < candles_.size(); ++i) {
      if (timeOf(i) == time) return i;
    }
    ADD_FAILURE() << "no candle at " << time;
    return candles_.size();
  }

  // The run over the first `count` candles, the higher timeframe resampled from those alone.
  PrefixRun run(std::size_t count) const {
    // A view into candles_, without a copy. count must be from 1 to size(): the payload path reads
    // the last candle of the cut.
    const std::span<const Candle> cut(candles_.data(), count);
    PrefixRun out;
    if (path_ == Path::payload) {
      StrategySimulationPayload payload(StrategyByMarket::fromMap(map_));
      payload.candles.assign(cut.begin(), cut.end());
      payload.epic = payload.strategy.epic();
      const std::vector<Candle> prefix(cut.begin(), cut.end());
      // The close time of the cut's last candle is passed along with the prefix, so neither the
      // data nor the end time reaches past the cut.
      payload.timeframeCandles[higher_] = resampleWholeBuckets(prefix, higher_, false, prefix.back().closeTime());
      const StrategySimulationResult result = simulateStrategyPayload(payload);
      if (!result.report) {
        ADD_FAILURE() << "no report";
        return out;
      }
      out.trades = readJournal(BacktestExportService::generateTradeJournalCsv(*result.report));
      out.open = result.projectionTrades.size();
      return out;
    }
    std::ofstream(candlesPath()) << csvOf(cut);
    // Removes the journal of the previous run; otherwise a run that wrote none would be judged by
    // an earlier cut's trades.
    std::filesystem::remove(journalPath());
    const std::vector<std::string> args{candlesPath(), strategyPath_, "--trades", journalPath()};
    std::ostringstream text;
    std::ostringstream err;
    EXPECT_EQ(runHeadlessBacktest(args, text, err), kBacktestOk) << err.str();
    const std::string figures = text.str();
    const auto at = figures.find("open trades: ");
    // 13 is the length of "open trades: ", so stoul starts at the number and stops after its
    // digits. If the label is not printed, the count is 0.
    out.open = at == std::string::npos ? 0 : std::stoul(figures.substr(at + 13));
    std::ifstream in(journalPath());
    out.trades = readJournal(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    return out;
  }

 private:
  std::string candlesPath() const { return (std::filesystem::temp_directory_path() / (tag_ + ".csv")).string(); }
  std::string journalPath() const {
    return (std::filesystem::temp_directory_path() / (tag_ + "_trades.csv")).string();
  }

  Path path_;
  Resolution higher_;
  std::vector<Candle> candles_;
  Json map_;
  std::string tag_;
  std::string strategyPath_;
};

// A pair of timeframes and the number of base candles asked for.
struct Column {
  const char* name;
  Resolution base;
  Resolution higher;
  std::size_t candles;
};

// 7200 minutes are five days, or 120 hours of candles. For the daily column 1200 is an upper
// limit, as dailyCandles returns fewer if the fixture is shorter.
const Column kColumns[] = {
    {"MinuteToHour", Resolution::MINUTE, Resolution::HOUR, 7200},
    {"DayToWeek", Resolution::DAY, Resolution::WEEK, 1200},
};

// Holds indices into rows() and kColumns instead of the rows themselves, so the parameter stays
// small and cheap to copy.
struct Case {
  Path path;
  std::size_t row;
  std::size_t column;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a parameter would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  const Column& column = kColumns[c.column];
  *os << rows(column.higher)[c.row].name << ", " << column.name << (c.path == Path::tool ? ", the tool" : ", the payload");
}

// Gives names such as candle_MinuteToHour_Payload. GoogleTest needs them unique and free of spaces
// and punctuation.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  const Column& c = kColumns[info.param.column];
  return std::string(rows(c.higher)[info.param.row].name) + "_" + c.name +
         (info.param.path == Path::tool ? "_Tool" : "_Payload");
}

// Two paths, two columns and six rows make 24 cases. The HOUR passed to rows() serves just to
// count them.
std::vector<Case> allCases() {
  std::vector<Case> out;
  for (const Path path : {Path::payload, Path::tool}) {
    for (std::size_t column = 0; column < std::size(kColumns); ++column) {
      for (std::size_t row = 0; row < rows(Resolution::HOUR).size(); ++row) out.push_back({path, row, column});
    }
  }
  return out;
}

class MultiTimeframeReplay : public ::testing::TestWithParam<Case> {};

// Runs the whole list once as the reference, then checks it against shorter runs in two ways:
// closed trades at four cuts, and each entry at a cut of its own.
TEST_P(MultiTimeframeReplay, PrefixRunsReproduceTheFullRun) {
  const Column& column = kColumns[GetParam().column];
  const Row row = rows(column.higher)[GetParam().row];
  const std::vector<Candle> candles =
      column.base == Resolution::MINUTE ? minuteCandles(column.candles) : dailyCandles(column.candles);
  const MultiTimeframePrefix replay(GetParam().path, row, column.base, column.higher, candles);
  const std::size_t n = replay.size();
  const PrefixRun full = replay.run(n);
  // Stops the test here, since with few or no trades the comparisons below could pass on empty
  // lists.
  ASSERT_GE(full.trades.size(), 3u) << "the strategy must trade for the check to mean anything";

  // Trades closed before a cut are the full run's.
  for (const std::size_t cut : {n * 2 / 5, n * 3 / 5, n * 4 / 5, n - 7}) {
    // The open time of the cut's last candle. With 7200 minute candles the cut n - 7 ends ten
    // minutes into an hour, so a higher candle is unfinished there.
    const std::string last = replay.timeOf(cut - 1);
    const auto closedBefore = [&last](const std::vector<JournalTrade>& trades) {
      std::vector<std::string> out;
      for (const JournalTrade& t : trades) {
        // Comparing the texts orders the times because ISO 8601 strings of one format sort by
        // time. The strict comparison leaves out trades closed on the last candle, and the same
        // filter is applied to both runs.
        if (!t.closeTime.empty() && t.closeTime < last) out.push_back(t.line);
      }
      return out;
    };
    EXPECT_EQ(closedBefore(replay.run(cut).trades), closedBefore(full.trades)) << "cut after candle " << cut;
  }

  // Every entry appears when the file ends one bar after its fill: closed in the journal, or still
  // open at the end (the fill is then the newest entry, as the full run has no other since).
  for (const JournalTrade& entry : full.trades) {
    const std::size_t fill = replay.rowOf(entry.openTime);
    // A fill on the last candle has no bar after it. With n = 7200, fill 7198 is checked with all
    // 7200 candles and fill 7199 is skipped.
    if (fill + 2 > n) continue;
    // A count of fill + 2 covers the indices 0 to fill + 1: the fill's candle and one more.
    const PrefixRun prefix = replay.run(fill + 2);
    bool found = prefix.open > 0;
    for (const JournalTrade& t : prefix.trades) {
      // Only what is known at the entry is compared. How the trade closes is left to the check of
      // the cuts above.
      found = found || (t.openTime == entry.openTime && t.direction == entry.direction &&
                        t.entryPrice == entry.entryPrice && t.openReason == entry.openReason);
    }
    EXPECT_TRUE(found) << "the " << entry.direction << " entry of " << entry.openTime << " (" << entry.openReason
                       << ") is missing when the file ends at " << replay.timeOf(fill + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(RowsAndColumns, MultiTimeframeReplay, ::testing::ValuesIn(allCases()), caseName);

}  // namespace
}  // namespace zedevid::multi_timeframe_prefix
