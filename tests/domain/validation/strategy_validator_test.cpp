#include "domain/validation/strategy_validator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/validation/input_limits.h"

namespace zedevid {
namespace {

struct RepairCase {
  const char* label;
  const char* input;
  const char* repaired;
  std::vector<std::string> errors;
  std::vector<std::string> corrections;
};

// Broken strategy maps in, repaired maps out, with the exact messages.
const RepairCase kRepairs[] = {
    {"nothing to check", R"({"name":"x","epic":"EURUSD"})", R"({"name":"x","epic":"EURUSD"})", {}, {}},
    {"indicator abbreviation",
     R"({"indicator_settings":{"1":{"indicatorName":"EMA"}}})",
     R"({"indicator_settings":{"1":{"indicatorName":"exponentialMovingAverage"}}})",
     {},
     {R"(Auto-corrected indicatorName on ID 1 from "EMA" to "exponentialMovingAverage".)"}},
    {"snake case, blanks, alias and letter case",
     R"({"indicator_settings":[{"id":1,"indicatorName":"Parabolic_SAR"},{"id":2,"indicatorName":"parabolic sar"},
        {"id":3,"indicatorName":"MACD"},{"id":4,"indicatorName":"ZEMA"},{"id":5,"indicatorName":"Stochastic RSI"}]})",
     R"({"indicator_settings":[{"id":1,"indicatorName":"parabolicSar"},{"id":2,"indicatorName":"parabolicSar"},
        {"id":3,"indicatorName":"macd"},{"id":4,"indicatorName":"zema"},{"id":5,"indicatorName":"stochasticRsi"}]})",
     {},
     {R"(Auto-corrected indicatorName on ID 1 from "Parabolic_SAR" to "parabolicSar".)",
      R"(Auto-corrected indicatorName on ID 2 from "parabolic sar" to "parabolicSar".)",
      R"(Auto-corrected indicatorName on ID 3 from "MACD" to "macd".)",
      R"(Auto-corrected indicatorName on ID 4 from "ZEMA" to "zema".)",
      R"(Auto-corrected indicatorName on ID 5 from "Stochastic RSI" to "stochasticRsi".)"}},
    {"name only under name gets indicatorName too",
     R"({"indicator_settings":{"7":{"name":"atr"}}})",
     R"({"indicator_settings":{"7":{"name":"atr","indicatorName":"atr"}}})",
     {},
     {R"(Auto-corrected indicatorName on ID 7 from "atr" to "atr".)"}},
    {"list ids: a real is cut, a word is refused",
     R"({"indicator_settings":[{"id":2.9,"indicatorName":"rsi"},{"id":"x","indicatorName":"rsi"}]})",
     R"({"indicator_settings":[{"id":2.9,"indicatorName":"relativeStrengthIndex"},{"id":"x","indicatorName":"rsi"}]})",
     {R"(Indicator setting item is missing a valid "id": {id: x, indicatorName: rsi})"},
     {R"(Auto-corrected indicatorName on ID 2 from "rsi" to "relativeStrengthIndex".)"}},
    {"bad indicator keys, values and names",
     R"({"indicator_settings":{"a":{"indicatorName":"ema"},"3":5,"4":{"indicatorName":"nope"},"5":{}}})",
     R"({"indicator_settings":{"a":{"indicatorName":"ema"},"3":5,"4":{"indicatorName":"nope"},"5":{}}})",
     {R"(Indicator settings key "a" is not a valid integer ID.)",
      R"(Indicator settings for ID "3" is not a valid map object.)",
      R"(Invalid indicatorName "nope" for ID 4. Valid values include: ichimoku, bollingerBands, simpleMovingAverage, exponentialMovingAverage, relativeStrengthIndex...)",
      R"(Indicator setting with ID 5 is missing "indicatorName".)"},
     {}},
    {"indicator settings of the wrong kind", R"({"indicator_settings":"x"})", R"({"indicator_settings":"x"})",
     {R"("indicator_settings" must be a map or a list.)"}, {}},
    {"ticket types by name or label, in any spelling",
     R"({"properties":{"deal_tickets":[{"id":"t1","stop_loss_type":"fixed_pips","take_profit_type":"Risk Reward"},
        {"id":"t2","stop_loss_type":"bogus","take_profit_type":"none"},{"stop_loss_type":"none"}],
        "default_deal_ticket_id":"t9"}})",
     R"({"properties":{"deal_tickets":[{"id":"t1","stop_loss_type":"fixedPips","take_profit_type":"riskReward"},
        {"id":"t2","stop_loss_type":"bogus","take_profit_type":"none"},{"stop_loss_type":"none"}],
        "default_deal_ticket_id":"t9"}})",
     {R"(Invalid stop_loss_type "bogus" on ticket "t2". Valid values: atrBands, chandelierExit, superTrend, parabolicSar, fixedPips, none)",
      R"(A deal ticket is missing an "id".)",
      R"(default_deal_ticket_id "t9" does not match any declared deal ticket ID.)"},
     {R"(Corrected stop_loss_type casing on ticket "t1" from "fixed_pips" to "fixedPips".)",
      R"(Corrected take_profit_type casing on ticket "t1" from "Risk Reward" to "riskReward".)"}},
    {"reason categories, inversion and tickets",
     R"({"strategy_reasons":[{"key":{"reason":"a","category":"Exit-Long","inverted_type":"ISINVERTED"},"value":[]},
        {"key":{"reason":"b","category":"TRIGGER","deal_ticket_id":"default"}},
        {"key":{"reason":"c","category":"entry","inverted_type":"maybe","deal_ticket_id":"t5"},"value":[]},7]})",
     R"({"strategy_reasons":[{"key":{"reason":"a","category":"close","inverted_type":"isInverted"},"value":[]},
        {"key":{"reason":"b","category":"trigger_function","deal_ticket_id":"default"}},
        {"key":{"reason":"c","category":"entry","inverted_type":"maybe","deal_ticket_id":"t5"},"value":[]},7]})",
     {R"(Invalid reason category "entry" in reason "c". Valid categories: buy, sell, close, trigger_function.)",
      R"(Invalid inverted_type "maybe" in reason "c".)",
      R"(Reason "c" references undeclared deal_ticket_id "t5".)"},
     {R"(Corrected category in reason "a" from "Exit-Long" to "close".)",
      R"(Corrected inverted_type casing in reason "a" from "ISINVERTED" to "isInverted".)",
      R"(Corrected category in reason "b" from "TRIGGER" to "trigger_function".)"}},
    {"condition names and parameter texts",
     R"({"strategy_reasons":[{"key":{"reason":"r","category":"buy"},"value":[{"children":{
        "0":{"name":"time slot","params":{"period":14,"enabled":true,"ratio":0.5,"none":null,"list":[1,2]}},
        "1":{"name":"candleisbullish"},"2":{"name":"crossunder","params":{"x":"y"}},"3":{"name":"NoSuchThing"},
        "4":{"params":{}},"5":"junk"}}]}]})",
     R"({"strategy_reasons":[{"key":{"reason":"r","category":"buy"},"value":[{"children":{
        "0":{"name":"IsInSelectedTime","params":{"period":"14","enabled":"true","ratio":"0.5","none":"null","list":"[1, 2]"}},
        "1":{"name":"CandleIsBullish"},"2":{"name":"CompareValuesCondition","params":{"x":"y"}},"3":{"name":"NoSuchThing"},
        "4":{"params":{}},"5":"junk"}}]}]})",
     {R"(Atomic condition "3" has invalid name "NoSuchThing". Check spelling.)",
      R"(Atomic condition "4" is missing "name".)", R"(Atomic condition "5" is not a valid map object.)"},
     {R"(Auto-corrected condition name in "0" from "time slot" to "IsInSelectedTime".)",
      R"(Auto-corrected condition name in "1" from "candleisbullish" to "CandleIsBullish".)",
      R"(Auto-corrected condition name in "2" from "crossunder" to "CompareValuesCondition".)"}},
    {"operators, source types and curves of compare-values conditions",
     R"({"indicator_settings":{"5":{"indicatorName":"macd"}},"strategy_reasons":[{"key":{"reason":"r","category":"buy"},
        "value":[{"children":{
        "a":{"name":"CompareValuesCondition","params":{"operator":"crosses_above","leftSourceType":"indicator",
             "leftIndicatorId":"5","leftIndicatorCurve":"hist","rightSourceType":"constant"}},
        "b":{"name":"CompareValuesCondition","params":{"operator":"Crossover","rightIndicatorCurve":"%k"}},
        "c":{"name":"CompareValuesCondition","params":{"operator":">="}},
        "d":{"name":"CompareValuesCondition","params":{"operator":"!=","leftSourceType":"Weird"}}}}]}]})",
     R"({"indicator_settings":{"5":{"indicatorName":"macd"}},"strategy_reasons":[{"key":{"reason":"r","category":"buy"},
        "value":[{"children":{
        "a":{"name":"CompareValuesCondition","params":{"operator":"crossover","leftSourceType":"Indicator",
             "leftIndicatorId":"5","leftIndicatorCurve":"Histogram","rightSourceType":"Constant"}},
        "b":{"name":"CompareValuesCondition","params":{"operator":"crossover","rightIndicatorCurve":"%K"}},
        "c":{"name":"CompareValuesCondition","params":{"operator":"greaterThanOrEqual"}},
        "d":{"name":"CompareValuesCondition","params":{"operator":"!=","leftSourceType":"Weird"}}}}]}]})",
     {R"(Invalid leftSourceType "Weird" in condition "d". Valid types: Indicator, Price, Constant, Trade)",
      R"(Invalid operator "!=" in condition "d".)"},
     {R"(Corrected leftSourceType casing in "a" from "indicator" to "Indicator".)",
      R"(Corrected rightSourceType casing in "a" from "constant" to "Constant".)",
      R"(Corrected leftIndicatorCurve casing in "a" from "hist" to "Histogram".)",
      R"(Corrected operator in "a" from "crosses_above" to "crossover".)",
      R"(Corrected rightIndicatorCurve casing in "b" from "%k" to "%K".)",
      R"(Corrected operator in "b" from "Crossover" to "crossover".)",
      R"(Corrected operator in "c" from ">=" to "greaterThanOrEqual".)"}},
    {"undeclared indicator ids",
     R"({"indicator_settings":{"5":{"indicatorName":"macd"}},"strategy_reasons":[{"key":{"reason":"r","category":"buy"},
        "value":[{"children":{
        "a":{"name":"CompareValuesCondition","params":{"leftSourceType":"Indicator","leftIndicatorId":"7"}},
        "b":{"name":"CompareValuesCondition","params":{"leftIndicatorId":"7"}},
        "c":{"name":"RandomCondition","params":{"SomeIndicatorID":"7","otherIndicatorId":"5","xIndicatorId":"abc"}},
        "d":{"name":"CompareValuesCondition","params":{"source1":"{\"type\":\"INDICATOR\",\"indicatorId\":5}",
             "leftSourceType":"Indicator","leftIndicatorId":"7"}},
        "e":{"name":"CompareValuesCondition","params":{"source1":"{\"type\":\"indicator\",\"indicatorId\":9}"}},
        "f":{"name":"CompareValuesCondition","params":{"source2":"{\"type\":\"indicator\"}"}},
        "g":{"name":"CompareValuesCondition","params":{"source1":"not json","leftSourceType":"Indicator"}}}}]}]})",
     nullptr,
     {R"(Condition "a" references undeclared indicatorId "7" in leftIndicatorId.)",
      R"(Condition "c" (RandomCondition) references undeclared indicatorId "7" in parameter "SomeIndicatorID".)",
      R"(Condition "e" references undeclared indicatorId "9" in source1.)",
      R"(Condition "f" uses Indicator source in source2 but is missing a valid indicatorId.)",
      R"(Condition "g" uses Indicator source type for left but is missing a valid leftIndicatorId.)"},
     {}},
    {"trigger function reasons are forced to their category",
     R"({"trigger_functions":[{"strategy_reasons":[{"key":{"reason":"t","category":"buy"},"value":[]},
        {"key":{"reason":"u"},"value":[{"children":{"0":{"name":"random"}}}]},
        {"key":{"reason":"v","category":"trigger_function"}}]}]})",
     R"({"trigger_functions":[{"strategy_reasons":[{"key":{"reason":"t","category":"trigger_function"},"value":[]},
        {"key":{"reason":"u","category":"trigger_function"},"value":[{"children":{"0":{"name":"RandomCondition"}}}]},
        {"key":{"reason":"v","category":"trigger_function"}}]}]})",
     {},
     {R"(Forced category of trigger function reason "t" to "trigger_function".)",
      R"(Forced category of trigger function reason "u" to "trigger_function".)",
      R"(Auto-corrected condition name in "0" from "random" to "RandomCondition".)"}},
    {"candle sources that name no source",
     R"({"indicator_settings":[{"id":1,"indicatorName":"relativeStrengthIndex","inputIndicators":[
        {"title":"source","value":"src","type":"candleSource"},{"title":"rsiLength","value":"14","type":"integer"}]},
        {"id":2,"indicatorName":"exponentialMovingAverage","inputIndicators":{"length":{"value":9},
        "src2":{"title":"src2","value":"HL2","type":"candleSource"}}},
        {"id":3,"indicatorName":"simpleMovingAverage","inputIndicators":{"candleSource":{"value":"myClose"}}}],
        "strategy_reasons":[{"key":{"reason":"r","category":"buy"},"value":[{"children":{
        "0":{"name":"CompareValuesCondition","params":{"operator":">","leftSourceType":"Price","leftPriceField":"src",
        "rightSourceType":"Price","rightPriceField":"Close"}}}}]}]})",
     nullptr,
     {R"(Indicator setting with ID 1 has the unknown candle source "src" in input "source". Valid sources: open, high, low, close, hl2, hlc3, ohlc4, hlcc4.)",
      R"(Indicator setting with ID 3 has the unknown candle source "myClose" in input "candleSource". Valid sources: open, high, low, close, hl2, hlc3, ohlc4, hlcc4.)",
      R"(Condition "0" uses the unknown price field "src" in leftPriceField. Valid fields: open, high, low, close, volume.)"},
     {R"(Corrected operator in "0" from ">" to "greaterThan".)"}},
    {"shapes that are left alone without a message",
     R"({"properties":5,"strategy_reasons":{"a":1},"trigger_functions":"x",
        "indicator_settings":[3]})",
     R"({"properties":5,"strategy_reasons":{"a":1},"trigger_functions":"x","indicator_settings":[3]})",
     {"Indicator setting item is not a map: 3"}, {}},
};

