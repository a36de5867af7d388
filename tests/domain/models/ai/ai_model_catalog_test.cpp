#include "domain/models/ai/ai_model_catalog.h"

#include <gtest/gtest.h>

#include "domain/core/json.h"

namespace zedevid {
namespace {

using P = AiProviderType;

std::vector<std::string> ids(const std::vector<AiModelInfo>& models) {
  std::vector<std::string> out;
  for (const auto& m : models) out.push_back(m.id());
  return out;
}

int position(std::string_view id) {
  const auto& all = AiModelCatalog::models();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].id() == id) return static_cast<int>(i) + 1;
  }
  return 0;
}

TEST(AiProviderType, FromString) {
  struct Case {
    const char* text;
    P expected;
  };
  const Case cases[] = {{"", P::openai},          {"   ", P::openai},          {"Claude-3-opus", P::anthropic},
                        {"GOOGLE", P::gemini},    {"custom", P::custom},       {"mistral", P::openai},
                        {"o3-mini", P::openai},   {"deepseek-chat", P::deepseek}, {"deepseek-r1-distill-llama-70b", P::groq},
                        {"OpenRouter/x", P::openrouter}, {"rerove-gpt", P::rerove}, {" Custom ", P::custom}};
  for (const auto& c : cases) EXPECT_EQ(aiProviderTypeFromString(c.text), c.expected) << c.text;
}

TEST(AiProviderType, SanitizeKey) {
  EXPECT_EQ(sanitizeKey("\u201Csk-abc\u00A0def\u201D\u200B"), "sk-abcdef");
  EXPECT_EQ(sanitizeKey("  \"\"sk-abc\"\"  "), "\"sk-abc\"");  // one quote at each end
  EXPECT_EQ(sanitizeKey("\uFEFF'gsk_123'"), "gsk_123");
  EXPECT_EQ(sanitizeKey("\u00ABkey\u00BB"), "key");
  EXPECT_EQ(sanitizeKey("plain"), "plain");
}

TEST(AiProviderType, KeyFormats) {
  struct Case {
    P provider;
    std::string key;
    bool valid;
  };
  const Case cases[] = {
      {P::custom, "1234567", false},
      {P::custom, "12345678", true},
      {P::gemini, std::string(20, 'a'), true},
      {P::gemini, std::string(19, 'a'), false},
      {P::rerove, std::string(12, 'x'), true},
      {P::rerove, std::string(11, 'x'), false},
      {P::openai, "sk-proj-abcdefgh", true},
      {P::openai, "sk-your_key-1234", false},
      {P::openai, "sk-xxxxxxxxxxxx", false},
      {P::openai, "pk-abcdefghijk", false},
      {P::deepseek, "sk-0123456789", true},
      {P::anthropic, "sk-ant-api03-abcdef", true},
      {P::anthropic, "sk-abcdefghijkl", false},
      {P::groq, "gsk_abcdefghij", true},
      {P::groq, "GSK_abcdefghij", false},
      {P::openrouter, "sk-or-v1-abcdef", true},
      {P::openrouter, "sk-ant-abcdefgh", false},
      {P::custom, "PLACEHOLDER-value", false},
      {P::openai, "\u201Csk-abcdefgh\u201D", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isValidKeyFormat(c.provider, c.key), c.valid) << enumName(c.provider) << " " << c.key;
  }
}

TEST(AiModelCatalog, Catalogue) {
  const auto& all = AiModelCatalog::models();
  ASSERT_EQ(all.size(), 18u);
  EXPECT_EQ(encodeJson(all[1].toJson()),
            R"j({"id":"gpt-4o","displayName":"GPT-4o (Omni)","provider":"openai","costPer1kTokens":0.005,)j"
            R"("isDefault":true,"contextWindowTokens":128000,"maxOutputTokens":8192,"supportsStructuredJson":true,)"
            R"("isQuantOptimized":false})");
  EXPECT_EQ(all[17].maxOutputTokens(), 4096);
  EXPECT_TRUE(all[17].isQuantOptimized());
  EXPECT_EQ(all[1], *AiModelCatalog::findModel("gpt-4o"));
  EXPECT_FALSE(all[0] == all[1]);
  EXPECT_EQ(all[1].hash(), AiModelCatalog::findModel("GPT-4o")->hash());
}

TEST(AiModelCatalog, FindModel) {
  struct Case {
    const char* id;
    int position;  // 0: none
  };
  const Case cases[] = {{"GPT-4o", 2},
                        {"gpt-4o-mini", 3},
                        {"o1-mini", 6},
                        {"models/gemini-1.5-pro", 11},
                        {"gemini-flash", 11},
                        {"Claude 3.5 Haiku", 9},
                        {"gpt-4o-2024-08-06", 2},
                        {"claude", 7},
                        {"  DeepSeek-Chat ", 16},
                        {"mistral-large", 0},
                        {"", 1}};
  for (const auto& c : cases) {
    const auto m = AiModelCatalog::findModel(c.id);
    EXPECT_EQ(m ? position(m->id()) : 0, c.position) << c.id;
  }
}

TEST(AiModelCatalog, ProvidersAndCosts) {
  EXPECT_EQ(AiModelCatalog::deduceProvider(std::nullopt), P::openai);
  EXPECT_EQ(AiModelCatalog::deduceProvider(" "), P::openai);
  EXPECT_EQ(AiModelCatalog::deduceProvider("rerove-quant-v1"), P::rerove);
  EXPECT_EQ(AiModelCatalog::deduceProvider("openrouter/auto"), P::openrouter);
  EXPECT_EQ(AiModelCatalog::deduceProvider("deepseek-r1-distill-llama-70b"), P::groq);

  EXPECT_EQ(ids(AiModelCatalog::getModelsForProvider(P::groq)),
            (std::vector<std::string>{"llama-3.3-70b-versatile", "deepseek-r1-distill-llama-70b", "llama-3.1-8b-instant"}));
  EXPECT_TRUE(AiModelCatalog::getModelsForProvider(P::openrouter).empty());

  const auto prioritized = AiModelCatalog::prioritizedModels({{P::deepseek, "sk-123"}, {P::openai, std::nullopt}});
  ASSERT_EQ(prioritized.size(), 18u);
  EXPECT_EQ(prioritized[0].id(), "deepseek-chat");
  EXPECT_EQ(prioritized[1].id(), "deepseek-reasoner");
  EXPECT_EQ(prioritized[2].id(), "gpt-4.5-preview");
  EXPECT_EQ(prioritized[17].id(), "rerove-quant-v1");
  EXPECT_EQ(ids(AiModelCatalog::prioritizedModels({{P::deepseek, "   "}})), ids(AiModelCatalog::models()));

  struct Case {
    std::optional<std::string_view> id;
    double cost;
  };
  const Case cases[] = {{std::nullopt, 0.00001},       {"gpt-4o", 0.000005},   {"gpt-4o-mini", 0.00000015},
                        {"acme-mini-2", 0.000001},     {"acme-flash", 0.000001}, {"acme-haiku", 0.000001},
                        {"acme-large", 0.00001}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(AiModelCatalog::getCostPerToken(c.id), c.cost) << c.id.value_or("none");
}

}  // namespace
}  // namespace zedevid
