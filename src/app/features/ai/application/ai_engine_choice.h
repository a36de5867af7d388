#pragma once

// Which model the copilot's input area offers and which it sends with: the active provider's
// catalogue models, and the user's pick, kept for the window's life while its provider stays the
// active one. Old Gemini names read as the current Flash model. The cost estimate of a prompt.

#include <optional>
#include <string>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/features/ai/application/ai_chat_controller.h"

namespace zedevid {

// The active provider's catalogue model ids; the four defaults when it has none.
std::vector<std::string> availableAiModels(AiProviderType activeProvider);

// "ESTIMATED COST: ~<cost> Credits": a token per four characters at the model's price, five decimals.
std::string costEstimateText(std::size_t promptCharacters, const std::string& model, Language language);

class SelectedAiEngine {
 public:
  static std::string mapLegacy(const std::string& model);
  // The pick while its provider is the active one; else the active provider's first model when it
  // has a key; else the first model of the first key's provider; else "gpt-4o".
  std::string resolve(const AiKeysView& keys) const;
  void updateEngine(const std::string& model) { remembered_ = mapLegacy(model); }

 private:
  std::optional<std::string> remembered_;
};

}  // namespace zedevid
