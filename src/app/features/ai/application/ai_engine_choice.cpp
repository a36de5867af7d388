/*
 * Turns the model catalogue and the user's keys into the copilot's model list, its cost line and
 * the model a request goes out with. The list and the default pick both follow the catalogue's
 * order, so the first id listed is also the one resolve() falls back to for that provider. The
 * remembered pick is the only state; the keys are handed in on every call.
 */
#include "app/features/ai/application/ai_engine_choice.h"

#include <cstdio>

#include "domain/core/text.h"
#include "domain/models/ai/ai_model_catalog.h"

namespace zedevid {

namespace {

constexpr Tr kCostStart{"ESTIMATED COST: ~", "COÛT ESTIMÉ : ~", "ПРИМЕРНАЯ СТОИМОСТЬ: ~"};
constexpr Tr kCostEnd{" Credits", " crédits", " кредитов"};

std::string firstModel(AiProviderType provider) {
  const auto models = AiModelCatalog::getModelsForProvider(provider);
  return models.empty() ? std::string("gpt-4o") : models.front().id();
}

}  // namespace

std::vector<std::string> availableAiModels(AiProviderType activeProvider) {
  std::vector<std::string> ids;
  for (const auto& m : AiModelCatalog::getModelsForProvider(activeProvider)) ids.push_back(m.id());
  if (ids.empty()) ids = {"gpt-4o", "gpt-4o-mini", "claude-3-5-sonnet-20241022", "gemini-3.6-flash"};
  return ids;
}

std::string costEstimateText(std::size_t promptCharacters, const std::string& model, Language language) {
  // 400 characters count as 100 tokens; the division is in floating point, so 2 characters still
  // cost half a token.
  const double cost = (static_cast<double>(promptCharacters) / 4.0) * AiModelCatalog::getCostPerToken(model);
  char number[48];
  std::snprintf(number, sizeof number, "%.5f", cost);
  return kCostStart.str(language) + number + kCostEnd.str(language);
}

std::string SelectedAiEngine::mapLegacy(const std::string& model) {
  if (contains(model, "gemini-2.0") || contains(model, "gemini-1.5") || model == "gemini-flash") return "gemini-3.6-flash";
  return model;
}

std::string SelectedAiEngine::resolve(const AiKeysView& keys) const {
  auto hasKey = [&keys](AiProviderType p) {
    for (const auto& [q, k] : keys.keys) {
      if (q == p && !trim(k).empty()) return true;
    }
    return false;
  };
  // A pick of another provider is passed over, not erased: it counts again once its provider is
  // active.
  if (remembered_ && AiModelCatalog::deduceProvider(*remembered_) == keys.activeProvider) return *remembered_;
  if (hasKey(keys.activeProvider)) return firstModel(keys.activeProvider);
  for (const auto& [provider, key] : keys.keys) {
    if (!trim(key).empty()) return firstModel(provider);
  }
  return "gpt-4o";
}

}  // namespace zedevid
