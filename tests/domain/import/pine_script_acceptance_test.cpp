// Short Pine Script strategies, one per kind of script that used to be translated wrongly: each
// translation gives the expected map (lengths, operators, sides, sizing, sources, name) or the
// expected refusal, and each translated strategy trades on the daily composite series through the
// headless backtest.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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
                     "if (ta.crossover(a, b) and strategy.position_size <= 0) and a > b\n"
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

  // 5. Reversals become close reasons; an exit at a level that moves with the price is refused;
  // exits counted in ticks are refused.
  out.push_back({"5 reversal",
                 kHeader +
                     "r = ta.rsi(close, 14)\n"
                     "if ta.crossover(r, 40)\n    strategy.entry(\"L\", strategy.long)\n"
                     "if ta.crossunder(r, 60)\n    strategy.entry(\"S\", strategy.short)\n",
                 "",
                 [](const Json& map, const PineScriptTranspileResult& result) {
                   const Json* reverse = reasonNamed(map, "PineScript Reverse Long");
                   ASSERT_NE(reverse, nullptr);
                   EXPECT_EQ(logicOf(*reverse).at("0").at("params").at("operator"), "crossunder");
                   ASSERT_NE(reasonNamed(map, "PineScript Reverse Short"), nullptr);
                   EXPECT_TRUE(result.untranslated().empty());
                 }});
  out.push_back({"5 an exit at price levels",
                 kHeader +
                     "r = ta.rsi(close, 14)\n"
                     "if ta.crossover(r, 40)\n    strategy.entry(\"L\", strategy.long)\n"
                     "strategy.exit(\"XL\", \"L\", stop = close * 0.9, limit = close * 1.2)\n",
                 "\"close * 0.9\", which does not stay at a fixed distance", nullptr});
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


// ---- Faithful translations, traded against the counts of Pine's order rules ----

// The closed trades Pine's order rules give for each case on the daily series, from the reference
// model tests/fixtures/pine/reference_trades.py.
std::map<std::string, int> referenceTrades() {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/tests/fixtures/pine/trades.csv");
  std::map<std::string, int> out;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    const auto comma = line.rfind(',');
    if (comma != std::string::npos) out[line.substr(0, comma)] = std::stoi(line.substr(comma + 1));
  }
  return out;
}

const Json& ticketOf(const Json& map, std::string_view id) {
  for (const Json& t : map.at("properties").at("deal_tickets")) {
    if (t.at("id") == id) return t;
  }
  static const Json none = Json::object();
  return none;
}

void expectTicket(const Json& map, std::string_view id, std::string_view stop, double stopPips,
                  std::string_view target, double targetPips, double size) {
  const Json& t = ticketOf(map, id);
  ASSERT_FALSE(t.empty()) << "no ticket " << id;
  EXPECT_EQ(t.at("stop_loss_type"), stop);
  EXPECT_EQ(t.at("fixed_stop_loss_pips"), stopPips);
  EXPECT_EQ(t.at("take_profit_type"), target);
  EXPECT_EQ(t.at("fixed_take_profit_pips"), targetPips);
  EXPECT_EQ(t.at("contract_size"), size);
}

void expectCosts(const Json& map, double commission, std::string_view type, std::int64_t slippage) {
  const Json& p = map.at("properties");
  EXPECT_EQ(p.at("commission"), commission);
  EXPECT_EQ(p.at("commission_type"), type);
  EXPECT_EQ(p.at("slippage"), slippage);
}

