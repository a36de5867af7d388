// Short Pine Script strategies, one per kind of script that used to be translated wrongly: each
// translation gives the expected map (lengths, operators, sides, sizing, sources, name) or the
// expected refusal, and each translated strategy trades on the daily composite series through the
// headless backtest.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "domain/core/json.h"
#include "domain/engine/simulation/headless_backtest.h"
#include "domain/import/pine_script_transpiler.h"

namespace zedevid {
namespace {

const std::string kCandles = std::string(ZEDEVID_SOURCE_DIR) + "/data/daily-composite.csv";

// The reasons of a translated map by their "reason" name.
const Json* reasonNamed(const Json& map, std::string_view name) {
  for (const Json& entry : map.at("strategy_reasons")) {
    if (entry.at("key").at("reason") == name) return &entry;
  }
  return nullptr;
}

// The conditions of a reason's logic block.
const Json& logicOf(const Json& reason) { return reason.at("value").at(0).at("children"); }

// The setting with `id`.
const Json& settingWithId(const Json& map, std::int64_t id) {
  for (const Json& s : map.at("indicator_settings")) {
    if (s.at("id") == id) return s;
  }
  static const Json none = Json::object();
  return none;
}

std::string inputOf(const Json& setting, std::string_view title) {
  for (const Json& in : setting.at("inputIndicators")) {
    if (in.at("title") == title) return in.at("value").get<std::string>();
  }
  return "(none)";
}

// Trades made by the translated strategy over the daily series, read from the tool's report.
int tradesOnDailySeries(const StrategyByMarket& strategy, const std::string& label) {
  const auto path = std::filesystem::temp_directory_path() / ("zedevid_pine_acceptance_" + std::to_string(::getpid()) + "_" + label + ".json");
  std::ofstream(path) << encodeJson(strategy.toFullMap());
  std::ostringstream out;
  std::ostringstream err;
  const int status = runHeadlessBacktest(std::vector<std::string>{kCandles, path.string()}, out, err);
  std::filesystem::remove(path);
  EXPECT_EQ(status, kBacktestOk) << err.str();
  const std::string report = out.str();
  const auto at = report.find("\ntrades: ");
  if (at == std::string::npos) {
    ADD_FAILURE() << "no trade count in\n" << report;
    return 0;
  }
  return std::stoi(report.substr(at + 9));
}

struct Case {
  const char* label;
  std::string script;
  // Empty for a translation; else a part of the refusal's reason.
  std::string refusal;
  std::function<void(const Json& map, const PineScriptTranspileResult& result)> check;
};

const std::string kHeader = "//@version=5\nstrategy(\"Case\", overlay=true)\n";

std::vector<Case> cases() {
  std::vector<Case> out;

  // 1. The full-time block is met in a replay, so a plain cross trades.
  out.push_back({"1 moving average cross trades",
                 kHeader +
                     "fast = ta.ema(close, 9)\nslow = ta.ema(close, 21)\n"
                     "longCondition = ta.crossover(fast, slow)\nshortCondition = ta.crossunder(fast, slow)\n"
                     "if longCondition\n    strategy.entry(\"Long\", strategy.long)\n"
                     "if shortCondition\n    strategy.entry(\"Short\", strategy.short)\n",
                 "",
                 [](const Json& map, const PineScriptTranspileResult&) {
                   const Json* buy = reasonNamed(map, "PineScript Buy Signal");
                   ASSERT_NE(buy, nullptr);
                   EXPECT_EQ(logicOf(*buy).at("0").at("params").at("operator"), "crossover");
                   EXPECT_EQ(buy->at("value").at(1).at("children").at("0").at("name"), "CandleXTimePassed");
                   const Json* sell = reasonNamed(map, "PineScript Sell Signal");
                   ASSERT_NE(sell, nullptr);
                   EXPECT_EQ(logicOf(*sell).at("0").at("params").at("operator"), "crossunder");
                 }});
  // Bollinger bands translate into the bands kind, read by the curve titles "lower" and "upper".
  out.push_back({"1 Bollinger Bands translate",
                 kHeader +
                     "[basis, upper, lower] = ta.bb(close, 20, 2)\n"
                     "if ta.crossover(close, lower)\n    strategy.entry(\"L\", strategy.long)\n"
                     "if ta.crossunder(close, upper)\n    strategy.close(\"L\")\n",
                 "",
                 [](const Json& map, const PineScriptTranspileResult&) {
                   bool found = false;
                   for (const Json& s : map.at("indicator_settings")) {
                     if (s.at("indicatorName") != "bollingerBands") continue;
                     found = true;
                     EXPECT_EQ(inputOf(s, "length"), "20");
                     EXPECT_EQ(inputOf(s, "stdDev"), "2");
                   }
                   EXPECT_TRUE(found);
                   const Json* buy = reasonNamed(map, "PineScript Buy Signal");
                   ASSERT_NE(buy, nullptr);
                   EXPECT_EQ(logicOf(*buy).at("0").at("params").at("operator"), "crossover");
                 }});

  // 2. A clause opened by an unmatched "(" keeps its crossover.
  out.push_back({"2 crossover inside brackets",
                 kHeader +
                     "a = ta.ema(close, 5)\nb = ta.ema(close, 20)\n"
                     "if (ta.crossover(a, b) and strategy.position_size == 0) and a > b\n"
                     "    strategy.entry(\"L\", strategy.long)\n"
                     "if ta.crossunder(a, b)\n    strategy.close(\"L\")\n",
                 "",
                 [](const Json& map, const PineScriptTranspileResult&) {
                   const Json& logic = logicOf(*reasonNamed(map, "PineScript Buy Signal"));
                   ASSERT_EQ(logic.size(), 2u);
                   EXPECT_EQ(logic.at("0").at("params").at("operator"), "crossover");
                   EXPECT_EQ(logic.at("1").at("params").at("operator"), "greaterThan");
                 }});

  // 3. Lengths and thresholds in plain variables are resolved; one that is not is refused.
  out.push_back({"3 lengths and thresholds in variables",
                 kHeader +
                     "fastLen = 20\nslowLen = 50\noverSold = 45\n"
                     "fast = ta.ema(close, fastLen)\nslow = ta.ema(close, slowLen)\nr = ta.rsi(close, 14)\n"
                     "longCondition = ta.crossover(fast, slow) and r > overSold\n"
                     "if longCondition\n    strategy.entry(\"L\", strategy.long)\n"
                     "if ta.crossunder(fast, slow)\n    strategy.close(\"L\")\n",
                 "",
                 [](const Json& map, const PineScriptTranspileResult&) {
                   EXPECT_EQ(inputOf(settingWithId(map, 100), "length"), "20");
                   EXPECT_EQ(inputOf(settingWithId(map, 101), "length"), "50");
                   const Json& logic = logicOf(*reasonNamed(map, "PineScript Buy Signal"));
                   EXPECT_EQ(logic.at("1").at("params").at("rightConstantValue"), "45");
                 }});
  out.push_back({"3 an unresolved length",
                 kHeader + "fast = ta.ema(close, lenX)\nif close > fast\n    strategy.entry(\"L\", strategy.long)\n",
                 "\"lenX\"", nullptr});

  // 4. A signal that only closes is an exit of the long side, not a short entry.
  out.push_back({"4 sell signal used to close",
                 kHeader +
                     "fast = ta.sma(close, 10)\nslow = ta.sma(close, 30)\n"
                     "buySignal = ta.crossover(fast, slow)\nsellSignal = ta.crossunder(fast, slow)\n"
                     "if buySignal\n    strategy.entry(\"L\", strategy.long)\n"
                     "if sellSignal and strategy.position_size > 0\n    strategy.close(\"L\")\n",
                 "",
                 [](const Json& map, const PineScriptTranspileResult&) {
                   EXPECT_EQ(reasonNamed(map, "PineScript Sell Signal"), nullptr);
                   const Json* close = reasonNamed(map, "PineScript Close 1");
                   ASSERT_NE(close, nullptr);
                   EXPECT_EQ(close->at("key").at("category"), "close");
                   EXPECT_EQ(logicOf(*close).at("0").at("params").at("operator"), "crossunder");
                   EXPECT_EQ(close->at("value").at(2).at("children").at("0").at("params").at("direction"), "BUY");
                 }});

  // 5. Reversals become close reasons; exits at price levels are listed as not translated; exits
  // counted in ticks are refused.
  out.push_back({"5 reversal and an exit at price levels",
                 kHeader +
                     "r = ta.rsi(close, 14)\n"
                     "if ta.crossover(r, 40)\n    strategy.entry(\"L\", strategy.long)\n"
                     "if ta.crossunder(r, 60)\n    strategy.entry(\"S\", strategy.short)\n"
                     "strategy.exit(\"XL\", \"L\", stop = close * 0.9, limit = close * 1.2)\n",
                 "",
                 [](const Json& map, const PineScriptTranspileResult& result) {
                   const Json* reverse = reasonNamed(map, "PineScript Reverse Long");
                   ASSERT_NE(reverse, nullptr);
                   EXPECT_EQ(logicOf(*reverse).at("0").at("params").at("operator"), "crossunder");
                   ASSERT_NE(reasonNamed(map, "PineScript Reverse Short"), nullptr);
                   ASSERT_EQ(result.untranslated().size(), 1u);
                   EXPECT_NE(result.untranslated()[0].find("strategy.exit(\"XL\""), std::string::npos);
                 }});
  out.push_back({"5 exit in ticks",
                 kHeader +
                     "fast = ta.ema(close, 9)\nif close > fast\n    strategy.entry(\"L\", strategy.long)\n"
                     "strategy.exit(\"X\", \"L\", loss = 120, profit = 240)\n",
                 "ticks", nullptr});

  // 6. The declared sizing kind reaches the strategy's order size type.
  out.push_back({"6 percent of equity",
                 "//@version=5\nstrategy(\"Sized\", default_qty_type=strategy.percent_of_equity, default_qty_value=100)\n"
                 "fast = ta.ema(close, 10)\nslow = ta.ema(close, 40)\n"
                 "if ta.crossover(fast, slow)\n    strategy.entry(\"L\", strategy.long)\n"
                 "if ta.crossunder(fast, slow)\n    strategy.close(\"L\")\n",
                 "",
                 [](const Json& map, const PineScriptTranspileResult&) {
                   EXPECT_EQ(map.at("properties").at("order_size_type"), "percentOfEquity");
                   EXPECT_EQ(map.at("contract_size"), 100.0);
                 }});
  out.push_back({"6 cash",
                 "//@version=5\nstrategy(\"Cash\", default_qty_type=strategy.cash, default_qty_value=10000)\n"
                 "fast = ta.ema(close, 10)\nslow = ta.ema(close, 40)\n"
                 "if ta.crossover(fast, slow)\n    strategy.entry(\"L\", strategy.long)\n"
                 "if ta.crossunder(fast, slow)\n    strategy.close(\"L\")\n",
                 "",
                 [](const Json& map, const PineScriptTranspileResult&) {
                   EXPECT_EQ(map.at("properties").at("order_size_type"), "usd");
                   EXPECT_EQ(map.at("contract_size"), 10000.0);
                 }});
  out.push_back({"6 contracts by default",
                 kHeader + "fast = ta.ema(close, 10)\nif close > fast\n    strategy.entry(\"L\", strategy.long)\n"
                           "if close < fast\n    strategy.close(\"L\")\n",
                 "",
                 [](const Json& map, const PineScriptTranspileResult&) {
                   EXPECT_EQ(map.at("properties").at("order_size_type"), "contracts");
                   EXPECT_EQ(map.at("contract_size"), 1.0);
                 }});

  // 7. An alias of a candle source is resolved; a name that is none is refused.
  out.push_back({"7 source alias",
                 kHeader +
                     "src = close\nr = ta.rsi(src, 14)\n"
                     "if ta.crossover(r, 30)\n    strategy.entry(\"L\", strategy.long)\n"
                     "if ta.crossunder(r, 70)\n    strategy.close(\"L\")\n",
                 "",
                 [](const Json& map, const PineScriptTranspileResult&) {
                   EXPECT_EQ(inputOf(settingWithId(map, 100), "source"), "close");
                   EXPECT_EQ(inputOf(settingWithId(map, 100), "candleSource"), "close");
                 }});
  out.push_back({"7 unknown source",
                 kHeader + "src = volume * 2\nr = ta.rsi(src, 14)\nif r < 30\n    strategy.entry(\"L\", strategy.long)\n",
                 "is not a candle source", nullptr});

  // 8. "for" in a comment and in a string is no loop; when= adds to the enclosing if; title= names it.
  out.push_back({"8 comments, when and title",
                 "//@version=5\nstrategy(title=\"Titled for tests\", overlay=true)\n"
                 "// wait for the cross before entering\n"
                 "fast = ta.ema(close, 9)\nslow = ta.ema(close, 30)\n"
                 "if close > slow\n    strategy.entry(\"L\", strategy.long, when = ta.crossover(fast, slow))\n"
                 "if ta.crossunder(fast, slow)\n    strategy.close(\"L\", comment = \"exit for now\")\n",
                 "",
                 [](const Json& map, const PineScriptTranspileResult&) {
                   EXPECT_EQ(map.at("name"), "Titled for tests");
                   const Json& logic = logicOf(*reasonNamed(map, "PineScript Buy Signal"));
                   ASSERT_EQ(logic.size(), 2u);
                   EXPECT_EQ(logic.at("0").at("params").at("operator"), "greaterThan");
                   EXPECT_EQ(logic.at("1").at("params").at("operator"), "crossover");
                 }});
  return out;
}

TEST(PineScriptAcceptance, EachScriptTranslatesFaithfullyAndTradesOrIsRefused) {
  const PineScriptTranspileOptions options{"TTRC", Resolution::DAY, std::nullopt, std::nullopt};
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.label);
    const PineScriptTranspileResult result = PineScriptTranspiler::tryTranspile(c.script, options);
    if (!c.refusal.empty()) {
      EXPECT_FALSE(result.isSuccess());
      EXPECT_NE(result.reason().find(c.refusal), std::string::npos) << result.reason();
      continue;
    }
    ASSERT_TRUE(result.isSuccess()) << result.reason();
    const auto built = PineScriptTranspiler::buildStrategyMap(c.script, options);
    ASSERT_TRUE(built.map.has_value()) << built.reason;
    c.check(*built.map, result);
    std::string file(c.label);
    for (char& ch : file) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    const int trades = tradesOnDailySeries(*result.strategy(), file);
    EXPECT_GT(trades, 0);
    RecordProperty("trades " + file, trades);
  }
}

}  // namespace
}  // namespace zedevid
