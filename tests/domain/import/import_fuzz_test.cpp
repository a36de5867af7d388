// Random and truncated text through every entry point of the import tools: each call must return a
// result or fail with one of the documented errors, never crash or run away.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/import/ai_json_extractor.h"
#include "domain/import/pine_script_optimizer.h"
#include "domain/import/pine_script_transpiler.h"
#include "domain/validation/input_limits.h"
#include "domain/validation/strategy_similarity_service.h"
#include "domain/validation/strategy_validator.h"

namespace zedevid {
namespace {

const char* const kSeedScript =
    "//@version=5\n"
    "strategy(\"Seed\", initial_capital=5000, pyramiding=1)\n"
    "len = input.int(14)\n"
    "[m, s, h] = ta.macd(close, 12, 26, 9)\n"
    "r = ta.rsi(close, len)\n"
    "[b, u, l] = ta.bb(close, 20, 2)\n"
    "st = ta.supertrend(3, 10)\n"
    "v = ta.vwap(close)\n"
    "longCondition = ta.crossover(m, s) and (r < 30) && close > b\n"
    "shortCondition = ta.crossunder(m, s) and r > 70\n"
    "plot(m,\n  color=color.red)\n"
    "if longCondition\n    strategy.entry(\"L\", strategy.long)\n"
    "if shortCondition\n    strategy.entry(\"S\", strategy.short)\n"
    "strategy.exit(\"X\", \"L\", stop = strategy.position_avg_price - 20,\n"
    "    limit = strategy.position_avg_price + 40)\n";

const char* const kSeedJson =
    R"(Here you go ```json
{"name": "Fuzz", "indicator_settings": {"1": {"indicatorName": "EMA"}}, "properties": {"deal_tickets":
[{"id": "t", "stop_loss_type": "fixed pips"}], "default_deal_ticket_id": "t"}, "strategy_reasons": [{"key":
{"reason": "r", "category": "Exit", "inverted_type": "isinverted", "deal_ticket_id": "t"}, "value": [{"children":
{"0": {"name": "crossover", "params": {"operator": ">", "leftSourceType": "indicator", "leftIndicatorId": 1,
"source2": "{\"type\": \"indicator\", \"indicatorId\": 4}"}}}}]}], "trigger_functions": [{"strategy_reasons":
[{"key": {"reason": "t"}, "value": []}]}],}
``` done)";

const std::vector<std::string> kFragments{
    "strategy.entry(", "strategy.long", "strategy.short", "strategy.exit(", "ta.ema(", "ta.sma(", "ta.rsi(",
    "ta.macd(", "ta.bb(", "ta.crossover(", "crossunder(", "if ", "for ", "while", "=>", " and ", "&&", "==",
    ">=", "<", "=", ":=", "[", "]", "(", ")", "{", "}", "\"", "'", ",", ":", "\\", "```", "```json", "pine",
    "//@version=", "// ====", "plot(", "input.int(", "\n", "\n\n", " ", "\t", "\r\n", "close", "x", "longCondition",
    "0", "14", "2.5", "true", "null", "é", "\xff", "\xc3", "[[[[", "]]]]", "{{{{"};

std::string randomText(std::mt19937& rng, std::size_t fragments) {
  std::uniform_int_distribution<std::size_t> pick(0, kFragments.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> coin(0, 9);
  std::string out;
  for (std::size_t i = 0; i < fragments; ++i) {
    if (coin(rng) == 0) {
      out.push_back(static_cast<char>(byte(rng)));
    } else {
      out += kFragments[pick(rng)];
    }
  }
  return out;
}

void throughPineTools(const std::string& text) {
  EXPECT_NO_THROW({
    PineScriptOptimizer::extractRawScript(text);
    PineScriptOptimizer::isPineScript(text);
    const PineScriptOptimizationResult r = PineScriptOptimizer::optimize(text);
    r.buildPrompt("en");
    r.buildPrompt("ru");
    const PineScriptTranspileResult t = PineScriptTranspiler::tryTranspile(text);
    if (!t.isSuccess()) {
      EXPECT_FALSE(t.reason().empty());
    } else {
      StrategySimilarityService::computeStructuralHash(*t.strategy());
    }
  }) << text;
}

void throughJsonTools(const std::string& text) {
  std::optional<Json> object;
  try {
    AiJsonExtractor::extractJsonString(text);
    AiJsonExtractor::repairUnclosedJson(text);
    object = AiJsonExtractor::extractJsonObject(text);
  } catch (const InputLimitError&) {
    return;  // deep nesting is refused by design
  } catch (const std::exception& e) {
    ADD_FAILURE() << "unexpected " << e.what() << " for " << text;
    return;
  }
  if (!object) return;
  try {
    const StrategyValidationResult v = StrategyValidator::validate(*object);
    EXPECT_EQ(v.isValid, v.errors.empty());
    const StrategyByMarket s = StrategyByMarket::fromMap(v.correctedStrategy);
    const std::string hash = StrategySimilarityService::computeStructuralHash(s);
    EXPECT_EQ(hash.size(), 64u);
    const SimilarityResult same = StrategySimilarityService::compare(s, s);
    EXPECT_EQ(same.overallSimilarity, 1.0);
  } catch (const TypeError&) {
  } catch (const ArgumentError&) {
  } catch (const InputLimitError&) {
  } catch (const std::exception& e) {
    ADD_FAILURE() << "unexpected " << e.what() << " for " << text;
  }
}

TEST(ImportFuzz, RandomTextThroughEveryEntryPoint) {
  std::mt19937 rng(20261215);
  std::uniform_int_distribution<std::size_t> length(0, 120);
  for (int i = 0; i < 300; ++i) {
    const std::string text = randomText(rng, length(rng));
    throughPineTools(text);
    throughJsonTools(text);
  }
}

TEST(ImportFuzz, TruncatedSeedsThroughEveryEntryPoint) {
  const std::string script(kSeedScript);
  ASSERT_TRUE(PineScriptTranspiler::tryTranspile(script).isSuccess())
      << PineScriptTranspiler::tryTranspile(script).reason();
  for (std::size_t cut = 0; cut <= script.size(); cut += 7) throughPineTools(script.substr(0, cut));
  const std::string reply(kSeedJson);
  ASSERT_TRUE(AiJsonExtractor::extractJsonObject(reply).has_value());
  for (std::size_t cut = 0; cut <= reply.size(); cut += 5) throughJsonTools(reply.substr(0, cut));
}

TEST(ImportFuzz, LongHostileInputsFinish) {
  // Long runs that a backtracking search would rescan again and again.
  const std::vector<std::string> hostile{
      std::string(200000, ' ') + "x",
      std::string(100000, '\n') + "y",
      "[" + std::string(100000, ' ') + "x",
      "```" + std::string(100000, '\n'),
      [] {
        std::string s;
        for (int i = 0; i < 20000; ++i) s += "```\n x";
        return s;
      }(),
      [] {
        std::string s("if ");
        for (int i = 0; i < 20000; ++i) s += "crossover(a b ";
        return s + "\nstrategy.entry(\"L\", strategy.long)";
      }(),
      [] {
        std::string s("fast = ta.ema(close, 9)\nlongCondition = ");
        for (int i = 0; i < 20000; ++i) s += "close > fast and ";
        return s + "close > fast\nstrategy.entry(\"L\", strategy.long)";
      }(),
  };
  for (const std::string& text : hostile) {
    throughPineTools(text);
    throughJsonTools(text);
  }
}

}  // namespace
}  // namespace zedevid