TEST(StrategyValidator, RepairsBrokenMapsAndReportsEveryProblem) {
  for (const RepairCase& c : kRepairs) {
    SCOPED_TRACE(c.label);
    const Json input = decodeJson(c.input);
    const Json before = input;
    const StrategyValidationResult r = StrategyValidator::validate(input);
    EXPECT_EQ(r.errors, c.errors);
    EXPECT_EQ(r.corrections, c.corrections);
    EXPECT_EQ(r.isValid, c.errors.empty());
    if (c.repaired != nullptr) {
      EXPECT_EQ(encodeJson(r.correctedStrategy), encodeJson(decodeJson(c.repaired)));
    }
    EXPECT_EQ(input, before) << "the input must stay unchanged";
  }
}

TEST(StrategyValidator, RepairsAreStableOnASecondPass) {
  for (const RepairCase& c : kRepairs) {
    SCOPED_TRACE(c.label);
    const StrategyValidationResult first = StrategyValidator::validate(decodeJson(c.input));
    const StrategyValidationResult second = StrategyValidator::validate(first.correctedStrategy);
    // What was repaired passes again unchanged; what was refused is refused again.
    EXPECT_EQ(second.correctedStrategy, first.correctedStrategy);
    EXPECT_EQ(second.errors, first.errors);
  }
}