std::vector<Case> faithfulCases() {
  std::vector<Case> out;
  const std::string ema = "fast = ta.ema(close, 12)\nslow = ta.ema(close, 26)\n";
  const std::string longCross = "if(ta.crossover(fast, slow))\n    strategy.entry(\"L\", strategy.long)\n"
                                "if(ta.crossunder(fast, slow))\n    strategy.close(\"L\")\n";

  // No exits in the script: no stop, no target, and Pine's zero costs.
  out.push_back({"cross reverses without exits",
                 kHeader +
                     "fast = ta.ema(close, 9)\nslow = ta.ema(close, 21)\n"
                     "if ta.crossover(fast, slow)\n    strategy.entry(\"L\", strategy.long)\n"
                     "if ta.crossunder(fast, slow)\n    strategy.entry(\"S\", strategy.short)\n",
                 "",
                 [](const Json& map, const PineScriptTranspileResult& result) {
                   expectTicket(map, "default", "none", 0.0, "none", 0.0, 1.0);
                   EXPECT_EQ(map.at("properties").at("deal_tickets").size(), 1u);
                   expectCosts(map, 0.0, "percent", 0);
                   EXPECT_NE(reasonNamed(map, "PineScript Reverse Long"), nullptr);
                   EXPECT_NE(reasonNamed(map, "PineScript Reverse Short"), nullptr);
                   EXPECT_TRUE(result.untranslated().empty());
                 }});
  // "if(" is a branch: the indicators it reads stay.
  out.push_back({"if without a space", kHeader + ema + longCross, "",
                 [](const Json& map, const PineScriptTranspileResult&) {
                   EXPECT_EQ(map.at("indicator_settings").size(), 2u);
                   EXPECT_EQ(inputOf(settingWithId(map, 101), "length"), "26");
                   ASSERT_NE(reasonNamed(map, "PineScript Close 1"), nullptr);
                   expectTicket(map, "default", "none", 0.0, "none", 0.0, 1.0);
                 }});
  // The declared costs, with their type; the slippage in ticks is said to become pips.
  out.push_back({"declared costs",
                 "//@version=5\nstrategy(\"Costs\", commission_type = strategy.commission.cash_per_order,\n"
                 "     commission_value = 2.5, slippage = 3)\n" +
                     ema + longCross,
                 "",
                 [](const Json& map, const PineScriptTranspileResult& result) {
                   expectCosts(map, 2.5, "perOrder", 3);
                   ASSERT_EQ(result.untranslated().size(), 1u);
                   EXPECT_NE(result.untranslated()[0].find("slippage of 3 ticks"), std::string::npos);
                   const StrategyProperties& p = result.strategy()->properties();
                   EXPECT_EQ(p.commissionType(), CommissionType::perOrder);
                   EXPECT_EQ(p.commission(), 2.5);
                   EXPECT_EQ(p.slippage(), 3);
                 }});
  // A quantity given by position is the entry's size in contracts.
  out.push_back({"positional quantity",
                 "//@version=5\nstrategy(\"Qty\", default_qty_type = strategy.percent_of_equity, default_qty_value = 50)\n"
                 "r = ta.rsi(close, 14)\n"
                 "if ta.crossover(r, 30)\n    strategy.entry(\"L\", strategy.long, 10)\n"
                 "if ta.crossunder(r, 70)\n    strategy.close(\"L\")\n",
                 "",
                 [](const Json& map, const PineScriptTranspileResult&) {
                   expectTicket(map, "default", "none", 0.0, "none", 0.0, 10.0);
                   EXPECT_EQ(map.at("properties").at("order_size_type"), "contracts");
                 }});
  // Levels at a fixed distance from the entry price, the only exit, in a call over three lines.
  out.push_back({"price-level exits",
                 kHeader +
                     "fast = ta.ema(close, 10)\nslow = ta.ema(close, 30)\n"
                     "if ta.crossover(fast, slow)\n    strategy.entry(\"L\", strategy.long)\n"
                     "strategy.exit(\"X\", \"L\",\n     stop = strategy.position_avg_price - 1.5,\n"
                     "     limit = strategy.position_avg_price + 3.0)\n",
                 "",
                 [](const Json& map, const PineScriptTranspileResult& result) {
                   // The daily series' instrument counts whole units as pips.
                   expectTicket(map, "default", "fixedPips", 1.5, "fixedPips", 3.0, 1.0);
                   ASSERT_EQ(result.untranslated().size(), 1u);
                   EXPECT_NE(result.untranslated()[0].find("stop 1.5 (1.5 pips at a pip of 1), target 3 (3 pips"),
                             std::string::npos)
                       << result.untranslated()[0];
                 }});
  out.push_back({"inputs brackets switches and position tests",
                 kHeader +
                     "fastLen = input(title = \"Fast\", defval = 10)\n"
                     "useLong = input.bool(true, \"Long entries\")\n"
                     "fast = ta.ema(close, fastLen)\nslow = ta.sma(close, (20))\n"
                     "if ta.crossover(fast, slow) and not na(slow) and useLong and strategy.position_size <= 0\n"
                     "    strategy.entry(\"L\", strategy.long)\n"
                     "if ta.crossunder(fast, slow)\n    strategy.entry(\"S\", strategy.short)\n",
                 "",
                 [](const Json& map, const PineScriptTranspileResult&) {
                   EXPECT_EQ(inputOf(settingWithId(map, 100), "length"), "10");
                   EXPECT_EQ(inputOf(settingWithId(map, 101), "length"), "20");
                   EXPECT_EQ(logicOf(*reasonNamed(map, "PineScript Buy Signal")).size(), 1u);
                   EXPECT_NE(reasonNamed(map, "PineScript Reverse Short"), nullptr);
                 }});
  out.push_back({"macd reverses on its signal line",
                 kHeader +
                     "[m, s, h] = ta.macd(close, 12, 26, 9)\n"
                     "if ta.crossover(m, s)\n    strategy.entry(\"L\", strategy.long)\n"
                     "if ta.crossunder(m, s)\n    strategy.entry(\"S\", strategy.short)\n",
                 "",
                 [](const Json& map, const PineScriptTranspileResult&) {
                   EXPECT_EQ(logicOf(*reasonNamed(map, "PineScript Buy Signal")).at("0").at("params").at("rightIndicatorCurve"),
                             "Signal");
                 }});
  out.push_back({"bollinger bands",
                 kHeader +
                     "[basis, upper, lower] = ta.bb(close, 20, 2)\n"
                     "if ta.crossover(close, lower)\n    strategy.entry(\"L\", strategy.long)\n"
                     "if ta.crossunder(close, upper)\n    strategy.close(\"L\")\n",
                 "",
                 [](const Json& map, const PineScriptTranspileResult&) {
                   EXPECT_EQ(logicOf(*reasonNamed(map, "PineScript Buy Signal")).at("0").at("params").at("rightIndicatorCurve"),
                             "lower");
                 }});
  // Entries that wait for a flat position never reverse one; each side has its own exits.
  out.push_back({"entries wait for a flat position",
                 kHeader +
                     "fast = ta.sma(close, 10)\nslow = ta.sma(close, 40)\n"
                     "if ta.crossover(fast, slow) and strategy.position_size == 0\n"
                     "    strategy.entry(\"L\", strategy.long)\n"
                     "if ta.crossunder(fast, slow) and strategy.position_size == 0\n"
                     "    strategy.entry(\"S\", strategy.short)\n"
                     "strategy.exit(\"XL\", \"L\", stop = strategy.position_avg_price - 2, "
                     "limit = strategy.position_avg_price + 2)\n"
                     "strategy.exit(\"XS\", \"S\", stop = strategy.position_avg_price + 3, "
                     "limit = strategy.position_avg_price - 1)\n",
                 "",
                 [](const Json& map, const PineScriptTranspileResult&) {
                   EXPECT_EQ(reasonNamed(map, "PineScript Reverse Long"), nullptr);
                   EXPECT_EQ(reasonNamed(map, "PineScript Reverse Short"), nullptr);
                   expectTicket(map, "default", "fixedPips", 2.0, "fixedPips", 2.0, 1.0);
                   expectTicket(map, "short", "fixedPips", 3.0, "fixedPips", 1.0, 1.0);
                   EXPECT_EQ(reasonNamed(map, "PineScript Sell Signal")->at("key").at("deal_ticket_id"), "short");
                 }});
  return out;
}

