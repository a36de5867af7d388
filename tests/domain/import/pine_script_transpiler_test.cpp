/*
 * Feeds small Pine scripts to PineScriptTranspiler and checks the strategy that comes out, or the
 * reason why none does. Two entry points are used: buildStrategyMap gives the JSON map, whose
 * fields are compared in detail, and tryTranspile gives the finished strategy along with notes on
 * what was left out. In the map, conditions point to indicators by id, and an expression string
 * joins the numbered conditions. The last test holds the other half of the contract: a script that
 * cannot be carried over faithfully is refused with a reason and yields no strategy.
 */
#include "domain/import/pine_script_transpiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/core/regex.h"
#include "domain/validation/strategy_validator.h"

namespace zedevid {
namespace {

// Shared by two tests, which rely on its exact content: two averages, one long and one short
// entry, and no exits. Adding an exit or a header setting here would change the defaults they
// expect.
const char* const kEmaCross =
    "//@version=5\n"
    "strategy(\"EMA Cross\", overlay=true)\n"
    "fast = ta.ema(close, 9)\n"
    "slow = ta.ema(close, 21)\n"
    "longCondition = ta.crossover(fast, slow)\n"
    "shortCondition = ta.crossunder(fast, slow)\n"
    "if longCondition\n"
    "    strategy.entry(\"Long\", strategy.long)\n"
    "if shortCondition\n"
    "    strategy.entry(\"Short\", strategy.short)\n"
    "plot(fast)\n";

// Builds the map and reports the reason if there is none. EXPECT is used because ASSERT returns
// without a value and would not compile in a function that returns Json. After a failure the
// caller goes on with an empty object.
Json mapOf(const std::string& script, const PineScriptTranspileOptions& options = {}) {
  auto built = PineScriptTranspiler::buildStrategyMap(script, options);
  EXPECT_TRUE(built.map.has_value()) << built.reason;
  return built.map.value_or(Json::object());
}

// The children of the logic composite of the reason at `index`.
const Json& logic(const Json& map, std::size_t index) {
  // Each reason has a "key" and a "value", and the value is a list whose first entry holds the
  // translated condition. The result refers into the map passed in, so keep that map in a local
  // variable; a temporary would be gone before the reference is used.
  return map.at("strategy_reasons").at(index).at("value").at(0);
}

// Follows one script through both entry points: first the strategy object with explicit options,
// then the map with default ones.
TEST(PineScriptTranspiler, TranslatesAMovingAverageCross) {
  const PineScriptTranspileResult r = PineScriptTranspiler::tryTranspile(kEmaCross, {"GBPUSD", Resolution::HOUR, "s1", "u1"});
  // Must stop the test on failure, because the strategy is dereferenced on the next line.
  ASSERT_TRUE(r.isSuccess()) << r.reason();
  const StrategyByMarket& s = *r.strategy();
  EXPECT_EQ(s.id(), "s1");
  EXPECT_EQ(s.name(), "EMA Cross");
  EXPECT_EQ(s.userId(), "u1");
  EXPECT_EQ(s.resolutions(), std::vector<Resolution>{Resolution::HOUR});
  ASSERT_EQ(s.indicatorSettings().size(), 2u);
  // Ids start at 100 and follow the order of the assignments, so fast is 100 and slow is 101. The
  // conditions checked below refer to these numbers as strings.
  EXPECT_EQ(s.indicatorSettings()[0].id, 100);
  EXPECT_EQ(s.indicatorSettings()[1].id, 101);
  EXPECT_EQ(s.indicatorSettings()[0].indicatorName, IndicatorName::exponentialMovingAverage);
  ASSERT_EQ(s.properties().dealTickets().size(), 1u);
  // No exits in the script: no stop and no target.
  EXPECT_EQ(s.properties().dealTickets()[0].stopLossType(), StopLossType::none);
  EXPECT_EQ(s.properties().dealTickets()[0].takeProfitType(), TakeProfitType::none);

  const Json map = mapOf(kEmaCross);
  // The header sets only the title and overlay, so every value here is a default. Comparing the
  // encoded text also fixes the order of the keys and the decimal in 1000000.0.
  EXPECT_EQ(encodeJson(map.at("properties")),
            R"({"initial_capital":1000000.0,"pyramiding":0,"commission":0.0,"commission_type":"percent","slippage":0,)"
            R"("order_size_type":"contracts","default_deal_ticket_id":"default","deal_tickets":[{"id":"default","name":"Default Ticket",)"
            R"("contract_size":1.0,"stop_loss_type":"none","fixed_stop_loss_pips":0.0,)"
            R"("take_profit_type":"none","fixed_take_profit_pips":0.0}]})");
  // The digit is the key of an entry in "children", so a single condition gives "(0)".
  EXPECT_EQ(logic(map, 0).at("expression_string"), "(0)");
  // The first argument of ta.crossover becomes the left side and the second the right side.
  // Swapping them would reverse the signal: here 100 (fast) has to cross over 101 (slow).
  EXPECT_EQ(encodeJson(logic(map, 0).at("children")),
            R"({"0":{"name":"CompareValuesCondition","params":{"operator":"crossover","leftSourceType":"Indicator",)"
            R"("leftIndicatorId":"100","leftIndicatorCurve":"EMA","leftIndicatorChannel":"EMA",)"
            R"("rightSourceType":"Indicator","rightIndicatorId":"101","rightIndicatorCurve":"EMA",)"
            R"("rightIndicatorChannel":"EMA"}}})");
  EXPECT_EQ(logic(map, 1).at("children").at("0").at("params").at("operator"), "crossunder");
  EXPECT_EQ(encodeJson(map.at("strategy_reasons").at(0).at("key")),
            R"({"id":"buy_reason","reason":"PineScript Buy Signal","category":"buy","deal_ticket_id":"default",)"
            R"("isEnable":true})");
  // Index 1 is the sell reason, as the short entry comes second. Its list holds the condition at
  // 0, followed by the two entries checked here.
  const Json& composites = map.at("strategy_reasons").at(1).at("value");
  EXPECT_EQ(encodeJson(composites.at(1)),
            R"j({"id":"sell_fulltime_comp","name":"FullTimePassed","expression_string":"0 OR 1","children":{)j"
            R"("0":{"name":"CandleXTimePassed","params":{"value":"1"}},)"
            R"("1":{"name":"CompositeConditionIsMet","params":{"previous_index":"1"}}}})");
  // The expected text contains (0) followed by a quote, which would end a plain raw string. The j
  // in the delimiter prevents that.
  EXPECT_EQ(encodeJson(composites.at(2)),
            R"j({"id":"sell_nodeal_comp","name":"NO Deal","expression_string":"(0)","children":{)j"
            R"("0":{"name":"CurrentDealDirectionIs","params":{"direction":"NO_DEAL"}}}})");
  // The inputs name what the average reads, with their types.
  EXPECT_EQ(encodeJson(map.at("indicator_settings").at(0)),
            R"({"id":100,"indicatorName":"exponentialMovingAverage","inputIndicators":[)"
            R"({"title":"period","value":"9","type":"integer"},{"title":"source","value":"close","type":"candleSource"},)"
            R"({"title":"length","value":"9","type":"integer"}]})");
  // The comparisons above cover only parts of the map, so the whole of it must also pass the
  // validator.
  EXPECT_TRUE(StrategyValidator::validate(map).isValid);
}

// Covers four ways a condition gets its parts: names from a tuple, a condition passed as "when",
// lengths held in variables, and clauses joined by "and" or "&&".
TEST(PineScriptTranspiler, TuplesInputsClausesAndDistances) {
  const Json macd = mapOf(
      "[macdLine, signalLine, hist] = ta.macd(close, 12, 26, 9)\n"
      "rsi = ta.rsi(close, 14)\n"
      "longCondition = ta.crossover(macdLine, signalLine) and rsi < 50\n"
      "strategy.entry(\"L\", strategy.long, when = longCondition)\n");
  const Json& settings = macd.at("indicator_settings");
  ASSERT_EQ(settings.size(), 3u);
  EXPECT_EQ(settings[0].at("id"), 100);
  EXPECT_EQ(settings[1].at("id"), 100);
  // MACD takes two settings that share id 100. The RSI is third in the list and gets 102, not 101,
  // so an id is 100 plus the position of the indicator's first setting.
  EXPECT_EQ(settings[2].at("id"), 102);
  EXPECT_EQ(settings[2].at("indicatorName"), "relativeStrengthIndex");
  const Json& children = logic(macd, 0).at("children");
  // signalLine is the second name in the tuple, and that position is what selects the "Signal"
  // curve; the name itself is free.
  EXPECT_EQ(children.at("0").at("params").at("rightIndicatorCurve"), "Signal");
  EXPECT_EQ(encodeJson(children.at("1").at("params")),
            R"({"operator":"lessThan","leftSourceType":"Indicator","leftIndicatorId":"102","leftIndicatorCurve":"RSI",)"
            R"("leftIndicatorChannel":"RSI","rightSourceType":"Constant","rightConstantValue":"50","rightValue":"50"})");
  EXPECT_EQ(logic(macd, 0).at("expression_string"), "(0 AND 1)");
  // The script has no short entry and no exit, so there is only the buy reason.
  EXPECT_EQ(macd.at("strategy_reasons").size(), 1u);

  // A length from an input and from a plain variable; an unresolved one is refused (see below)
  // rather than replaced by a default.
  const Json withInput = mapOf(
      "length = input.int(20)\n"
      "otherLength = 35\n"
      "basis = ta.sma(close, length)\n"
      "other = ta.sma(close, otherLength)\n"
      "longCondition = ta.crossover(close, basis) and close > other\n"
      "if longCondition\n"
      "    strategy.entry(\"L\", strategy.long)\n");
  // The length 20 comes from the default of the input call and the 35 below from a plain number.
  // Both reach the settings as strings.
  EXPECT_EQ(withInput.at("indicator_settings").at(0).at("inputIndicators").at(0).at("value"), "20");
  EXPECT_EQ(withInput.at("indicator_settings").at(1).at("inputIndicators").at(0).at("value"), "35");
  const Json& ticket = withInput.at("properties").at("deal_tickets").at(0);
  EXPECT_EQ(ticket.at("stop_loss_type"), "none");
  EXPECT_EQ(ticket.at("take_profit_type"), "none");
  // A bare close is a price, not an indicator, so this side carries a price field instead of an id
  // and a curve.
  EXPECT_EQ(logic(withInput, 0).at("children").at("0").at("params").at("leftPriceField"), "close");

  const Json clauses = mapOf(
      "rsi = ta.rsi(close, 14)\n"
      "fast = ta.ema(close, 9)\n"
      "if (rsi < 30) and close > fast && (close > open)\n"
      "    strategy.entry(\"L\", strategy.long)\n");
  // The brackets around the first and last clause are taken off, and "and" and "&&" mean the same.
  // The three clauses become children 0, 1 and 2 in the order they are written.
  EXPECT_EQ(logic(clauses, 0).at("expression_string"), "(0 AND 1 AND 2)");
  EXPECT_EQ(logic(clauses, 0).at("children").at("1").at("params").at("rightIndicatorCurve"), "EMA");
  EXPECT_EQ(logic(clauses, 0).at("children").at("2").at("params").at("rightPriceField"), "open");

  // "(a) > (b)" keeps its brackets: the first "(" does not enclose the clause.
  EXPECT_FALSE(PineScriptTranspiler::tryTranspile("fast = ta.ema(close, 9)\nif (close) > (fast)\n"
                                                  "    strategy.entry(\"L\", strategy.long)\n")
                   .isSuccess());
}

// A loop makes the transpiler give up, as the table in the last test shows. Here "for" and "while"
// occur only in comments and in the title, so the script must still translate and the title must
// come through whole.
TEST(PineScriptTranspiler, CommentsAndStringsAreNotCode) {
  const PineScriptTranspileResult r = PineScriptTranspiler::tryTranspile(
      "// wait for the cross\nstrategy(\"Buy for while\")\nfast = ta.ema(close, 9)\n"
      "longCondition = close > fast // for now\nif longCondition\n    strategy.entry(\"L\", strategy.long)\n");
  ASSERT_TRUE(r.isSuccess()) << r.reason();
  EXPECT_EQ(r.strategy()->name(), "Buy for while");
}

// Built with no options, so the symbol, the resolution and the author come from the defaults. The
// digits of the id are not fixed, which is why only its shape is matched.
TEST(PineScriptTranspiler, DefaultsWithoutArguments) {
  const Json map = mapOf(kEmaCross);
  EXPECT_TRUE(Regex("^pinescript_[0-9]{16}$").hasMatch(map.at("id").get<std::string>())) << map.at("id");
  EXPECT_EQ(map.at("epic"), "EURUSD");
  EXPECT_EQ(map.at("resolutions"), Json::array({"MINUTE"}));
  EXPECT_EQ(map.at("author_id"), "");
  EXPECT_EQ(map.at("status"), "stopped");
  EXPECT_EQ(map.at("max_consecutive_loss"), 3);
}

TEST(PineScriptTranspiler, StatementsContinuedOnIndentedLinesAreReadWhole) {
  // A line indented by spaces that are not a multiple of four continues the one above; the input
  // call over two lines has its default on the second.
  const Json map = mapOf(
      "slowLen = input.int(title = \"Slow\",\n     defval = 30)\n"
      "fast = ta.ema(close, 9)\nslow = ta.ema(close, slowLen)\n"
      "longCondition = ta.crossover(fast, slow)\n     and close > slow\n"
      "if longCondition\n    strategy.entry(\"L\", strategy.long)\n");
  const Json& children = logic(map, 0).at("children");
  // The second clause stands on the continuation line, so a single child would mean that the line
  // was lost. Stopping here also protects the lookups below.
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children.at("1").at("params").at("operator"), "greaterThan");
  // Setting 1 is the slow average. Its 30 is found by going from slowLen to the input call and on
  // to that call's second line.
  EXPECT_EQ(map.at("indicator_settings").at(1).at("inputIndicators").at(0).at("value"), "30");
}

TEST(PineScriptTranspiler, ConditionsOnPricesAloneNeedNoIndicator) {
  const PineScriptTranspileResult r = PineScriptTranspiler::tryTranspile(
      "if close > open\n    strategy.entry(\"L\", strategy.long)\nif close < open\n    strategy.close(\"L\")\n");
  ASSERT_TRUE(r.isSuccess()) << r.reason();
  // An empty list of settings is valid when the conditions compare only prices. The two reasons
  // are the entry and the strategy.close call.
  EXPECT_TRUE(r.strategy()->indicatorSettings().empty());
  EXPECT_EQ(r.strategy()->strategyReasonStringAndCompositeList().size(), 2u);
}

// useShort defaults to false, so its condition can never hold with the default inputs. The short
// entry is dropped, but the rest is still translated and the result counts as a success.
TEST(PineScriptTranspiler, AnOrderUnderASwitchThatIsOffIsLeftOutAndSaidSo) {
  const PineScriptTranspileResult r = PineScriptTranspiler::tryTranspile(
      "useShort = input.bool(false, \"Shorts\")\n"
      "fast = ta.ema(close, 9)\nslow = ta.ema(close, 21)\n"
      "if ta.crossover(fast, slow)\n    strategy.entry(\"L\", strategy.long)\n"
      "if ta.crossunder(fast, slow) and useShort\n    strategy.entry(\"S\", strategy.short)\n"
      "if ta.crossunder(fast, slow)\n    strategy.close(\"L\")\n");
  ASSERT_TRUE(r.isSuccess()) << r.reason();
  // The strategy.close call has the same crossunder condition as the dropped entry. It must not
  // turn up as a sell.
  for (const auto& [reason, composites] : r.strategy()->strategyReasonStringAndCompositeList()) {
    EXPECT_NE(reason.category(), ReasonCategory::sell) << reason.reason();
  }
  // Exactly one note is expected, for the dropped entry. It names the switch, so the user can see
  // why the order is missing.
  ASSERT_EQ(r.untranslated().size(), 1u);
  EXPECT_NE(r.untranslated()[0].find("\"useShort\" is off by default"), std::string::npos) << r.untranslated()[0];
}

// One row for each kind of refusal. A script is refused as a whole even if part of it could be
// translated: "close > fast and close > hl2" has one usable clause, but dropping the other would
// trade on a looser condition.
TEST(PineScriptTranspiler, FallsBackWithAReasonAndNoStrategy) {
  struct Case {
    const char* label;
    std::string script;
    // Only a piece of the reason is compared, usually the name or the construct that caused the
    // refusal, so the rest of the wording can change freely.
    const char* reasonPart;
  };
  // Starts with a newline, while the ema snippet below ends without one. A row can therefore put
  // more text between them to extend the condition: ema + " or close > open" + entry still has its
  // condition on one line.
  const std::string entry = "\nif longCondition\n    strategy.entry(\"L\", strategy.long)\n";
  const std::string ema = "fast = ta.ema(close, 9)\nlongCondition = close > fast";
  const Case cases[] = {
      {"a loop", ema + "\nfor i = 0 to 3\n    x = i" + entry, "loop"},
      {"a condition that is not translated", "fast = ta.ema(close, 9)\nlongCondition = close > fast and close > hl2" + entry,
       "\"hl2\""},
      {"an unresolved length", "other = ta.sma(close, lengthX)\nlongCondition = close > other" + entry, "\"lengthX\""},
      // The input's default is not the value of an expression that goes on past the call.
      {"an input inside a larger expression",
       "len = input.int(10) * 2\nother = ta.sma(close, len)\nlongCondition = close > other" + entry, "\"len\""},
      {"an exit in ticks", ema + entry + "strategy.exit(\"X\", \"L\", loss = 120, profit = 240)\n", "ticks"},
      {"an or between clauses", ema + " or close > open" + entry, "with \"or\""},
      {"a short entry under else", ema + entry + "else\n    strategy.entry(\"S\", strategy.short)\n", "else"},
      {"a user function", "f(x) => x * 2\n" + ema + entry, "functions"},
      {"arrays", ema + " and array.size(a) > 0" + entry, "arrays"},
      {"another symbol", ema + " and close > request.security(syminfo.tickerid, \"D\", close)" + entry,
       "another symbol"},
      {"no order call", ema + "\nplot(fast)", "no orders"},
      {"no known indicator", "k = ta.wma(close, 9)\nlongCondition = close > k" + entry, "uses \"k\""},
      {"a calendar value", "longCondition = month == 9" + entry, "uses \"month\""},
      {"no usable condition", "fast = ta.ema(close, 9)\nlongCondition = close > hl2 and hl2 > fast" + entry,
       "condition"},
      {"not a script at all", "hello there", "no orders"},
      {"too long", std::string(600 * 1024, 'x'), "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The oversized row must come back as a normal result with a reason. An exception here would
    // fail the test, unlike in the optimizer, where going over the limit throws.
    const PineScriptTranspileResult r = PineScriptTranspiler::tryTranspile(c.script);
    EXPECT_FALSE(r.isSuccess());
    // A refusal must not carry a half-built strategy that a caller could pick up by mistake.
    EXPECT_FALSE(r.strategy().has_value());
    EXPECT_NE(r.reason().find(c.reasonPart), std::string::npos) << r.reason();
  }
}

}  // namespace
}  // namespace zedevid
