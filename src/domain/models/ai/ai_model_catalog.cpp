#include "domain/models/ai/ai_model_catalog.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "domain/core/text.h"
#include "domain/models/record_codec.h"

namespace zedevid {
namespace {

AiModelInfo model(std::string id, std::string displayName, AiProviderType provider, double cost, bool isDefault,
                  std::int64_t maxOutput = 8192, bool quant = false) {
  AiModelInfo::Fields f;
  f.id = std::move(id);
  f.displayName = std::move(displayName);
  f.provider = provider;
  f.costPer1kTokens = cost;
  f.isDefault = isDefault;
  f.maxOutputTokens = maxOutput;
  f.isQuantOptimized = quant;
  return AiModelInfo(std::move(f));
}

}  // namespace

Json AiModelInfo::toJson() const {
  Json m = Json::object();
  m["id"] = f_.id;
  m["displayName"] = f_.displayName;
  m["provider"] = enumName(f_.provider);
  m["costPer1kTokens"] = f_.costPer1kTokens;
  m["isDefault"] = f_.isDefault;
  m["contextWindowTokens"] = f_.contextWindowTokens;
  m["maxOutputTokens"] = f_.maxOutputTokens;
  m["supportsStructuredJson"] = f_.supportsStructuredJson;
  m["isQuantOptimized"] = f_.isQuantOptimized;
  return m;
}

std::size_t AiModelInfo::hash() const {
  std::size_t seed = std::hash<std::string>{}(f_.id);
  hashCombine(seed, std::hash<std::string>{}(f_.displayName));
  hashCombine(seed, static_cast<std::size_t>(f_.provider));
  hashCombine(seed, std::hash<double>{}(f_.costPer1kTokens));
  hashCombine(seed, std::hash<bool>{}(f_.isDefault));
  hashCombine(seed, std::hash<std::int64_t>{}(f_.contextWindowTokens));
  hashCombine(seed, std::hash<std::int64_t>{}(f_.maxOutputTokens));
  hashCombine(seed, std::hash<bool>{}(f_.supportsStructuredJson));
  hashCombine(seed, std::hash<bool>{}(f_.isQuantOptimized));
  return seed;
}

const std::vector<AiModelInfo>& AiModelCatalog::models() {
  using P = AiProviderType;
  static const std::vector<AiModelInfo> catalogue{
      model("gpt-4.5-preview", "GPT-4.5 (Preview)", P::openai, 0.075, false),
      model("gpt-4o", "GPT-4o (Omni)", P::openai, 0.005, true),
      model("gpt-4o-mini", "GPT-4o Mini (Fast & Cheap)", P::openai, 0.00015, false),
      model("o3-mini", "o3-mini (Reasoning)", P::openai, 0.0011, false),
      model("o1", "o1 (Deep Reasoning)", P::openai, 0.015, false),
      model("o1-mini", "o1-mini (Reasoning)", P::openai, 0.003, false),
      model("claude-3-7-sonnet-20250219", "Claude 3.7 Sonnet (Hybrid Reasoning)", P::anthropic, 0.003, false),
      model("claude-3-5-sonnet-20241022", "Claude 3.5 Sonnet", P::anthropic, 0.003, false),
      model("claude-3-5-haiku-20241022", "Claude 3.5 Haiku", P::anthropic, 0.0008, false),
      model("claude-3-opus-20240229", "Claude 3 Opus", P::anthropic, 0.015, false),
      model("gemini-3.6-flash", "Gemini 3.6 Flash (Fast & Capable)", P::gemini, 0.000075, true),
      model("gemini-2.5-flash", "Gemini 2.5 Flash", P::gemini, 0.000075, false),
      model("llama-3.3-70b-versatile", "Llama 3.3 70B (Groq)", P::groq, 0.00059, false),
      model("deepseek-r1-distill-llama-70b", "DeepSeek R1 70B (Groq)", P::groq, 0.00075, false),
      model("llama-3.1-8b-instant", "Llama 3.1 8B Instant (Groq)", P::groq, 0.00008, false),
      model("deepseek-chat", "DeepSeek V3", P::deepseek, 0.00014, false),
      model("deepseek-reasoner", "DeepSeek R1 (Reasoning)", P::deepseek, 0.00055, false),
      model("rerove-quant-v1", "Rerove Semantic Quant v1", P::rerove, 0.0001, true, 4096, true),
  };
  return catalogue;
}

std::optional<AiModelInfo> AiModelCatalog::findModel(std::string_view modelId) {
  std::string t = toLowerAscii(trim(modelId));
  if (contains(t, "gemini-2.0") || contains(t, "gemini-1.5") || t == "gemini-flash") t = "gemini-3.6-flash";
  const auto& all = models();
  for (const auto& m : all) {
    if (toLowerAscii(m.id()) == t || toLowerAscii(m.displayName()) == t) return m;
  }
  for (const auto& m : all) {
    const std::string id = toLowerAscii(m.id());
    if (startsWith(id, t) || startsWith(t, id)) return m;
  }
  return std::nullopt;
}

AiProviderType AiModelCatalog::deduceProvider(std::optional<std::string_view> modelId) {
  if (!modelId || trim(*modelId).empty()) return AiProviderType::openai;
  if (const auto m = findModel(*modelId)) return m->provider();
  return aiProviderTypeFromString(*modelId);
}

std::vector<AiModelInfo> AiModelCatalog::getModelsForProvider(AiProviderType provider) {
  std::vector<AiModelInfo> out;
  for (const auto& m : models()) {
    if (m.provider() == provider) out.push_back(m);
  }
  return out;
}

std::vector<AiModelInfo> AiModelCatalog::prioritizedModels(
    const std::map<AiProviderType, std::optional<std::string>>& keys) {
  auto hasKey = [&](AiProviderType p) {
    const auto it = keys.find(p);
    return it != keys.end() && it->second && !trim(*it->second).empty();
  };
  std::vector<AiModelInfo> out = models();
  std::stable_partition(out.begin(), out.end(), [&](const AiModelInfo& m) { return hasKey(m.provider()); });
  return out;
}

double AiModelCatalog::getCostPerToken(std::optional<std::string_view> modelId) {
  if (!modelId) return 0.00001;
  if (const auto m = findModel(*modelId)) return m->costPer1kTokens() / 1000;
  const std::string t = toLowerAscii(*modelId);
  if (contains(t, "mini")) return 0.000001;
  if (contains(t, "flash") || contains(t, "haiku")) return 0.000001;
  return 0.00001;
}

}  // namespace zedevid