TEST(PineScriptAcceptance, TranslationsTradeAsPinesOrderRulesSay) {
  const PineScriptTranspileOptions options{"TTRC", Resolution::DAY, std::nullopt, std::nullopt};
  const std::map<std::string, int> reference = referenceTrades();
  for (const Case& c : faithfulCases()) {
    SCOPED_TRACE(c.label);
    const PineScriptTranspileResult result = PineScriptTranspiler::tryTranspile(c.script, options);
    ASSERT_TRUE(result.isSuccess()) << result.reason();
    const auto built = PineScriptTranspiler::buildStrategyMap(c.script, options);
    ASSERT_TRUE(built.map.has_value()) << built.reason;
    c.check(*built.map, result);
    const auto expected = reference.find(c.label);
    ASSERT_NE(expected, reference.end()) << "no reference count";
    std::string file(c.label);
    for (char& ch : file) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    EXPECT_EQ(tradesOnDailySeries(*result.strategy(), file), expected->second);
  }
}

// ---- Refusals: each construct gives its own reason ----

struct Refused {
  const char* label;
  std::string script;
  // A part of the reason that only this construct's reason holds.
  std::string mark;
};

TEST(PineScriptAcceptance, EachRefusedConstructGivesItsOwnReason) {
  const std::string ema = "fast = ta.ema(close, 9)\nslow = ta.ema(close, 21)\n";
  const auto entryIf = [](const std::string& condition) {
    return "if " + condition + "\n    strategy.entry(\"L\", strategy.long)\n";
  };
  const std::vector<Refused> cases{
      {"supertrend", kHeader + "[st, dir] = ta.supertrend(3, 10)\n" + entryIf("close > st"), "ta.supertrend (\"st\")"},
      {"supertrend direction", kHeader + "[st, dir] = ta.supertrend(3, 10)\n" + entryIf("dir < 0"),
       "ta.supertrend (\"dir\")"},
      {"session vwap", kHeader + "v = ta.vwap\n" + entryIf("close > v"), "ta.vwap (\"v\")"},
      {"or", kHeader + ema + entryIf("close > fast or close > slow"), "with \"or\""},
      {"ternary", kHeader + ema + entryIf("close > open ? close > fast : close > slow"), "operator \"?\""},
      {"history reference", kHeader + ema + entryIf("close > fast[1]"), "earlier bar (\"fast[1]\")"},
      {"state variable", kHeader + ema + "var bool armed = false\narmed := ta.crossover(fast, slow)\n" + entryIf("armed"),
       "\"armed\" is a state variable"},
      {"reassigned indicator",
       kHeader + ema + "if close > open\n    fast := ta.sma(close, 9)\n" + entryIf("close > fast"),
       "\"fast\", a state variable"},
      {"immediate close",
       kHeader + ema + entryIf("close > fast") + "if close < slow\n    strategy.close(\"L\", immediately = true)\n",
       "close of its own bar"},
      {"na test", kHeader + ema + entryIf("na(fast)"), "whether a value is missing"},
      {"another symbol",
       kHeader + ema + "htf = request.security(syminfo.tickerid, \"D\", close)\n" + entryIf("close > fast and htf > slow"),
       "another symbol or timeframe"},
      {"outside data",
       kHeader + ema + "eps = request.earnings(syminfo.tickerid)\n" + entryIf("close > fast and eps > 0"),
       "outside data (\"request.earnings\")"},
      {"risk rule", kHeader + "strategy.risk.allow_entry_in(strategy.direction.long)\n" + ema + entryIf("close > fast"),
       "risk rule (\"strategy.risk.allow_entry_in\")"},
      {"user function", kHeader + "f(x) => x * 2\n" + ema + entryIf("close > fast"), "its own functions"},
      {"loop", kHeader + ema + "for i = 0 to 3\n    x = i\n" + entryIf("close > fast"), "a loop"},
      {"array", kHeader + ema + "a = array.new_float(3)\n" + entryIf("close > fast and array.size(a) > 0"),
       "arrays or matrices"},
      {"several entries", kHeader + ema + entryIf("close > fast") + entryIf("close > slow"), "several entry orders"},
      {"percentage stop",
       kHeader + ema + entryIf("close > fast") +
           "strategy.exit(\"X\", \"L\", stop = strategy.position_avg_price * 0.95)\n",
       "percentage of the entry price"},
      {"ticks", kHeader + ema + entryIf("close > fast") + "strategy.exit(\"X\", \"L\", loss = 100)\n", "in ticks"},
      {"conditional exit",
       kHeader + ema + entryIf("close > fast") +
           "if close > slow\n    strategy.exit(\"X\", \"L\", stop = strategy.position_avg_price - 2)\n",
       "placed only under a condition"},
      {"pyramiding", "//@version=5\nstrategy(\"P\", pyramiding = 3)\n" + ema + entryIf("close > fast"),
       "allows 3 entries in one direction"},
      {"order that adds", kHeader + ema + "if close > fast\n    strategy.order(\"L\", strategy.long)\n",
       "adds to the position"},
      {"orders on close", "//@version=5\nstrategy(\"C\", process_orders_on_close = true)\n" + ema + entryIf("close > fast"),
       "\"process_orders_on_close\""},
      {"partial close",
       kHeader + ema + entryIf("close > fast") + "if close < slow\n    strategy.close(\"L\", qty_percent = 50)\n",
       "part of a position"},
      {"entry needs a position", kHeader + ema + entryIf("close > fast and strategy.position_size > 0"),
       "needs an open position"},
      {"flat entry and a close",
       kHeader + ema + entryIf("close > fast and strategy.position_size == 0") +
           "if close < slow\n    strategy.close(\"L\")\n",
       "waits for a flat position"},
      {"limit entry", kHeader + ema + "if close > fast\n    strategy.entry(\"L\", strategy.long, limit = low)\n",
       "entries are market orders"},
  };
  std::vector<std::string> reasons;
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.label);
    const PineScriptTranspileResult r = PineScriptTranspiler::tryTranspile(c.script);
    EXPECT_FALSE(r.isSuccess());
    EXPECT_NE(r.reason().find(c.mark), std::string::npos) << r.reason();
    reasons.push_back(r.reason());
  }
  // No reason speaks of a construct its script does not hold.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    for (std::size_t j = 0; j < cases.size(); ++j) {
      if (i == j || cases[i].mark == cases[j].mark) continue;
      EXPECT_EQ(reasons[i].find(cases[j].mark), std::string::npos)
          << cases[i].label << " gives \"" << reasons[i] << "\", which names " << cases[j].label;
    }
  }
}

}  // namespace
}  // namespace zedevid