TEST(StrategyValidator, RefusesInputsItCannotWalk) {
  struct Refusal {
    const char* label;
    Json input;
  };
  const std::vector<Refusal> typeErrors{
      {"not a map", Json::array({1, 2})},
      {"reason key is not a map", decodeJson(R"({"strategy_reasons":[{"key":"buy","value":[]}]})")},
      {"reason value is not a list", decodeJson(R"({"strategy_reasons":[{"key":{"category":"buy"},"value":{}}]})")},
      {"a number JSON cannot carry", Json{{"contract_size", std::numeric_limits<double>::infinity()}}},
  };
  for (const Refusal& r : typeErrors) {
    SCOPED_TRACE(r.label);
    EXPECT_THROW(StrategyValidator::validate(r.input), TypeError);
  }

  Json deep = Json::object();
  Json* cursor = &deep;
  for (int i = 0; i < 200; ++i) {
    (*cursor)["n"] = Json::object();
    cursor = &(*cursor)["n"];
  }
  EXPECT_THROW(StrategyValidator::validate(deep), InputLimitError);

  Json big = Json::object();
  big["blob"] = std::string(input_limits::kStrategyMapBytes, 'x');
  try {
    StrategyValidator::validate(big);
    ADD_FAILURE() << "an oversized map must be refused";
  } catch (const InputLimitError& e) {
    EXPECT_NE(std::string(e.what()).find("The strategy map is too large"), std::string::npos);
  }
}

}  // namespace
}  // namespace zedevid
