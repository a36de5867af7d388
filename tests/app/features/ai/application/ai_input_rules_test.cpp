// The copilot input's rules: the model list and pick, the cost estimate, the Pine Script import's
// analysis and prompt, and the AI thoughts dialog's filters and search.

#include <gtest/gtest.h>

#include "app/features/ai/application/ai_engine_choice.h"
#include "app/features/ai/application/ai_thoughts.h"
#include "app/features/ai/application/pine_script_import.h"
#include "domain/core/json.h"
#include "domain/models/ai/ai_model_catalog.h"

namespace zedevid {
namespace {

const char* const kConvertible =
    "//@version=5\nstrategy(\"EMA Cross\", overlay=true)\nfast = ta.ema(close, 9)\nslow = ta.ema(close, 21)\n"
    "plot(fast)\nplot(slow)\nbgcolor(color.new(color.green, 90))\n"
    "if ta.crossover(fast, slow)\n    strategy.entry(\"Long\", strategy.long)\n"
    "if ta.crossunder(fast, slow)\n    strategy.close(\"Long\")\n";
const char* const kLoop =
    "//@version=5\nstrategy(\"Loopy\")\nfast = ta.ema(close, 9)\nr = ta.rsi(close, 14)\nlongCondition = close > fast\n"
    "for i = 0 to 3\n    x = i\nif longCondition\n    strategy.entry(\"L\", strategy.long)\n";

TEST(SelectedAiEngine, ThePickHoldsWhileItsProviderIsActiveElseTheKeysDecide) {
  struct Case {
    const char* name;
    std::optional<std::string> picked;
    AiKeysView keys;
    std::string expected;
  };
  const std::string firstAnthropic = AiModelCatalog::getModelsForProvider(AiProviderType::anthropic).front().id();
  const std::string firstGroq = AiModelCatalog::getModelsForProvider(AiProviderType::groq).front().id();
  const std::string firstOpenai = AiModelCatalog::getModelsForProvider(AiProviderType::openai).front().id();
  const Case cases[] = {
      {"no keys, no pick", std::nullopt, {}, "gpt-4o"},
      {"a pick of the active provider", "gpt-4o-mini", {{{AiProviderType::openai, "sk-x"}}, AiProviderType::openai},
       "gpt-4o-mini"},
      {"a pick of another provider", "gpt-4o-mini",
       {{{AiProviderType::anthropic, "sk-ant-x"}}, AiProviderType::anthropic}, firstAnthropic},
      {"active provider without key", std::nullopt, {{{AiProviderType::groq, "gsk_x"}}, AiProviderType::openai}, firstGroq},
      {"blank key counts as none", std::nullopt,
       {{{AiProviderType::openai, "  "}, {AiProviderType::groq, "gsk_x"}}, AiProviderType::openai}, firstGroq},
      {"old gemini name", "gemini-1.5-pro", {{{AiProviderType::gemini, "AIza-x"}}, AiProviderType::gemini},
       "gemini-3.6-flash"},
      {"active with key", std::nullopt, {{{AiProviderType::openai, "sk-x"}}, AiProviderType::openai}, firstOpenai},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SelectedAiEngine engine;
    if (c.picked) engine.updateEngine(*c.picked);
    EXPECT_EQ(engine.resolve(c.keys), c.expected);
  }
  EXPECT_FALSE(availableAiModels(AiProviderType::openai).empty());
}

TEST(CostEstimate, FourCharactersAreOneTokenAtTheModelsPriceWithFiveDecimals) {
  const double perToken = AiModelCatalog::getCostPerToken("gpt-4o");
  char expected[64];
  std::snprintf(expected, sizeof expected, "ESTIMATED COST: ~%.5f Credits", 100.0 * perToken);
  EXPECT_EQ(costEstimateText(400, "gpt-4o", Language::en), expected);
  EXPECT_EQ(costEstimateText(0, "gpt-4o", Language::en), "ESTIMATED COST: ~0.00000 Credits");
  EXPECT_EQ(costEstimateText(0, "gpt-4o", Language::fr), "COÛT ESTIMÉ : ~0.00000 crédits");
  EXPECT_EQ(costEstimateText(0, "gpt-4o", Language::ru), "ПРИМЕРНАЯ СТОИМОСТЬ: ~0.00000 кредитов");
}

TEST(PineScriptImport, TheAnalysisFollowsTheCodeAndThePromptFollowsTheCleaningSwitch) {
  PineScriptImportController pine;
  EXPECT_FALSE(pine.cachedOptimization().has_value());
  pine.updateCode(std::string("  \n") + kConvertible + "  ");
  ASSERT_TRUE(pine.cachedOptimization().has_value());
  EXPECT_TRUE(pine.isFastPath());
  EXPECT_GT(pine.cachedOptimization()->removedLines, 0) << "the plots are cosmetic";
  EXPECT_EQ(pine.prompt(Language::en), pine.cachedOptimization()->buildPrompt("en"));
  EXPECT_EQ(pine.prompt(Language::fr), pine.cachedOptimization()->buildPrompt("fr"));
  pine.toggleOptimizeCode(false);
  const std::string plain = pine.prompt(Language::en);
  EXPECT_EQ(plain.rfind("Convert the following TradingView PineScript code", 0), 0u);
  EXPECT_NE(plain.find(std::string("```pinescript\n") + std::string(kConvertible).substr(0, std::string(kConvertible).size() - 1) +
                       "\n```"),
            std::string::npos)
      << "the code as pasted, trimmed";
  EXPECT_EQ(pine.prompt(Language::ru).rfind("Преобразуйте", 0), 0u);

  pine.updateCode(kLoop);
  EXPECT_FALSE(pine.isFastPath());
  ASSERT_TRUE(pine.cachedTranspile().has_value());
  EXPECT_FALSE(pine.cachedTranspile()->reason().empty());
  pine.updateCode("   ");
  EXPECT_FALSE(pine.cachedOptimization().has_value());
  EXPECT_FALSE(pine.cachedTranspile().has_value());
  EXPECT_FALSE(pine.isFastPath());
}

AiStrategyLog thought(Json response, Json checks = Json::array(), std::optional<bool> approved = std::nullopt,
                      std::optional<std::string> summary = std::nullopt) {
  AiStrategyLog log;
  log.strategyId = "s";
  log.aiResponse = std::move(response);
  log.evaluationChecks = std::move(checks);
  log.isApproved = approved;
  log.summary = std::move(summary);
  return log;
}

TEST(AiThoughts, EachFilterKeepsItsLogsTheCountsCoverAllAndTheSearchIgnoresCase) {
  const std::vector<AiStrategyLog> logs = {
      thought(Json{{"bias_direction", "bullish"}, {"rationale", "Trend up"}}),
      thought(Json{{"biasDirection", "buy"}, {"rationale", "Momentum"}}, Json::array(), false),
      thought(Json{{"bias_direction", "bearish"}, {"suggested_action", "halt"}}),
      thought(Json{{"bias_direction", "sell"}},
              Json::array({Json{{"name", "Circuit breaker"}, {"status", "vetoed"}, {"message", "Daily loss hit"}}})),
      thought(Json::object(), Json::array(), std::nullopt, std::string("ДИАПАЗОН без тренда")),
  };
  const AiThoughtsCounts counts = countThoughts(logs);
  EXPECT_EQ(counts, (AiThoughtsCounts{5, 2, 2, 1, 2, 2}));
  EXPECT_EQ(filterThoughts(logs, ThoughtFilter::bullish, "").size(), 2u);
  EXPECT_EQ(filterThoughts(logs, ThoughtFilter::all, "trend").size(), 1u);
  EXPECT_EQ(filterThoughts(logs, ThoughtFilter::all, "диапазон").size(), 1u) << "case folding beyond ASCII";
  EXPECT_EQ(filterThoughts(logs, ThoughtFilter::all, "daily LOSS").size(), 1u) << "check messages are searched";
  EXPECT_EQ(filterThoughts(logs, ThoughtFilter::bullish, "halt").size(), 0u);
  EXPECT_EQ(filterThoughts(logs, ThoughtFilter::circuitBreaker, "").size(), 2u);
}

}  // namespace
}  // namespace zedevid
